/*
 * Shows a borderless modal dialog in which the user picks a drive, a file or a folder as the
 * source. The constructor builds the controls once; each show runs FormShow, which refreshes
 * captions, drives and recent sources. The radio buttons hold the choice: SelectedSource,
 * SelectedPath and EnableSourceControls all read them. Drive events may change the drive list
 * between these steps. OK and Cancel both end in accept(), so a caller has to read bResult, not
 * the dialog's result code.
 */
#include "MediaSelectDialog.h"

#include "DebugLog.h"
#include "DriveEvents.h"
#include "DriveProbe.h"
#include "IniFile.h"
#include "OpenDialogs.h"
#include "PathBytes.h"
#include "RecentSources.h"
#include "TextTables.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace vistrak {

namespace {

// Shared by the title label and the drag test in mousePressEvent, which must agree on the height.
constexpr int kTitleHeight = 30;
const char* const kTagProperty = "tag";

// Stores the number of the widget's text as a property, which ApplyDialogLanguage reads later.
// Returns the pointer in its own type, so a new widget can be tagged and assigned in one
// expression.
template <typename W>
W* Tagged(W* w, int tag)
{
    w->setProperty(kTagProperty, tag);
    return w;
}

}  // namespace

TfrmMediaSelect::TfrmMediaSelect(QWidget* parent, TTextTables& texts, QString exePath, QString& gstrSDDriveLetter,
                                 IDriveSystem& drives, TDriveEventSource* events)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_texts(texts),
      m_exePath(std::move(exePath)),
      m_sdDriveLetter(gstrSDDriveLetter),
      m_drives(drives)
{
    setObjectName("frmMediaSelect");
    setFixedSize(478, 254);
    setModal(true);
    BuildControls();

    // The message box and both browsers are reached through function members, so the click
    // handlers don't depend on how a path is asked for.
    ShowMessage = [this](const QString& text) { OpenMessageBox(this, QMessageBox::Information, text); };
    // The browsers open where the typed path points (its nearest existing folder),
    // else in the home folder.
    const auto chosenPath = [](QFileDialog* d) -> std::optional<QString> {
        const QStringList files = d->selectedFiles();
        if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
        return files.first();
    };
    // The path comes back through the callback, not as a return value. An empty string means
    // nothing was chosen, and btnOpenFileClick then keeps the typed text.
    ChooseFile = [this, chosenPath](TPathAnswer answer) {
        auto* d = new QFileDialog(this, QString(), BrowseStartFolder(edtOpenFile->text()), "AVI Files (*.avi *.AVI)");
        d->setFileMode(QFileDialog::ExistingFile);
        OpenFileDialog(d, chosenPath, [answer = std::move(answer)](const std::optional<QString>& path) {
            answer(path.value_or(QString()));
        });
    };
    ChooseFolder = [this, chosenPath](TPathAnswer answer) {
        auto* d = new QFileDialog(this, QString(), BrowseStartFolder(edtOpenFolder->text()));
        d->setFileMode(QFileDialog::Directory);
        d->setOption(QFileDialog::ShowDirsOnly);
        OpenFileDialog(d, chosenPath, [answer = std::move(answer)](const std::optional<QString>& path) {
            answer(path.value_or(QString()));
        });
    };

    // Without an event source the dialog still works, but its drive list is then brought up to
    // date only when it is shown.
    if (events) {
        connect(events, &TDriveEventSource::DriveAdded, this, &TfrmMediaSelect::LMDShellNotifyDriveAdd);
        connect(events, &TDriveEventSource::DriveRemoved, this, &TfrmMediaSelect::LMDShellNotifyDriveRemove);
        connect(events, &TDriveEventSource::MediaInserted, this, &TfrmMediaSelect::LMDShellNotifyMediaInsert);
        connect(events, &TDriveEventSource::MediaRemoved, this, &TfrmMediaSelect::LMDShellNotifyMediaRemove);
    }
}

