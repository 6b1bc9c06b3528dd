// The timeline and the transport on the real window: seeking reaches both
// channels, a drag seeks once on release, the speed table reaches both players,
// and a recording with one video stream stops the rear player.
#include "ImageButton.h"
#include "PlaybackFixture.h"
#include "SpeedTable.h"
#include "TimelineShade.h"

#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// The frame shown for a time: the last frame that starts at or before it.
int FrameAt(int64_t t) { return static_cast<int>(t * kSampleFps / 1000000); }

// The rectangle comes from the widget's style with the slider's present option, so the point moves
// with the value. Call it again after the thumb has moved; an earlier result is stale. It is in
// the slider's own coordinates, which the QTest mouse calls take.
QPoint HandleCenter(QSlider* bar)
{
    const QStyleOptionSlider opt = SliderStyleOption(bar);
    return bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, bar).center();
}

}  // namespace

// Playback is paused first, so the frame on show changes only by a seek and can be compared with
// one exact frame number in both views.
TEST(Timeline, SeekShowsTheTargetFrameInBothViews)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[0]));
    p.Main().Ui().btnPlay->click();  // pause
    EXPECT_EQ(p.Main().Ui().btnPlay->imageIndex(), 3);
    // Both channels must have reached the pause before the first seek; a player still running
    // could move past the expected frame.
    ASSERT_TRUE(WaitFor([&] { return p.Front().PlayState() == psPause && p.Rear().PlayState() == psPause; }));
    QSlider* bar = p.Main().Ui().trkBar;
    const int64_t duration = p.Parts().now->Duration();
    // Times are in microseconds. With more than 3.5 s the three targets lie well apart: at 3.5 s
    // they would be 1.75, 0.7 and 2.45 s.
    ASSERT_GT(duration, 3500000);
    // The order makes the second seek go backwards and the third forwards.
    for (int percent : {50, 20, 70}) {
        const int seeks = p.Parts().players->iSeekCount;
        const int position = bar->maximum() * percent / 100;
        bar->setValue(position);
        // Read straight after setValue, without waiting: one change of the bar counts as one seek,
        // made within the call, although two channels follow it.
        EXPECT_EQ(p.Parts().players->iSeekCount, seeks + 1);
        // Worked out from the whole-number slider position, not from the percentage, because the
        // position was already rounded down. With a maximum of 999, 50% gives position 499, and a
        // 4 s recording then gives 1997997 us instead of 2000000.
        const int expected = FrameAt(duration * position / bar->maximum());
        EXPECT_TRUE(WaitFor([&] { return p.ShownFrame(0) == expected && p.ShownFrame(1) == expected; }))
            << percent << "%: front " << p.ShownFrame(0) << " rear " << p.ShownFrame(1) << " expected " << expected;
    }
    p.Main().Ui().btnPlay->click();  // resume
    EXPECT_EQ(p.Main().Ui().btnPlay->imageIndex(), 4);
    EXPECT_TRUE(WaitFor([&] { return p.Front().PlayState() == psPlay && p.Rear().PlayState() == psPlay; }));
}

TEST(Timeline, ADragSeeksOnceOnReleaseAndTheThumbStaysWhereHeld)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    QSlider* bar = p.Main().Ui().trkBar;
    ASSERT_TRUE(WaitFor([&] { return bar->value() > 0; }));  // the thumb follows playback
    const int seeks = p.Parts().players->iSeekCount;
    const QPoint from = HandleCenter(bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    const QPoint to(bar->width() * 3 / 4, from.y());
    // Moves in steps of 20 pixels, as a hand would. The loop can end short of the goal (from 10 to
    // 300 it stops at 290), so the move after it lands on the exact point.
    for (int x = from.x(); x <= to.x(); x += 20) QTest::mouseMove(bar, QPoint(x, from.y()));
    QTest::mouseMove(bar, to);
    const int held = bar->value();
    EXPECT_GT(held, bar->maximum() / 2);
    // Playback goes on for a while; the thumb stays with the pointer.
    const int64_t playedTo = p.Front().CurrentTime() + 300000;
    // Playback has to run 0.3 s past the time read above; a thumb that still followed it would
    // have left the held value by then.
    ASSERT_TRUE(WaitFor([&] { return p.Front().CurrentTime() >= playedTo; }));
    EXPECT_EQ(bar->value(), held);
    EXPECT_EQ(p.Parts().players->iSeekCount, seeks);
    EXPECT_GT(p.Parts().timeline->SelectionEnd(), 0);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    EXPECT_TRUE(WaitFor([&] { return p.Parts().players->iSeekCount == seeks + 1; }));
    const int64_t target = p.Parts().now->Duration() * held / bar->maximum();
    // Compared with "at least", since playback goes on after the seek and may be past the target
    // when it is polled.
    EXPECT_TRUE(WaitFor([&] { return p.Front().CurrentTime() >= target; }));
}

