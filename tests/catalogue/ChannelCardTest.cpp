// Cards whose recordings have more than two channels, written by vistrak-cli
// make-card: the files each card holds, the channel number every file's picture
// shows (read back from a frame the ffmpeg tool decodes), the event notes of the
// six-camera layout, the channel counts each family refuses, and the letters
// family's own card unchanged without a channel count.
#include "CardFamilies.h"
#include "MediaGen.h"
#include "ToolRun.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vistrak {
namespace {

// A picture with the channel-number blocks painted in the bottom tenth and a grey
// test pattern elsewhere; `grey` paints that block (0..2) grey instead.
QImage PaintedNumber(int number, int grey = -1)
{
    // The picture is 180 rows high, so the bottom tenth is rows 162 to 179. The three blocks are
    // 80 pixels wide each and cover columns 0 to 239; the last 80 columns of the strip keep the
    // test pattern.
    QImage image(320, 180, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, 128, y % 256));
    // Bit 0 is the leftmost block, and a set bit is white. Number 5 is binary 101, so its blocks
    // read white, black, white from the left. The default grey of -1 matches no block, so the
    // number is then painted whole.
    for (int bit = 0; bit < 3; ++bit) {
        const QRgb c = bit == grey ? qRgb(128, 128, 128) : ((number >> bit) & 1) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (int y = 162; y < 180; ++y)
            for (int x = bit * 80; x < bit * 80 + 80; ++x) image.setPixel(x, y, c);
    }
    return image;
}

TEST(ChannelNumber, ReadsEveryNumberAndNothingFromAGreyBlock)
{
    // Three blocks hold the numbers 0 to 7, so the loop covers the full range of the code.
    for (int number = 0; number < 8; ++number) {
        EXPECT_EQ(cardgen::DecodeChannelNumber(PaintedNumber(number)), number);
        // The front/rear mark is bit 0.
        EXPECT_EQ(cardgen::DecodeChannelMark(PaintedNumber(number)), number & 1) << number;
        // One block that is neither black nor white is enough to make the whole number unreadable:
        // the decoder must answer -1 and not guess the bit. Each of the three positions is tried
        // with each number, since a grey block taken for black or white would give a wrong
        // channel.
        for (int grey = 0; grey < 3; ++grey)
            EXPECT_EQ(cardgen::DecodeChannelNumber(PaintedNumber(number, grey)), -1) << number << " " << grey;
    }
    // A null picture must also give -1, which matters because FirstFrame returns a null picture on
    // failure.
    EXPECT_EQ(cardgen::DecodeChannelNumber(QImage()), -1);
}

// The first frame of a recording's video as the ffmpeg tool decodes it; null when it cannot.
QImage FirstFrame(const QString& path)
{
    // The frame travels through the tool's standard output as PNG, which is lossless, so the
    // blocks arrive as they were decoded and no temporary file is needed. The -nostdin option
    // keeps ffmpeg from reading the test's own input.
    const test::ToolRun r = test::RunTool(cardgen::FfmpegProgram(), {"-v", "error", "-nostdin", "-i", path, "-frames:v",
                                                                     "1", "-f", "image2pipe", "-vcodec", "png", "-"});
    // Output that is not a PNG also ends as a null picture, because fromData returns one when it
    // cannot read the bytes.
    return r.code == 0 ? QImage::fromData(r.out, "PNG") : QImage();
}

// The video frame rate as ffprobe gives it ("36/1").
std::string FrameRate(const QString& path)
{
    // Only the first video stream is asked for, and p=0 drops the section name from the CSV line,
    // so that after trimming just the fraction is left to compare as text.
    const test::ToolRun r = test::RunTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                      "stream=r_frame_rate", "-of", "csv=p=0", path});
    return QString::fromUtf8(r.out).trimmed().toStdString();
}

// What one event.json must say. The values are kept as text because the file holds them as
// strings, so a coordinate is compared digit for digit.
struct TEvent {
    std::string folder;  // relative to the card, with its trailing '/'
    std::string timestamp, lat, lon, reason;
};

