#pragma once
// Texts of the map page: filling its placeholders, and the script that hands one
// position to it.
#include <QString>

namespace vistrak {

inline constexpr const char* kDefaultTileTemplate = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

// Reads map.html as text lines joined with CR LF: a byte-order mark picks the
// encoding, otherwise UTF-8. False with a reason in *error when it cannot be read.
bool ReadMapPageText(const QString& path, QString* text, QString* error);

// The marker image's location as a quoted file URL for a JavaScript string:
// 'file://' + program folder (with "\" turned into "/") + "gmap_ufo.png" + '.
// The path is not URL-encoded; an apostrophe or backslash left in it is escaped
// so that it cannot end the string literal.
QString MarkerText(const QString& exePath);

// True for a key the page may receive: letters, digits, "-" and "_" only.
bool IsValidMapKey(const QString& key);

// Replaces every "$MAPKEY$" by the key (only a valid key; otherwise the
// placeholder becomes empty), every "$MARKER$" by MarkerText(exePath) and every
// "$TILES$" by the tile URL template as a JavaScript string literal.
QString FillMapPage(const QString& html, const QString& key, const QString& exePath, const QString& tileTemplate);

// A coordinate as the script writes it: 15 significant digits, no trailing
// zeros or point, "." as separator, exponent form for non-zero values below
// 0.00001 in magnitude (1E-6).
QString MapNumberText(double v);

// "setLatLag(lat, lon, 11, F, F)" with F 1 for the first position of a track.
QString SetLatLagScript(double lat, double lon, bool firstPosition);

}  // namespace vistrak
