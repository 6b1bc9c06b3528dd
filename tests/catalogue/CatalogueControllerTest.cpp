/*
 * Runs the controller behind the recording list with real widgets, a temporary tree of recordings
 * and a dialog on fake drives. Each test opens a source, directly or through the dialog, or works
 * the filter buttons and rows, and then compares the list model, the catalogue, the labels and the
 * signals sent out. Catalogue and model are checked apart, because the model holds just the rows
 * shown while the catalogue can hold more. Messages and loader cancellations are collected by the
 * fixture, so no message box has to be answered.
 */
#include "CatalogueController.h"
#include "FakeDrives.h"
#include "TextTables.h"
#include "TreeFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vistrak {
namespace {

// Builds the window, the dialog and the controller anew for each test over the same five
// recordings. No source is open yet when a test begins.
class CatalogueControllerTest : public ::testing::Test {
protected:
    CatalogueControllerTest()
    {
        texts.LoadTextTables();
        texts.gstrDefaultLang = "ENG";
        // The widgets are children of the window, which deletes them; w only holds pointers to
        // them.
        w.grdFiles = new QTableView(&window);
        w.grdFiles->setGeometry(0, 40, 600, 300);
        w.chkAll = new QRadioButton("All", &window);
        w.chkNormal = new QRadioButton("Normal", &window);
        w.chkEvent = new QRadioButton("Event", &window);
        w.chkManual = new QRadioButton("Manual", &window);
        w.chkParking = new QRadioButton("Parking", &window);
        w.btnOpenFolder = new QPushButton("Select media", &window);
        w.pnlDriveLetter = new QLabel(&window);
        w.lblDirFile = new QLabel(&window);
        dialog = new TfrmMediaSelect(&window, texts, QString::fromStdString(tree.Root() + "exe/"), sdDrive, drives,
                                     nullptr);
        controller = std::make_unique<TCatalogueController>(w, cat, texts, QString::fromStdString(tree.Root() + "exe/"),
                                                            dialog, sdDrive, [this] {
                                                                // Counts the call and notes how many records the
                                                                // catalogue holds at that very moment, which lets a
                                                                // test prove what comes first, the cancelling or the
                                                                // emptying.
                                                                ++cancels;
                                                                cancelSawRecords = cat.Count();
                                                            });
        controller->SetLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // Takes the place of a message box, which would wait for somebody to close it.
        controller->ShowMessage = [this](const QString& t) { messages << t; };
        window.resize(700, 400);
        window.show();
        w.chkAll->setChecked(true);  // first show selects "All"

        // Two folder styles on one card: in DATA the name's prefix tells the kind, elsewhere the
        // folder does. The dates interleave across the folders, so listing folder by folder would
        // give the wrong order.
        tree.Touch("card/DATA/EMER190522-123456.AVI");
        tree.Touch("card/DATA/FILE190522-123500.AVI");
        tree.Touch("card/DATA/PARK190521-010000.MOV");
        // The file time is set one second after the time in the name, so it does not depend on
        // when the test runs.
        tree.Touch("card/Movie_Front/2019_0522_120000_001A.MP4", 0, test::LocalTime(2019, 5, 22, 12, 0, 1));
        tree.Touch("card/RO_Front/2019_0522_110000_001A.MP4", 0, test::LocalTime(2019, 5, 22, 11, 0, 1));
    }

    // Reads the model and so gives the rows as filtered and ordered, not the whole catalogue.
    QStringList ListedNames() const
    {
        QStringList out;
        const auto& m = controller->Model();
        for (int i = 0; i < m.Count(); ++i) out << m.RowAt(i).FileName;
        return out;
    }
    QString Card() const { return QString::fromStdString(tree.Root() + "card/"); }

