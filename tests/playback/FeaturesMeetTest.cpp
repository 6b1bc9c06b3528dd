// Where features meet, through the real windows and players: a hand-over to a
// recording that carries both channels in one file, the readouts after an open
// and a paused seek, End after a frame step, the next event across the
// recordings of a card, and a recording with a very long name.
#include "CardMaker.h"
#include "CatalogueController.h"
#include "FileData.h"
#include "ImageButton.h"
#include "MapWindow.h"
#include "MediaGen.h"
#include "PathBytes.h"
#include "PlaybackFixture.h"
#include "TelemetryDisplay.h"
#include "TelemetryText.h"

#include <QAbstractButton>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace vistrak::test {
namespace {

// The speed the readout shows for fix `fix` of the playing recording.
int SpeedOfFix(TProgram& p, int64_t fix)
{
    const TFileData& record = p.Main().Catalogue()[p.Parts().now->RecordIndex()];
    return *SpeedReadoutValue(record.arrGPSDATA[static_cast<size_t>(fix)].usSpeed, 0);
}

int SpeedShown(TProgram& p) { return p.Main().Ui().lblKMH->intValue(); }

// A card of one drive: `count` recordings of `seconds` each in the generator's
// pattern (AVI, MOV, MP4 pair, ...), small pictures, a GPS fix each second.
std::vector<cardgen::TCardRecording> MakeDriveCard(const QString& folder, int seconds, int count)
{
    cardgen::TCardSpec params;
    params.iSeconds = seconds;
    params.iRecordings = count;
    params.szFront = {320, 180};
    params.szRear = {256, 144};
    std::vector<cardgen::TCardRecording> made;
    QString error;
    EXPECT_TRUE(cardgen::MakeCard(folder, params, &error, &made)) << error.toStdString();
    return made;
}

}  // namespace

TEST(FeaturesMeet, TheRearOfATwoStreamFileShowsAfterAHandOverFromAPair)
{
    // A drive whose pair of MP4 files (row 7) is followed by an AVI carrying both
    // channels (row 8).
    QTemporaryDir dir;
    const std::vector<cardgen::TCardRecording> made = MakeDriveCard(dir.path() + "/card", 2, 9);
    ASSERT_EQ(made.size(), 9u);
    ASSERT_EQ(made[7].strContainer, "MP4");
    ASSERT_EQ(made[8].strContainer, "AVI");
    TProgram p;
    ASSERT_TRUE(p.OpenFile(dir.path() + "/card"));
    ASSERT_TRUE(p.WaitPlaying(0, made[0].strFront, 15000));
    QTableView* list = p.Main().Ui().grdFiles;
    list->setCurrentIndex(list->model()->index(7, 1));
    p.Main().CatalogueController().grdFilesTVCellDblClick();
    ASSERT_TRUE(p.WaitPlaying(0, made[7].strFront));
    ASSERT_TRUE(p.WaitPlaying(1, made[7].strRear));
    // The AVI takes over by itself, and its rear channel shows at the rear.
    ASSERT_TRUE(WaitFor([&] { return p.Parts().now->CurrentRow() == 8; }, 15000));
    EXPECT_TRUE(p.WaitPlaying(1, made[8].strFront)) << p.Rear().FileName().toStdString();
    EXPECT_NE(p.Rear().VideoStreamIndex(), p.Front().VideoStreamIndex());
    EXPECT_TRUE(p.Main().Ui().pnlButtonRear->isEnabled());
}

TEST(FeaturesMeet, TheSpeedReadoutShowsTheMomentAfterAnOpenAndAPausedSeek)
{
    // Two recordings of a drive, with a GPS fix each second.
    QTemporaryDir dir;
    const std::vector<cardgen::TCardRecording> made = MakeDriveCard(dir.path() + "/card", 4, 2);
    ASSERT_EQ(made.size(), 2u);
    TProgram p;
    ASSERT_TRUE(p.OpenFile(dir.path() + "/card"));
    ASSERT_TRUE(p.WaitPlaying(0, made[0].strFront, 15000));
    ASSERT_TRUE(WaitFor([&] { return p.Parts().now->HasRecording() && !p.Parts().playRun->AwaitingTelemetry(); }));
    const TFileData& record = p.Main().Catalogue()[p.Parts().now->RecordIndex()];
    ASSERT_GE(record.arrGPSDATA.size(), 4u);
    p.Parts().now->Pause();
    // Paused seeks, forward and back: the readout follows each at once.
    for (int64_t at : {2700000LL, 600000LL, 3200000LL, 1400000LL}) {
        p.Parts().now->Seek(at);
        EXPECT_EQ(SpeedShown(p), SpeedOfFix(p, FixIndexAt(at))) << at;
    }
    // The next recording shows its own first fix from its open on.
    p.Main().Ui().btnNextFrame->click();
    ASSERT_TRUE(WaitFor([&] {
        return p.Parts().now->CurrentRow() == 1 && p.Parts().now->HasRecording() &&
               !p.Parts().playRun->AwaitingTelemetry();
    }));
    EXPECT_EQ(SpeedShown(p), SpeedOfFix(p, FixIndexAt(p.Parts().now->Position())));
}