// Climbs from the typed path to the nearest existing folder. With only "/media/card" present,
// "/media/card/old/x.avi" goes through "/media/card/old" to "/media/card". A typed file leads to
// its folder the same way.
QString BrowseStartFolder(const QString& typed)
{
    QString path = typed.trimmed();
    if (!path.isEmpty()) {
        QFileInfo info(QDir::cleanPath(path));
        while (!info.isDir()) {
            const QString parent = info.path();
            // Ends the climb at the root, which is its own parent, and at a relative name, whose
            // parent is "."; without this the loop might not end.
            if (parent == info.filePath() || parent.isEmpty() || parent == ".") break;
            info = QFileInfo(parent);
        }
        // A relative path is not accepted even if it names a folder, since it would depend on the
        // working directory.
        if (info.isDir() && info.isAbsolute()) return info.absoluteFilePath();
    }
    return QDir::homePath();
}

void TfrmMediaSelect::BuildControls()
{
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(name);
        return w;
    };
    // The captions given here are what shows while no language is set; the tag is the text that
    // replaces them.
    pnlTaskBar = Tagged(new QLabel(QString::fromUtf8("미디어 선택"), this), 154);
    named(pnlTaskBar, "pnlTaskBar")->setGeometry(0, 0, width(), kTitleHeight);
    pnlTaskBar->setIndent(10);
    pnlTaskBar->setAutoFillBackground(true);

    btnClose = new QToolButton(this);
    named(btnClose, "btnClose")->setGeometry(width() - 28, 3, 24, 24);
    btnClose->setText(QString::fromUtf8("✕"));
    btnClose->setToolTip("Close");
    btnClose->setAutoRaise(true);

    rdoDisk = Tagged(new QRadioButton(QString::fromUtf8("디스크"), this), 155);
    rdoOpenFile = Tagged(new QRadioButton(QString::fromUtf8("파일"), this), 156);
    rdoOpenFolder = Tagged(new QRadioButton(QString::fromUtf8("폴더"), this), 157);
    named(rdoDisk, "rdoDisk")->setGeometry(30, 50, 120, 26);
    named(rdoOpenFile, "rdoOpenFile")->setGeometry(30, 95, 120, 26);
    named(rdoOpenFolder, "rdoOpenFolder")->setGeometry(30, 140, 120, 26);
    // Set before the signals are connected, so no handler runs for it; EnableSourceControls below
    // sets the matching first state.
    rdoDisk->setChecked(true);

    cboDrive = new QComboBox(this);
    named(cboDrive, "cboDrive")->setGeometry(160, 50, 285, 26);
    cboDrive->setEditable(false);

    edtOpenFile = new QLineEdit(this);
    named(edtOpenFile, "edtOpenFile")->setGeometry(160, 95, 240, 26);
    btnOpenFile = new QPushButton("...", this);
    named(btnOpenFile, "btnOpenFile")->setGeometry(405, 95, 40, 26);
    btnOpenFile->setEnabled(false);

    edtOpenFolder = new QLineEdit(this);
    named(edtOpenFolder, "edtOpenFolder")->setGeometry(160, 140, 240, 26);
    btnOpenFolder = new QPushButton("...", this);
    named(btnOpenFolder, "btnOpenFolder")->setGeometry(405, 140, 40, 26);
    btnOpenFolder->setEnabled(false);

    // Between the folder row and the buttons, within the dialog's fixed size.
    lblRecent = Tagged(new QLabel(QString::fromUtf8("최근 소스"), this), 288);
    named(lblRecent, "lblRecent")->setGeometry(30, 171, 125, 24);
    cboRecent = new QComboBox(this);
    named(cboRecent, "cboRecent")->setGeometry(160, 171, 285, 24);
    cboRecent->setEditable(false);

    btnOK = Tagged(new QPushButton(QString::fromUtf8("확 인"), this), 158);
    btnCancel = Tagged(new QPushButton(QString::fromUtf8("취 소"), this), 159);
    named(btnOK, "btnOK")->setGeometry(129, 200, 100, 32);
    named(btnCancel, "btnCancel")->setGeometry(249, 200, 100, 32);
    btnOK->setDefault(true);

    EnableSourceControls();
    // A change of choice toggles two buttons, one off and one on; only the one turned on acts.
    // toggled, unlike clicked, also fires when cboRecentChoose checks a button from code.
    connect(rdoDisk, &QRadioButton::toggled, this, [this](bool on) {
        if (on) rdoDiskClick();
    });
    connect(rdoOpenFile, &QRadioButton::toggled, this, [this](bool on) {
        if (on) rdoOpenFileClick();
    });
    connect(rdoOpenFolder, &QRadioButton::toggled, this, [this](bool on) {
        if (on) rdoOpenFolderClick();
    });
    connect(btnOpenFile, &QPushButton::clicked, this, &TfrmMediaSelect::btnOpenFileClick);
    connect(btnOpenFolder, &QPushButton::clicked, this, &TfrmMediaSelect::btnOpenFolderClick);
    // activated is sent only for a choice by the user, so refilling the list in FillRecentSources
    // doesn't trigger a selection.
    connect(cboRecent, &QComboBox::activated, this, &TfrmMediaSelect::cboRecentChoose);
    connect(btnOK, &QPushButton::clicked, this, &TfrmMediaSelect::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMediaSelect::btnCancelClick);
    connect(btnClose, &QToolButton::clicked, this, &TfrmMediaSelect::btnCancelClick);
}

