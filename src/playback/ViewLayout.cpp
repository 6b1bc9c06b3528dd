#include "ViewLayout.h"

#include "ImageButton.h"
#include "VideoView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>

namespace vistrak {

namespace {
constexpr int kHintMs = 4000;
}

TViewLayoutController::TViewLayoutController(const TViewLayoutWidgets& widgets, TPlayers& players, QObject* parent)
    : QObject(parent), m_w(widgets), m_players(players)
{
    connect(m_w.btnMaxFront, &QToolButton::clicked, this, &TViewLayoutController::btnMaxFrontClick);
    connect(m_w.btnMaxRear, &QToolButton::clicked, this, &TViewLayoutController::btnMaxRearClick);
    connect(m_w.btnSwitch, &QToolButton::clicked, this, &TViewLayoutController::btnSwitchClick);
    m_w.pnlFront->installEventFilter(this);
    m_w.pnlRear->installEventFilter(this);
    for (QWidget* v : m_w.extraViews)
        if (v) {
            v->installEventFilter(this);
            v->hide();
        }
    m_w.pnlControl->installEventFilter(this);  // a move over the controls keeps them
    m_hintTimer = new QTimer(this);
    m_hintTimer->setSingleShot(true);
    m_hintTimer->setInterval(kHintMs);
    if (m_w.lblFullViewHint) connect(m_hintTimer, &QTimer::timeout, m_w.lblFullViewHint, &QWidget::hide);
    m_controlsTimer = new QTimer(this);
    m_controlsTimer->setSingleShot(true);
    m_controlsTimer->setInterval(kControlsShownMs);
    connect(m_controlsTimer, &QTimer::timeout, this, &TViewLayoutController::ControlsTimeUp);
    if (m_w.btnExitFullView)
        connect(m_w.btnExitFullView, &QToolButton::clicked, this, [this] {
            if (gblMaxView) RestoreNormalView();
        });
}

void TViewLayoutController::ShowFullViewControls()
{
    m_controlsShown = true;
    for (QWidget* w : {m_w.pnlControl, static_cast<QWidget*>(m_w.btnExitFullView)}) {
        if (!w) continue;
        w->show();
        w->raise();
    }
    m_controlsTimer->start();
}

void TViewLayoutController::ControlsTimeUp()
{
    if (!gblMaxView) return;
    // They stay while the pointer rests on them or holds one of them (a drag of
    // the timeline).
    const bool inUse = m_w.pnlControl->underMouse() || (m_w.btnExitFullView && m_w.btnExitFullView->underMouse()) ||
                       QGuiApplication::mouseButtons() != Qt::NoButton;
    if (inUse) m_controlsTimer->start();
    else HideFullViewControls();
}

void TViewLayoutController::HideFullViewControls()
{
    m_controlsShown = false;
    m_controlsTimer->stop();
    m_w.pnlControl->hide();
    if (m_w.btnExitFullView) m_w.btnExitFullView->hide();
}

QWidget* TViewLayoutController::ViewOf(int channel) const
{
    if (channel == 0) return m_w.pnlFront;
    if (channel == 1) return m_w.pnlRear;
    return channel >= 2 && channel < 2 + kExtraSlots ? m_w.extraViews[static_cast<size_t>(channel - 2)] : nullptr;
}

int TViewLayoutController::ChannelOf(const QObject* view) const
{
    for (int c = 0; c < 2 + kExtraSlots; ++c)
        if (view && ViewOf(c) == view) return c;
    return -1;
}

void TViewLayoutController::ShowChannels(bool rear, const std::array<QString, kExtraSlots>& extra)
{
    QList<int> channels{0};
    if (rear) channels.append(1);
    for (int slot = 0; slot < kExtraSlots; ++slot)
        if (!extra[static_cast<size_t>(slot)].isEmpty() && m_w.extraViews[static_cast<size_t>(slot)])
            channels.append(2 + slot);
    if (channels == QList<int>{0}) channels = {0, 1};  // the two views as they always are
    if (channels == m_channels) return;
    m_channels = channels;
    if (!m_channels.contains(m_large)) m_large = 0;
    PlaceChannels();
}

void TViewLayoutController::PlaceChannels()
{
    const bool many = ManyChannels();
    // Without other channels the front and rear views show as always; with them,
    // the views of the channels the recording has.
    for (int c = 0; c < 2 + kExtraSlots && !gblMaxView; ++c)
        if (QWidget* view = ViewOf(c)) view->setVisible(many ? m_channels.contains(c) : c < 2);
    QList<QWidget*> views;
    if (many) {
        views.append(ViewOf(m_large));
        for (int c : m_channels)
            if (c != m_large) views.append(ViewOf(c));
    }
    m_w.windowLayout->SetChannelViews(views);
    for (QWidget* v : views) v->raise();
}

void TViewLayoutController::MakeLarge(int channel)
{
    if (!ManyChannels() || !m_channels.contains(channel) || channel == m_large) return;
    m_large = channel;
    PlaceChannels();
}

void TViewLayoutController::ChannelKey(int n)
{
    if (n >= 1 && n <= m_channels.size()) MakeLarge(m_channels[n - 1]);
}

bool TViewLayoutController::eventFilter(QObject* watched, QEvent* event)
{
    const int channel = ChannelOf(watched);
    if (channel >= 0 && event->type() == QEvent::MouseButtonDblClick) pnlFrontDblClick(static_cast<QWidget*>(watched));
    else if (channel >= 0 && event->type() == QEvent::MouseButtonPress && !gblMaxView && ManyChannels() &&
             channel != m_large && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        MakeLarge(channel);  // a click on a small view makes it the large one
    else if (gblMaxView && event->type() == QEvent::MouseMove && watched->isWidgetType() &&
             static_cast<QWidget*>(watched)->isVisible())
        ShowFullViewControls();
    return QObject::eventFilter(watched, event);
}

QRect TViewLayoutController::FullViewRect() const
{
    const QScreen* screen = m_w.frmMain->screen();
    return screen ? QRect(QPoint(0, 0), screen->geometry().size()) : QRect();
}

void TViewLayoutController::btnMaxFrontClick()
{
    m_w.btnMaxFront->setEnabled(false);
    ShowMaxView(QStringLiteral("0"));
}

void TViewLayoutController::btnMaxRearClick()
{
    m_w.btnMaxRear->setEnabled(false);
    ShowMaxView(QStringLiteral("2"));
}

void TViewLayoutController::ShowMaxView(const QString& code)
{
    ShowFullViewOf(code == "2" ? m_w.pnlRear : m_w.pnlFront);
}

void TViewLayoutController::SetFullDetail(QWidget* panel, bool on)
{
    // The view a player draws into; a panel no player has drawn into has none.
    for (TFFVideoView* view : panel->findChildren<TFFVideoView*>(QString(), Qt::FindDirectChildrenOnly))
        view->SetFullDetail(on);
}

void TViewLayoutController::ShowFullViewOf(QWidget* big)
{
    gblMaxView = true;
    // The control panel (with the transport in it) comes back over the view at a
    // move of the pointer.
    for (QWidget* w : {m_w.pnlTaskBar, m_w.pnlTop, m_w.pnlControl, m_w.Panel9}) w->hide();
    for (int c = 0; c < 2 + kExtraSlots; ++c)
        if (QWidget* other = ViewOf(c); other && other != big) other->hide();
    // The view fills the client area, and the client area the window without its
    // border. The window itself covers the screen whether or not a window manager
    // takes the full-screen request.
    m_wasMaximized = m_w.frmMain->isMaximized();
    m_windowRect = m_w.frmMain->geometry();
    QLayout* frame = m_w.frmMain->layout();
    m_margins = frame->contentsMargins();
    frame->setContentsMargins(0, 0, 0, 0);
    m_w.windowLayout->SetFullView(big);
    // A close look: its player decodes the picture in full.
    SetFullDetail(big, true);
    big->show();
    // The view takes its place now; the window's resize, which may come later from
    // the display server, confirms it.
    const QRect screen = m_w.frmMain->screen()->geometry();
    Client()->setGeometry(QRect(QPoint(0, 0), screen.size()));
    m_w.frmMain->setGeometry(screen);
    m_w.frmMain->showFullScreen();
    if (QWidget* hint = m_w.lblFullViewHint) {
        hint->setParent(big);
        hint->adjustSize();
        hint->move((big->width() - hint->width()) / 2, big->height() - hint->height() - 40);
        hint->show();
        hint->raise();
        m_hintTimer->start();
    }
}

void TViewLayoutController::RestoreNormalView()
{
    gblMaxView = false;
    HideFullViewControls();
    for (QWidget* w : {m_w.pnlTaskBar, m_w.pnlTop, m_w.pnlFront, m_w.pnlRear, m_w.pnlBox, m_w.pnlControl, m_w.Panel9})
        w->show();
    m_w.pnlFront->raise();
    m_w.pnlRear->raise();
    PlaceChannels();  // the other channels' views come back as they were
    if (m_w.lblFullViewHint) {
        m_hintTimer->stop();
        m_w.lblFullViewHint->hide();
    }
    m_w.windowLayout->SetFullView(nullptr);
    for (int c = 0; c < 2 + kExtraSlots; ++c)
        if (QWidget* view = ViewOf(c)) SetFullDetail(view, false);
    m_w.frmMain->layout()->setContentsMargins(m_margins);
    if (m_windowRect.isValid())
        Client()->setGeometry(QRect(QPoint(0, 0), m_windowRect.size()).marginsRemoved(m_margins));
    if (m_wasMaximized) m_w.frmMain->showMaximized();
    else m_w.frmMain->showNormal();
    // Back to exactly where the window was (without a window manager nothing else
    // would put it there).
    if (m_windowRect.isValid()) m_w.frmMain->setGeometry(m_windowRect);
    m_w.btnMaxFront->setEnabled(true);
    m_w.btnMaxRear->setEnabled(true);
}

void TViewLayoutController::pnlFrontDblClick(QWidget* view)
{
    if (gblMaxView) RestoreNormalView();
    else if (view == m_w.pnlRear) btnMaxRearClick();
    else if (view == m_w.pnlFront) btnMaxFrontClick();
    else if (ChannelOf(view) >= 2) ShowFullViewOf(view);
}

void TViewLayoutController::FullViewKey()
{
    if (gblMaxView) RestoreNormalView();
    else if (ManyChannels()) ShowFullViewOf(ViewOf(m_large));  // the large view
    else if (gblSwitch) btnMaxRearClick();                     // the rear view sits at the front place
    else btnMaxFrontClick();
}

void TViewLayoutController::btnSwitchClick()
{
    if (ManyChannels()) {
        MakeLarge(m_channels[(m_channels.indexOf(m_large) + 1) % m_channels.size()]);
        return;
    }
    gblSwitch = !gblSwitch;
    m_w.windowLayout->SetSwapped(gblSwitch);
    m_w.pnlFront->raise();
    m_w.pnlRear->raise();
}

void TViewLayoutController::EscapeKey()
{
    if (gblMaxView) RestoreNormalView();
    for (int c = 0; c < TPlayers::kChannels; ++c) m_players.ThePlayer(c).SetVideoFilters(QString());
}

}  // namespace vistrak
