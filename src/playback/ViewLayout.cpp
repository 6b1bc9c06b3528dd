#include "ViewLayout.h"

#include "ImageButton.h"

#include <QEvent>
#include <QThread>

namespace vistrak {

TViewLayoutController::TViewLayoutController(const TViewLayoutWidgets& widgets, const TViewLayoutFields& fields,
                                             TPlayers& players, QObject* parent)
    : QObject(parent), m_w(widgets), m_f(fields), m_players(players)
{
    connect(m_w.btnMaxFront, &QToolButton::clicked, this, &TViewLayoutController::btnMaxFrontClick);
    connect(m_w.btnMaxRear, &QToolButton::clicked, this, &TViewLayoutController::btnMaxRearClick);
    connect(m_w.btnSwitch, &QToolButton::clicked, this, &TViewLayoutController::btnSwitchClick);
    m_w.pnlFront->installEventFilter(this);
    m_w.pnlRear->installEventFilter(this);
}

bool TViewLayoutController::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_w.pnlFront || watched == m_w.pnlRear) && event->type() == QEvent::MouseButtonDblClick)
        pnlFrontDblClick();
    return QObject::eventFilter(watched, event);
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
    *m_f.gblMaxView = true;
    for (QWidget* w : {m_w.pnlTaskBar, m_w.pnlTop, m_w.pnlBox, m_w.pnlControl, m_w.Panel9}) w->hide();
    QWidget* big = code == "2" ? m_w.pnlRear : m_w.pnlFront;
    QWidget* other = big == m_w.pnlRear ? m_w.pnlFront : m_w.pnlRear;
    other->hide();
    // The window has a fixed size in its normal layout: lift it, and let the client
    // area hold the enlarged view.
    m_minSize = m_w.frmMain->minimumSize();
    m_maxSize = m_w.frmMain->maximumSize();
    m_clientRect = Client()->geometry();
    m_w.frmMain->setMinimumSize(0, 0);
    m_w.frmMain->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QRect& maxRect = *m_f.FFrontMaxRect;
    Client()->resize(std::max(m_clientRect.width(), maxRect.right() + 1),
                     std::max(m_clientRect.height(), maxRect.bottom() + 1));
    big->setGeometry(maxRect);
    big->show();
    big->repaint();
    m_w.frmMain->showMaximized();
    QThread::msleep(100);
}

void TViewLayoutController::RestoreNormalView()
{
    *m_f.gblMaxView = false;
    for (QWidget* w : {m_w.pnlTaskBar, m_w.pnlTop, m_w.pnlFront, m_w.pnlRear, m_w.pnlBox, m_w.pnlControl, m_w.Panel9})
        w->show();
    m_w.pnlFront->raise();
    m_w.pnlRear->raise();
    m_w.pnlControl->repaint();
    m_w.Panel9->repaint();
    if (!*m_f.gblSwitch) {
        m_w.pnlFront->setGeometry(*m_f.FFrontRect);
        m_w.pnlRear->setGeometry(*m_f.FRearRect);
    } else {
        m_w.pnlFront->setGeometry(*m_f.FRearRect);
        m_w.pnlRear->setGeometry(*m_f.FFrontRect);
    }
    m_w.pnlFront->repaint();
    m_w.pnlRear->repaint();
    m_w.frmMain->showNormal();
    if (m_clientRect.isValid()) {
        Client()->setGeometry(m_clientRect);
        m_w.frmMain->setMinimumSize(m_minSize);
        m_w.frmMain->setMaximumSize(m_maxSize);
    }
    QThread::msleep(100);
    m_w.btnMaxFront->setEnabled(true);
    m_w.btnMaxRear->setEnabled(true);
}

void TViewLayoutController::pnlFrontDblClick()
{
    if (*m_f.gblMaxView) RestoreNormalView();
}

void TViewLayoutController::btnSwitchClick()
{
    QThread::msleep(50);
    if (!*m_f.gblSwitch) {
        m_w.pnlFront->setGeometry(*m_f.FRearRect);
        m_w.pnlRear->setGeometry(*m_f.FFrontRect);
        m_w.pnlButtonFront->move(978, m_w.pnlButtonFront->y());
        m_w.pnlButtonRear->move(488, m_w.pnlButtonRear->y());
    } else {
        m_w.pnlFront->setGeometry(*m_f.FFrontRect);
        m_w.pnlRear->setGeometry(*m_f.FRearRect);
        m_w.pnlButtonFront->move(488, m_w.pnlButtonFront->y());
        m_w.pnlButtonRear->move(978, m_w.pnlButtonRear->y());
    }
    m_w.pnlFront->raise();
    m_w.pnlRear->raise();
    *m_f.gblSwitch = !*m_f.gblSwitch;
}

void TViewLayoutController::EscapeKey()
{
    if (*m_f.gblMaxView) RestoreNormalView();
    QThread::msleep(50);
    m_players.playFront.SetVideoFilters(QString());
    m_players.playRear.SetVideoFilters(QString());
}

} // namespace vistrak