// The drive is the answer when neither of the other two buttons is checked.
TSourceKind TfrmMediaSelect::SelectedSource() const
{
    if (rdoOpenFile->isChecked()) return TSourceKind::File;
    if (rdoOpenFolder->isChecked()) return TSourceKind::Folder;
    return TSourceKind::Drive;
}

// May be empty: when no drive is listed, or when the field was left blank, which btnOKClick lets
// through.
QString TfrmMediaSelect::SelectedPath() const
{
    switch (SelectedSource()) {
    case TSourceKind::File: return edtOpenFile->text().trimmed();
    case TSourceKind::Folder: return edtOpenFolder->text().trimmed();
    case TSourceKind::Drive: break;
    }
    return cboDrive->currentText();
}

void TfrmMediaSelect::ApplyDialogLanguage()
{
    // Without a current language the designed captions stay.
    if (!TTextTables::IsLanguageCode(m_texts.gstrDefaultLang)) return;
    for (QWidget* w : findChildren<QWidget*>()) {
        const int tag = w->property(kTagProperty).toInt();
        // A widget without the property gives 0, so untagged ones such as the "..." buttons keep
        // their text.
        if (tag <= 100) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(m_texts.Text(tag));
        else if (auto* label = qobject_cast<QLabel*>(w)) label->setText(m_texts.Text(tag));
    }
}

void TfrmMediaSelect::showEvent(QShowEvent* event)
{
    // Centred on the window that opened it (the main window).
    QWidget* owner = parentWidget() ? parentWidget() : QApplication::activeWindow();
    // geometry() is in screen coordinates only for a top-level owner. For an owner of 1000x700 at
    // (100, 50) the centre is (599, 399); less the dialog's own centre (238, 126) this moves it to
    // (361, 273).
    if (owner && owner != this) move(owner->geometry().center() - rect().center());
    FormShow();
    QDialog::showEvent(event);
}