TEST(FeaturesMeet, TheSensorGraphShowsEachRecordingOfADriveAfterItsOpenAndAHandOver)
{
    QTemporaryDir dir;
    const std::vector<cardgen::TCardRecording> made = MakeDriveCard(dir.path() + "/card", 2, 2);
    ASSERT_EQ(made.size(), 2u);
    TProgram p;
    TTelemetryDisplay& display = p.Main().Display();
    display.ClearSensorGraph();
    const QImage empty = display.Graph().Image();
    ASSERT_TRUE(p.OpenFile(dir.path() + "/card"));
    ASSERT_TRUE(p.WaitPlaying(0, made[0].strFront, 15000));
    EXPECT_TRUE(WaitFor([&] { return display.Graph().Image() != empty; })) << "the first recording's curves";
    ASSERT_TRUE(WaitFor([&] { return p.Parts().now->CurrentRow() == 1; }, 15000));
    EXPECT_TRUE(WaitFor([&] { return display.Graph().Image() != empty; })) << "the next recording's curves";
    EXPECT_EQ(display.Record(), p.Parts().now->RecordIndex());
}

TEST(FeaturesMeet, EndAfterAFrameStepStaysOnTheLastPicture)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    ASSERT_TRUE(WaitFor([&] { return p.Parts().now->HasRecording(); }));
    p.Main().activateWindow();
    p.Parts().navigation->Key(Qt::Key_Period, Qt::NoModifier, false);  // one step: paused
    EXPECT_EQ(p.Parts().now->Phase(), TPlayPhase::Paused);
    p.Parts().navigation->Key(Qt::Key_End, Qt::NoModifier, false);
    const int last = static_cast<int>(kSampleSeconds * kSampleFps) - 1;
    ASSERT_TRUE(WaitFor([&] { return p.ShownFrame(0) == last; })) << p.ShownFrame(0);
    // It stays there: the next recording does not start, and play goes on as at any end.
    QSignalSpy requests(p.Parts().now.get(), &TNowPlaying::PlayRequested);
    EXPECT_FALSE(requests.wait(1500));
    EXPECT_EQ(p.Front().FileName(), card.rows[0]);
    EXPECT_EQ(p.Parts().now->Phase(), TPlayPhase::Paused);
    p.Parts().transport->SpaceKey();
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[1]));
}

TEST(FeaturesMeet, NextEventGoesOnToALaterRecordingOfAPlainCard)
{
    // Two recordings an hour apart, the later one of the event type.
    QTemporaryDir dir;
    const QString normal = dir.path() + "/card/Normal/FILE190522-120000.AVI";
    const QString event = dir.path() + "/card/Event/EMER190522-130000.AVI";
    cardgen::TMediaSpec params;
    params.dSeconds = 2;
    params.iFps = 25;
    params.szFront = QSize(320, 180);
    params.szRear = QSize(256, 144);
    QString why;
    for (const QString& file : {normal, event}) {
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_TRUE(cardgen::MakeMediaFile(file, params, &why)) << why.toStdString();
    }
    TProgram p;
    ASSERT_TRUE(p.OpenFile(dir.path() + "/card"));
    ASSERT_TRUE(p.WaitPlaying(0, normal));
    ASSERT_EQ(p.Parts().list->Count(), 2);
    EXPECT_TRUE(p.Parts().trip->NextEvent());
    EXPECT_TRUE(p.WaitPlaying(0, event));
    EXPECT_EQ(p.Parts().now->CurrentRow(), 1);
}

TEST(FeaturesMeet, KeysTypedWhileAnotherWindowHasTheFocusAreNotShortcuts)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    TfrmMain& w = p.Main();
    w.btnMapClick();  // the map opens over the main window
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.Map()));
    QApplication::setActiveWindow(w.Map());
    ASSERT_EQ(QApplication::activeWindow(), w.Map());
    // No control has the focus: a key the window system hands to the main window
    // anyway reaches the window itself.
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    for (Qt::Key key : {Qt::Key_F, Qt::Key_I, Qt::Key_M, Qt::Key_Space}) QTest::keyClick(&w, key);
    EXPECT_FALSE(p.Parts().layout->MaxView());
    EXPECT_LT(p.Parts().now->Marks().in, 0);  // no mark set
    EXPECT_EQ(p.Parts().now->Phase(), TPlayPhase::Playing);
    // With the focus back in the main window, F is the full view again.
    QApplication::setActiveWindow(&w);
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, key);
    };
    press(Qt::Key_F);
    EXPECT_TRUE(p.Parts().layout->MaxView());
    press(Qt::Key_Escape);
    EXPECT_FALSE(p.Parts().layout->MaxView());
}

