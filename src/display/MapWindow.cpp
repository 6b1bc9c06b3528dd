#include "MapWindow.h"

#include "AnchorLayout.h"

#include "GradientPanel.h"
#include "ImageButton.h"
#include "IniFile.h"
#include "MapPage.h"
#include "SettingsFolder.h"
#include "TextTables.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <functional>

namespace vistrak {

namespace {

// The page's console (script errors of calls into the page among them) is kept
// out of the program's output: failures of the page are ignored.
// Lines the page writes on purpose (a click on the track) are handed on.
class TQuietPage : public QWebEnginePage {
public:
    TQuietPage(QWebEngineProfile* profile, QObject* parent, std::function<void(const QString&)> onMessage)
        : QWebEnginePage(profile, parent), m_onMessage(std::move(onMessage))
    {
    }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override
    {
        if (message.startsWith(QLatin1String("vistrak:")) && m_onMessage) m_onMessage(message);
    }

private:
    std::function<void(const QString&)> m_onMessage;
};

// Default size of the map tiles kept on disk, in megabytes.
constexpr int kDefaultTileCacheMb = 200;

QDoubleSpinBox* MakeNumberBox(QWidget* parent, int x)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setGeometry(x, 9, 81, 22);
    box->setReadOnly(true);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setDecimals(6);
    box->setRange(-1e6, 1e6);
    box->setValue(0);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QLabel* MakeLabel(QWidget* parent, int x, const char* caption, int tag)
{
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    l->setGeometry(x, 14, 58, 13);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("color: yellow; background: transparent; font-size: 8pt;"));
    l->setProperty("tag", tag);
    return l;
}

// Tag of the speed legend's title.
constexpr int kTagSpeedLegend = 287;

}  // namespace