// One run of make-card and all that it must leave behind. The files and events together are the
// complete content of the card: a file that is missing here or on the card fails the test.
struct TCardCase {
    const char* name;
    QStringList args;                  // after "make-card DIR"
    // The map is ordered by path, and the frame rate check relies on there being at least one
    // entry, because it reads the first.
    std::map<std::string, int> files;  // every recording, relative to the card, with its channel
    QSize frontSize, otherSize;        // picture sizes of channel 0 and of the others
    std::string fps;                   // the video frame rate
    std::vector<TEvent> events;
};

// Lets the test framework print a failing case by its name.
std::ostream& operator<<(std::ostream& os, const TCardCase& c) { return os << c.name; }

// One sixcam recording: `prefix` + "-<channel>.mp4" for the first `channels` channels but `missing`.
void AddSixCam(std::map<std::string, int>& files, const std::string& prefix, int channels, int missing = -1)
{
    // The position of a mark in this list is its channel number, so the order must stay as it is,
    // and channels may be at most 6. Four channels stop after right_repeater and leave out both
    // pillar cameras.
    const char* const marks[] = {"front", "back", "left_repeater", "right_repeater", "left_pillar", "right_pillar"};
    for (int c = 0; c < channels; ++c)
        if (c != missing) files[prefix + "-" + marks[c] + ".mp4"] = c;
}

// The letters family with three channels: four recordings of three files each and the lone rear,
// 13 files in all.
std::map<std::string, int> LettersFiles()
{
    std::map<std::string, int> files;
    // The last letter of the stamp belongs to the recording and the one added below to the
    // channel, so "20240522_123456_N" gives "20240522_123456_NF.mp4" for channel 0.
    for (const char* stamp : {"20240522_123456_N", "20240522_123457_E", "20240522_123458_P", "20240522_123459_M"}) {
        const std::string base = std::string("Record/") + stamp;
        files[base + "F.mp4"] = 0;
        files[base + "R.mp4"] = 1;
        // With a channel count of three the interior has a picture of its own, number 2; without
        // one it is written from channel 1, as the plan test at the end expects.
        files[base + "I.mp4"] = 2;
    }
    files["Record/20240522_123500_ER.mp4"] = 1;  // the event rear without its front
    return files;
}

