// The readouts and the controls tell the truth on the real window: the play
// button follows whatever paused the players, Enter plays the highlighted row,
// Stop leaves nothing of the last recording shown, and the time label shows the
// position the timeline shows.
#include "CatalogueController.h"
#include "ImageButton.h"
#include "PlaybackFixture.h"
#include "TelemetryText.h"
#include "TimelineMath.h"

#include <QApplication>
#include <QLCDNumber>
#include <QLabel>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// Microseconds of a "hh:mm:ss.zzz" label.
int64_t LabelMicros(const QString& text)
{
    const QStringList hms = text.split(':');
    if (hms.size() != 3) return -1;
    return ((hms[0].toLongLong() * 60 + hms[1].toLongLong()) * 60) * 1000000 +
           static_cast<int64_t>(hms[2].toDouble() * 1000000 + 0.5);
}

// The list has the keyboard focus in the active window, as after a click on it.
void FocusList(TProgram& p)
{
    p.Main().activateWindow();
    QApplication::setActiveWindow(&p.Main());
    p.Main().Ui().grdFiles->setFocus();
}

}  // namespace

TEST(Controls, SpaceAndThePlayButtonShowTheRealState)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    EXPECT_EQ(p.Main().Ui().btnPlay->imageIndex(), 4);
    FocusList(p);
    QTest::keyClick(p.Main().Ui().grdFiles, Qt::Key_Space);
    EXPECT_EQ(p.Front().PlayState(), psPause);
    EXPECT_EQ(p.Rear().PlayState(), psPause);
    EXPECT_EQ(p.Main().Ui().btnPlay->imageIndex(), 3);
    QTest::keyClick(p.Main().Ui().grdFiles, Qt::Key_Space);
    EXPECT_EQ(p.Front().PlayState(), psPlay);
    EXPECT_EQ(p.Main().Ui().btnPlay->imageIndex(), 4);
    // The button after Space pauses again, as a click on "play" would.
    QTest::keyClick(p.Main().Ui().grdFiles, Qt::Key_Space);
    p.Main().Ui().btnPlay->click();
    EXPECT_EQ(p.Front().PlayState(), psPlay);
    EXPECT_EQ(p.Main().Ui().btnPlay->imageIndex(), 4);
}

TEST(Controls, EnterPlaysTheHighlightedRow)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    QTableView* list = p.Main().Ui().grdFiles;
    FocusList(p);
    list->setCurrentIndex(list->model()->index(2, 1));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[2]));
    EXPECT_EQ(p.Parts().now->CurrentRow(), 2);
}

TEST(Controls, StopLeavesNothingOfTheLastRecordingShown)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    ASSERT_TRUE(WaitFor([&] { return p.Front().CurrentTime() > 1200000; }));
    EXPECT_NE(p.Main().Ui().stxTimeStamp->text(), "00:00:00.000");
    EXPECT_NE(p.Main().windowTitle(), "Vistrak");
    p.Main().Ui().btnStop->click();
    EXPECT_EQ(p.Main().Ui().stxTimeStamp->text(), "00:00:00.000");
    EXPECT_EQ(p.Main().Ui().lblKMH->intValue(), 0);
    EXPECT_EQ(p.Main().windowTitle(), "Vistrak");
    EXPECT_EQ(p.Main().Ui().trkBar->value(), 0);
    EXPECT_EQ(p.Main().Ui().btnPlay->imageIndex(), 3);
    EXPECT_TRUE(p.ShownFrame(0) < 0 && p.ShownFrame(1) < 0) << "the views are black";
}

TEST(Controls, TheTimeLabelShowsTheTimelinePosition)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    p.Main().Ui().btnPlay->click();  // pause
    QSlider* bar = p.Main().Ui().trkBar;
    // The duration comes with the open report, which may follow the first picture.
    ASSERT_TRUE(WaitFor([&] { return p.Parts().now->Duration() > 0; }));
    const int64_t duration = p.Parts().now->Duration();
    for (int percent : {30, 65}) {
        bar->setValue(bar->maximum() * percent / 100);
        const int64_t target = TimeForThumb(bar->maximum(), bar->value(), duration);
        ASSERT_TRUE(WaitFor([&] {
            return std::llabs(LabelMicros(p.Main().Ui().stxTimeStamp->text()) - target) < 60000;
        })) << p.Main().Ui().stxTimeStamp->text().toStdString()
            << " for " << target;
        EXPECT_EQ(bar->value(), ThumbForTime(bar->maximum(), LabelMicros(p.Main().Ui().stxTimeStamp->text()), duration))
            << percent;
    }
    // At the end the label shows the end, in the same format.
    p.Main().Ui().btnPlay->click();
    bar->setValue(bar->maximum() * 9 / 10);
    ASSERT_TRUE(WaitFor([&] { return p.Parts().now->PlayFinishedCount() > 0; }));
    EXPECT_EQ(p.Main().Ui().stxTimeStamp->text(), TimeLabelText(duration));
}