TfrmMap::TfrmMap(QString exePath, TTextTables& texts, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_exePath(std::move(exePath)),
      m_texts(texts)
{
    setWindowTitle(QStringLiteral("Map view"));
    m_windowFlags = windowFlags();
    setFixedSize(552, 350);
    // Only the main window's close ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    CreateControls();
    FormCreate();
}

TfrmMap::~TfrmMap()
{
    // The page goes before the profile it uses.
    delete WebBrowser;
    WebBrowser = nullptr;
}

void TfrmMap::CreateControls()
{
    pnlTop = new TGradientPanel(this, Qt::black, QColor(79, 79, 79));
    pnlTop->setGeometry(0, 0, 552, 41);
    Label2 = MakeLabel(pnlTop, 8, "Latitude", 108);
    numLat = MakeNumberBox(pnlTop, 73);
    Label3 = MakeLabel(pnlTop, 175, "Longitude", 109);
    numLon = MakeNumberBox(pnlTop, 242);
    btnExit = new TImageButton(pnlTop, 22);
    btnExit->setGeometry(469, 7, 73, 28);
    btnExit->setText(QStringLiteral("Exit"));
    btnExit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnExit->setStyleSheet(QStringLiteral("color: white;"));
    btnExit->setTag(153);
    connect(btnExit, &QToolButton::clicked, this, &TfrmMap::btnExitClick);
    btnDock = new TImageButton(pnlTop, 25);
    btnDock->setObjectName(QStringLiteral("btnDock"));
    btnDock->setGeometry(434, 7, 30, 28);
    btnDock->setToolTip(QStringLiteral("Where the map goes"));
    btnDock->setTag(290);
    mnuDock = new QMenu(btnDock);
    const struct {
        TDockPlace place;
        const char* text;
        int tag;
    } places[] = {
        {dpOwnWindow, "Own window", 291}, {dpBesideList, "Beside the list", 292}, {dpUnderList, "Under the list", 293}};
    auto* group = new QActionGroup(mnuDock);
    for (const auto& p : places) {
        QAction* a = mnuDock->addAction(QString::fromLatin1(p.text));
        a->setCheckable(true);
        a->setChecked(p.place == m_dock);
        a->setData(int(p.place));
        a->setProperty("tag", p.tag);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, place = p.place] { emit DockRequested(place); });
    }
    btnDock->setMenu(mnuDock);
    btnDock->setPopupMode(QToolButton::InstantPopup);
    // The header moves the window, also where no window manager gives it a title bar.
    pnlTop->installEventFilter(this);

    // A profile of its own, kept on disk: the tiles the page loads stay in its HTTP
    // cache (up to MAP/CACHEMB megabytes) and serve the next run without a network.
    const TProgramFolders folders = ProgramFolders(m_exePath);
    m_profile = new QWebEngineProfile(QStringLiteral("vistrak-map"), this);
    m_profile->setPersistentStoragePath(folders.workFolder + QStringLiteral("map-profile"));
    m_profile->setCachePath(folders.workFolder + QStringLiteral("map-cache"));
    const int cacheMb = TIniFile(SettingsFilePath(m_exePath))
                            .ReadInteger(QStringLiteral("MAP"), QStringLiteral("CACHEMB"), kDefaultTileCacheMb);
    if (cacheMb > 0) {
        m_profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        m_profile->setHttpCacheMaximumSize(int(std::min<qint64>(qint64(cacheMb) * 1024 * 1024, INT_MAX)));
    } else {
        m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    }
    WebBrowser = new QWebEngineView(this);
    WebBrowser->setPage(new TQuietPage(m_profile, WebBrowser, [this](const QString& line) { PageMessage(line); }));
    WebBrowser->setGeometry(0, 41, 552, 309);
    // As a panel of the main window the map takes the room it is given.
    auto* anchors = new TAnchorLayout(this);
    anchors->Anchor(pnlTop, akLeft | akTop | akRight);
    anchors->Anchor(WebBrowser, akLeft | akTop | akRight | akBottom);
    auto* header = new TAnchorLayout(pnlTop);
    for (QWidget* w : {static_cast<QWidget*>(btnDock), static_cast<QWidget*>(btnExit)})
        header->Anchor(w, akTop | akRight);
    // The page is local; its map tiles come from the network.
    WebBrowser->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    connect(WebBrowser, &QWebEngineView::loadFinished, this, &TfrmMap::WebBrowserDownloadComplete);

    // Trace lines; placed outside the visible client area.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(560, 48, 217, 297);  // past the right edge: the page's log, not shown
    static_cast<TAnchorLayout*>(layout())->Anchor(Memo1, akTop | akRight);
    Memo1->setReadOnly(true);
}

void TfrmMap::FormCreate()
{
    m_blDownloaded = false;
    QString html;
    const QString data = ProgramFolders(m_exePath).dataFolder;
    if (!ReadMapPageText(data + QStringLiteral("map.html"), &html, &m_pageError)) {
        Memo1->appendPlainText(m_pageError);
        return;
    }
    m_blFirstLoad = true;
    const TIniFile ini(SettingsFilePath(m_exePath));
    const QString key = ini.ReadString(QStringLiteral("MAP"), QStringLiteral("KEY"), QString());
    const QString tiles = ini.ReadString(QStringLiteral("MAP"), QStringLiteral("TILES"),
                                         QString::fromLatin1(kDefaultTileTemplate));
    if (!IsValidMapKey(key)) Memo1->appendPlainText(QStringLiteral("Map key ignored: only letters, digits, - and _"));
    m_sHtml = FillMapPage(html, key, data, tiles);
    // A file base URL lets the page reach its script, style and marker files.
    WebBrowser->setHtml(m_sHtml, QUrl::fromLocalFile(data));
}

