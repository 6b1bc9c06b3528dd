// The movie header's creation time: read from a file the ffmpeg tool wrote (and
// checked against ffprobe), and from small hand-made box layouts.
#include "ContainerTime.h"
#include "MediaGen.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace vistrak {
namespace {

// Box files store numbers with the highest byte first. The casts keep the low eight bits, so 512
// becomes the bytes 0, 0, 2, 0. Building from a list of characters keeps the zero bytes, which a C
// string would end at.
std::string Be32(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string Be64(uint64_t v) { return Be32(static_cast<uint32_t>(v >> 32)) + Be32(static_cast<uint32_t>(v)); }
// The size counts the 8 bytes of size and type too: a free box with "abc" has size 11. The type
// must have four characters.
std::string Box(const char* type, const std::string& payload) { return Be32(8 + payload.size()) + type + payload; }

// A version 0 or 1 movie header with the creation time (seconds from 1904).
std::string Mvhd(int version, uint64_t created)
{
    // One version byte and three flag bytes come first. Version 1 has creation time, modification
    // time and duration in 64 bits, version 0 in 32; the time scale between them stays at 32 bits.
    // The duration of 5000 at 1000 units a second is five seconds.
    std::string p(1, static_cast<char>(version));
    p += std::string(3, '\0');
    p += version == 1
             ? Be64(created) + Be64(created) + Be32(1000) + Be64(5000)
             : Be32(static_cast<uint32_t>(created)) + Be32(static_cast<uint32_t>(created)) + Be32(1000) + Be32(5000);
    p += std::string(80, '\0');
    return Box("mvhd", p);
}

constexpr uint64_t k1904 = 2082844800;                 // 1904-01-01 to 1970-01-01
// The sum is 3799226096, which fits an unsigned 32-bit field but not a signed one, so it also
// catches a reader that takes the field as signed.
constexpr uint64_t kNoon = 1716381296 + k1904;         // 2024-05-22 12:34:56 UTC
constexpr uint64_t kFarAhead = 4102444800ull + k1904;  // 2100-01-01 00:00:00, beyond 32 bits from 1904

// Gives each test a folder of its own, removed with the fixture.
class ContainerTimeTest : public ::testing::Test {
protected:
    // The file is closed when the function returns, so its bytes are on disk before the path is
    // used. The length is passed on explicitly because the contents hold zero bytes.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const QString path = dir.path() + "/" + QString::fromStdString(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path.toStdString();
    }
    QTemporaryDir dir;
};

TEST_F(ContainerTimeTest, HandMadeLayouts)
{
    const std::string ftyp = Box("ftyp", "isom" + Be32(512) + "isomiso2mp41");
    const std::string mdat = Box("mdat", std::string(3000, 'x'));
    // mdat with a 64-bit size before the movie box
    const std::string largeMdat = Be32(1) + "mdat" + Be64(16 + 100) + std::string(100, 'y');
    // An empty expected text means that no time was found. Size 1 announces a 64-bit size after
    // the type, and size 0 a box that runs to the end of the file. Size 4 is less than the header
    // itself, and 5000 reaches past the end. The cut header keeps 14 bytes: the movie box's 8 and
    // the first 6 of the box within.
    const struct {
        const char* name;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"v0.mp4", ftyp + mdat + Box("moov", Mvhd(0, kNoon)), "2024-05-22 12:34:56"},
        {"v1.mp4", ftyp + Box("moov", Box("free", "abc") + Mvhd(1, kFarAhead)) + mdat, "2100-01-01 00:00:00"},
        {"large.mp4", ftyp + largeMdat + Box("moov", Mvhd(0, kNoon)), "2024-05-22 12:34:56"},
        {"last-box-to-end.mp4", ftyp + Be32(0) + "moov" + Mvhd(0, kNoon), "2024-05-22 12:34:56"},
        {"unset.mp4", ftyp + Box("moov", Mvhd(0, 0)), ""},
        {"no-moov.mp4", ftyp + mdat, ""},
        {"no-mvhd.mp4", ftyp + Box("moov", Box("trak", std::string(40, '\0'))), ""},
        {"moov-too-long.mp4", ftyp + Be32(5000) + "moov" + Mvhd(0, kNoon), ""},
        {"box-too-small.mp4", ftyp + Be32(4) + "free" + Box("moov", Mvhd(0, kNoon)), ""},
        {"cut-header.mp4", ftyp + Box("moov", Mvhd(0, kNoon)).substr(0, 14), ""},
        {"text.mp4", "not a video at all", ""},
        {"empty.mp4", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MovieCreationTimeText(Write(c.name, c.bytes)), c.expected) << c.name;
    // The function without text tells failure by its result and gives seconds from 1970, so
    // 3799226096 in the header comes back as 1716381296.
    int64_t seconds = 0;
    EXPECT_FALSE(ReadMovieCreationTime(dir.path().toStdString() + "/missing.mp4", &seconds));
    EXPECT_TRUE(ReadMovieCreationTime(Write("again.mp4", ftyp + Box("moov", Mvhd(0, kNoon))), &seconds));
    EXPECT_EQ(seconds, 1716381296);
}

TEST_F(ContainerTimeTest, FileWrittenByTheFfmpegToolAgreesWithFfprobe)
{
    const QString path = dir.path() + "/GX010001.MP4";
    cardgen::TMediaSpec media;
    media.dSeconds = 1;
    media.szFront = {64, 36};
    media.strCreationTime = "2023-11-05T07:08:09Z";
    QString why;
    ASSERT_TRUE(cardgen::MakeMediaFile(path, media, &why)) << why.toStdString();
    EXPECT_EQ(MovieCreationTimeText(path.toStdString()), "2023-11-05 07:08:09");

    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format_tags=creation_time", "-of", "csv=p=0", path});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString told = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    // Only the start is compared, because ffprobe may add fractions of a second and the zone.
    EXPECT_TRUE(told.startsWith("2023-11-05T07:08:09")) << told.toStdString();

    // The same recording cut before its movie header (which the tool writes last) has none.
    QFile whole(path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // Half of the bytes is enough to lose the movie box at the end.
    const std::string cut = Write("cut.MP4", std::string(bytes.constData(), static_cast<size_t>(bytes.size() / 2)));
    EXPECT_EQ(MovieCreationTimeText(cut), "");

    // Without a creation time the header holds none.
    const QString plain = dir.path() + "/GX020001.MP4";
    // The same settings are used again, so the time must be cleared or the second file would carry
    // it too.
    media.strCreationTime.clear();
    ASSERT_TRUE(cardgen::MakeMediaFile(plain, media, &why)) << why.toStdString();
    EXPECT_EQ(MovieCreationTimeText(plain.toStdString()), "");
}

}  // namespace
}  // namespace vistrak
