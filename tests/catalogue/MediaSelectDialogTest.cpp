/*
 * Runs the media selection dialog with no card reader attached: a fake drive list supplies the
 * volumes, callbacks stand in for the message box and the choosers, and an ini file in a test tree
 * holds the settings. The fixture owns everything the dialog refers to, so a test edits the
 * drives, the language or the ini file first and then shows the dialog or emits a drive event to
 * make it react. Results are read back from the widgets, from bResult with the selected source and
 * path, from the shared drive string and from the ini file. Two tests at the end work without the
 * fixture, one for placement and one for the folder where browsing starts.
 */
#include "DriveEvents.h"
#include "FakeDrives.h"
#include "IniFile.h"
#include "MediaSelectDialog.h"
#include "PathBytes.h"
#include "TextTables.h"
#include "TreeFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>

namespace vistrak {
namespace {

// A fresh dialog is built for each test but not shown, so its drive list starts out empty until a
// test calls RunModal or emits an event.
class MediaSelectDialogTest : public ::testing::Test {
protected:
    MediaSelectDialogTest()
    {
        // The texts are loaded and a language is chosen before the dialog is built, because the
        // dialog receives this table in its constructor.
        texts.LoadTextTables();
        texts.gstrDefaultLang = "ENG";
        // One volume for each outcome of the filter: two ready card drives, a USB reader that is
        // not ready, and a ready SATA disk. Only the first two belong in the list.
        drives.volumes = {{"/media/usb1/", kBusUsb, true},
                          {"/media/scsi/", kBusScsi, true},
                          {"/media/empty/", kBusUsb, false},
                          {"/", kBusSata, true}};
        dialog = std::make_unique<TfrmMediaSelect>(nullptr, texts, ExePath(), sdDrive, drives, &events);
        // Messages are collected instead of shown, so no message box can block a run and the tests
        // can count them.
        dialog->ShowMessage = [this](const QString& t) { messages << t; };
    }
    // Paths are built by plain concatenation, as in ExePath() + "env/conf.ini", so this depends on
    // the root ending in a slash.
    QString ExePath() const { return QString::fromStdString(tree.Root()); }
    // The mere existence of this file changes behaviour: with it the dialog preselects the stored
    // drive and stores an added one, without it the shared drive string is left alone on show and
    // nothing is written.
    void MakeSettingsFile(const QString& sdDefault)
    {
        tree.MakeDir("env");
        TIniFile ini(ExePath() + "env/conf.ini");
        ini.WriteString("SDDRIVE", "DEFAULT", sdDefault);
    }
    // The fallback "?" cannot be mistaken for a drive, so a missing key differs from an empty
    // stored value.
    QString SettingsDrive() const { return TIniFile(ExePath() + "env/conf.ini").ReadString("SDDRIVE", "DEFAULT", "?"); }
    QStringList Drives() const
    {
        QStringList out;
        for (int i = 0; i < dialog->cboDrive->count(); ++i) out << dialog->cboDrive->itemText(i);
        return out;
    }
    // Shows the dialog modally and runs `inside` while it is up.
    void RunModal(std::function<void()> inside)
    {
        // exec() blocks in its own event loop, so the callback is queued beforehand and runs once
        // that loop turns. The callback has to close the dialog, usually by clicking OK or Cancel,
        // or exec() does not return.
        QTimer::singleShot(0, dialog.get(), [inside] { inside(); });
        dialog->exec();
    }