void TfrmMap::WebBrowserDownloadComplete(bool ok)
{
    if (!ok || !WebBrowser->page()) return;
    Memo1->appendPlainText(m_blFirstLoad ? QStringLiteral("DownloadComplete bFirstLoad True")
                                         : QStringLiteral("DownloadComplete bFirstLoad False"));
    m_blDownloaded = true;
    // The whole-track fit first, then what is drawn over it.
    for (const char* kind : {"fit", "track", "events", "position"}) {
        const auto it = m_pending.find(QString::fromLatin1(kind));
        if (it == m_pending.end()) continue;
        WebBrowser->page()->runJavaScript(it->second);
        m_pending.erase(it);
    }
    emit pageReady();
}

void TfrmMap::prDrawPolyLine(double dLat, double dLon, int gintSecs)
{
    if (!m_blDownloaded) return;
    if (gintSecs <= 1) m_blFirstLoad = true;
    m_JSFn = SetLatLagScript(dLat, dLon, m_blFirstLoad);
    // The result is not read back; a failing call only reaches the page's console.
    WebBrowser->page()->runJavaScript(m_JSFn);
    m_blFirstLoad = false;
}

void TfrmMap::prFitTrack(const QVector<QPointF>& points)
{
    if (points.isEmpty()) return;
    QStringList pairs;
    pairs.reserve(points.size());
    for (const QPointF& p : points) pairs << QStringLiteral("[%1,%2]").arg(MapNumberText(p.x()), MapNumberText(p.y()));
    const QString script = QStringLiteral("fitTrack([%1])").arg(pairs.join(QLatin1Char(',')));
    RunOrKeep(QStringLiteral("fit"), script);
    // The next position pans from the fitted view instead of starting a new zoom.
}

void TfrmMap::RunOrKeep(const QString& kind, const QString& script)
{
    if (!m_blDownloaded) {
        m_pending[kind] = script;
        return;
    }
    m_JSFn = script;
    WebBrowser->page()->runJavaScript(script);
}

void TfrmMap::SetTrack(const QVector<TMapTrackPoint>& points, int speedUnit)
{
    m_track = points;
    m_speedUnit = speedUnit;
    const QString title = m_texts.Text(kTagSpeedLegend).isEmpty() ? m_texts.Text(QStringLiteral("ENG"), kTagSpeedLegend)
                                                                  : m_texts.Text(kTagSpeedLegend);
    RunOrKeep(QStringLiteral("track"), SetTrackScript(points, speedUnit, title));
}

void TfrmMap::SetEventMarkers(const QVector<TMapEventMarker>& markers)
{
    RunOrKeep(QStringLiteral("events"), SetEventsScript(markers));
}

void TfrmMap::SetPosition(double lat, double lon)
{
    RunOrKeep(QStringLiteral("position"), SetPositionScript(lat, lon));
}

void TfrmMap::PageMessage(const QString& line)
{
    const auto place = ParseTrackClick(line);
    if (!place) return;
    const auto nearest = NearestTrackPoint(m_track, place->first, place->second);
    if (nearest) emit TrackPointClicked(m_track[*nearest].index);
}

QPoint MapWindowPlace(const QRect& screen, const QRect& mainFrame, const QRect& frontView, const QSize& mapFrame)
{
    constexpr int kGap = 6;
    const int w = mapFrame.width(), h = mapFrame.height();
    const auto clampY = [&](int y) {
        return std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - h));
    };
    const auto clampX = [&](int x) {
        return std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - w));
    };
    const int right = mainFrame.right() + 1 + kGap;
    if (right + w <= screen.right() + 1) return {right, clampY(mainFrame.top())};
    const int left = mainFrame.left() - kGap - w;
    if (left >= screen.left()) return {left, clampY(mainFrame.top())};
    const int below = mainFrame.bottom() + 1 + kGap;
    if (below + h <= screen.bottom() + 1) return {clampX(mainFrame.left()), below};
    const int above = mainFrame.top() - kGap - h;
    if (above >= screen.top()) return {clampX(mainFrame.left()), above};
    // Over the list area: right of the front view, level with the main window's bottom.
    const int x = clampX(frontView.right() + 1 + kGap);
    int y = clampY(mainFrame.bottom() + 1 - h);
    if (QRect(x, y, w, h).intersects(frontView)) {
        // The screen is too narrow beside the front view: go below it, else above it.
        y = frontView.bottom() + 1 + kGap;
        if (y + h > screen.bottom() + 1) y = std::max(screen.top(), frontView.top() - kGap - h);
    }
    return {x, y};
}