    // Members are destroyed in reverse order, so the controller goes before the catalogue, the
    // texts and the widgets it was given.
    test::TTree tree;
    QWidget window;
    TCatalogueWidgets w;
    TTextTables texts;
    TCatalogue cat;
    test::TFakeDrives drives;
    QString sdDrive;
    TfrmMediaSelect* dialog;
    std::unique_ptr<TCatalogueController> controller;
    int cancels = 0;
    // -1 means the loader was never cancelled; 0 would mean it was cancelled with the catalogue
    // already empty.
    int cancelSawRecords = -1;
    QStringList messages;
};

TEST_F(CatalogueControllerTest, FolderSourceListsEverythingInDateOrder)
{
    // A record of an earlier source. It makes the order visible: cancelled in time the loader sees
    // 1 record, after the emptying it would see 0.
    cat.Append("OLD", "/old/OLD.AVI");
    QSignalSpy paused(controller.get(), &TCatalogueController::PausePlayersRequested);
    QSignalSpy opened(controller.get(), &TCatalogueController::SourceOpened);
    w.chkEvent->setChecked(true);
    w.pnlDriveLetter->setText("was");
    // The blanks around the path must be trimmed, as sdDrive is compared with the bare path below.
    ASSERT_TRUE(controller->OpenSource(TSourceKind::Folder, "  " + Card() + " "));
    // One order by date over all folders: 21 May first, then 22 May at 11:00, 12:00, 12:34:56 and
    // 12:35:00. The names are shown without extension, and 2019_0522_110000_001A also loses its
    // final letter.
    EXPECT_EQ(ListedNames(), (QStringList{"PARK190521-010000", "2019_0522_110000_001", "2019_0522_120000_001",
                                          "EMER190522-123456", "FILE190522-123500"}));
    EXPECT_TRUE(w.chkEvent->isChecked());  // the filter button stays, the rows are unfiltered
    EXPECT_EQ(w.pnlDriveLetter->text(), "");
    EXPECT_EQ(sdDrive, Card());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(cancelSawRecords, 1);  // the loader is stopped before the old catalogue goes
    // Five and not six: the new source replaces the old record instead of adding to it.
    EXPECT_EQ(cat.Count(), 5);
    EXPECT_EQ(paused.count(), 1);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(w.grdFiles->currentIndex().row(), 0);
}

TEST_F(CatalogueControllerTest, DriveSourceSelectsAllAndShowsTheRoot)
{
    // Starts from another filter, so that the change to "All" can be seen.
    w.chkParking->setChecked(true);
    QSignalSpy stopped(controller.get(), &TCatalogueController::StopPlaybackRequested);
    ASSERT_TRUE(controller->OpenSource(TSourceKind::Drive, Card()));
    EXPECT_TRUE(w.chkAll->isChecked());
    EXPECT_EQ(stopped.count(), 1);  // chkAllClick ran on the empty catalogue
    // A drive shows its root in this label, while a folder source empties it.
    EXPECT_EQ(w.pnlDriveLetter->text(), Card());
    EXPECT_EQ(sdDrive, Card());
    EXPECT_EQ(controller->Model().Count(), 5);
    EXPECT_TRUE(w.grdFiles->isEnabled());
}

TEST_F(CatalogueControllerTest, FiltersRebuildTheList)
{
    controller->OpenSource(TSourceKind::Folder, Card());
    QSignalSpy stopped(controller.get(), &TCatalogueController::StopPlaybackRequested);
    // The filters overlap. EMER190522-123456 appears under Event and Normal, and PARK190521-010000
    // under Parking and Normal, while the RO_Front recording is under Event but not Normal. The
    // card has no manual recording, which gives the empty list.
    const struct {
        QRadioButton* button;
        QStringList names;
    } steps[] = {
        {w.chkEvent, {"2019_0522_110000_001", "EMER190522-123456"}},
        {w.chkNormal, {"PARK190521-010000", "2019_0522_120000_001", "EMER190522-123456", "FILE190522-123500"}},
        {w.chkManual, {}},
        {w.chkParking, {"PARK190521-010000"}},
        {w.chkAll,
         {"PARK190521-010000", "2019_0522_110000_001", "2019_0522_120000_001", "EMER190522-123456",
          "FILE190522-123500"}},
    };
    int expectedStops = 0;
    for (const auto& s : steps) {
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_TRUE(s.button->isChecked());
        EXPECT_EQ(ListedNames(), s.names) << s.button->text().toStdString();
        // Exactly one more stop for each click, also when the new list is empty.
        EXPECT_EQ(stopped.count(), ++expectedStops);
        // An empty list has no row to select, so the first row is checked just for the longer
        // lists.
        if (s.names.size() > 1) {
            EXPECT_EQ(w.grdFiles->currentIndex().row(), 0);
        }
        EXPECT_TRUE(w.grdFiles->isEnabled());
    }
}

TEST_F(CatalogueControllerTest, FileSource)
{
    const QString file = Card() + "DATA/PARK190521-010000.MOV";
    ASSERT_TRUE(controller->OpenSource(TSourceKind::File, file));
    EXPECT_EQ(ListedNames(), QStringList{"PARK190521-010000"});
    EXPECT_EQ(w.lblDirFile->text(), file);
    // For a single file the source folder is the one holding it, with the closing slash.
    EXPECT_EQ(sdDrive, Card() + "DATA/");
    EXPECT_EQ(controller->Model().RowAt(0).sType, "Parking");
    // The other two recordings in the same folder are not taken in.
    EXPECT_EQ(cat.Count(), 1);
}

TEST_F(CatalogueControllerTest, EmptyFilePathEmptiesTheListKeepsTheCatalogue)
{
    controller->OpenSource(TSourceKind::Folder, Card());
    QSignalSpy opened(controller.get(), &TCatalogueController::SourceOpened);
    // Blanks alone count as no path. The call fails and clears the rows, but the five records stay
    // in the catalogue and no opened signal goes out.
    EXPECT_FALSE(controller->OpenSource(TSourceKind::File, "   "));
    EXPECT_EQ(controller->Model().Count(), 0);
    EXPECT_EQ(cat.Count(), 5);
    EXPECT_EQ(opened.count(), 0);
}

TEST_F(CatalogueControllerTest, UnreadableFileShowsTheSystemMessageAndAddsNoRow)
{
    QSignalSpy opened(controller.get(), &TCatalogueController::SourceOpened);
    EXPECT_FALSE(controller->OpenSource(TSourceKind::File, Card() + "vanished.AVI"));
    // The text is the system's own for a missing file. A single file reports through the message
    // box, unlike folders and drives, which use the notice over the list.
    EXPECT_EQ(messages, QStringList{"No such file or directory"});
    EXPECT_EQ(controller->Model().Count(), 0);
    EXPECT_EQ(cat.Count(), 0);
    EXPECT_EQ(opened.count(), 0);
}

TEST_F(CatalogueControllerTest, UnreadableFolderOrDriveIsReportedInTheListArea)
{
    // Causes that stop root too: a FIFO and a file where a folder is expected, a
    // missing folder; a folder without read permission where the tests run as
    // another user.
    ::mkfifo((tree.Root() + "pipe").c_str(), 0644);
    tree.Touch("plain.AVI");
    struct Case {
        TSourceKind kind;
        std::string path;
        QString reason;
    };
    std::vector<Case> cases = {{TSourceKind::Folder, tree.Root() + "pipe", "Not a directory"},
                               {TSourceKind::Drive, tree.Root() + "plain.AVI", "Not a directory"},
                               {TSourceKind::Folder, tree.Root() + "missing/", "No such file or directory"}};
    // Root can read a folder whatever its permission bits say, so for root this case would not
    // fail as expected.
    if (::geteuid() != 0) {
        tree.MakeDir("locked");
        ::chmod((tree.Root() + "locked").c_str(), 0);
        cases.push_back({TSourceKind::Folder, tree.Root() + "locked/", "Permission denied"});
    }
    // Fetched once: the same label serves every case below, being shown, given new text and hidden
    // again.
    QLabel* notice = controller->ListNotice();
    ASSERT_NE(notice, nullptr);
    for (const Case& c : cases) {
        controller->OpenSource(c.kind, QString::fromStdString(c.path));
        EXPECT_EQ(controller->Model().Count(), 0) << c.path;
        EXPECT_TRUE(notice->isVisible()) << c.path;
        // The notice has to name both the path and the cause, so that the user can tell which
        // source failed and why.
        EXPECT_TRUE(notice->text().contains(QString::fromStdString(c.path))) << notice->text().toStdString();
        EXPECT_TRUE(notice->text().contains(c.reason)) << notice->text().toStdString();
        EXPECT_TRUE(messages.isEmpty());  // in the list area, not in a message box
        // Over the rows, centred, and on top of them.
        EXPECT_EQ(notice->parentWidget(), w.grdFiles);
        // Both are children of the table, so their geometries can be compared directly.
        EXPECT_EQ(notice->geometry(), w.grdFiles->viewport()->geometry());
        EXPECT_TRUE(notice->alignment() & Qt::AlignCenter);
    }
    ::chmod((tree.Root() + "locked").c_str(), 0755);

    // A readable source clears it.
    ASSERT_TRUE(controller->OpenSource(TSourceKind::Folder, Card()));
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(controller->Model().Count(), 5);
    // One without recordings says so, in the current language.
    tree.Touch("empty/notes.txt");
    // A readable folder without recordings counts as opened, so the call succeeds although the
    // list stays empty and a notice appears.
    ASSERT_TRUE(controller->OpenSource(TSourceKind::Folder, QString::fromStdString(tree.Root() + "empty/")));
    EXPECT_EQ(controller->Model().Count(), 0);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), texts.Text(kTagNoRecordings));
    // If the text table had no entry for the tag, both sides of the comparison above could be
    // empty and still agree.
    EXPECT_FALSE(notice->text().isEmpty());

    // The facility on its own: any text, kept over the rows when the view resizes.
    controller->ShowListNotice("No recordings");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), "No recordings");
    w.grdFiles->resize(400, 200);
    // Lets events still waiting after the resize be handled before the geometry is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(notice->geometry(), w.grdFiles->viewport()->geometry());
    // Drawn over the rows in its own light amber, which reads on the window's
    // near-black list.
    const QImage shot = w.grdFiles->grab().toImage();
    // Strong red and green with little blue: 255, 200, 80 counts, while white fails on blue and
    // near-black on red.
    auto amber = [](QRgb p) { return qRed(p) > 220 && qGreen(p) > 170 && qBlue(p) < 150; };
    int amberPixels = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) amberPixels += amber(shot.pixel(x, y));
    // Asks for a number of pixels, so that a stray one does not pass for drawn text.
    EXPECT_GT(amberPixels, 20);
    controller->ClearListNotice();
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(CatalogueControllerTest, DoubleClickHandsTheRowToPlayback)
{
    controller->OpenSource(TSourceKind::Folder, Card());
    QSignalSpy play(controller.get(), &TCatalogueController::PlayRequested);
    QTableView* view = w.grdFiles;
    // visualRect gives viewport coordinates, which is why the clicks go to the viewport and not to
    // the table.
    const QRect cell = view->visualRect(controller->Model().index(2, colFileName));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // The spy covers the single click as well, so a count of one shows that the single click
    // starts nothing.
    ASSERT_EQ(play.count(), 1);
    // The signal carries the row counted from zero; 2 is the third recording,
    // 2019_0522_120000_001.
    EXPECT_EQ(play.at(0).at(0).toInt(), 2);
    EXPECT_TRUE(view->isEnabled());  // the list stays usable while the recording opens
}

