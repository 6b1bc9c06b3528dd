// Mark in/out: their order and bounds, the owner of what plays keeping them
// with the recording they were set in, and the band drawn over the bar.
#include "Marks.h"
#include "NowPlaying.h"
#include "TimelineMarks.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QSlider>

#include <gtest/gtest.h>

namespace vistrak {
namespace {

struct TOwner {
    QWidget front, rear;
    TPlayers players{&front, &rear};
    TNowPlaying now{players};
    void Open(const QString& file, int64_t duration, int row = 0)
    {
        TRecordingFiles files;
        files.row = row;
        files.front = file;
        now.BeginOpen(files);
        now.FrontOpened(duration);
    }
    // The next recording of the trip takes over without an open.
    void FollowOn(const QString& file, int64_t duration, int row)
    {
        TRecordingFiles files;
        files.row = row;
        files.front = file;
        now.FollowOn(files, duration);
    }
};

TEST(TimelineMarksTest, MarksKeepTheirOrderAndStayInTheRecording)
{
    TOwner o;
    o.Open("a.AVI", 10'000'000);
    EXPECT_FALSE(o.now.Marks().HasMarks());
    EXPECT_EQ(o.now.Marks().RangeFrom(), 0);
    EXPECT_EQ(o.now.Marks().RangeTo(), 10'000'000);
    const struct {
        bool in;  // mark in, else mark out
        int64_t at;
        int64_t wantIn, wantOut;
    } steps[] = {
        {true, 2'500'000, 2'500'000, -1},  // no out: the range runs to the end
        {false, 7'500'000, 2'500'000, 7'500'000},
        {true, 9'000'000, 9'000'000, 9'000'000},     // past the out: the out follows
        {false, 20'000'000, 9'000'000, 10'000'000},  // bounded by the duration
        {false, 1'000'000, 1'000'000, 1'000'000},    // before the in: the in follows
        {true, -5, 0, 1'000'000},
    };
    for (const auto& s : steps) {
        if (s.in) o.now.MarkIn(s.at);
        else o.now.MarkOut(s.at);
        EXPECT_EQ(o.now.Marks().in, s.wantIn) << s.at;
        EXPECT_EQ(o.now.Marks().out, s.wantOut) << s.at;
    }
    EXPECT_EQ(o.now.Marks().RangeFrom(), 0);
    EXPECT_EQ(o.now.Marks().RangeTo(), 1'000'000);
}

TEST(TimelineMarksTest, MarksInTwoRecordingsOfTheTripStayWhileItPlays)
{
    TOwner o;
    TTrip trip;
    trip.rows = {3, 4, 5};
    trip.offsetsMs = {0, 10'000, 20'000};
    trip.lengthsMs = {10'000, 10'000, 10'000};
    o.Open("a.MP4", 10'000'000, 3);
    o.now.SetTrip(trip);
    o.now.MarkIn(6'000'000);
    o.FollowOn("b.MP4", 10'000'000, 4);
    // Only a mark in, in the recording before: the range is that one's end.
    EXPECT_FALSE(o.now.Marks().HasMarks());
    o.now.MarkOut(2'000'000);
    EXPECT_EQ(o.now.Marks().in, 0);
    EXPECT_TRUE(o.now.Marks().inBefore);
    EXPECT_EQ(o.now.Marks().out, 2'000'000);
    EXPECT_FALSE(o.now.Marks().outAfter);
    const TNowPlaying::TMarkedRange r = o.now.MarkedRange();
    EXPECT_EQ(r.inFile, "a.MP4");
    EXPECT_EQ(r.in, 6'000'000);
    EXPECT_EQ(r.outFile, "b.MP4");
    EXPECT_EQ(r.out, 2'000'000);
    EXPECT_EQ(r.inIndex, 0);
    EXPECT_EQ(r.outIndex, 1);

    // Back in the first recording: the range runs from the mark to its end.
    o.Open("a.MP4", 10'000'000, 3);
    EXPECT_EQ(o.now.Marks().in, 6'000'000);
    EXPECT_EQ(o.now.Marks().out, 10'000'000);
    EXPECT_TRUE(o.now.Marks().outAfter);
    // The third recording is past the range.
    o.Open("c.MP4", 10'000'000, 5);
    EXPECT_FALSE(o.now.Marks().HasMarks());
    EXPECT_TRUE(o.now.MarkedRange().Across());
    // A mark in after the mark out (a later recording): the out follows it.
    o.now.MarkIn(1'000'000);
    EXPECT_EQ(o.now.MarkedRange().outFile, "c.MP4");
    EXPECT_EQ(o.now.Marks().in, 1'000'000);
    EXPECT_EQ(o.now.Marks().out, 1'000'000);

    // A recording outside the trip: the marks of the trip's recordings go.
    o.Open("a.MP4", 10'000'000, 3);
    o.now.MarkIn(1'000'000);
    EXPECT_TRUE(o.now.MarkedRange().Across());
    o.Open("other.MP4", 10'000'000, 9);
    EXPECT_FALSE(o.now.MarkedRange().IsSet());
    EXPECT_FALSE(o.now.Marks().HasMarks());
}

TEST(TimelineMarksTest, TheOwnerKeepsTheMarksWithTheirRecording)
{
    TOwner o;
    QSignalSpy changed(&o.now, &TNowPlaying::MarksChanged);
    o.Open("a.AVI", 10'000'000);
    o.now.MarkIn(2'500'000);
    o.now.MarkOut(30'000'000);
    EXPECT_EQ(o.now.Marks().in, 2'500'000);
    EXPECT_EQ(o.now.Marks().out, 10'000'000);  // the recording's duration bounds it
    EXPECT_GE(changed.count(), 2);

    o.Open("a.AVI", 10'000'000);  // the same recording again (a restart): the marks stay
    EXPECT_EQ(o.now.Marks().in, 2'500'000);

    changed.clear();
    o.Open("b.AVI", 4'000'000);  // another recording: the marks go
    EXPECT_FALSE(o.now.Marks().HasMarks());
    EXPECT_EQ(o.now.Marks().duration, 4'000'000);
    EXPECT_GE(changed.count(), 1);
    o.now.MarkOut(3'000'000);
    EXPECT_EQ(o.now.Marks().in, -1);
    EXPECT_EQ(o.now.Marks().out, 3'000'000);
}

TEST(TimelineMarksTest, TheMarkedRangeIsDrawnOverTheBar)
{
    TOwner o;
    QSlider bar(Qt::Horizontal);
    bar.resize(400, 22);
    bar.show();
    TTimelineMarks view(&bar, o.now);
    o.Open("a.AVI", 10'000'000);
    auto amberColumns = [&] {
        const QImage img = bar.grab().toImage();
        std::vector<int> cols;
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, 2);
            if (c.red() > 200 && c.green() > 140 && c.green() < 210 && c.blue() < 80) cols.push_back(x);
        }
        return cols;
    };
    EXPECT_TRUE(amberColumns().empty());
    o.now.MarkIn(2'500'000);
    o.now.MarkOut(7'500'000);
    const std::vector<int> cols = amberColumns();
    ASSERT_FALSE(cols.empty());
    // About a quarter to three quarters of the bar.
    EXPECT_NEAR(cols.front(), 100, 15);
    EXPECT_NEAR(cols.back(), 300, 15);
    o.now.ClearMarks();
    EXPECT_TRUE(amberColumns().empty());
}

}  // namespace
}  // namespace vistrak