    test::TTree tree;
    TTextTables texts;
    test::TFakeDrives drives;
    TDriveEventSource events;
    // Shared with the dialog, which changes it in place; the tests set it before showing the
    // dialog and read it afterwards.
    QString sdDrive;
    // Declared after the tables, drives, events and drive string it was given, so it is destroyed
    // before them.
    std::unique_ptr<TfrmMediaSelect> dialog;
    QStringList messages;
};

TEST_F(MediaSelectDialogTest, BorderlessFixedSizeAndFirstState)
{
    EXPECT_EQ(dialog->size(), QSize(478, 254));
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog->rdoDisk->isChecked());
    // Disk is the source chosen at the start, so the browse buttons of the other two sources begin
    // disabled.
    EXPECT_FALSE(dialog->btnOpenFile->isEnabled());
    EXPECT_FALSE(dialog->btnOpenFolder->isEnabled());
    EXPECT_EQ(dialog->btnClose->toolTip(), "Close");
    // The fixture has already set ENG, yet the title is still Korean here: the title follows the
    // language when the dialog is shown, which this test does not do.
    EXPECT_EQ(dialog->pnlTaskBar->text(), "미디어 선택");
}

TEST_F(MediaSelectDialogTest, ShowListsReadyCardDrivesAndAppliesTheLanguage)
{
    const struct {
        const char* lang;
        const char* title;
        const char* ok;
        const char* disk;
    } langs[] = {{"ENG", "Select media", "OK", "Disk"},
                 {"JAP", "メディアを選択", "OK", "ディスク"},
                 {"KOR", "미디어 선택", "확 인", "디스크"}};
    // The same dialog is shown three times, so each round also proves that a language change
    // between two showings is picked up.
    for (const auto& l : langs) {
        texts.gstrDefaultLang = l.lang;
        RunModal([this] {
            // Checked while the dialog is up: the result has to be false before any button is
            // pressed.
            EXPECT_FALSE(dialog->bResult);
            dialog->btnCancel->click();
        });
        EXPECT_EQ(dialog->pnlTaskBar->text(), QString::fromUtf8(l.title));
        EXPECT_EQ(dialog->btnOK->text(), QString::fromUtf8(l.ok));
        EXPECT_EQ(dialog->rdoDisk->text(), QString::fromUtf8(l.disk));
    }
    // Three showings have passed by now, so a list that was appended to and not rebuilt would hold
    // six entries.
    EXPECT_EQ(Drives(), (QStringList{"/media/usb1/", "/media/scsi/"}));  // not the SATA one, not the empty reader
    EXPECT_EQ(dialog->cboDrive->currentIndex(), 0);
    EXPECT_TRUE(dialog->cboDrive->isEnabled());
    EXPECT_FALSE(dialog->edtOpenFile->isEnabled());
}

TEST_F(MediaSelectDialogTest, RemembersTheDriveOfTheSettingsFile)
{
    // The second listed drive is stored on purpose; the first would be selected without any
    // settings, and the test would prove nothing.
    MakeSettingsFile("/media/scsi/");
    RunModal([this] { dialog->btnOK->click(); });
    EXPECT_TRUE(dialog->bResult);
    EXPECT_EQ(sdDrive, "/media/scsi/");
    EXPECT_EQ(dialog->SelectedSource(), TSourceKind::Drive);
    EXPECT_EQ(dialog->SelectedPath(), "/media/scsi/");
}

TEST_F(MediaSelectDialogTest, TheRecentSourcesFillTheControls)
{
    MakeSettingsFile("/media/usb1/");
    const QString folder = QString::fromStdString(tree.Root()) + "cards/";
    // The folder has to exist, because OK at the end of this test checks it.
    QDir().mkpath(folder);
    {
        // The inner scope ends this ini object before the dialog reads the same file.
        TIniFile ini(ExePath() + "env/conf.ini");
        // An entry is the kind of source, a bar and the path. SOURCE1 is the newest and appears at
        // index 1, after the empty entry.
        ini.WriteString("RECENT", "SOURCE1", "FOLDER|" + folder);
        ini.WriteString("RECENT", "SOURCE2", "FILE|/nowhere/FILE190522-120000.AVI");
        ini.WriteString("RECENT", "SOURCE3", "DRIVE|/media/scsi/");
        ini.WriteString("RECENT", "SOURCE4", "DRIVE|/media/gone/");
    }
    RunModal([this, folder] {
        ASSERT_EQ(dialog->cboRecent->count(), 5);  // an empty first entry, then newest first
        EXPECT_EQ(dialog->cboRecent->itemText(1), folder);
        EXPECT_EQ(dialog->lblRecent->text(), "Recent sources");
        EXPECT_TRUE(dialog->rdoDisk->isChecked());
        // Index 2 is SOURCE2. Its file does not exist, but choosing it only fills the controls;
        // existence is a matter for OK.
        dialog->cboRecentChoose(2);
        EXPECT_TRUE(dialog->rdoOpenFile->isChecked());
        EXPECT_EQ(dialog->edtOpenFile->text(), "/nowhere/FILE190522-120000.AVI");
        EXPECT_TRUE(dialog->edtOpenFile->isEnabled());
        dialog->cboRecentChoose(3);
        EXPECT_TRUE(dialog->rdoDisk->isChecked());
        EXPECT_EQ(dialog->cboDrive->currentText(), "/media/scsi/");
        // A card no longer in its reader: said so, and the choice stays.
        dialog->cboRecentChoose(4);
        // This is the total over all choices so far, so it also shows that the missing file at
        // index 2 gave no message.
        EXPECT_EQ(messages.size(), 1);
        EXPECT_EQ(dialog->cboDrive->currentText(), "/media/scsi/");
        dialog->cboRecentChoose(1);
        EXPECT_TRUE(dialog->rdoOpenFolder->isChecked());
        dialog->btnOK->click();
    });
    EXPECT_TRUE(dialog->bResult);
    EXPECT_EQ(dialog->SelectedSource(), TSourceKind::Folder);
    EXPECT_EQ(dialog->SelectedPath(), folder);
}

TEST_F(MediaSelectDialogTest, WithoutSettingsFileTheRememberedDriveStays)
{
    sdDrive = "/media/scsi/";
    // With no volumes the list stays empty and nothing is selected, so the selected path is empty
    // while the remembered drive survives OK.
    drives.volumes.clear();
    RunModal([this] { dialog->btnOK->click(); });
    EXPECT_EQ(sdDrive, "/media/scsi/");
    EXPECT_EQ(dialog->cboDrive->currentIndex(), -1);
    EXPECT_EQ(dialog->SelectedPath(), "");
}

TEST_F(MediaSelectDialogTest, OkValidatesFileAndFolder)
{
    const QString file = QString::fromStdString(tree.Touch("FILE190522-123456.AVI"));
    const QString folder = ExePath();
    // Names a file dialog shows with a replacement character for a byte that is not UTF-8.
    const std::string oddFile = tree.Touch("odd\xff/FILE190522-123456\xfe.AVI");
    // Declared after the odd file was created, so its destructor removes the folder when the test
    // ends, whichever expectations failed.
    struct RemoveAtEnd {  // Qt cannot remove names that are not UTF-8
        std::string folder;
        ~RemoveAtEnd() { std::filesystem::remove_all(folder); }
    } removeAtEnd{tree.Root() + "odd\xff"};
    // The typed text is the display form, which no longer holds the original bytes. OK has to find
    // the real file from it, and the row with shownFile expects success.
    const QString shownFile = DisplayName(PathFromBytes(oddFile));
    const QString shownFolder = DisplayName(PathFromBytes(removeAtEnd.folder)) + "/";
    enum Src { Disk, File, Folder };
    // Blank text is accepted for a file or a folder, and spaces around a path are ignored. A path
    // that is missing or of the wrong kind gives one message and a false result.
    const struct {
        Src src;
        QString text;
        bool result;
        bool message;
    } cases[] = {
        {File, file, true, false},      {File, " " + file + " ", true, false}, {File, folder + "none.AVI", false, true},
        {File, folder, false, true},  // a folder is not a file
        {File, "", true, false},        {Folder, folder, true, false},         {Folder, folder + "none/", false, true},
        {Folder, file, false, true},    {Folder, "  ", true, false},           {Disk, "", true, false},
        {File, shownFile, true, false}, {Folder, shownFolder, true, false},
    };
    for (const auto& c : cases) {
        // The dialog and the message list are reused for all rows, so earlier messages must go
        // first.
        messages.clear();
        RunModal([&] {
            (c.src == File     ? dialog->rdoOpenFile
             : c.src == Folder ? dialog->rdoOpenFolder
                               : dialog->rdoDisk)
                ->setChecked(true);
            (c.src == Folder ? dialog->edtOpenFolder : dialog->edtOpenFile)->setText(c.text);
            dialog->btnOK->click();
        });
        EXPECT_EQ(dialog->bResult, c.result) << c.text.toStdString();
        EXPECT_EQ(messages, c.message ? QStringList{"Selected file does not exists."} : QStringList{})
            << c.text.toStdString();
        // A refused path closes the dialog too: the single click on OK ends exec() in every row,
        // and only bResult tells the outcomes apart.
        EXPECT_FALSE(dialog->isVisible());
    }
}

// The dialog is never shown here, so enabling follows the radio buttons directly and does not wait
// for a showing.
TEST_F(MediaSelectDialogTest, RadioButtonsEnableTheirSourceOnly)
{
    dialog->rdoOpenFile->setChecked(true);
    EXPECT_TRUE(dialog->edtOpenFile->isEnabled() && dialog->btnOpenFile->isEnabled());
    EXPECT_FALSE(dialog->cboDrive->isEnabled() || dialog->edtOpenFolder->isEnabled() ||
                 dialog->btnOpenFolder->isEnabled());
    dialog->rdoOpenFolder->setChecked(true);
    EXPECT_TRUE(dialog->edtOpenFolder->isEnabled() && dialog->btnOpenFolder->isEnabled());
    EXPECT_FALSE(dialog->cboDrive->isEnabled() || dialog->edtOpenFile->isEnabled() || dialog->btnOpenFile->isEnabled());
}

TEST_F(MediaSelectDialogTest, BrowseButtons)
{
    using TPathAnswer = TfrmMediaSelect::TPathAnswer;
    // The chooser hands its path to a callback and returns nothing, so the same hook serves an
    // immediate answer, as here, and one that comes later.
    dialog->ChooseFolder = [](const TPathAnswer& answer) { answer("/media/usb1/DCIM"); };
    dialog->ChooseFile = [](const TPathAnswer& answer) { answer("/media/usb1/FILE1.AVI"); };
    // The radio button comes first because click() does nothing on a disabled button.
    dialog->rdoOpenFolder->setChecked(true);
    dialog->btnOpenFolder->click();
    // A chosen folder gains a trailing slash, while a chosen file below is taken as it is.
    EXPECT_EQ(dialog->edtOpenFolder->text(), "/media/usb1/DCIM/");
    dialog->rdoOpenFile->setChecked(true);
    dialog->btnOpenFile->click();
    EXPECT_EQ(dialog->edtOpenFile->text(), "/media/usb1/FILE1.AVI");
    dialog->ChooseFile = [](const TPathAnswer& answer) { answer(QString()); };  // cancelled: the text stays
    dialog->btnOpenFile->click();
    EXPECT_EQ(dialog->edtOpenFile->text(), "/media/usb1/FILE1.AVI");
}

TEST_F(MediaSelectDialogTest, TheBrowseDialogIsOpenedAndNotWaitedFor)
{
    tree.MakeDir("card/DCIM");
    // show() is used and not exec(), so the test keeps control while both dialogs are open.
    dialog->show();
    dialog->rdoOpenFolder->setChecked(true);
    dialog->btnOpenFolder->click();  // returns at once: the dialog answers later
    // The browser is found as a child of the dialog, and it exists as soon as the click returns.
    QFileDialog* browser = dialog->findChild<QFileDialog*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(dialog->edtOpenFolder->text().isEmpty());
    const QString folder = ExePath() + "card/DCIM";
    browser->setDirectory(folder);
    browser->selectFile(folder);
    // accept() is protected in QFileDialog, so it is called by name. The call is direct within one
    // thread, so the text can be checked on the next line.
    QMetaObject::invokeMethod(browser, "accept");  // as its Choose button does
    EXPECT_EQ(dialog->edtOpenFolder->text(), folder + "/");
}

TEST_F(MediaSelectDialogTest, DriveEvents)
{
    MakeSettingsFile("/media/usb1/");
    // The volumes are registered before the events, because the dialog looks up whether an
    // announced drive is ready.
    drives.volumes.push_back({"/media/new/", kBusUsb, true});
    drives.volumes.push_back({"/media/card/", kBusSd, true});  // no bus test for added drives
    drives.volumes.push_back({"/media/dead/", kBusUsb, false});

    // The drive is announced but not ready, so neither the list nor the remembered drive changes.
    emit events.DriveAdded("/media/dead/");
    EXPECT_EQ(Drives(), QStringList{});
    EXPECT_EQ(sdDrive, "");

    emit events.DriveAdded("/media/new/");
    EXPECT_EQ(Drives(), QStringList{"/media/new/"});
    EXPECT_EQ(dialog->cboDrive->currentText(), "/media/new/");
    EXPECT_EQ(sdDrive, "/media/new/");
    // An added drive is remembered in both places, the shared string and the ini file.
    EXPECT_EQ(SettingsDrive(), "/media/new/");

    emit events.MediaInserted("/media/card/");
    EXPECT_EQ(Drives(), (QStringList{"/media/new/", "/media/card/"}));
    EXPECT_EQ(dialog->cboDrive->currentText(), "/media/card/");
    EXPECT_EQ(sdDrive, "/media/new/");  // inserted media are not remembered
    EXPECT_EQ(SettingsDrive(), "/media/new/");

    emit events.MediaInserted("/media/new/");  // already listed: selected, not added twice
    EXPECT_EQ(Drives(), (QStringList{"/media/new/", "/media/card/"}));
    EXPECT_EQ(dialog->cboDrive->currentText(), "/media/new/");

    // The card is selected first, so that its removal has to move the selection to a remaining
    // drive.
    dialog->cboDrive->setCurrentIndex(1);
    emit events.DriveRemoved("/media/other/");  // not listed: nothing happens
    EXPECT_EQ(dialog->cboDrive->currentIndex(), 1);
    // The card is still a ready volume in the fake, so the removal goes by the path in the event
    // and not by a new look at the drives.
    emit events.MediaRemoved("/media/card/");
    EXPECT_EQ(Drives(), QStringList{"/media/new/"});
    EXPECT_EQ(dialog->cboDrive->currentText(), "/media/new/");
    emit events.DriveRemoved("/media/new/");
    EXPECT_EQ(Drives(), QStringList{});
    EXPECT_EQ(dialog->cboDrive->currentText(), "");
}

TEST_F(MediaSelectDialogTest, DriveAddedWithoutSettingsFileWritesNothing)
{
    drives.volumes.push_back({"/media/new/", kBusUsb, true});
    emit events.DriveAdded("/media/new/");
    // The drive is still remembered in memory; only the file is not created.
    EXPECT_EQ(sdDrive, "/media/new/");
    EXPECT_FALSE(QFileInfo::exists(ExePath() + "env/conf.ini"));
}

}  // namespace
}  // namespace vistrak

