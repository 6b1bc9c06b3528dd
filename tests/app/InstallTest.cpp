// The installed program: cmake --install into a temporary prefix, the installed
// viewer run with a home of its own and a read-only prefix keeps its settings in the
// user's config folder; a portable copy still keeps them in env/ beside itself.
#include "CaughtSignals.h"
#include "IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Every file and folder under root loses (or gets back) its write bits.
void SetWritable(const QString& root, bool writable)
{
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths{root};
    while (it.hasNext()) paths << it.next();
    for (const QString& p : paths) {
        if (QFileInfo(p).isSymLink()) continue;
        auto perms = QFile::permissions(p);
        const auto write = QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup |
                           QFileDevice::WriteOther;
        QFile::setPermissions(p, writable ? perms | QFileDevice::WriteOwner | QFileDevice::WriteUser : perms & ~write);
    }
}

// Runs the viewer with a home and runtime folder of its own until its settings file
// is written, then closes it with SIGTERM as a desktop session would.
void RunUntilSettingsWritten(const QString& exe, const QString& home, const QString& settings)
{
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    if (!env.contains("DISPLAY")) env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(exe, {});
    ASSERT_TRUE(p.waitForStarted());
    const QString socket = runtime.path() + "/VISTRAKEXE-" + QString::number(getuid()) + ".socket";
    const bool up = QTest::qWaitFor(
                        [&] {
                            return p.state() != QProcess::Running ||
                                   (QFileInfo::exists(socket) && QFileInfo::exists(settings));
                        },
                        30000) &&
                    p.state() == QProcess::Running;
    // The web engine sets the quit signals back to their defaults while it starts;
    // the program's handlers go in again after it: the quit signal is sent then.
    const bool handled = up && QTest::qWaitFor([&] { return CatchesSignals(p, {SIGTERM}); }, 30000);
    if (p.state() == QProcess::Running) ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(3000);
    }
    ASSERT_TRUE(up) << "no window or settings file within 30 s: " << settings.toStdString();
    ASSERT_TRUE(handled) << "SIGTERM not caught";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

void ExpectFirstStartDefaults(const QString& settings)
{
    const vistrak::TIniFile ini(settings);
    EXPECT_TRUE(ini.FileExists()) << settings.toStdString();
    EXPECT_EQ(ini.ReadString("CONF", "SPEED", "?"), "0");
    EXPECT_EQ(ini.ReadString("LANG", "DEFAULT", "?"), "JAP");
    EXPECT_EQ(ini.ReadString("USER", "VOLUME", "?"), "64");
}

}  // namespace

TEST(Install, InstalledViewerKeepsItsFilesInTheUsersFolders)
{
    QTemporaryDir prefix, home;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(VISTRAK_CMAKE_COMMAND),
                  {"--install", QStringLiteral(VISTRAK_BUILD_DIR), "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    for (const char* f :
         {"bin/vistrak", "bin/vistrak-cli", "share/applications/vistrak.desktop",
          "share/metainfo/org.vistrak.Vistrak.metainfo.xml", "share/icons/hicolor/scalable/apps/vistrak.svg",
          "share/icons/hicolor/48x48/apps/vistrak.png", "share/vistrak/map.html", "share/vistrak/gmap_ufo.png",
          "share/vistrak/leaflet/leaflet.js", "share/man/man1/vistrak.1", "share/man/man1/vistrak-cli.1"})
        EXPECT_TRUE(QFileInfo(prefix.filePath(f)).isFile()) << f;

    SetWritable(prefix.path(), false);
    const QString settings = home.path() + "/.config/vistrak/conf.ini";
    RunUntilSettingsWritten(prefix.filePath("bin/vistrak"), home.path(), settings);
    SetWritable(prefix.path(), true);

    ExpectFirstStartDefaults(settings);
    EXPECT_TRUE(QFileInfo(home.path() + "/.cache/vistrak/temp").isDir());
    // Nothing of the user's went into the prefix.
    for (const char* f : {"bin/env", "bin/temp", "bin/DebugFile.txt", "bin/images"})
        EXPECT_FALSE(QFileInfo::exists(prefix.filePath(f))) << f;
}

TEST(Install, PortableCopyStillWritesEnvBesideItself)
{
    QTemporaryDir dir, home;
    const QString exe = dir.filePath("vistrak");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VISTRAK_BIN_DIR "/vistrak"), exe));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    for (const char* f : {"map.html", "gmap_ufo.png"})
        QFile::copy(QStringLiteral(VISTRAK_BIN_DIR "/") + f, dir.filePath(f));
    QFile::link(QFileInfo(QStringLiteral(VISTRAK_BIN_DIR "/leaflet")).canonicalFilePath(), dir.filePath("leaflet"));
    ASSERT_FALSE(QFileInfo::exists(dir.filePath("env")));  // made on the first start

    RunUntilSettingsWritten(exe, home.path(), dir.filePath("env/conf.ini"));

    ExpectFirstStartDefaults(dir.filePath("env/conf.ini"));
    EXPECT_TRUE(QFileInfo(dir.filePath("temp")).isDir());
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/.config/vistrak"));
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/.cache/vistrak"));
}
