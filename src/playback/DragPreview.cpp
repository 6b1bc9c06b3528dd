#include "DragPreview.h"

#include "KeyFramePreview.h"
#include "TimelineMath.h"
#include "VideoView.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>

namespace vistrak {

TDragPreview::TDragPreview(const TDragPreviewWidgets& widgets, TNowPlaying& now, TPlayers& players, QObject* parent)
    : QObject(parent), m_w(widgets), m_now(now), m_players(players), m_decoder(new TKeyFramePreview(this))
{
    const char* names[2] = {"lblFrontPreview", "lblRearPreview"};
    QWidget* views[2] = {m_w.pnlFront, m_w.pnlRear};
    for (int c = 0; c < 2; ++c) {
        m_label[c] = new QLabel(views[c]);
        m_label[c]->setObjectName(names[c]);
        m_label[c]->setScaledContents(true);
        m_label[c]->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label[c]->hide();
    }
    m_w.trkBar->installEventFilter(this);
    connect(m_w.trkBar, &QSlider::valueChanged, this, &TDragPreview::ThumbMoved);
    connect(m_decoder, &TKeyFramePreview::Picture, this, &TDragPreview::ShowPicture);
    // Another recording, a stop or an end: nothing of the drag stays.
    connect(&m_now, &TNowPlaying::RecordingChanged, this, &TDragPreview::Hide);
    connect(&m_now, &TNowPlaying::PhaseChanged, this, [this](TPlayPhase phase) {
        if (phase != TPlayPhase::Playing && phase != TPlayPhase::Paused) Hide();
    });
    connect(&m_now, &TNowPlaying::Sought, this, [this] {
        if (!m_awaitSought) return;
        // The first picture the front view shows from now on is the sought one.
        TFFVideoView* view = TFFVideoView::ForPanel(m_w.pnlFront);
        connect(view, &TFFVideoView::ImageShown, this, &TDragPreview::Hide, Qt::SingleShotConnection);
    });
}

TDragPreview::~TDragPreview() = default;

bool TDragPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_w.trkBar) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_held = true;
            m_awaitSought = false;
            m_valueAtPress = m_w.trkBar->value();
        } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && m_held) {
            m_held = false;
            m_decoder->Cancel();
            // Shown pictures stay until the players show the moment (the release
            // seeks); without any, nothing waits.
            m_awaitSought = m_label[0]->isVisible() || m_label[1]->isVisible();
            // A thumb back where it was pressed seeks nothing: nothing to wait for.
            if (m_w.trkBar->sliderPosition() == m_valueAtPress) Hide();
        }
    }
    return QObject::eventFilter(watched, event);
}

void TDragPreview::ThumbMoved(int value)
{
    if (!m_held || m_now.FrontFile().isEmpty() || m_now.Duration() <= 0) return;
    const int64_t us = TimeForThumb(m_w.trkBar->maximum(), value, m_now.Duration());
    const QString front = m_now.FrontFile();
    // The rear picture is a file of its own or the front file's second video stream.
    const QString rear = m_now.RearFile().isEmpty() ? front : m_now.RearFile();
    const int rearIndex = m_now.RearFile().isEmpty() ? 1 : 0;
    m_decoder->Request(0, front, 0, us, TFFVideoView::ForPanel(m_w.pnlFront)->TargetSize());
    m_decoder->Request(1, rear, rearIndex, us, TFFVideoView::ForPanel(m_w.pnlRear)->TargetSize());
}

void TDragPreview::ShowPicture(int channel, qint64 /*us*/, const QImage& image)
{
    if (!m_held) return;  // a late answer after the release
    QLabel* label = m_label[channel];
    label->setGeometry(label->parentWidget()->rect());
    label->setPixmap(QPixmap::fromImage(image));
    label->show();
    label->raise();
}

void TDragPreview::Hide()
{
    m_awaitSought = false;
    m_decoder->Cancel();
    for (QLabel* label : m_label) {
        label->hide();
        label->clear();
    }
}

}  // namespace vistrak
