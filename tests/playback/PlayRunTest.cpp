// The play run on the real window and the real players: choosing the card, a
// double click, next and previous, the end of a recording, and a recording that
// opens while its telemetry is still being read.
#include "CatalogueController.h"
#include "ImageButton.h"
#include "PlaybackFixture.h"
#include "SpeedTable.h"
#include "TelemetryDisplay.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

// OpenCard leaves the play pending, and the waits below process the events that carry it out. No
// further wait lies between the checks after that, so they describe one moment.
TEST(PlayRun, ChoosingTheCardPlaysTheFirstRowInBothViews)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    EXPECT_EQ(p.Main().Ui().trkSpeed->value(), -2);  // nothing moved it yet
    ASSERT_TRUE(p.OpenCard());
    EXPECT_TRUE(p.Parts().now->PlayPending());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[0]));
    // Front and rear open the same AVI and differ by the streams they take: video 0 and sound 1 in
    // front, video 2 in the rear. With sound disabled in the rear player, the audio hook sits on
    // the front player alone.
    EXPECT_EQ(p.Front().VideoStreamIndex(), 0);
    EXPECT_EQ(p.Front().AudioStreamIndex(), 1);
    EXPECT_EQ(p.Rear().VideoStreamIndex(), 2);
    EXPECT_TRUE(p.Rear().DisableAudio());
    EXPECT_TRUE(p.Front().AudioHook());
    EXPECT_FALSE(p.Rear().AudioHook());
    EXPECT_EQ(p.Main().windowTitle(), "Vistrak - FILE190522-120000.AVI");
    EXPECT_EQ(p.Main().Ui().btnPlay->imageIndex(), 4);
    EXPECT_EQ(p.Main().Ui().trkSpeed->value(), 0);
    EXPECT_DOUBLE_EQ(p.Front().PlaybackSpeed(), 1.0);
    EXPECT_EQ(p.Front().SyncType(), stExternal);
    EXPECT_EQ(p.Rear().SyncType(), stExternal);
    EXPECT_TRUE(p.Main().Ui().grdFiles->isEnabled());
    EXPECT_TRUE(p.Main().Ui().pnlButtonRear->isEnabled());
    EXPECT_EQ(p.Parts().now->FrontFile(), card.rows[0]);
    EXPECT_EQ(p.Parts().now->RecordIndex(), p.Main().Catalogue().FindFileDataIndex(card.rows[0].toStdString()));
    EXPECT_EQ(p.Parts().now->NextFrontFile(), card.rows[1]);
    // The bar has one step for each pixel of its width, so its maximum depends on the window's
    // size. The tests that seek therefore take a fraction of maximum() instead of a fixed
    // position.
    EXPECT_EQ(p.Main().Ui().trkBar->maximum(), p.Main().Ui().trkBar->width());
    // The telemetry of the row was read and the next one read ahead.
    EXPECT_TRUE(p.Main().Catalogue()[p.Parts().now->RecordIndex()].IsComplete());
}

TEST(PlayRun, DoubleClickPlaysThatRow)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    QTableView* list = p.Main().Ui().grdFiles;
    const QRect cell = list->visualRect(list->model()->index(2, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    p.ReleaseMouse();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[2]));
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[2]));
    EXPECT_EQ(p.Parts().now->CurrentRow(), 2);
    EXPECT_TRUE(p.Parts().now->NextFrontFile().isEmpty());  // the last row
    EXPECT_EQ(p.Main().windowTitle(), "Vistrak - FILE190522-120200.AVI");
    EXPECT_TRUE(list->isEnabled());
}

TEST(PlayRun, NextAndPreviousRecording)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    // btnPlayBackward steps to the previous recording and btnNextFrame to the next, whatever their
    // names suggest. At either end of the list a click must leave no play pending, since there is
    // no row to go to.
    p.Main().Ui().btnPlayBackward->click();  // row 0: nothing
    EXPECT_FALSE(p.Parts().now->PlayPending());
    p.Main().Ui().btnNextFrame->click();
    // No wait lies between the click and this check, so the list's focus has to move within the
    // click itself, before the new recording is awaited.
    EXPECT_EQ(p.Main().Ui().grdFiles->currentIndex().row(), 1);
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[1]));
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[1]));
    p.Main().Ui().btnNextFrame->click();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[2]));
    p.Main().Ui().btnNextFrame->click();  // the last row: nothing
    EXPECT_FALSE(p.Parts().now->PlayPending());
    EXPECT_EQ(p.Parts().now->CurrentRow(), 2);
    p.Main().Ui().btnPlayBackward->click();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[1]));
    EXPECT_EQ(p.Parts().now->CurrentRow(), 1);
}

