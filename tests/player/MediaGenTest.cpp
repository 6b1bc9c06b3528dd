// The sample media generator: stream layout per container, codecs per channel (HEVC
// front with H.264 or HEVC rear), and the frame-number row read back from real
// decoded frames at full and quarter size.
#include "CardMaker.h"
#include "MediaGen.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vistrak::cardgen;

namespace {

// Gives one entry per stream in file order, joined by ';'. Trimming comes before the replacement,
// so the last newline leaves no trailing ';'. Sound has no width or height, so its entry is just
// "audio".
QString Probe(const QString& path)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,width,height", "-of", "csv=p=0", path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().replace('\n', ';');
}

// Every frame of one video stream as packed RGB at the given size.
QByteArray RawFrames(const QString& path, int stream, int w, int h)
{
    QProcess p;
    // The map takes the index among all streams, sound included, which is why a rear behind front
    // and audio is 2. The pictures go to standard output as rgb24 with no row padding, so a row is
    // exactly w * 3 bytes.
    p.start("ffmpeg", {"-v", "error", "-nostdin", "-i", path, "-map", QString("0:%1").arg(stream), "-vf",
                       QString("scale=%1:%2").arg(w).arg(h), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

struct LayoutCase {
    const char* file;
    // An empty size asks for a file without a rear stream.
    QSize rear;
    const char* expected;
};

class MediaGenLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MediaGenLayout, StreamOrderFrontAudioRear)
{
    QTemporaryDir dir;
    TMediaSpec params;
    params.dSeconds = 1;
    params.szFront = {320, 180};
    params.szRear = GetParam().rear;
    const QString path = dir.filePath(GetParam().file);
    QString err;
    // The generator's error text is streamed into the failure, since the later probe would only
    // show a mismatch.
    ASSERT_TRUE(MakeMediaFile(path, params, &err)) << err.toStdString();
    EXPECT_EQ(Probe(path).toStdString(), GetParam().expected);
}

// The file name's extension picks the container. With a rear, the sound must stay between the two
// video streams, because readers of these files select the rear as stream 2.
INSTANTIATE_TEST_SUITE_P(Containers, MediaGenLayout,
                         ::testing::Values(LayoutCase{"two.avi", {160, 96}, "video,320,180;audio;video,160,96"},
                                           LayoutCase{"two.mov", {160, 96}, "video,320,180;audio;video,160,96"},
                                           LayoutCase{"one.avi", {}, "video,320,180;audio"},
                                           LayoutCase{"one.mp4", {}, "video,320,180;audio"}));

TEST(MediaGen, FrameNumbersReadBackAtFullAndQuarterSize)
{
    QTemporaryDir dir;
    TMediaSpec params;
    params.dSeconds = 2;
    params.szFront = {640, 360};
    params.szRear = {320, 180};
    const QString path = dir.filePath("n.avi");
    ASSERT_TRUE(MakeMediaFile(path, params));
    struct {
        // Each stream is read at its own size and at a quarter of its width and height, so the
        // number row must survive downscaling.
        int stream, w, h;
    } views[] = {{0, 640, 360}, {0, 160, 90}, {2, 320, 180}, {2, 80, 45}};
    for (const auto& v : views) {
        const QByteArray raw = RawFrames(path, v.stream, v.w, v.h);
        const int frameBytes = v.w * v.h * 3;
        // Two seconds at the generator's default rate make 60 frames. At 160x90 a frame is 43200
        // bytes, so 2592000 are expected. The check is fatal because the loop below reads the
        // buffer by pointer and must not run past a short one.
        ASSERT_EQ(raw.size(), frameBytes * 60) << "stream " << v.stream;
        for (int i = 0; i < 60; ++i) {
            const auto* rgb = reinterpret_cast<const uint8_t*>(raw.constData()) + i * frameBytes;
            EXPECT_EQ(DecodeFrameNumberRgb(rgb, v.w, v.h, v.w * 3), i) << v.w << "x" << v.h;
        }
    }
}

// codec_name/codec_tag_string,width,height of every stream, ';'-separated.
QString ProbeCodecs(const QString& path)
{
    QProcess p;
    // ffprobe prints the fields in its own fixed order, not the order asked for here, so the codec
    // name comes before the type in the expected strings.
    p.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name,codec_tag_string,width,height",
                        "-of", "csv=p=0", path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().replace('\n', ';');
}

struct CodecCase {
    const char* file;
    const char* front;
    const char* rear;  // "" for none
    const char* expected;
};

class MediaGenCodecs : public ::testing::TestWithParam<CodecCase> {};

// Each channel gets its own encoder; HEVC carries the 'hvc1' tag and its frame numbers
// read back on every frame, as H.264's do.
TEST_P(MediaGenCodecs, EachChannelItsOwnCodecWithReadableFrameNumbers)
{
    const CodecCase& c = GetParam();
    QTemporaryDir dir;
    TMediaSpec params;
    params.dSeconds = 1;
    params.iFps = 25;
    params.szFront = {320, 180};
    params.strVideoCodec = c.front;
    params.strRearCodec = c.rear;
    params.strPreset = "ultrafast";
    // The rear size is set only when the case names a rear codec; otherwise it keeps its default
    // and the file has one video stream.
    if (*c.rear) params.szRear = {160, 96};
    const QString path = dir.filePath(c.file);
    QString err;
    ASSERT_TRUE(MakeMediaFile(path, params, &err)) << err.toStdString();
    EXPECT_EQ(ProbeCodecs(path).toStdString(), c.expected);
    // Without a rear this is 0 again, and the loop below just reads the front twice.
    const int lastVideo = *c.rear ? 2 : 0;
    for (int stream : {0, lastVideo}) {
        const QSize size = stream == 0 ? params.szFront : params.szRear;
        const QByteArray raw = RawFrames(path, stream, size.width(), size.height());
        const int frameBytes = size.width() * size.height() * 3;
        // One second at 25 frames per second; a dropped or doubled frame fails here before the
        // numbers are compared.
        ASSERT_EQ(raw.size(), frameBytes * 25) << "stream " << stream;
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(DecodeFrameNumberRgb(reinterpret_cast<const uint8_t*>(raw.constData()) + i * frameBytes,
                                           size.width(), size.height(), size.width() * 3),
                      i)
                << "stream " << stream;
    }
}

// The tags depend on the container: MOV sound is PCM tagged sowt, MP4 sound is AAC tagged mp4a.
// The mixed cases swap the codecs between front and rear, so a codec applied to the wrong channel
// would show.
INSTANTIATE_TEST_SUITE_P(
    Channels, MediaGenCodecs,
    ::testing::Values(CodecCase{"hevc_h264.mov", "libx265", "libx264",
                                "hevc,video,hvc1,320,180;pcm_s16le,audio,sowt;h264,video,avc1,160,96"},
                      CodecCase{"hevc_hevc.mov", "libx265", "", "hevc,video,hvc1,320,180;pcm_s16le,audio,sowt"},
                      CodecCase{"hevcA.mp4", "libx265", "", "hevc,video,hvc1,320,180;aac,audio,mp4a"},
                      CodecCase{"h264_hevc.mov", "libx264", "libx265",
                                "h264,video,avc1,320,180;pcm_s16le,audio,sowt;hevc,video,hvc1,160,96"}));

TEST(MediaGen, HevcIsNotWrittenIntoAvi)
{
    TMediaSpec params;
    params.strVideoCodec = "libx265";
    QString err;
    // Only the argument list is built, so nothing is written to this path. An empty list means the
    // combination is refused, with the reason in err.
    EXPECT_TRUE(MediaFileArguments("/tmp/x.avi", params, &err).isEmpty());
    EXPECT_FALSE(err.isEmpty());
    // Now the front alone would be fine and only the rear is HEVC, which must be refused as well.
    // The same settings pass for .mov, so the container is what decides.
    params.strVideoCodec = "libx264";
    params.szRear = {160, 96};
    params.strRearCodec = "libx265";
    EXPECT_TRUE(MediaFileArguments("/tmp/x.avi", params, &err).isEmpty());
    EXPECT_FALSE(MediaFileArguments("/tmp/x.mov", params, &err).isEmpty());
}

// A card of an HEVC camera: MOV and MP4 pairs in HEVC (front and rear files each in
// their channel's codec), the AVI recordings in H.264.
TEST(MediaGen, HevcCardWritesMovAndMp4InHevcAndAviInH264)
{
    QTemporaryDir dir;
    TCardSpec params;
    params.iSeconds = 1;
    params.iRecordings = 3;  // AVI, MOV, MP4 pair
    params.szFront = {320, 180};
    params.szRear = {160, 96};
    params.strFrontCodec = "libx265";
    params.strRearCodec = "libx264";
    params.strPreset = "ultrafast";
    params.iFps = 25;
    std::vector<TCardRecording> made;
    QString err;
    ASSERT_TRUE(MakeCard(dir.path(), params, &err, &made)) << err.toStdString();
    ASSERT_EQ(made.size(), 3u);
    // The card asks for an HEVC front, yet the AVI has H.264 in both channels. The bracketed text
    // is how ffprobe prints a tag whose bytes are not printable characters, here the value 1 for
    // PCM.
    EXPECT_EQ(ProbeCodecs(made[0].strFront).toStdString(),
              "h264,video,H264,320,180;pcm_s16le,audio,[1][0][0][0];h264,video,H264,160,96");
    EXPECT_EQ(ProbeCodecs(made[1].strFront).toStdString(),
              "hevc,video,hvc1,320,180;pcm_s16le,audio,sowt;h264,video,avc1,160,96");
    // The pair keeps front and rear in separate files, each with its own sound, where the MOV
    // above holds both channels in one.
    EXPECT_EQ(ProbeCodecs(made[2].strFront).toStdString(), "hevc,video,hvc1,320,180;aac,audio,mp4a");
    EXPECT_EQ(ProbeCodecs(made[2].strRear).toStdString(), "h264,video,avc1,160,96;aac,audio,mp4a");
}

TEST(MediaGen, UnpatternedPictureIsNotRead)
{
    QImage gray(320, 180, QImage::Format_RGB888);
    gray.fill(QColor(128, 128, 128));
    // Mid gray is neither a black nor a white cell, so the decoder must answer -1 instead of
    // making up a number.
    EXPECT_EQ(DecodeFrameNumber(gray), -1);
    QImage pattern(320, 180, QImage::Format_RGB888);
    pattern.fill(Qt::black);
    // Draws the number by hand, highest bit first: white 20 px cells for ones, black left for
    // zeros, in the top 18 rows. 1234 is 10011010010 in binary, so five cells turn white. This
    // checks the decoder apart from the generator.
    for (int k = 0; k < kFrameNumberBits; ++k)
        if ((1234 >> (kFrameNumberBits - 1 - k)) & 1)
            for (int y = 0; y < 18; ++y)
                for (int x = k * 20; x < k * 20 + 20; ++x) pattern.setPixelColor(x, y, Qt::white);
    EXPECT_EQ(DecodeFrameNumber(pattern), 1234);
}

TEST(MediaGen, RejectsRearInMp4AndUnknownContainers)
{
    TMediaSpec params;
    params.szRear = {160, 90};
    QString err;
    // MP4 itself is accepted when there is no rear, as the layout cases show; it is the second
    // video stream that is refused here.
    EXPECT_TRUE(MediaFileArguments("/tmp/x.mp4", params, &err).isEmpty());
    EXPECT_FALSE(err.isEmpty());
    // A default spec leaves the extension as the only possible reason for the refusal.
    EXPECT_TRUE(MediaFileArguments("/tmp/x.mkv", TMediaSpec{}, &err).isEmpty());
}

}  // namespace
