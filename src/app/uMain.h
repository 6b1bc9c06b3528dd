#pragma once
// The main window: the composition root of the viewer. It owns every control,
// the catalogue and the subsystem controllers, and keeps the start-up, show,
// language and close handlers of the window itself.
#include "FileData.h"
#include "IniFile.h"
#include "MapWindow.h"
#include "TextTables.h"
#include "uMainUi.h"

#include <QActionGroup>
#include <QMenu>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QLCDNumber;
class QRadioButton;
class QSlider;
class QCheckBox;
class QTableView;
class QFrame;

namespace vistrak {

class TWindowFrame;

class MyThreadData;
class TCatalogueController;
class TEvidenceController;
class TExportController;
class TTripBar;
class TfrmMap;
class TfrmMediaSelect;
class TTelemetryDisplay;
struct TPlaybackParts;
// Frees the playback controllers (defined beside them, in WirePlayback.cpp).
struct TPlaybackPartsDeleter {
    void operator()(TPlaybackParts* parts) const;
};
class TImageButton;
class TLevelBar;
class TGradientPanel;

class TfrmMain : public QWidget, private TMainUi {
    Q_OBJECT
public:
    // exePath: the program folder with a trailing "/" (default: the executable's folder).
    explicit TfrmMain(QString exePath = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Wires the subsystems once the map window and the media dialog exist
    // (they are created after the main window).
    void AttachWindows(TfrmMap* map, TfrmMediaSelect* dialog);

    // Errors and messages to the user open as window-modal boxes that nothing
    // waits for, and each is announced by MessageShown. Off, they are only
    // announced (tests, benchmarks).
    void ShowMessageBoxes(bool show) { m_boxes = show; }

    // Handlers of the window itself.
    void FormCreate();
    void FormShow();
    void FormClose();
    void btnCloseClick();
    void btnMinimizeClick();

    // Languages.
    // The language chosen as from the language menu (KOR, ENG or JAP).
    void SetLanguage(const QString& code);
    void prApplyLang();
    void mnuKorClick();
    void mnuEngClick();
    void mnuJapClick();
    void SaveLanguageSetting(const QString& code);
    QString TextOf(int tag) const { return m_texts.Text(tag); }
    // Captions of the list columns colFileName, colDateTime, colSize, colType.
    static QStringList ColumnCaptions(const QString& lang);
    // The hint shown for a few seconds when a view fills the screen.
    static QString FullViewHint(const QString& lang);

    void btnMapClick();
    // The map as a window of its own or a panel beside or under the list (kept in
    // the settings for the next start).
    void DockMap(TfrmMap::TDockPlace place);

    // The window's parts, for the program's start and for tests. The catalogue and
    // the telemetry loader belong to the window: the list fills the one, the play
    // run starts the other. AttachWindows makes the controllers.
    TCatalogue& Catalogue() { return m_catalogue; }
    MyThreadData& Loader() { return *m_loader; }
    TPlaybackParts& Parts() { return *m_playback; }
    TCatalogueController& CatalogueController() { return *m_catalogueCtl; }
    TTelemetryDisplay& Display() { return *m_display; }
    TEvidenceController& Evidence() { return *m_evidence; }
    TfrmMap* Map() const { return m_map; }
    const TTextTables& TextTables() const { return m_texts; }
    const QString& ExePath() const { return gstrExePath; }
    QString SettingsPath() const;
    // The settings read at first show.
    double DefaultLatitude() const { return gdblDefaultLAT; }
    double DefaultLongitude() const { return gdblDefaultLON; }

    // The window's controls, for the wiring of its subsystems and for tests: the
    // window builds them; nobody replaces them.
    const TMainUi& Ui() const { return *this; }

signals:
    void MessageShown(const QString& text, bool error);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend struct TProgramWindows;  // makes the map window and the media dialog with the window's texts

    void ShowError(const QString& text);
    void ShowMessage(const QString& text);
    void BuildLayout();
    void BuildTaskBar();
    void BuildToolBar();
    void BuildControlPanel();
    void BuildListPanel();
    void ChooseLanguage(QAction* item, const QString& code);
    void FormKeyPress(int key);
    // Keys act as this window's shortcuts only while it has the focus and no text
    // field does.
    bool ShortcutsApply() const;
    void ApplyColumnCaptions();
    // The filter radio buttons spread along their row, each as wide as its text.
    void LayoutFilterRadios();
    // List columns as wide as their content; the last one takes the rest.
    void FitListColumns();
    void WireDisplay();
    void WireCatalogue();
    void WirePlayback();  // WirePlayback.cpp
    void WireExport();
    void trkVolumeChange();
    void KeepOnScreen();
    // Runs a handler step; a settings error is shown and the rest of the step skipped.
    bool Guarded(const std::function<void()>& step);
    // Runs a settings write. The first settings problem of a run is shown once;
    // later failed writes only go to the diagnostic log, and the caller goes on.
    void WriteSettings(const std::function<void()>& write);
    void ReportSettingsProblem(const QString& text);
    void LogLine(const QString& text) const;

    TCatalogue m_catalogue;
    std::unique_ptr<MyThreadData> m_loader;
    QString gstrSDDriveLetter;
    TfrmMap* m_map = nullptr;
    TfrmMediaSelect* m_mediaSelect = nullptr;
    std::unique_ptr<TTelemetryDisplay> m_display;
    std::unique_ptr<TCatalogueController> m_catalogueCtl;
    std::unique_ptr<TPlaybackParts, TPlaybackPartsDeleter> m_playback;
    std::unique_ptr<TExportController> m_exports;
    std::unique_ptr<TEvidenceController> m_evidence;  // evidence export, snapshots

    QString gstrExePath;
    QString gstrMainCaption = QStringLiteral("Vistrak");
    TTextTables m_texts;  // gstlKOR, gstlENG, gstlJAP and the current language
    int gintSpeedUnit = 0;
    double gdblDefaultLAT = 0, gdblDefaultLON = 0;

    QString m_exePath;
    bool m_boxes = true;
    bool m_shown = false;
    bool m_settingsReported = false;
    TWindowFrame* m_frame = nullptr;  // resizing, maximizing, the kept place
    bool m_dragging = false;
    QPoint m_dragOffset;
};

}  // namespace vistrak
