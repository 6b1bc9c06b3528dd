// Mark in/out over the timeline: ordering, clamping, following the recording,
// and the band drawn over the bar.
#include "TimelineMarks.h"

#include <QApplication>
#include <QImage>
#include <QSlider>

#include <gtest/gtest.h>

namespace vistrak {
namespace {

TEST(TimelineMarksTest, MarksKeepTheirOrderAndFollowTheRecording)
{
    QSlider bar(Qt::Horizontal);
    bar.resize(400, 22);
    TTimelineMarks marks(&bar);
    QString file = "a.AVI";
    int64_t duration = 10'000'000;
    marks.Follow([&] { return file; }, [&] { return duration; });
    EXPECT_FALSE(marks.HasMarks());
    EXPECT_EQ(marks.RangeFrom(), 0);
    EXPECT_EQ(marks.RangeTo(), duration);

    marks.MarkIn(2'500'000);
    EXPECT_EQ(marks.RangeFrom(), 2'500'000);
    EXPECT_EQ(marks.RangeTo(), duration);  // no out: to the end
    marks.MarkOut(7'500'000);
    EXPECT_EQ(marks.RangeTo(), 7'500'000);
    marks.MarkIn(9'000'000);  // past the out: the out follows
    EXPECT_EQ(marks.In(), 9'000'000);
    EXPECT_EQ(marks.Out(), 9'000'000);
    marks.MarkOut(20'000'000);  // clamped to the duration
    EXPECT_EQ(marks.Out(), duration);
    marks.MarkIn(-5);
    EXPECT_EQ(marks.In(), 0);

    // Another recording plays: the marks go.
    file = "b.AVI";
    duration = 4'000'000;
    marks.MarkOut(3'000'000);
    EXPECT_EQ(marks.In(), -1);
    EXPECT_EQ(marks.Out(), 3'000'000);
    EXPECT_EQ(marks.Duration(), 4'000'000);
}

TEST(TimelineMarksTest, TheMarkedRangeIsDrawnOverTheBar)
{
    QSlider bar(Qt::Horizontal);
    bar.resize(400, 22);
    bar.show();
    TTimelineMarks marks(&bar);
    marks.SetRecording("a.AVI", 10'000'000);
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
    marks.MarkIn(2'500'000);
    marks.MarkOut(7'500'000);
    const std::vector<int> cols = amberColumns();
    ASSERT_FALSE(cols.empty());
    // About a quarter to three quarters of the bar.
    EXPECT_NEAR(cols.front(), 100, 15);
    EXPECT_NEAR(cols.back(), 300, 15);
    marks.Clear();
    EXPECT_TRUE(amberColumns().empty());
}

} // namespace
} // namespace vistrak