TEST(FeaturesMeet, ARecordingWithAVeryLongNameKeepsTheListsColumnsInView)
{
    QTemporaryDir dir;
    const std::vector<cardgen::TCardRecording> made = MakeDriveCard(dir.path() + "/card", 2, 1);
    ASSERT_EQ(made.size(), 1u);
    // As long as a folder entry may be: 250 bytes.
    const QFileInfo original(made[0].strFront);
    const QString longName = original.completeBaseName() + QString(250 - original.fileName().size(), 'x') + "." +
                             original.suffix();
    ASSERT_EQ(longName.toUtf8().size(), 250);
    const QString path = dir.path() + "/card/" + longName;
    ASSERT_TRUE(QFile::rename(made[0].strFront, path));
    TProgram p;
    ASSERT_TRUE(p.OpenFile(path));
    ASSERT_TRUE(p.WaitPlaying(0, path, 15000));
    QTableView* list = p.Main().Ui().grdFiles;
    ASSERT_EQ(list->model()->rowCount(), 1);
    // Every shown column fits in the list; the name is shortened in the middle.
    int width = 0;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        if (!list->isColumnHidden(c)) width += list->columnWidth(c);
    EXPECT_LE(width, list->viewport()->width());
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    // Its tooltip has it whole.
    const QModelIndex name = list->model()->index(0, colFileName);
    const QPoint at = list->visualRect(name).center();
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_TRUE(WaitFor([&] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text().toStdString(), list->model()->data(name).toString().toStdString());
    EXPECT_TRUE(QToolTip::text().startsWith(original.completeBaseName()));

    // A larger window shows more of the name; back at the designed size it fits again.
    const int nameWidth = list->columnWidth(colFileName);
    p.Main().Ui().btnMaximize->click();
    EXPECT_TRUE(WaitFor([&] { return list->columnWidth(colFileName) > nameWidth; }));
    p.Main().Ui().btnMaximize->click();
    EXPECT_TRUE(WaitFor([&] { return list->columnWidth(colFileName) == nameWidth; }));
}

// After the window was larger, the list's names show whole again at the designed size
// where they fit (the last column's stretch over the larger room does not count).
TEST(FeaturesMeet, BackFromMaximizedTheListsNamesShowWholeWhereTheyFit)
{
    TProgram p;
    ASSERT_TRUE(p.OpenCard());
    QTableView* list = p.Main().Ui().grdFiles;
    ASSERT_TRUE(WaitFor([&] { return list->model()->rowCount() > 0; }));
    const int nameWidth = list->columnWidth(colFileName);
    ASSERT_GE(nameWidth, static_cast<QAbstractItemView*>(list)->sizeHintForColumn(colFileName)) << "whole at first";
    p.Main().Ui().btnMaximize->click();
    ASSERT_TRUE(WaitFor([&] { return p.Main().width() > 1200; }));
    p.Main().Ui().btnMaximize->click();
    ASSERT_TRUE(WaitFor([&] { return p.Main().width() == 1200; }));
    EXPECT_TRUE(WaitFor([&] { return list->columnWidth(colFileName) == nameWidth; })) << list->columnWidth(colFileName);
}

// A recording named with a byte that is not UTF-8 is listed with a replacement
// character in its name and plays from its own bytes.
TEST(FeaturesMeet, ARecordingNamedWithAByteThatIsNotUtf8IsListedAndPlays)
{
    QTemporaryDir dir;
    const std::vector<cardgen::TCardRecording> made = MakeDriveCard(dir.path() + "/card", 2, 1);
    ASSERT_EQ(made.size(), 1u);
    const QFileInfo original(made[0].strFront);
    const std::string bytes = QFile::encodeName(original.absolutePath()).toStdString() + "/" +
                              original.completeBaseName().toStdString() + "\xff." + original.suffix().toStdString();
    // Qt cannot remove a name that is not UTF-8: the file goes by its bytes.
    struct RemoveAtEnd {
        std::string bytes;
        ~RemoveAtEnd() { ::unlink(bytes.c_str()); }
    } removeAtEnd{bytes};
    ASSERT_EQ(std::rename(QFile::encodeName(made[0].strFront).constData(), bytes.c_str()), 0);
    const QString path = PathFromBytes(bytes);
    TProgram p;
    ASSERT_TRUE(p.OpenFile(dir.path() + "/card"));
    ASSERT_TRUE(p.WaitPlaying(0, path, 15000)) << p.messages.join('|').toStdString();
    QTableView* list = p.Main().Ui().grdFiles;
    ASSERT_EQ(list->model()->rowCount(), 1);
    const QString shown = list->model()->data(list->model()->index(0, colFileName)).toString();
    EXPECT_TRUE(shown.startsWith(original.completeBaseName() + QChar(0xFFFD))) << shown.toStdString();
    EXPECT_TRUE(p.messages.isEmpty()) << p.messages.join('|').toStdString();
}

// A card in a folder named with a byte that is not UTF-8 opens however it is
// given: the command line's bytes, a dropped file URL (percent-encoded bytes),
// and the name a file dialog shows (a replacement character for the byte).
TEST(FeaturesMeet, ACardInAFolderNamedWithAByteThatIsNotUtf8OpensFromEveryWayIn)
{
    QTemporaryDir dir;
    const std::vector<cardgen::TCardRecording> made = MakeDriveCard(dir.path() + "/card", 2, 1);
    ASSERT_EQ(made.size(), 1u);
    const std::string bytes = QFile::encodeName(dir.path()).toStdString() + "/card\xff";
    // Qt cannot remove what is under a name that is not UTF-8: it goes back first.
    struct RenameBackAtEnd {
        std::string from, to;
        ~RenameBackAtEnd() { std::rename(from.c_str(), to.c_str()); }
    } back{bytes, QFile::encodeName(dir.path() + "/card").toStdString()};
    ASSERT_EQ(std::rename(back.to.c_str(), bytes.c_str()), 0);
    const QString folder = PathFromBytes(bytes);
    const QString front = folder + made[0].strFront.mid((dir.path() + "/card").size());

    enum TWay { CommandLine, Drop, ShownName };
    for (const TWay way : {CommandLine, Drop, ShownName}) {
        SCOPED_TRACE(way);
        TProgram p;
        switch (way) {
        case CommandLine: ASSERT_TRUE(p.OpenFile(folder)); break;
        case Drop: {
            QMimeData mime;
            mime.setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(bytes).toPercentEncoding("/"))});
            const QPointF at(p.Main().width() / 2.0, p.Main().height() / 2.0);
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&p.Main(), &enter);
            ASSERT_TRUE(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&p.Main(), &drop);
            ASSERT_TRUE(drop.isAccepted());
            break;
        }
        case ShownName:
            ASSERT_TRUE(p.Main().CatalogueController().OpenSource(TSourceKind::Folder, DisplayName(folder) + "/"));
            break;
        }
        ASSERT_TRUE(p.WaitPlaying(0, front, 15000)) << p.messages.join('|').toStdString();
        EXPECT_EQ(p.Main().Ui().grdFiles->model()->rowCount(), 1);
        EXPECT_TRUE(p.messages.isEmpty()) << p.messages.join('|').toStdString();
    }
}

