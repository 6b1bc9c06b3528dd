#pragma once
// The map window: the current latitude and longitude above a web view that
// shows map.html, a Leaflet page drawing the vehicle's marker and track. The
// window is made hidden at start-up, shown by the main window's map button and
// hidden (never destroyed) by its Exit button or its close box.
#include "MapTrack.h"

#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>
#include <map>
#include <optional>

class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QWebEngineProfile;
class QWebEngineView;

namespace vistrak {

class TGradientPanel;
class TImageButton;
class TTextTables;

// Where the map window goes at its first show: beside the main window where the
// screen has room (right, then left, then below and above it), else over the list
// area at the right of the front view, never over the front view. All rectangles in screen coordinates;
// mapFrame is the map window's outer size.
QPoint MapWindowPlace(const QRect& screen, const QRect& mainFrame, const QRect& frontView, const QSize& mapFrame);
// Where the main window goes so that the map window fits beside it without covering
// it (the two centred across the screen): only when the screen has no room around
// the main window as it stands but is wide enough for both side by side.
std::optional<QPoint> MainWindowPlaceBesideMap(const QRect& screen, const QRect& mainFrame, const QSize& mapFrame);

class TfrmMap : public QWidget {
    Q_OBJECT
public:
    // exePath: the program's folder with its trailing separator; map.html,
    // gmap_ufo.png and leaflet/ are found in its data folder and the settings file
    // in its settings folder (see ProgramFolders).
    TfrmMap(QString exePath, TTextTables& texts, QWidget* parent = nullptr);
    ~TfrmMap() override;

    // Hands one position (decimal degrees) to the page. gintSecs is the
    // playback second last shown by the speed readout; 1 or less starts a new
    // track. Dropped while the page is not ready; script errors are swallowed.
    void prDrawPolyLine(double dLat, double dLon, int gintSecs);
    // The whole track of a recording (x latitude, y longitude): fitted into the
    // view; the marker is followed from the next position on. Kept until the page is ready.
    void prFitTrack(const QVector<QPointF>& points);
    // The track coloured by speed, with a legend in the speed unit (0 km/h, 1 mi/h,
    // 2 knots); the view fits it. A click near the track reports the nearest
    // point's index (TrackPointClicked). An empty track clears it. Kept until the
    // page is ready.
    void SetTrack(const QVector<TMapTrackPoint>& points, int speedUnit);
    const QVector<TMapTrackPoint>& Track() const { return m_track; }
    // Event positions as markers (replacing the last ones).
    void SetEventMarkers(const QVector<TMapEventMarker>& markers);
    // The playing position: the marker moves there and the view follows it.
    void SetPosition(double lat, double lon);
    // The page's reports (console lines); a track click becomes TrackPointClicked.
    void PageMessage(const QString& line);
    // The web profile of the map: its tiles are kept on disk (MAP/CACHEMB megabytes,
    // in the program's work folder) for use without a network next time.
    QWebEngineProfile* Profile() const { return m_profile; }
    // The place of the first show (otherwise the window is centred).
    void SetFirstPlace(const QPoint& topLeft) { m_firstPlace = topLeft; }
    // The window has been placed by its first show (a window of its own).
    bool Placed() const { return m_centred; }
    // Texts of the labels and the Exit button in the current language.
    void prApplyLang();
    // The browser emulation list of another platform: nothing to write here.
    static void prWriteMapRegistry();

    void btnExitClick();

    // Where the map sits: a window of its own, or a panel of the main window
    // beside or under the recording list. The header's dock button offers them.
    enum TDockPlace { dpOwnWindow = 0, dpBesideList = 1, dpUnderList = 2 };
    TDockPlace DockPlace() const { return m_dock; }
    // Makes the map a panel of `host` (a place other than its own window) or a
    // window again; the one who asked places the panel.
    void SetDockPlace(TDockPlace place, QWidget* host);

    bool blDownloaded() const { return m_blDownloaded; }
    bool blFirstLoad() const { return m_blFirstLoad; }
    // The last script sent to the page.
    const QString& JSFn() const { return m_JSFn; }
    // The page text after its placeholders were filled (empty when map.html
    // could not be read).
    const QString& sHtml() const { return m_sHtml; }
    // Why the page was not written, or empty.
    const QString& PageError() const { return m_pageError; }

    // Controls, reached by the speed readout (number boxes) and by tests.
    TGradientPanel* pnlTop = nullptr;
    QLabel* Label2 = nullptr;
    QDoubleSpinBox* numLat = nullptr;
    QLabel* Label3 = nullptr;
    QDoubleSpinBox* numLon = nullptr;
    TImageButton* btnExit = nullptr;
    TImageButton* btnDock = nullptr;  // its menu: own window, beside or under the list
    QMenu* mnuDock = nullptr;
    QWebEngineView* WebBrowser = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

signals:
    // After each completed load of the page.
    void pageReady();
    // A click on the drawn track: the index (TMapTrackPoint::index) of the point
    // nearest to the clicked place.
    void TrackPointClicked(int index);
    // The dock button's menu asked for another place.
    void DockRequested(vistrak::TfrmMap::TDockPlace place);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateControls();
    void FormCreate();
    void FormShow();
    void FormClose();
    void WebBrowserDownloadComplete(bool ok);
    // Runs a script now, or keeps it (the last one of its kind) until the page is ready.
    void RunOrKeep(const QString& kind, const QString& script);

    QString m_exePath;
    TTextTables& m_texts;
    QString m_JSFn;
    QString m_sHtml;
    QString m_pageError;
    bool m_blDownloaded = false;
    bool m_blFirstLoad = false;
    bool m_centred = false;
    std::optional<QPoint> m_firstPlace;
    std::map<QString, QString> m_pending;  // scripts waiting for the page, by kind
    QVector<TMapTrackPoint> m_track;
    int m_speedUnit = 0;
    QWebEngineProfile* m_profile = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
    TDockPlace m_dock = dpOwnWindow;
    Qt::WindowFlags m_windowFlags;  // as a window of its own
};

}  // namespace vistrak