std::vector<TCardCase> CardCases()
{
    std::vector<TCardCase> cases;
    // Short and tiny recordings keep the runs quick. Front and rear differ in size so that a file
    // written from the wrong channel also shows in its picture size; channel 2 is expected in the
    // rear's size.
    const QStringList small{"--seconds", "1", "--front", "160x96", "--rear", "96x64"};
    cases.push_back({"letters",
                     QStringList{"--family", "letters", "--channels", "3"} + small,
                     LettersFiles(),
                     QSize(160, 96),
                     QSize(96, 64),
                     "30/1",
                     {}});
    // A channel count of three without a family must give the same files as the letters family.
    // This case also sets the frame rate to 12, where the one above expects 30 without being told.
    cases.push_back({"lettersWithoutFamily",
                     QStringList{"--channels", "3", "--fps", "12"} + small,
                     LettersFiles(),
                     QSize(160, 96),
                     QSize(96, 64),
                     "12/1",
                     {}});
    // The third recording has a front only, so the three channels are not expected for each number
    // in the sequence.
    cases.push_back({"sequence",
                     QStringList{"--family", "sequence", "--channels", "3"} + small,
                     {{"DCIM/Movie/2024_0522_123456_0001F.MP4", 0},
                      {"DCIM/Movie/2024_0522_123456_0001R.MP4", 1},
                      {"DCIM/Movie/2024_0522_123456_0001I.MP4", 2},
                      {"DCIM/Movie/RO/2024_0522_123457_002F.MP4", 0},
                      {"DCIM/Movie/RO/2024_0522_123457_002R.MP4", 1},
                      {"DCIM/Movie/RO/2024_0522_123457_002I.MP4", 2},
                      {"DCIM/Movie/2024_0522_123458_0003F.MP4", 0}},
                     QSize(160, 96),
                     QSize(96, 64),
                     "30/1",
                     {}});

    // Six channels by default; recordings two seconds apart, so the events' times fall
    // half a step (a second) after their folders' starts.
    TCardCase six{"sixcam",
                  {"--family", "sixcam", "--seconds", "2", "--recordings", "2", "--front", "128x96", "--fps", "36"},
                  {},
                  QSize(128, 96),
                  QSize(128, 96),
                  "36/1",
                  {{"SixCam/SavedClips/2024-05-22_13-35-00/", "2024-05-22T13:35:01", "37.4979", "127.0276",
                    "user_interaction_dashcam_icon_tapped"},
                   {"SixCam/SentryClips/2024-05-22_13-35-04/", "2024-05-22T13:35:05", "37.4979", "127.0276",
                    "sentry_aware_object_detection"}}};
    // The recordings follow one another without a gap across the folders: with a step of two
    // seconds RecentClips takes 34:56 and 34:58, SavedClips 35:00 and 35:02, and SentryClips
    // 35:04. The number of recordings asked for counts those in RecentClips.
    AddSixCam(six.files, "SixCam/RecentClips/2024-05-22_13-34-56", 6);
    AddSixCam(six.files, "SixCam/RecentClips/2024-05-22_13-34-58", 6);
    AddSixCam(six.files, "SixCam/SavedClips/2024-05-22_13-35-00/2024-05-22_13-35-00", 6);
    // The second saved recording lacks channel 3, right_repeater, so the card holds 29 recordings
    // and not 30.
    AddSixCam(six.files, "SixCam/SavedClips/2024-05-22_13-35-00/2024-05-22_13-35-02", 6, 3);
    AddSixCam(six.files, "SixCam/SentryClips/2024-05-22_13-35-04/2024-05-22_13-35-04", 6);
    cases.push_back(six);

    // Four channels, a one-second step and a drive that starts elsewhere.
    TCardCase four{"sixcamFourChannels",
                   {"--family", "sixcam", "--channels", "4", "--seconds", "1", "--recordings", "3", "--front", "96x64",
                    "--start", "-33.8688,151.2093"},
                   {},
                   QSize(96, 64),
                   QSize(96, 64),
                   "30/1",
                   {{"SixCam/SavedClips/2024-05-22_13-34-59/", "2024-05-22T13:34:59", "-33.8688", "151.2093",
                     "user_interaction_dashcam_icon_tapped"},
                    {"SixCam/SentryClips/2024-05-22_13-35-01/", "2024-05-22T13:35:01", "-33.8688", "151.2093",
                     "sentry_aware_object_detection"}}};
    // Three recordings fill RecentClips here, which moves the saved folder to 34:59 and the sentry
    // folder to 35:01. Half a step is now half a second, which timestamps of whole seconds cannot
    // show, so the events carry the same second as their folders.
    for (const char* stamp : {"2024-05-22_13-34-56", "2024-05-22_13-34-57", "2024-05-22_13-34-58"})
        AddSixCam(four.files, std::string("SixCam/RecentClips/") + stamp, 4);
    AddSixCam(four.files, "SixCam/SavedClips/2024-05-22_13-34-59/2024-05-22_13-34-59", 4);
    // Channel 3 is missing again; with four channels it is the last one, so this recording ends at
    // left_repeater.
    AddSixCam(four.files, "SixCam/SavedClips/2024-05-22_13-34-59/2024-05-22_13-35-00", 4, 3);
    AddSixCam(four.files, "SixCam/SentryClips/2024-05-22_13-35-01/2024-05-22_13-35-01", 4);
    cases.push_back(four);
    return cases;
}

// Every file under dir, relative to it.
std::set<std::string> FilesUnder(const QString& dir)
{
    // Folders are not listed, so an empty one would go unnoticed, and hidden files are left out by
    // the filter as well. A set makes the result independent of the order in which the file system
    // lists its entries.
    std::set<std::string> files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files.insert(QDir(dir).relativeFilePath(it.next()).toStdString());
    return files;
}

// Runs the test below once for each entry of CardCases.
class ChannelCardTest : public ::testing::TestWithParam<TCardCase> {};