std::optional<QPoint> MainWindowPlaceBesideMap(const QRect& screen, const QRect& mainFrame, const QSize& mapFrame)
{
    constexpr int kGap = 6;
    const int w = mapFrame.width(), h = mapFrame.height();
    const bool room = mainFrame.right() + 1 + kGap + w <= screen.right() + 1 ||
                      mainFrame.left() - kGap - w >= screen.left() ||
                      mainFrame.bottom() + 1 + kGap + h <= screen.bottom() + 1 ||
                      mainFrame.top() - kGap - h >= screen.top();
    const int both = mainFrame.width() + kGap + w;
    if (room || both > screen.width()) return std::nullopt;
    return QPoint(screen.left() + (screen.width() - both) / 2, mainFrame.top());
}

bool TfrmMap::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == pnlTop && isWindow()) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton) {
                QWindow* w = windowHandle();
                if (w && w->startSystemMove()) return true;
                m_dragging = true;  // no window manager: move the window here
                m_dragOffset = m->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
        } else if (e->type() == QEvent::MouseMove && m_dragging) {
            move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - m_dragOffset);
            return true;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TfrmMap::prApplyLang()
{
    if (!TTextTables::IsLanguageCode(m_texts.gstrDefaultLang)) return;
    const auto apply = [this](QWidget* w) {
        const int tag = w->property("tag").toInt();
        if (tag <= 100) return;
        const QString text = m_texts.Text(tag);
        if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
        else if (auto* b = qobject_cast<TImageButton*>(w)) b->setText(text);
    };
    for (QLabel* l : findChildren<QLabel*>()) apply(l);
    for (TImageButton* b : findChildren<TImageButton*>())
        if (b == btnDock) b->setToolTip(m_texts.Text(290));
        else apply(b);
    for (QAction* a : mnuDock->actions()) a->setText(m_texts.Text(a->property("tag").toInt()));
    if (!m_track.isEmpty()) SetTrack(m_track, m_speedUnit);  // the legend's title
}

void TfrmMap::prWriteMapRegistry() {}

void TfrmMap::btnExitClick() { hide(); }

void TfrmMap::SetDockPlace(TDockPlace place, QWidget* host)
{
    const TDockPlace before = m_dock;
    m_dock = host ? place : dpOwnWindow;
    for (QAction* a : mnuDock->actions()) a->setChecked(a->data().toInt() == int(m_dock));
    if (m_dock == before && (host ? parentWidget() == host : isWindow())) return;  // already there
    const bool shown = isVisible();
    if (m_dock == dpOwnWindow) {
        setParent(nullptr, m_windowFlags);
        setFixedSize(552, 350);
        m_centred = false;  // placed again as at its first show
    } else {
        setParent(host, Qt::Widget);
        setMinimumSize(552, 350);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (shown) show();
}

void TfrmMap::FormShow()
{
    if (!isWindow()) return;  // a panel: its host places it
    if (!m_centred) {
        if (m_firstPlace) {
            move(*m_firstPlace);
            // A window manager may place a new window by its own rule when it maps
            // it: the place is asked for again once the window is up.
            QTimer::singleShot(150, this, [this, at = *m_firstPlace] {
                if (isVisible() && pos() != at) move(at);
            });
        } else if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - rect().center());
        m_centred = true;
    }
    prApplyLang();
}

void TfrmMap::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    FormShow();
}

void TfrmMap::FormClose() { hide(); }

void TfrmMap::closeEvent(QCloseEvent* e)
{
    // The window only hides; it lives until the program ends.
    e->ignore();
    FormClose();
}

}  // namespace vistrak
