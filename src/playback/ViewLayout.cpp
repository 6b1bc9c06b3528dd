#include "ViewLayout.h"

#include "ImageButton.h"

#include <QEvent>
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
    m_hintTimer = new QTimer(this);
    m_hintTimer->setSingleShot(true);
    m_hintTimer->setInterval(kHintMs);
    if (m_w.lblFullViewHint) connect(m_hintTimer, &QTimer::timeout, m_w.lblFullViewHint, &QWidget::hide);
}

bool TViewLayoutController::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_w.pnlFront || watched == m_w.pnlRear) && event->type() == QEvent::MouseButtonDblClick)
        pnlFrontDblClick(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}

void TViewLayoutController::SetPlaces(const QRect& front, const QRect& rear, const QRect& fullView)
{
    FFrontRect = front;
    FRearRect = rear;
    FFrontMaxRect = fullView;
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
    gblMaxView = true;
    for (QWidget* w : {m_w.pnlTaskBar, m_w.pnlTop, m_w.pnlBox, m_w.pnlControl, m_w.Panel9}) w->hide();
    QWidget* big = code == "2" ? m_w.pnlRear : m_w.pnlFront;
    QWidget* other = big == m_w.pnlRear ? m_w.pnlFront : m_w.pnlRear;
    other->hide();
    // The window has a fixed size in its normal layout: lift it, and let the client
    // area hold the enlarged view. The window itself covers the screen whether or
    // not a window manager takes the full-screen request.
    m_minSize = m_w.frmMain->minimumSize();
    m_maxSize = m_w.frmMain->maximumSize();
    m_clientRect = Client()->geometry();
    m_windowRect = m_w.frmMain->geometry();
    m_w.frmMain->setMinimumSize(0, 0);
    m_w.frmMain->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QRect screen = m_w.frmMain->screen()->geometry();
    const QRect& maxRect = FFrontMaxRect;
    Client()->setGeometry(0, 0, std::max(screen.width(), maxRect.right() + 1),
                          std::max(screen.height(), maxRect.bottom() + 1));
    big->setGeometry(maxRect);
    big->show();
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
    for (QWidget* w : {m_w.pnlTaskBar, m_w.pnlTop, m_w.pnlFront, m_w.pnlRear, m_w.pnlBox, m_w.pnlControl, m_w.Panel9})
        w->show();
    m_w.pnlFront->raise();
    m_w.pnlRear->raise();
    if (!gblSwitch) {
        m_w.pnlFront->setGeometry(FFrontRect);
        m_w.pnlRear->setGeometry(FRearRect);
    } else {
        m_w.pnlFront->setGeometry(FRearRect);
        m_w.pnlRear->setGeometry(FFrontRect);
    }
    if (m_w.lblFullViewHint) {
        m_hintTimer->stop();
        m_w.lblFullViewHint->hide();
    }
    m_w.frmMain->showNormal();
    if (m_clientRect.isValid()) {
        Client()->setGeometry(m_clientRect);
        m_w.frmMain->setMinimumSize(m_minSize);
        m_w.frmMain->setMaximumSize(m_maxSize);
    }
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
}

void TViewLayoutController::FullViewKey()
{
    if (gblMaxView) RestoreNormalView();
    else if (gblSwitch) btnMaxRearClick();  // the rear view sits at the front place
    else btnMaxFrontClick();
}

void TViewLayoutController::btnSwitchClick()
{
    if (!gblSwitch) {
        m_w.pnlFront->setGeometry(FRearRect);
        m_w.pnlRear->setGeometry(FFrontRect);
        m_w.pnlButtonFront->move(978, m_w.pnlButtonFront->y());
        m_w.pnlButtonRear->move(488, m_w.pnlButtonRear->y());
    } else {
        m_w.pnlFront->setGeometry(FFrontRect);
        m_w.pnlRear->setGeometry(FRearRect);
        m_w.pnlButtonFront->move(488, m_w.pnlButtonFront->y());
        m_w.pnlButtonRear->move(978, m_w.pnlButtonRear->y());
    }
    m_w.pnlFront->raise();
    m_w.pnlRear->raise();
    gblSwitch = !gblSwitch;
}

void TViewLayoutController::EscapeKey()
{
    if (gblMaxView) RestoreNormalView();
    m_players.playFront.SetVideoFilters(QString());
    m_players.playRear.SetVideoFilters(QString());
}

}  // namespace vistrak