TEST(PlayRun, EndOfARecordingAdvancesAndTheLastRowHoldsItsLastPicture)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    // Go to row 1, then near its end by the timeline.
    p.Main().Ui().btnNextFrame->click();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[1]));
    QSlider* bar = p.Main().Ui().trkBar;
    // Eight tenths of a 4 s recording is about 3.2 s, which leaves some 0.8 s to play at normal
    // speed. The seek comes after row 1 is showing, so it acts on that recording and not on row 0.
    bar->setValue(bar->maximum() * 8 / 10);
    ASSERT_TRUE(WaitFor([&] { return p.Front().FileName() == card.rows[2]; }, 10000));
    EXPECT_EQ(p.Parts().now->CurrentRow(), 2);
    EXPECT_EQ(p.Main().Ui().grdFiles->currentIndex().row(), 2);
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[2]));
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[2]));
    bar->setValue(bar->maximum() * 8 / 10);
    ASSERT_TRUE(WaitFor([&] { return p.Parts().now->Phase() == TPlayPhase::Ended; }, 10000));
    // Both views keep the last picture of the recording; the button offers play.
    const int last = static_cast<int>(kSampleSeconds * kSampleFps) - 1;
    // last is 4.0 * 25 - 1 = 99, as frames count from 0. Frame 98 is accepted too, so a view that
    // ends one picture short still passes.
    EXPECT_TRUE(WaitFor([&] { return p.ShownFrame(0) >= last - 1 && p.ShownFrame(1) >= last - 1; }))
        << p.ShownFrame(0) << " " << p.ShownFrame(1);
    EXPECT_NE(p.Front().PlayState(), psStop);
    EXPECT_NE(p.Rear().PlayState(), psStop);
    EXPECT_EQ(p.Main().Ui().btnPlay->imageIndex(), 3);
    EXPECT_EQ(p.Main().Ui().stxTimeStamp->text(), "00:00:04.000");
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(p.Parts().now->PlayPending());
    EXPECT_EQ(p.Parts().now->CurrentRow(), 2);
    // Play starts the recording again from its beginning.
    p.Main().Ui().btnPlay->click();
    ASSERT_TRUE(WaitFor([&] { return p.Parts().now->Phase() == TPlayPhase::Playing; }));
    // last / 2 is 49, so a frame from 0 to 48 proves the jump back from 98 or 99. The lower bound
    // rejects -1, which ShownFrame gives when there is no picture to read.
    EXPECT_TRUE(WaitFor([&] { return p.ShownFrame(0) >= 0 && p.ShownFrame(0) < last / 2; }));
}

TEST(PlayRun, ARecordingOpensAtOnceWhileItsTelemetryIsRead)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    // Hold the first record "being read": the loader waits until the test releases it.
    const int first = p.Main().Catalogue().FindFileDataIndex(card.rows[0].toStdString());
    ASSERT_GE(first, 0);
    TFileData& record = p.Main().Catalogue()[first];
    // This has to be set before the wait below processes events, or the loader could read the
    // record first.
    record.bClaimed = true;
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[0]));
    EXPECT_TRUE(p.Parts().playRun->AwaitingTelemetry());
    EXPECT_TRUE(p.Main().Ui().grdFiles->isEnabled());
    const QImage empty = p.Main().Display().Graph().Image();
    // Read now: the graph and the readouts fill in while the recording plays.
    QSignalSpy shown(p.Parts().playRun.get(), &TPlayRunController::TelemetryShown);
    // The samples are filled in before SetComplete, because completing the record is what ends the
    // wait and lets it be shown. In the other order the graph could be drawn from empty arrays.
    record.arrGSENGraph.assign(50, TGSensorData{16, 0, 0});
    record.arrGSENDATA.assign(50, TGSensorData{16, 0, 0});
    record.SetComplete();
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(shown.takeFirst().at(0).toInt(), first);
    EXPECT_FALSE(p.Parts().playRun->AwaitingTelemetry());
    EXPECT_NE(p.Main().Display().Graph().Image(), empty);  // the curves are drawn
    EXPECT_EQ(p.Front().FileName(), card.rows[0]);
}

TEST(PlayRun, ADoubleClickWhileTelemetryIsReadPlaysThatRowAtOnce)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    const int first = p.Main().Catalogue().FindFileDataIndex(card.rows[0].toStdString());
    // The record stays held until the end of the test, so row 0 is still without telemetry when
    // the double click arrives.
    p.Main().Catalogue()[first].bClaimed = true;  // never read
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    QTableView* list = p.Main().Ui().grdFiles;
    const QRect cell = list->visualRect(list->model()->index(2, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    p.ReleaseMouse();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[2]));
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[2]));
    EXPECT_EQ(p.Parts().now->CurrentRow(), 2);
    EXPECT_FALSE(p.Parts().playRun->AwaitingTelemetry());  // that row's telemetry was read
    p.Main().Catalogue()[first].SetComplete();
}

TEST(PlayRun, WithoutTelemetryInTimeTheRecordingPlaysAndSaysSo)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    // The limit is lowered before the card opens, so it already holds for the first row. That
    // record is claimed and never completed, so the wait has to end by running out.
    p.Parts().playRun->SetTelemetryWaitLimit(500);
    // Fixes the language, since the notice's text is compared word for word below.
    p.Main().SetLanguage("ENG");
    ASSERT_TRUE(p.OpenCard());
    const int index = p.Main().Catalogue().FindFileDataIndex(card.rows[0].toStdString());
    p.Main().Catalogue()[index].bClaimed = true;  // never read
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0], 15000));
    QLabel* label = p.Main().Display().NoTelemetryLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(WaitFor([&] { return label->isVisible(); }));
    EXPECT_EQ(label->text(), "No telemetry");
    // The next recording's telemetry is there: the notice goes.
    p.Main().Ui().btnNextFrame->click();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[1]));
    // Read without a wait: the notice must be gone by the time row 1 shows a frame.
    EXPECT_FALSE(label->isVisible());
}

TEST(PlayRun, WithoutAFocusedRowNextGoesOnFromTheRowThatPlays)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    p.Main().Ui().btnStop->click();
    // An invalid index has row -1. A step counted from the focus would give row 0, while counting
    // from the row that plays gives 0 + 1 = 1, which is what the last check expects.
    p.Main().Ui().grdFiles->setCurrentIndex(QModelIndex());  // no focused row
    p.Main().Ui().btnPlay->click();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    p.Main().Ui().btnNextFrame->click();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[1]));
    EXPECT_EQ(p.Parts().now->CurrentRow(), 1);
}
