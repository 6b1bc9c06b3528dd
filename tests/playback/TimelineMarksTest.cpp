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

TEST(TimelineMarksTest, MarksKeepTheirOrderAndStayInTheRecording)
{
    TMarks marks;
    marks.duration = 10'000'000;
    EXPECT_FALSE(marks.HasMarks());
    EXPECT_EQ(marks.RangeFrom(), 0);
    EXPECT_EQ(marks.RangeTo(), marks.duration);

    const struct {
        bool in;        // mark in, else mark out
        int64_t at;
        int64_t wantIn, wantOut;
    } steps[] = {
        {true, 2'500'000, 2'500'000, -1},          // no out: the range runs to the end
        {false, 7'500'000, 2'500'000, 7'500'000},
        {true, 9'000'000, 9'000'000, 9'000'000},   // past the out: the out follows
        {false, 20'000'000, 9'000'000, 10'000'000},  // clamped to the duration
        {false, 1'000'000, 1'000'000, 1'000'000},  // before the in: the in follows
        {true, -5, 0, 1'000'000},
    };
    for (const auto& s : steps) {
        if (s.in) marks.SetIn(s.at);
        else marks.SetOut(s.at);
        EXPECT_EQ(marks.in, s.wantIn) << s.at;
        EXPECT_EQ(marks.out, s.wantOut) << s.at;
    }
    EXPECT_EQ(marks.RangeFrom(), 0);
    EXPECT_EQ(marks.RangeTo(), 1'000'000);
}

struct TOwner {
    QWidget front, rear;
    TPlayers players{&front, &rear};
    TNowPlaying now{players};
    void Open(const QString& file, int64_t duration)
    {
        TRecordingFiles files;
        files.row = 0;
        files.front = file;
        now.BeginOpen(files);
        now.FrontOpened(duration);
    }
};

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

} // namespace
} // namespace vistrak