TEST(FeaturesMeet, ACardThatGoesEmptiesTheListOnceAndIsOfferedWhenItComesBack)
{
    QTemporaryDir dir;
    const QString card = dir.path() + "/card";
    const std::vector<cardgen::TCardRecording> made = MakeDriveCard(card, 2, 3);
    ASSERT_EQ(made.size(), 3u);
    TProgram p;
    ASSERT_TRUE(p.OpenFile(card));
    ASSERT_TRUE(p.WaitPlaying(0, made[0].strFront, 15000));
    QTableView* list = p.Main().Ui().grdFiles;
    QLabel* notice = p.Main().CatalogueController().ListNotice();

    // The card is pulled while its first recording plays.
    const QString moved = dir.path() + "/away";
    ASSERT_TRUE(QDir().rename(card, moved));
    ASSERT_TRUE(WaitFor([&] { return list->model()->rowCount() == 0; }));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), p.Main().TextOf(kTagSourceRemoved));
    EXPECT_EQ(p.Front().PlayState(), psStop);
    EXPECT_TRUE(p.messages.isEmpty()) << p.messages.join('|').toStdString();  // no box per failing row

    // It comes back at the same place: opening it again is offered.
    ASSERT_TRUE(QDir().rename(moved, card));
    QMessageBox* offer = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (offer = p.Main().findChild<QMessageBox*>("boxSourceBack")) != nullptr; }));
    offer->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(WaitFor([&] { return list->model()->rowCount() == 3; }));
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(p.WaitPlaying(0, made[0].strFront, 15000));
}

}  // namespace vistrak::test
