#pragma once
// A live picture while the timeline's thumb is dragged: over each view, the key
// frame at the moment under the thumb, decoded apart from the players. The players
// seek once, on release; the pictures go when the front view shows the sought one.
#include "NowPlaying.h"
#include "PlaybackState.h"

#include <QObject>

class QLabel;
class QSlider;

namespace vistrak {

class TKeyFramePreview;

struct TDragPreviewWidgets {
    QSlider* trkBar = nullptr;
    QWidget* pnlFront = nullptr;
    QWidget* pnlRear = nullptr;
};

class TDragPreview : public QObject {
    Q_OBJECT
public:
    TDragPreview(const TDragPreviewWidgets& widgets, TNowPlaying& now, TPlayers& players, QObject* parent = nullptr);
    ~TDragPreview() override;

    // The picture over the front (0) or rear (1) view; hidden when none is shown.
    QLabel* Preview(int channel) const { return m_label[channel]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ThumbMoved(int value);
    void ShowPicture(int channel, qint64 us, const QImage& image);
    void Hide();

    TDragPreviewWidgets m_w;
    TNowPlaying& m_now;
    TPlayers& m_players;
    TKeyFramePreview* m_decoder;
    QLabel* m_label[2] = {nullptr, nullptr};
    bool m_held = false;
    int m_valueAtPress = 0;
    bool m_awaitSought = false;  // released: the pictures stay until the sought one shows
};

}  // namespace vistrak
