#pragma once
// The media selection dialog (uMediaSelect): drive, single file or folder as the
// source of recordings. Shown modally by the catalogue controller; afterwards
// bResult tells whether the user confirmed a valid choice, and SelectedSource /
// SelectedPath what was chosen. The drive list follows drives and media added
// and removed while the program runs, for as long as the dialog exists.
#include "SettingsFolder.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vistrak {

class IDriveSystem;
class TDriveEventSource;
class TTextTables;

enum class TSourceKind { Drive, File, Folder };

// The folder a browse button opens in: the typed path when it is a folder, else
// its nearest existing parent; the home folder when nothing typed exists.
QString BrowseStartFolder(const QString& typed);

class TfrmMediaSelect : public QDialog {
    Q_OBJECT
public:
    // exePath: the executable's folder with a trailing "/"; the settings file and
    // log are the program's (ProgramFolders(exePath)). gstrSDDriveLetter: the remembered card drive root,
    // owned by the main window. events may be null (no notifications).
    TfrmMediaSelect(QWidget* parent, TTextTables& texts, QString exePath, QString& gstrSDDriveLetter,
                    IDriveSystem& drives, TDriveEventSource* events);

    bool bResult = false;

    TSourceKind SelectedSource() const;
    // The drive root, or the file or folder text with surrounding blanks removed.
    QString SelectedPath() const;

    void ApplyDialogLanguage();
    QString SettingsPath() const { return SettingsFilePath(m_exePath); }

    // Message boxes and the two browse dialogs, replaceable (tests). The browse
    // dialogs are not waited for: each answers later, once, with the chosen path
    // (a file's full path, a folder without a trailing "/"), or empty when cancelled.
    using TPathAnswer = std::function<void(const QString& path)>;
    std::function<void(const QString& text)> ShowMessage;
    std::function<void(TPathAnswer)> ChooseFile;
    std::function<void(TPathAnswer)> ChooseFolder;

    QLabel* pnlTaskBar;
    QToolButton* btnClose;
    QRadioButton* rdoDisk;
    QRadioButton* rdoOpenFile;
    QRadioButton* rdoOpenFolder;
    QComboBox* cboDrive;
    QLineEdit* edtOpenFile;
    QPushButton* btnOpenFile;
    QLineEdit* edtOpenFolder;
    QPushButton* btnOpenFolder;
    QLabel* lblRecent;
    QComboBox* cboRecent;  // the last five sources; choosing one fills the controls above
    QPushButton* btnOK;
    QPushButton* btnCancel;

public slots:
    void FormShow();
    void rdoDiskClick();
    void rdoOpenFileClick();
    void rdoOpenFolderClick();
    void btnOpenFileClick();
    void btnOpenFolderClick();
    void btnOKClick();
    void btnCancelClick();
    // The recent source at `index` of cboRecent into the radio buttons and fields.
    void cboRecentChoose(int index);
    void LMDShellNotifyDriveAdd(const QString& root);
    void LMDShellNotifyDriveRemove(const QString& root);
    void LMDShellNotifyMediaInsert(const QString& root);
    void LMDShellNotifyMediaRemove(const QString& root);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void BuildControls();
    void EnableSourceControls();
    void FillRecentSources();
    bool AddAndSelectDrive(const QString& root);
    void RemoveDrive(const QString& root);

    TTextTables& m_texts;
    QString m_exePath;
    QString& m_sdDriveLetter;
    IDriveSystem& m_drives;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

}  // namespace vistrak