void TfrmMediaSelect::FormShow()
{
    // Cleared on each show, so leaving with Escape, which runs neither button handler, counts as
    // cancelled.
    bResult = false;
    ApplyDialogLanguage();
    {
        TIniFile ini(SettingsPath());
        // Without a settings file the drive letter held so far stays; "/" is used when the file
        // lacks the key.
        if (ini.FileExists()) m_sdDriveLetter = ini.ReadString("SDDRIVE", "DEFAULT", "/");
    }
    // The list is not cleared first: roots added by earlier shows or drive events stay, and
    // findText keeps one from being added twice.
    for (const std::string& candidate : m_drives.ListCardDrives()) {
        // Inside the loop, so that one failing drive doesn't keep the others from being listed.
        try {
            if (!m_drives.IsVolumeReady(candidate)) continue;
            const QString root = QString::fromStdString(candidate);
            if (cboDrive->findText(root) < 0) cboDrive->addItem(root);
        } catch (const std::exception&) {
            // A drive that cannot be tested is not proposed.
        }
    }
    if (cboDrive->count() == 0) cboDrive->setCurrentIndex(-1);
    else {
        const int remembered = cboDrive->findText(m_sdDriveLetter);
        // A remembered drive that isn't listed gives -1, and the first entry is taken instead.
        cboDrive->setCurrentIndex(remembered >= 0 ? remembered : 0);
    }
    FillRecentSources();
    EnableSourceControls();
}

void TfrmMediaSelect::FillRecentSources()
{
    cboRecent->clear();
    cboRecent->addItem(QString());  // nothing chosen
    for (const TRecentSource& source : ReadRecentSources(SettingsPath())) {
        // The item's data carries the whole source in text form, because the path shown doesn't
        // tell its kind; cboRecentChoose parses it back.
        cboRecent->addItem(source.path, RecentSourceText(source));
        cboRecent->setItemData(cboRecent->count() - 1, source.path, Qt::ToolTipRole);
    }
    cboRecent->setCurrentIndex(0);
    // The blank row is always there, so two remembered sources give a count of 3 and none gives 1,
    // which disables the list.
    cboRecent->setEnabled(cboRecent->count() > 1);
}

void TfrmMediaSelect::cboRecentChoose(int index)
{
    const auto source = ParseRecentSource(cboRecent->itemData(index).toString());
    // Data that doesn't parse as a source leaves the current choice alone.
    if (!source) return;
    switch (source->kind) {
    case TSourceKind::Drive:
        // A card that is not in the reader now cannot be chosen.
        if (!AddAndSelectDrive(source->path)) {
            ShowMessage(m_texts.Text(160));
            return;
        }
        rdoDisk->setChecked(true);
        break;
    case TSourceKind::File:
        // The path isn't tested here; btnOKClick does that, for a recent entry as for a typed one.
        edtOpenFile->setText(source->path);
        rdoOpenFile->setChecked(true);
        break;
    case TSourceKind::Folder:
        edtOpenFolder->setText(source->path);
        rdoOpenFolder->setChecked(true);
        break;
    }
    EnableSourceControls();
}

// Must run after each change of the radio buttons. A disabled field keeps its text, so going back
// to it restores the earlier path. cboRecent is left out because it can switch to any kind.
void TfrmMediaSelect::EnableSourceControls()
{
    cboDrive->setEnabled(rdoDisk->isChecked());
    edtOpenFile->setEnabled(rdoOpenFile->isChecked());
    btnOpenFile->setEnabled(rdoOpenFile->isChecked());
    edtOpenFolder->setEnabled(rdoOpenFolder->isChecked());
    btnOpenFolder->setEnabled(rdoOpenFolder->isChecked());
}

void TfrmMediaSelect::rdoDiskClick() { EnableSourceControls(); }
void TfrmMediaSelect::rdoOpenFileClick() { EnableSourceControls(); }
void TfrmMediaSelect::rdoOpenFolderClick() { EnableSourceControls(); }

void TfrmMediaSelect::btnOpenFileClick()
{
    if (!ChooseFile) return;
    ChooseFile([this](const QString& path) {
        if (!path.isEmpty()) edtOpenFile->setText(path);
    });
}