// Makes one card with the command line tool, then compares it with the case from the outside in:
// first the list of files, then the picture in each recording, last the text of the event notes.
TEST_P(ChannelCardTest, EveryFileShowsItsChannelAndTheEventsAreNoted)
{
    const TCardCase& c = GetParam();
    QTemporaryDir dir;
    const QString card = dir.path() + "/card";
    const test::ToolRun r = test::RunTool(test::Cli(), QStringList{"make-card", card} + c.args, 600000);
    // Nothing below makes sense without a card, so a failed run ends the test here and shows what
    // the tool wrote to its error output.
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    // The same set is held against the disk and against the tool's printed list, so a file written
    // but not announced fails, and so does one announced but not written. The notes count as files
    // of the card too.
    std::set<std::string> expected;
    for (const auto& [file, channel] : c.files) expected.insert(file);
    for (const TEvent& e : c.events) expected.insert(e.folder + "event.json");
    EXPECT_EQ(FilesUnder(card), expected);
    std::set<std::string> printed;
    // The split leaves an empty piece after the last line break, which is skipped. The printed
    // paths are made relative to the card before they are compared.
    for (const QByteArray& line : r.out.split('\n'))
        if (!line.isEmpty()) printed.insert(QDir(card).relativeFilePath(QString::fromUtf8(line)).toStdString());
    EXPECT_EQ(printed, expected);

    for (const auto& [file, channel] : c.files) {
        const QString path = card + "/" + QString::fromStdString(file);
        const QImage frame = FirstFrame(path);
        // A recording that cannot be decoded stops the test at once, with its name, since size and
        // number of a null picture would only repeat the failure.
        ASSERT_FALSE(frame.isNull()) << file;
        EXPECT_EQ(frame.size(), channel == 0 ? c.frontSize : c.otherSize) << file;
        EXPECT_EQ(cardgen::DecodeChannelNumber(frame), channel) << file;
        // The mark is the lowest bit of the number, so channel 2 reads as 0 and channel 3 as 1.
        EXPECT_EQ(cardgen::DecodeChannelMark(frame), channel & 1) << file;
    }
    // The rate is read from one recording, the first in path order, to save a run of ffprobe per
    // file.
    EXPECT_EQ(FrameRate(card + "/" + QString::fromStdString(c.files.begin()->first)), c.fps);

    for (const TEvent& e : c.events) {
        QFile file(card + "/" + QString::fromStdString(e.folder) + "event.json");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << e.folder;
        const QByteArray text = file.readAll();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << e.folder << error.errorString().toStdString();
        ASSERT_TRUE(doc.isObject()) << e.folder;
        const QJsonObject o = doc.object();
        // QJsonObject gives its keys in sorted order, so this list is alphabetical although the
        // file itself starts with the timestamp. Comparing the whole list also catches a key too
        // many.
        EXPECT_EQ(o.keys(), (QStringList{"camera", "city", "est_lat", "est_lon", "reason", "timestamp"})) << e.folder;
        // toString gives an empty string for a value that is not a string, so a coordinate written
        // as a JSON number would fail here.
        EXPECT_EQ(o["timestamp"].toString().toStdString(), e.timestamp) << e.folder;
        EXPECT_EQ(o["est_lat"].toString().toStdString(), e.lat) << e.folder;
        EXPECT_EQ(o["est_lon"].toString().toStdString(), e.lon) << e.folder;
        EXPECT_EQ(o["reason"].toString().toStdString(), e.reason) << e.folder;
        // Byte for byte as the cars write it: one line, no spaces, the values strings.
        EXPECT_EQ(text.toStdString(), R"({"timestamp":")" + e.timestamp + R"(","city":"Springfield","est_lat":")" +
                                          e.lat + R"(","est_lon":")" + e.lon + R"(","reason":")" + e.reason +
                                          R"(","camera":"0"})")
            << e.folder;
    }
}

