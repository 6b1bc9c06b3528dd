// The play run on the real window and the real players: choosing the card, a
// double click, next and previous, the end of a recording, and a double click
// while the run waits for telemetry.
#include "CatalogueController.h"
#include "ImageButton.h"
#include "PlaybackFixture.h"
#include "SpeedTable.h"
#include "TelemetryDisplay.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

TEST(PlayRun, ChoosingTheCardPlaysTheFirstRowInBothViews)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    EXPECT_EQ(p.Main().trkSpeed->value(), -2);  // nothing moved it yet
    ASSERT_TRUE(p.OpenCard());
    EXPECT_TRUE(p.Main().tmPlay.isActive());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[0]));
    EXPECT_EQ(p.Front().VideoStreamIndex(), 0);
    EXPECT_EQ(p.Front().AudioStreamIndex(), 1);
    EXPECT_EQ(p.Rear().VideoStreamIndex(), 2);
    EXPECT_TRUE(p.Rear().DisableAudio());
    EXPECT_TRUE(p.Front().AudioHook());
    EXPECT_FALSE(p.Rear().AudioHook());
    EXPECT_EQ(p.Main().windowTitle(), "Vistrak - FILE190522-120000.AVI");
    EXPECT_EQ(p.Main().btnPlay->imageIndex(), 4);
    EXPECT_EQ(p.Main().trkSpeed->value(), 0);
    EXPECT_DOUBLE_EQ(p.Front().PlaybackSpeed(), 1.0);
    EXPECT_EQ(p.Front().SyncType(), stExternal);
    EXPECT_EQ(p.Rear().SyncType(), stExternal);
    EXPECT_TRUE(p.Main().grdFiles->isEnabled());
    EXPECT_TRUE(p.Main().pnlButtonRear->isEnabled());
    EXPECT_EQ(p.Main().PlayingFrontFile(), card.rows[0]);
    EXPECT_EQ(p.Main().PlayingRecordIndex(), p.Main().Catalogue.FindFileDataIndex(card.rows[0].toStdString()));
    EXPECT_EQ(p.Parts().state.gstrNextFrontFile, card.rows[1]);
    EXPECT_EQ(p.Main().trkBar->maximum(), p.Main().trkBar->width());
    // The telemetry of the row was read and the next one read ahead.
    EXPECT_TRUE(p.Main().Catalogue[p.Main().PlayingRecordIndex()].IsComplete());
}

TEST(PlayRun, DoubleClickPlaysThatRow)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    QTableView* list = p.Main().grdFiles;
    const QRect cell = list->visualRect(list->model()->index(2, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    p.ReleaseMouse();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[2]));
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[2]));
    EXPECT_EQ(p.Parts().state.gintCurrentRow, 2);
    EXPECT_TRUE(p.Parts().state.gstrNextFrontFile.isEmpty());  // the last row
    EXPECT_EQ(p.Main().windowTitle(), "Vistrak - FILE190522-120200.AVI");
    EXPECT_TRUE(list->isEnabled());
}

TEST(PlayRun, NextAndPreviousRecording)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    p.Main().btnPlayBackward->click();  // row 0: nothing
    EXPECT_FALSE(p.Main().tmPlay.isActive());
    p.Main().btnNextFrame->click();
    EXPECT_EQ(p.Main().grdFiles->currentIndex().row(), 1);
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[1]));
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[1]));
    p.Main().btnNextFrame->click();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[2]));
    p.Main().btnNextFrame->click();  // the last row: nothing
    EXPECT_FALSE(p.Main().tmPlay.isActive());
    EXPECT_EQ(p.Parts().state.gintCurrentRow, 2);
    p.Main().btnPlayBackward->click();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[1]));
    EXPECT_EQ(p.Parts().state.gintCurrentRow, 1);
}

TEST(PlayRun, EndOfARecordingAdvancesAndTheLastRowStops)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    // Go to row 1, then near its end by the timeline.
    p.Main().btnNextFrame->click();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[1]));
    QSlider* bar = p.Main().trkBar;
    bar->setValue(bar->maximum() * 8 / 10);
    ASSERT_TRUE(WaitFor([&] { return p.Front().FileName() == card.rows[2]; }, 10000));
    EXPECT_EQ(p.Parts().state.gintCurrentRow, 2);
    EXPECT_EQ(p.Main().grdFiles->currentIndex().row(), 2);
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[2]));
    ASSERT_TRUE(p.WaitPlaying(1, card.rows[2]));
    bar->setValue(bar->maximum() * 8 / 10);
    ASSERT_TRUE(WaitFor([&] { return p.Front().PlayState() == psStop; }, 10000));
    EXPECT_EQ(p.Rear().PlayState(), psStop);
    EXPECT_EQ(p.Main().btnPlay->imageIndex(), 3);
    EXPECT_EQ(p.Main().stxTimeStamp->text(), "00:00:04.000");
    EXPECT_EQ(bar->value(), bar->maximum());
    Spin(400);
    EXPECT_FALSE(p.Main().tmPlay.isActive());
    EXPECT_EQ(p.Parts().state.gintCurrentRow, 2);
}

