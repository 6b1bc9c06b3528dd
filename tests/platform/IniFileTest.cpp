/*
 * Checks TIniFile on real files in temporary folders: what reads give for absent, malformed or
 * locale-dependent values, and when a write goes through, is refused or is preceded by a copy.
 * Reads fall back to the caller's default where no usable value is found. A file marked Unreadable
 * may still give values, but a write to it throws EIniFileUnreadable and leaves it as it was.
 * After successful writes the results are read through a new TIniFile or as raw bytes, so the file
 * itself is judged. The default locale belongs to the whole process, so tests that change it set
 * it back.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vistrak;

namespace {
// Puts the exact bytes into conf.ini, replacing an earlier one in the same folder. The QFile
// closes on return, so the text is on disk before a caller opens the path.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath("conf.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}
}  // namespace

TEST(IniFile, MissingFileGivesDefaults)
{
    QTemporaryDir dir;
    // Naming an absent file is no error: the object is made and each read hands back its default.
    TIniFile ini(dir.filePath("none.ini"));
    EXPECT_FALSE(ini.FileExists());
    EXPECT_EQ(ini.ReadInteger("CONF", "SPEED", 0), 0);
    EXPECT_EQ(ini.ReadString("LANG", "DEFAULT", "JAP"), "JAP");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("DEF_LATLON", "LAT", 0), 0);
}

TEST(IniFile, IntegerRules)
{
    QTemporaryDir dir;
    // Hexadecimal needs digits after the prefix: 0x2 reads as 2, while a bare 0x gives the default
    // 5. The defaults 64 and 5 differ from 0, so a fallback cannot be mistaken for text parsed as
    // zero.
    TIniFile ini(WriteFile(dir, "[CONF]\nSPEED=0x2\nA=12\nB=abc\nC=\nD=-7\nE=0x\n"));
    EXPECT_EQ(ini.ReadInteger("CONF", "SPEED", 0), 2);
    EXPECT_EQ(ini.ReadInteger("CONF", "A", 0), 12);
    EXPECT_EQ(ini.ReadInteger("CONF", "B", 64), 64);
    EXPECT_EQ(ini.ReadInteger("CONF", "C", 64), 64);
    EXPECT_EQ(ini.ReadInteger("CONF", "D", 0), -7);
    EXPECT_EQ(ini.ReadInteger("CONF", "E", 5), 5);
}

TEST(IniFile, DecimalFollowsLocale)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "[DEF_LATLON]\nLAT=37,5\nLON=127.25\n");
    QLocale::setDefault(QLocale::c());
    TIniFile ini(path);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("DEF_LATLON", "LAT", 0), 0);  // comma on a point locale
    EXPECT_DOUBLE_EQ(ini.ReadFloat("DEF_LATLON", "LON", 0), 127.25);
    // The same object now reads 37,5 as 37.5, so the locale counts at the time of the read and is
    // not fixed when the object is made.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("DEF_LATLON", "LAT", 0), 37.5);
    QLocale::setDefault(QLocale::c());
}

TEST(IniFile, WriteKeepsCommentsAndOtherKeys)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "; my notes\n[CONF]\nSPEED=1\n[LANG]\nDEFAULT=KOR\n[USER]\nVOLUME=80\n");
    // DEFAULT stands between two other sections, so the checks below cover text both before and
    // after the changed line.
    TIniFile(path).WriteString("LANG", "DEFAULT", "ENG");
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("; my notes"));
    TIniFile again(path);
    EXPECT_EQ(again.ReadString("LANG", "DEFAULT", ""), "ENG");
    EXPECT_EQ(again.ReadInteger("CONF", "SPEED", 0), 1);
    EXPECT_EQ(again.ReadInteger("USER", "VOLUME", 0), 80);
}

TEST(IniFile, GarbageAndBinaryGiveDefaults)
{
    QTemporaryDir dir;
    // The length is given because the text starts with a NUL, where a plain C string would end and
    // leave an empty array.
    QByteArray junk("\x00\x01\xff\xfe[[[\n=\n[CONF\nSPEED\n[USER]\nVOLUME=1\n[USER]\nVOLUME=2\n", 48);
    TIniFile ini(WriteFile(dir, junk));
    EXPECT_EQ(ini.ReadInteger("CONF", "SPEED", 0), 0);
    const int v = ini.ReadInteger("USER", "VOLUME", 64);
    EXPECT_TRUE(v == 1 || v == 2 || v == 64) << v;  // a rejected file reads as empty
}

TEST(IniFile, FailedWriteRaisesUnableToWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing-folder/conf.ini");
    // Making the object for a path whose folder is missing does not throw; only the write does.
    TIniFile ini(path);
    try {
        ini.WriteInteger("USER", "VOLUME", 64);
        FAIL() << "write into a missing folder succeeded";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), ("Unable to write to " + path).toStdString());
    }
}

TEST(IniFile, DecimalsRejectGroupSeparators)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "[DEF_LATLON]\nA=37,123\nB=1,234.5\nC=37.123\nD=37.123,5\n");
    // Dropping group separators would turn wrong text into plausible numbers: 1,234.5 would become
    // 1234.5 in the C locale, and 37.123 would become 37123 in the German one. Both must give the
    // default, while 37,123 is a plain decimal in German and reads as 37.123.
    struct Case {
        QLocale locale;
        const char* key;
        double expected;  // 0: the default, the text is no number
    } cases[] = {
        {QLocale::c(), "A", 0},
        {QLocale::c(), "B", 0},
        {QLocale::c(), "C", 37.123},
        {QLocale(QLocale::German), "C", 0},
        {QLocale(QLocale::German), "D", 0},
        {QLocale(QLocale::German), "A", 37.123},
    };
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        TIniFile ini(path);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("DEF_LATLON", c.key, 0), c.expected)
            << c.key << " in " << c.locale.name().toStdString();
    }
    // The loop holds no ASSERT, so a failed case still reaches this reset.
    QLocale::setDefault(QLocale::c());
}

TEST(IniFile, UnreadableFileIsNeverOverwritten)
{
    QTemporaryDir dir;
    // An input/output error on read: a link to a file whose reading fails for
    // every user (the first page of this process's memory is never mapped).
    const QString ioError = dir.filePath("io.ini");
    ASSERT_TRUE(QFile::link("/proc/self/mem", ioError));
    // No permission: only when the tests do not run with every permission.
    const QString locked = WriteFile(dir, "[CONF]\nSPEED=2\n");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // Opening is tried because a privileged user can read the file even with no permission bits
    // set; the case then proves nothing and is left out of the list.
    const bool lockedReadable = QFile(locked).open(QIODevice::ReadOnly);
    // Not a plain file.
    const QString folder = dir.filePath("folder.ini");
    QDir().mkdir(folder);

    QStringList paths{ioError, folder};
    if (!lockedReadable) paths << locked;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        TIniFile ini(path);
        EXPECT_TRUE(ini.Unreadable());
        // The default is 7 and the locked file holds 2, so a value that slipped through from it
        // would show.
        EXPECT_EQ(ini.ReadInteger("CONF", "SPEED", 7), 7);
        try {
            ini.WriteString("LANG", "DEFAULT", "ENG");
            ADD_FAILURE() << "the write went through";
        } catch (const EIniFileUnreadable& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), "Unable to read " + path + " (left unchanged)");
        }
    }
    // A rewrite that replaced the path with a new file would destroy the link, so the link and its
    // target are checked too.
    EXPECT_TRUE(QFileInfo(ioError).isSymLink());
    EXPECT_EQ(QFileInfo(ioError).symLinkTarget(), "/proc/self/mem");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The permissions come back first, since the test itself must read the file to compare its
    // bytes.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile f(locked);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "[CONF]\nSPEED=2\n");

    // A readable file is not marked.
    EXPECT_FALSE(TIniFile(locked).Unreadable());
    EXPECT_FALSE(TIniFile(dir.filePath("missing.ini")).Unreadable());
}

namespace {
// Gives an empty array when the file cannot be opened, so a missing file looks like an empty one;
// callers here compare with texts that are not empty.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Deterministic bytes of every value, NUL among them.
QByteArray RandomBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    // A fixed start value gives the same bytes on each run. It must not be zero: the shifts and
    // XORs below would keep it zero and every byte would be NUL.
    quint32 x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x >> 24);
    }
    return bytes;
}
}  // namespace

// A file that would not come back whole from a rewrite is read as far as it can
// be and never written: each write is refused with the reason, and the file keeps
// every byte.
TEST(IniFile, FileThatCannotBeWrittenBackIsLeftAlone)
{
    // Valid settings and a comment that follow the bad spot in most cases; a rewrite from a
    // partial read could lose them.
    const QByteArray tail("[USER]\nVOLUME=80\n; kept notes\n[MAP]\nKEY=abc\n");
    struct Case {
        const char* name;
        QByteArray text;
        const char* why;
        // For the repeated key the later line wins, so SPEED=1 followed by SPEED=2 reads as 2. The
        // random bytes yield no such key and give the default 0.
        int speed;  // what reads give for CONF/SPEED
    } cases[] = {
        {"NUL in a comment", QByteArray("[CONF]\nSPEED=2\n; note ") + '\0' + " here\n" + tail,
         "a NUL byte at offset 22", 2},
        {"random bytes", RandomBytes(10 * 1024 * 1024), "a NUL byte at offset", 0},
        {"not UTF-8", "[CONF]\nSPEED=2\n; caf\xe9 (Latin-1)\n" + tail, "text that is not UTF-8", 2},
        {"a line without =", "[CONF]\nSPEED=2\nTURBO\n" + tail, "lines the settings reader would not keep", 2},
        {"a repeated key", "[CONF]\nSPEED=1\nSPEED=2\n" + tail, "lines the settings reader would not keep", 2},
        {"a comment after the last key", "[CONF]\nSPEED=2\n" + tail + "; the end\n",
         "lines the settings reader would not keep", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, c.text);
        {
            TIniFile ini(path);
            EXPECT_TRUE(ini.Unreadable());
            EXPECT_EQ(ini.ReadInteger("CONF", "SPEED", 0), c.speed);
            try {
                ini.WriteInteger("USER", "VOLUME", 10);
                ADD_FAILURE() << "the write went through";
            } catch (const EIniFileUnreadable& e) {
                const QString text = QString::fromUtf8(e.what());
                // Only the start of the message is compared, as the random case leaves its offset
                // open.
                EXPECT_TRUE(text.startsWith("Unable to read " + path + " (left unchanged): " + c.why))
                    << text.toStdString();
            }
        }
        TIniFile(path).ReadString("LANG", "DEFAULT", "JAP");
        EXPECT_TRUE(ReadBytes(path) == c.text) << "the file changed";
        // A refused write must not leave a backup behind either.
        EXPECT_FALSE(QFileInfo::exists(path + ".bak"));
    }
}

// Line breaks, spaces around "=" and the names and blank lines are no reason to
// refuse: such a file is rewritten with every setting and comment.
TEST(IniFile, FormattingIsNoReasonToRefuse)
{
    QTemporaryDir dir;
    // The byte order mark stands before the first comment, and both section and key names carry
    // spaces; the lookups below still use the bare names.
    const QString path = WriteFile(
        dir, "\xEF\xBB\xBF; notes\r\n\r\n[ CONF ]\r\n  SPEED = 1 \r\n\r\n; volume\r\n\r\n[USER]\r\nVOLUME =80\r\n");
    TIniFile ini(path);
    EXPECT_FALSE(ini.Unreadable());
    ini.WriteString("LANG", "DEFAULT", "ENG");
    const QByteArray text = ReadBytes(path);
    EXPECT_TRUE(text.contains("; notes") && text.contains("; volume")) << text.toStdString();
    TIniFile again(path);
    EXPECT_EQ(again.ReadInteger("CONF", "SPEED", 0), 1);
    EXPECT_EQ(again.ReadInteger("USER", "VOLUME", 0), 80);
    EXPECT_EQ(again.ReadString("LANG", "DEFAULT", ""), "ENG");
}

// A file holding what the program does not use is copied beside it before its
// first rewrite, once: later rewrites keep that first copy.
TEST(IniFile, FileWithUnknownContentIsCopiedBeforeTheFirstRewrite)
{
    struct Case {
        const char* name;
        QByteArray text;
        // True as soon as the text holds a comment, a section or a key outside the known ones; the
        // first case shows that RECENT and EVIDENCE entries count as known.
        bool copied;
    } cases[] = {
        {"known keys only", "[CONF]\nSPEED=1\n[RECENT]\nSOURCE1=x\n[EVIDENCE]\nGPX=1\n", false},
        {"a comment", "; mine\n[CONF]\nSPEED=1\n", true},
        {"another section", "[CONF]\nSPEED=1\n[PLUGIN]\nPATH=/opt\n", true},
        {"another key of a known section", "[CONF]\nSPEED=1\nTURBO=1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, c.text);
        const QString backup = path + ".bak";
        TIniFile ini(path);
        EXPECT_FALSE(QFileInfo::exists(backup));  // reading copies nothing
        ini.WriteInteger("USER", "VOLUME", 10);
        ASSERT_EQ(QFileInfo::exists(backup), c.copied);
        if (!c.copied) continue;
        EXPECT_EQ(ReadBytes(backup), c.text);
        ini.WriteInteger("USER", "VOLUME", 20);
        // A new object meets the unknown content again, because rewrites keep it. It must still
        // leave the first backup alone, or the original text would be replaced by an already
        // rewritten one.
        TIniFile(path).WriteInteger("USER", "VOLUME", 30);
        EXPECT_EQ(ReadBytes(backup), c.text);
        // Shows that the later writes did reach the main file, so the unchanged backup is not due
        // to writes that never happened.
        EXPECT_EQ(TIniFile(path).ReadInteger("USER", "VOLUME", 0), 30);
    }
}