void TfrmMediaSelect::btnOpenFolderClick()
{
    if (!ChooseFolder) return;
    ChooseFolder([this](const QString& path) {
        // Adds the separator only where it is missing: "/a/b" becomes "/a/b/" and "/" stays.
        if (!path.isEmpty()) edtOpenFolder->setText(path.endsWith('/') ? path : path + '/');
    });
}

void TfrmMediaSelect::btnOKClick()
{
    // Starts as true and is taken back by a failed check. The radio buttons exclude each other, so
    // at most one of the checks below applies; a drive and an empty field are not tested.
    bResult = true;
    const QString file = edtOpenFile->text().trimmed();
    // By the bytes of the path on disk: the names shown may stand for bytes that are not UTF-8.
    if (rdoOpenFile->isChecked() && !file.isEmpty() && !IsFileAt(PathOfShownName(file))) {
        ShowMessage(m_texts.Text(160));
        bResult = false;
    }
    const QString folder = edtOpenFolder->text().trimmed();
    if (rdoOpenFolder->isChecked() && !folder.isEmpty() && !IsFolderAt(PathOfShownName(folder))) {
        ShowMessage(m_texts.Text(160));
        bResult = false;
    }
    accept();
}

void TfrmMediaSelect::btnCancelClick()
{
    bResult = false;
    accept();
}

// Returns false and leaves the list untouched when the volume isn't ready. A root already listed
// is selected, not added again.
bool TfrmMediaSelect::AddAndSelectDrive(const QString& root)
{
    if (!m_drives.IsVolumeReady(root.toStdString())) return false;
    int index = cboDrive->findText(root);
    if (index < 0) {
        cboDrive->addItem(root);
        index = cboDrive->count() - 1;
    }
    cboDrive->setCurrentIndex(index);
    return true;
}

void TfrmMediaSelect::LMDShellNotifyDriveAdd(const QString& root)
{
    if (!AddAndSelectDrive(root)) return;
    m_sdDriveLetter = root;
    // Writes only to an existing settings file. A failure is logged here because an exception must
    // not leave a slot called by Qt's signal delivery.
    try {
        TIniFile ini(SettingsPath());
        if (ini.FileExists()) ini.WriteString("SDDRIVE", "DEFAULT", root);
    } catch (const std::exception& e) {
        prWriteTextDebug(e.what(), ProgramFolders(m_exePath).logFile.toStdString());
    }
}

// Selects the drive like LMDShellNotifyDriveAdd, but doesn't remember it as the default.
void TfrmMediaSelect::LMDShellNotifyMediaInsert(const QString& root) { AddAndSelectDrive(root); }

// Ignores a root that isn't listed. After a removal the first remaining drive becomes current,
// whichever was selected before.
void TfrmMediaSelect::RemoveDrive(const QString& root)
{
    const int index = cboDrive->findText(root);
    if (index < 0) return;
    cboDrive->removeItem(index);
    if (cboDrive->count() > 0) cboDrive->setCurrentIndex(0);
    else cboDrive->clear();
}

void TfrmMediaSelect::LMDShellNotifyDriveRemove(const QString& root) { RemoveDrive(root); }
void TfrmMediaSelect::LMDShellNotifyMediaRemove(const QString& root) { RemoveDrive(root); }

void TfrmMediaSelect::mousePressEvent(QMouseEvent* event)
{
    // The title bar moves the borderless window.
    m_dragging = event->button() == Qt::LeftButton && event->position().y() < kTitleHeight;
    // The distance from the window's corner to the pointer, kept for the whole drag. Pressed at
    // (500, 310) with the window at (361, 300) it is (139, 10); a pointer at (520, 330) then puts
    // the window at (381, 320).
    if (m_dragging) m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TfrmMediaSelect::mouseMoveEvent(QMouseEvent* event)
{
    // Testing the held button as well ends the drag on release, since m_dragging changes only at
    // the next press.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

}  // namespace vistrak
