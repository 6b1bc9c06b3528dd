# The Debian package (scripts/package runs cpack on the build folder). Library
# dependencies come from dpkg-shlibdeps on the installed programs; the ffmpeg tool
# (clips and pictures), Leaflet (linked by the map page) and the fonts are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vistrak)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vistrak")
set(CPACK_PACKAGE_CONTACT "Vistrak developers <vistrak@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for two-channel dash camera recordings")
set(CPACK_PACKAGE_DESCRIPTION
  "Plays the front and rear recordings of a vehicle dash camera side by side, with the\n"
  "speed, the position on a map and the G-sensor readings stored in each recording.\n"
  "vistrak-cli lists recordings and prints their telemetry without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libqt6svg6: the SVG icons are drawn by its plugins, which dpkg-shlibdeps does not see.
# The fonts: a bare system has none with Japanese or Korean glyphs, and the first start
# speaks Japanese. The evidence report names DejaVu Sans for Latin text and Noto Sans
# CJK (both scripts in one family); the windows find the same fonts through fontconfig.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, libjs-leaflet, libqt6svg6, fonts-dejavu-core, fonts-noto-cjk")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