TEST(PlayRun, DoubleClickWhileTheRunWaitsForTelemetryDoesNothing)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    // Hold the first record "being read": the run waits until the test releases it.
    const int first = p.Main().Catalogue.FindFileDataIndex(card.rows[0].toStdString());
    ASSERT_GE(first, 0);
    TFileData& record = p.Main().Catalogue[first];
    record.bClaimed = true;
    QTableView* list = p.Main().grdFiles;
    QLabel* status = p.Parts().playRun->StatusLabel();
    int ticks = 0, paintsWhileWaiting = 0;
    bool sawWait = false, busyCursor = false, listDisabled = false, dblClickConnected = true;
    struct PaintCounter : QObject {
        int* count;
        bool* active;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && *active) ++*count;
            return false;
        }
    } counter;
    counter.count = &paintsWhileWaiting;
    counter.active = &sawWait;
    p.Main().stxTimeStamp->installEventFilter(&counter);
    QTimer poke;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (!p.Parts().state.bRunning || !status->isVisible()) return;
        sawWait = true;
        busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        listDisabled = !list->isEnabled();
        dblClickConnected = p.Parts().playRun->DoubleClickConnected();
        p.Main().stxTimeStamp->update();
        if (++ticks == 3) {
            const QRect cell = list->visualRect(list->model()->index(2, 1));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            p.Main().CatalogueCtl->grdFilesTVCellDblClick();  // the list's action itself
        }
        if (ticks == 6) record.SetComplete();
    });
    poke.start(30);
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0], 15000));
    poke.stop();
    p.ReleaseMouse();
    EXPECT_TRUE(sawWait);
    EXPECT_TRUE(busyCursor);
    EXPECT_TRUE(listDisabled);
    EXPECT_FALSE(dblClickConnected);
    EXPECT_GT(paintsWhileWaiting, 0);  // the window kept painting
    EXPECT_EQ(status->text(), TPlayRunController::WaitText());
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(p.Parts().playRun->DoubleClickConnected());
    Spin(500);
    EXPECT_EQ(p.Front().FileName(), card.rows[0]);
    EXPECT_EQ(p.Parts().state.gintCurrentRow, 0);
    EXPECT_FALSE(p.Main().tmPlay.isActive());
}

TEST(PlayRun, AMessageShownWhileTheRunWaitsCanBeAnswered)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    // The wait runs below the test's own event loop: it ends by its limit.
    p.Parts().playRun->SetTelemetryWaitLimit(2000);
    ASSERT_TRUE(p.OpenCard());
    TFileData& record = p.Main().Catalogue[p.Main().Catalogue.FindFileDataIndex(card.rows[0].toStdString())];
    record.bClaimed = true;  // never read: the run waits
    bool answered = false, waitingWhenShown = false;
    QTimer::singleShot(300, [&] {
        QMessageBox box(QMessageBox::Information, "Vistrak", "Successfully saved !", QMessageBox::Ok, &p.Main());
        waitingWhenShown = p.Parts().state.bRunning;
        QTimer::singleShot(200, [&box] { QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton); });
        box.exec();
        answered = true;
    });
    EXPECT_TRUE(WaitFor([&] { return answered; }, 5000));
    EXPECT_TRUE(waitingWhenShown);
    EXPECT_TRUE(p.WaitPlaying(0, card.rows[0], 15000));
}

TEST(PlayRun, WithoutTelemetryInTimeTheRecordingPlaysAndSaysSo)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    p.Parts().playRun->SetTelemetryWaitLimit(500);
    p.Main().Texts.gstrDefaultLang = "ENG";
    ASSERT_TRUE(p.OpenCard());
    const int index = p.Main().Catalogue.FindFileDataIndex(card.rows[0].toStdString());
    p.Main().Catalogue[index].bClaimed = true;  // never read
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0], 15000));
    QLabel* label = p.Main().TelemetryDisplay->NoTelemetryLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), "No telemetry");
    // The next recording's telemetry is there: the notice goes.
    p.Main().btnNextFrame->click();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[1]));
    EXPECT_FALSE(label->isVisible());
}

TEST(PlayRun, WithoutAFocusedRowNextGoesOnFromTheRowThatPlays)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    p.Main().btnStop->click();
    p.Main().grdFiles->setCurrentIndex(QModelIndex());  // no focused row
    p.Main().btnPlay->click();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    p.Main().btnNextFrame->click();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[1]));
    EXPECT_EQ(p.Parts().state.gintCurrentRow, 1);
}
