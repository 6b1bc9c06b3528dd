#pragma once
// The main window's recording catalogue: the media button, the recording list
// grdFiles with its five type-filter radio buttons, and the hand-over of a row to
// playback. The window owns the widgets and the catalogue and passes them in;
// playback is reached only through the signals below.
#include "FileData.h"
#include "MediaSelectDialog.h"
#include "RecordingListModel.h"
#include "SourceWatch.h"

#include <QLocale>
#include <QObject>
#include <functional>

class QAbstractButton;
class QLabel;
class QRadioButton;
class QTableView;

namespace vistrak {

class TTextTables;

struct TCatalogueWidgets {
    QTableView* grdFiles = nullptr;
    QRadioButton* chkAll = nullptr;
    QRadioButton* chkNormal = nullptr;
    QRadioButton* chkEvent = nullptr;
    QRadioButton* chkManual = nullptr;
    QRadioButton* chkParking = nullptr;
    QAbstractButton* btnOpenFolder = nullptr;  // the media button
    QLabel* pnlDriveLetter = nullptr;
    QLabel* lblDirFile = nullptr;
};

// Sets up a table view as the recording list: columns, widths, hidden columns,
// 22-pixel rows, whole-row selection, read-only.
// Text tags of the list area's notices.
inline constexpr int kTagNoRecordings = 166;
inline constexpr int kTagCannotRead = 167;
inline constexpr int kTagSourceRemoved = 320;  // the listed source went (a card pulled)
inline constexpr int kTagSourceBack = 321;     // ... and came back: open it again?
inline constexpr int kTagYes = 322;
inline constexpr int kTagNo = 323;
// "Selected file does not exists.": a chosen source that is not there.
inline constexpr int kTagSourceNotFound = 160;

void SetupRecordingListView(QTableView* view, TRecordingListModel* model);

class TCatalogueController : public QObject {
    Q_OBJECT
public:
    // cancelLoader stops (and joins) the telemetry loader; it is called before the
    // catalogue is cleared for a new source. exePath ends with "/".
    TCatalogueController(const TCatalogueWidgets& widgets, TCatalogue& catalogue, TTextTables& texts, QString exePath,
                         TfrmMediaSelect* frmMediaSelect, QString& gstrSDDriveLetter,
                         std::function<void()> cancelLoader, QObject* parent = nullptr);

    TRecordingListModel& Model() { return *m_model; }
    const TRecordingListModel& Model() const { return *m_model; }

    // Opens a source exactly as if it had been chosen in the media dialog (the
    // command line uses it too). Returns true when the first row is handed to
    // playback (SourceOpened was emitted). A path as a dialog shows it (U+FFFD
    // for a byte that is not UTF-8) is found on disk first.
    bool OpenSource(TSourceKind kind, const QString& shownPath);
    // A source named outside the media dialog (on the command line, or handed over
    // by a later start) that is not there: said with the media dialog's message
    // for a chosen source that cannot be found, and logged with the path.
    void ReportMissingSource(const QString& path);

    // Rebuilds the list from the catalogue for one filter code.
    void ApplyTypeFilter(const QString& code);

    // The list in a language ("KOR", "ENG", "JAP"): the captions of its four shown
    // columns and every row's type text; then ListLanguageApplied.
    void ApplyListLanguage(const QString& lang);

    // The locale of the size texts (the user's regional settings by default).
    void SetLocale(const QLocale& locale) { m_locale = locale; }

    // A notice in the list area: a label centred over the list's rows, light text
    // on the dark list, shown until cleared (opening a source clears it). For
    // states the list itself cannot show, such as a source that cannot be read.
    void ShowListNotice(const QString& text);
    void ClearListNotice();
    // The notice's label (hidden while there is no notice).
    QLabel* ListNotice() const { return m_notice; }

    // Message boxes (replaceable in tests).
    std::function<void(const QString& text)> ShowMessage;

public slots:
    void btnOpenFolderClick();
    void chkAllClick();
    void chkNormalClick();
    void chkEventClick();
    void chkManualClick();
    void chkParkingClick();
    void grdFilesTVCellDblClick();

signals:
    // A new source was chosen: playback of the old one ends (players stopped, readouts reset).
    void PausePlayersRequested();
    // Playback stops: the list is about to be rebuilt by a filter, or its source went.
    void StopPlaybackRequested();
    // A new source is listed: its first row is to play.
    void SourceOpened();
    // Double click on a row: it is to play.
    void PlayRequested(int row);
    // The list took another language (ApplyListLanguage).
    void ListLanguageApplied();

private:
    void RunFilterHandler(const char* code, bool isAll);
    void AppendRowsFrom(int firstRecord);
    // A record's row, its type text in the current language.
    TListRow RowOf(const TFileData& record) const;
    void FocusFirstRow();
    void ClearCatalogue();
    void PlaceListNotice();
    QString TextOr(int tag, const char* fallback) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TCatalogueWidgets m_w;
    TCatalogue& m_catalogue;
    TTextTables& m_texts;
    QString m_exePath;
    TfrmMediaSelect* m_dialog;
    QString& m_sdDriveLetter;
    std::function<void()> m_cancelLoader;
    TRecordingListModel* m_model;
    QLocale m_locale;
    QLabel* m_notice;
    // The source listed: while it is gone the list is empty, and its return is offered.
    TSourceKind m_sourceKind = TSourceKind::Folder;
    TSourceWatch* m_watch;
    void SourceRemoved();
    void SourceReturned();
};

}  // namespace vistrak