TEST(Timeline, ADragShowsThePicturesUnderTheThumbAndTheSoughtOneOnRelease)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    QSlider* bar = p.Main().Ui().trkBar;
    ASSERT_TRUE(WaitFor([&] { return bar->value() > 0; }));
    QLabel* front = p.Parts().dragPreview->Preview(0);
    QLabel* rear = p.Parts().dragPreview->Preview(1);
    EXPECT_FALSE(front->isVisible());
    const int seeks = p.Parts().players->iSeekCount;
    const QPoint from = HandleCenter(bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    QImage seen[2];
    // On a bar 400 pixels wide these are 80 and 320, far enough apart for the two pictures to
    // differ.
    const int stops[2] = {bar->width() / 5, bar->width() * 4 / 5};
    for (int i = 0; i < 2; ++i) {
        QTest::mouseMove(bar, QPoint(stops[i], from.y()));
        // Both views show a picture of the moment under the thumb, each at its view's size.
        ASSERT_TRUE(WaitFor([&] {
            const QImage now = front->pixmap().toImage();
            // At the second stop the label may still hold the first picture, so the wait also asks
            // for a different one; without that it could end on the old picture.
            return front->isVisible() && rear->isVisible() && !now.isNull() && (i == 0 || now != seen[0]);
        })) << "stop "
            << i;
        seen[i] = front->pixmap().toImage();
        // rect() starts at 0,0, so the preview must sit at that origin and have the panel's full
        // size.
        EXPECT_EQ(front->geometry(), p.Main().Ui().pnlFront->rect());
        EXPECT_EQ(rear->geometry(), p.Main().Ui().pnlRear->rect());
    }
    EXPECT_NE(seen[0], seen[1]) << "the picture changes with the thumb";
    EXPECT_EQ(p.Parts().players->iSeekCount, seeks) << "the players seek only on release";
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(stops[1], from.y()));
    EXPECT_TRUE(WaitFor([&] { return p.Parts().players->iSeekCount == seeks + 1; }));
    EXPECT_TRUE(WaitFor([&] { return !front->isVisible() && !rear->isVisible(); }))
        << "the players' own pictures show again";
}

TEST(Timeline, SpeedStepsReachBothPlayers)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    // Neighbouring positions differ, so each setValue is a real change, and the last step checks
    // the way back from 2.0 to normal speed.
    const struct {
        int position;
        double factor;
    } steps[] = {{-3, 0.1}, {-2, 0.3}, {-1, 0.7}, {1, 1.3}, {2, 1.7}, {3, 2.0}, {0, 1.0}};
    for (const auto& s : steps) {
        p.Main().Ui().trkSpeed->setValue(s.position);
        // Checked without a wait: the factor must have reached both players by the time setValue
        // returns.
        EXPECT_DOUBLE_EQ(p.Front().PlaybackSpeed(), s.factor) << s.position;
        EXPECT_DOUBLE_EQ(p.Rear().PlaybackSpeed(), s.factor) << s.position;
        EXPECT_EQ(p.Front().SyncType(), stExternal);
        EXPECT_EQ(p.Rear().SyncType(), stExternal);
    }
    // The chosen speed stays for the next recordings.
    p.Main().Ui().trkSpeed->setValue(2);
    // This button goes on to the next recording in the list, hence the wait for row 1.
    p.Main().Ui().btnNextFrame->click();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[1]));
    EXPECT_EQ(p.Main().Ui().trkSpeed->value(), 2);
    EXPECT_DOUBLE_EQ(p.Front().PlaybackSpeed(), 1.7);
    EXPECT_DOUBLE_EQ(p.Rear().PlaybackSpeed(), 1.7);
}

TEST(Timeline, AviWithOneVideoStreamStopsTheRearChannel)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    // The rear channel plays first, so the disabled buttons below are a change made by the new
    // file and not the state at the start.
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[0]));
    EXPECT_TRUE(p.Main().Ui().pnlButtonRear->isEnabled());
    ASSERT_TRUE(p.OpenFile(card.singleVideoAvi));
    ASSERT_TRUE(p.WaitPlaying(0, card.singleVideoAvi));
    // The checks of the rear state and the stream count below are read once, so both must be
    // settled when the buttons go off.
    ASSERT_TRUE(WaitFor([&] { return !p.Main().Ui().pnlButtonRear->isEnabled(); }));
    EXPECT_EQ(p.Rear().PlayState(), psStop);
    EXPECT_EQ(p.Parts().now->VideoStreamCount(), 1);
    EXPECT_EQ(p.Front().VideoStreamIndex(), 0);
    EXPECT_TRUE(WaitFor([&] { return p.Front().AudioStreamIndex() == 1; })) << "the new file plays its sound";
    EXPECT_TRUE(TTimelineShade::Of(p.Main().Ui().trkBar)->ThumbVisible());
    // The next two-channel recording shows its rear picture and enables its buttons again.
    ASSERT_TRUE(p.OpenCard());
    // Waits on channel 1, which was stopped, to show that it starts again.
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[0]));
    EXPECT_TRUE(p.Main().Ui().pnlButtonRear->isEnabled());
}

TEST(Timeline, AClickOnTheBarJumpsToThatPoint)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    p.Main().Ui().btnPlay->click();  // pause, so the position stays where the click put it
    QSlider* bar = p.Main().Ui().trkBar;
    const int64_t duration = p.Parts().now->Duration();
    for (int percent : {75, 25}) {
        // Away from the thumb: a press there moves the thumb to the point.
        const QPoint at(bar->width() * percent / 100, bar->height() / 2);
        // A press on the thumb would grab it instead of jumping. Going to 75% first and then to
        // 25% keeps each click far from where the thumb then is.
        ASSERT_GT(std::abs(HandleCenter(bar).x() - at.x()), 20);
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
        const int64_t target = duration * percent / 100;
        // A pixel is only a coarse time, so 1 s either way is allowed. In a 4 s recording the
        // targets are 3 s and 1 s, and their ranges do not overlap, so the position from the first
        // click cannot pass for the second.
        EXPECT_TRUE(WaitFor([&] { return std::llabs(p.Front().CurrentTime() - target) < 1000000; }))
            << percent << "%: " << p.Front().CurrentTime() << " for " << target;
    }
}
