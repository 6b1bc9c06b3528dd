// Where the program's own files go: beside a portable copy, in the user's folders
// for an installed one, with the map page beside the program or in share/vistrak/.
#include "SettingsFolder.h"
#include "ToolLocator.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Leaves an empty file at `path`, making the folders above it first because QFile does not create
// them. WriteOnly truncates a file that is already there. A failed ASSERT_TRUE returns from this
// helper only, so the calling test is marked failed but runs on.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(ProgramFolders, PortableOrInstalledByTheProgramsFolder)
{
    QStandardPaths::setTestModeEnabled(true);  // the user's folders under ~/.qttest
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/vistrak/";
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/vistrak/";
    // The two flags vary independently. With the page in share/vistrak/ and another in bin/, the
    // copy still counts as installed (portable false), yet the page beside the program wins, so
    // dataFolder is bin/. An env/ folder in bin/ makes even the installed layout portable, while
    // its data still comes from share/vistrak/.
    const struct {
        const char* name;
        QStringList files;  // made under the prefix before the look ("dir/" makes a folder)
        bool portable;
        bool dataInShare;  // the map page is read from share/vistrak/
    } cases[] = {
        {"fresh portable copy", {}, true, false},
        {"portable copy with env/", {"bin/env/"}, true, false},
        {"installed layout", {"share/vistrak/map.html"}, false, true},
        {"installed layout with env/ of its own", {"share/vistrak/map.html", "bin/env/"}, true, true},
        {"installed layout, page beside too", {"share/vistrak/map.html", "bin/map.html"}, false, false},
        {"env is a file: portable, reported as unwritable", {"bin/env"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new prefix for each case, so that no env or map page of an earlier case sways the
        // next.
        QTemporaryDir prefix;
        // Made for every case, as the fresh copy lists no files that would bring bin/ into being.
        QDir().mkpath(prefix.filePath("bin"));
        for (const QString& f : c.files) {
            if (f.endsWith('/')) QDir().mkpath(prefix.filePath(f));
            else Touch(prefix.filePath(f));
        }
        // The expected paths are built by plain concatenation, so the folder has to end in a
        // slash.
        const QString exe = prefix.filePath("bin") + "/";
        const vistrak::TProgramFolders f = vistrak::ProgramFolders(exe);
        EXPECT_EQ(f.portable, c.portable);
        if (c.portable) {
            EXPECT_EQ(f.settingsFile, exe + "env/conf.ini");
            EXPECT_EQ(f.logFile, exe + "DebugFile.txt");
            EXPECT_EQ(f.traceFolder, exe + "temp/");
            EXPECT_EQ(f.imagesFolder, exe + "images/");
        } else {
            EXPECT_EQ(f.settingsFile, config + "conf.ini");
            EXPECT_EQ(f.logFile, cache + "DebugFile.txt");
            EXPECT_EQ(f.traceFolder, cache + "temp/");
            // Only the ending is pinned down, and below that the folder lies outside the prefix.
            EXPECT_TRUE(f.imagesFolder.endsWith("/Vistrak/")) << f.imagesFolder.toStdString();
            EXPECT_FALSE(f.imagesFolder.startsWith(prefix.path()));
        }
        EXPECT_EQ(f.dataFolder, c.dataInShare ? prefix.filePath("share/vistrak") + "/" : exe);
        EXPECT_EQ(vistrak::SettingsFilePath(exe), f.settingsFile);
        // Nothing was written by looking.
        EXPECT_EQ(QFileInfo::exists(exe + "env"), c.files.contains("bin/env/") || c.files.contains("bin/env"));
    }
}

TEST(ProgramFolders, InstalledCopyMakesTheUsersFoldersAndUsesFfmpegFromPath)
{
    QStandardPaths::setTestModeEnabled(true);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/vistrak/";
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/vistrak/";
    // Test mode must be on before these paths are asked for, or the removal would hit the user's
    // real folders. Starting without them is what lets `created` come out true below.
    QDir(config).removeRecursively();
    QDir(cache).removeRecursively();
    QTemporaryDir prefix;
    Touch(prefix.filePath("share/vistrak/map.html"));
    Touch(prefix.filePath("bin/ffmpeg"));  // not looked at: an installed copy runs the PATH's
    const QString exe = prefix.filePath("bin") + "/";
    const vistrak::TSettingsFolder s = vistrak::PrepareSettingsFolder(exe);
    EXPECT_TRUE(s.created);
    EXPECT_TRUE(s.writable);
    EXPECT_EQ(s.file, config + "conf.ini");
    EXPECT_TRUE(QFileInfo(config).isDir());
    vistrak::PrepareWorkFolders(exe);
    EXPECT_TRUE(QFileInfo(cache + "temp").isDir());
    EXPECT_FALSE(QFileInfo::exists(exe + "env"));
    EXPECT_FALSE(QFileInfo::exists(exe + "temp"));
    EXPECT_EQ(vistrak::FFmpegToolPath(exe), "ffmpeg");
    // These folders lie outside the temporary prefix, so its destructor does not remove them.
    QDir(config).removeRecursively();
    QDir(cache).removeRecursively();
}

TEST(ProgramFolders, PortableCopyFindsItsOwnFfmpegInEnv)
{
    QTemporaryDir dir;
    const QString exe = dir.path() + "/";
    // Without env/ffmpeg the answer is the bare name. Asking again after the file appears shows
    // that the first answer is not kept.
    EXPECT_EQ(vistrak::FFmpegToolPath(exe), "ffmpeg");
    Touch(exe + "env/ffmpeg");
    EXPECT_EQ(vistrak::FFmpegToolPath(exe), exe + "env/ffmpeg");
}