TEST_F(CatalogueControllerTest, MediaButtonRunsTheDialog)
{
    // Watches both openings of the dialog, so the count at the end also covers the cancelled one.
    QSignalSpy paused(controller.get(), &TCatalogueController::PausePlayersRequested);
    // Cancel changes nothing, not even the players.
    QSignalSpy closed(dialog, &QDialog::finished);
    QTest::mouseClick(static_cast<QPushButton*>(w.btnOpenFolder), Qt::LeftButton);
    // The click has returned with the dialog still open, so the dialog does not hold up its
    // caller, and the test can go on to press its buttons.
    ASSERT_TRUE(dialog->isVisible());  // open, and the window goes on meanwhile
    dialog->btnCancel->click();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(paused.count(), 0);
    EXPECT_EQ(controller->Model().Count(), 0);

    QTest::mouseClick(static_cast<QPushButton*>(w.btnOpenFolder), Qt::LeftButton);
    ASSERT_TRUE(dialog->isVisible());
    // The choice of source and the path are separate fields; OK needs both set to open this
    // folder.
    dialog->rdoOpenFolder->setChecked(true);
    dialog->edtOpenFolder->setText(Card());
    dialog->btnOK->click();
    EXPECT_EQ(paused.count(), 1);  // once, not also for the cancelled opening
    EXPECT_EQ(controller->Model().Count(), 5);
}

}  // namespace
}  // namespace vistrak