namespace vistrak {
namespace {

TEST(MediaSelectDialogPlacement, CentredOnItsOwner)
{
    TTextTables texts;
    test::TFakeDrives drives;
    QString sd;
    QWidget owner;
    // The owner's centre is 599,429, and a dialog of 478 by 254 has that centre only with its top
    // left corner at 361,303.
    owner.setGeometry(100, 80, 1000, 700);
    owner.show();
    // No drive events are passed, so the dialog has to cope with a null source.
    TfrmMediaSelect dialog(&owner, texts, "/nonexistent/", sd, drives, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.geometry().center(), owner.geometry().center());
        dialog.btnCancel->click();
    });
    dialog.exec();
    EXPECT_FALSE(dialog.bResult);
}

}  // namespace
}  // namespace vistrak

TEST(MediaSelectBrowse, StartsAtTheTypedPath)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/DCIM/100");
    const QString home = QDir::homePath();
    // Results have no trailing slash, a typed file gives its folder, and an empty or relative path
    // falls back to the home folder.
    const struct {
        QString typed, expected;
    } cases[] = {
        {dir.path() + "/DCIM/100", dir.path() + "/DCIM/100"},
        {dir.path() + "/DCIM/100/", dir.path() + "/DCIM/100"},
        {dir.path() + "/DCIM/gone/deeper", dir.path() + "/DCIM"},  // nearest existing folder
        {dir.path() + "/DCIM/100/FILE1.AVI", dir.path() + "/DCIM/100"},
        {"", home},
        {"relative/path", home},
    };
    for (const auto& c : cases) EXPECT_EQ(vistrak::BrowseStartFolder(c.typed), c.expected) << c.typed.toStdString();
}