// The case name becomes part of the test name, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cards, ChannelCardTest, ::testing::ValuesIn(CardCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelCard, ChannelCountsAFamilyCannotHoldAreRefused)
{
    // Besides counts out of range, the list has gaps and mixtures: sixcam takes 4 and 6 in the
    // cases above but not 3, and letters takes 3 alone but not together with rec. The last entries
    // cover zero and a count that is not a number.
    const std::vector<QStringList> refused = {
        {"--family", "default", "--channels", "2"},     {"--family", "prefixed", "--channels", "3"},
        {"--family", "rec", "--channels", "3"},         {"--family", "channels", "--channels", "4"},
        {"--family", "counter", "--channels", "1"},     {"--family", "letters", "--channels", "4"},
        {"--family", "sequence", "--channels", "1"},    {"--family", "sixcam", "--channels", "3"},
        {"--family", "sixcam", "--channels", "7"},      {"--family", "all", "--channels", "3"},
        {"--family", "letters,rec", "--channels", "3"}, {"--channels", "5"},
        {"--family", "letters", "--channels", "0"},     {"--family", "letters", "--channels", "three"},
    };
    QTemporaryDir dir;
    const QString card = dir.path() + "/card";
    // All runs share one card path, which must still not exist after each of them: the arguments
    // have to be refused before anything is written. The checks do not stop the loop, so one
    // accepted count does not hide the others.
    for (const QStringList& args : refused) {
        const test::ToolRun r = test::RunTool(test::Cli(), QStringList{"make-card", card, "--seconds", "1"} + args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << args.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(card)) << args.join(' ').toStdString();
    }
}

// Without a channel count the families keep their own files, each written from the
// recording it always was: the letters interior and the side channels of the
// channels family are copies of the rear and the front.
TEST(ChannelCard, WithoutAChannelCountThePlansAreTheFamiliesOwn)
{
    // The files are a list and not a map, because the order of the plan is compared as well.
    struct TPlannedCase {
        const char* family;
        std::vector<std::pair<std::string, int>> files;  // relative path, channel written from
    };
    const std::vector<TPlannedCase> cases = {
        {"letters",
         {{"Record/20240522_123456_NF.mp4", 0},
          {"Record/20240522_123456_NR.mp4", 1},
          {"Record/20240522_123456_NI.mp4", 1},
          {"Record/20240522_123457_EF.mp4", 0},
          {"Record/20240522_123457_ER.mp4", 1},
          {"Record/20240522_123458_PF.mp4", 0},
          {"Record/20240522_123458_PR.mp4", 1},
          {"Record/20240522_123459_MF.mp4", 0},
          {"Record/20240522_123459_MR.mp4", 1},
          {"Record/20240522_123500_ER.mp4", 1}}},
        {"channels",
         {{"TeslaCam/RecentClips/2024-05-22_12-34-56-front.mp4", 0},
          {"TeslaCam/RecentClips/2024-05-22_12-34-56-left_repeater.mp4", 0},
          {"TeslaCam/RecentClips/2024-05-22_12-34-56-right_repeater.mp4", 0},
          {"TeslaCam/RecentClips/2024-05-22_12-34-56-back.mp4", 1},
          {"TeslaCam/SavedClips/2024-05-22_12-34-57/2024-05-22_12-34-57-front.mp4", 0},
          {"TeslaCam/SavedClips/2024-05-22_12-34-57/2024-05-22_12-34-57-back.mp4", 1},
          {"TeslaCam/SentryClips/2024-05-22_12-34-58/2024-05-22_12-34-58-front.mp4", 0},
          {"TeslaCam/SentryClips/2024-05-22_12-34-58/2024-05-22_12-34-58-back.mp4", 1}}},
    };
    // Only the length is set; the channel count keeps its default, which is what this test is
    // about.
    cardgen::TCardSpec params;
    params.iSeconds = 1;
    // The planned paths are cut to the part after the card by length. The absolute form is used
    // because a platform with drive letters puts one in front, which makes the prefix longer than
    // "/card/".
    const QString root = QDir("/card").absolutePath() + "/";
    for (const TPlannedCase& c : cases) {
        std::vector<std::pair<std::string, int>> planned;
        for (const cardgen::TFamilyFile& f : cardgen::PlanFamily("/card", c.family, params)) {
            planned.push_back({f.strPath.mid(root.size()).toStdString(), f.iChannel});
            // No file of these two families may ask for a creation time in its header.
            EXPECT_FALSE(f.bCreationTime) << f.strPath.toStdString();
        }
        EXPECT_EQ(planned, c.files) << c.family;
        // Neither family has event notes, although both plan recordings of events.
        EXPECT_TRUE(cardgen::PlanFamilyNotes("/card", c.family, params).empty()) << c.family;
    }
}

}  // namespace
}  // namespace vistrak
