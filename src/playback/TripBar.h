#pragma once
// The trip bar: a thin overview of the whole trip beside the recording's timeline.
// It shows where one file ends and the next begins, how far the trip has played,
// the position, and the events; a press anywhere asks for that moment of the trip.
#include "TripEvents.h"

#include <QWidget>

#include <cstdint>
#include <vector>

namespace vistrak {

class TTripBar : public QWidget {
    Q_OBJECT
public:
    explicit TTripBar(QWidget* parent = nullptr);

    // The trip's length and the offsets (ms) where its recordings start; an
    // empty trip (length 0) draws nothing and asks for nothing.
    void SetTrip(int64_t lengthMs, const std::vector<int64_t>& fileStartsMs);
    void SetEvents(const std::vector<TTripEvent>& events);
    void SetPosition(int64_t ms);  // -1: none
    int64_t Length() const { return m_lengthMs; }
    int64_t Position() const { return m_positionMs; }
    const std::vector<TTripEvent>& Events() const { return m_events; }
    const std::vector<int64_t>& FileStarts() const { return m_starts; }

    // The moment of the trip under x (widget coordinates), and the x of a moment.
    int64_t TimeAt(int x) const;
    int XAt(int64_t ms) const;

signals:
    void Clicked(qint64 ms);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int64_t m_lengthMs = 0;
    int64_t m_positionMs = -1;
    std::vector<int64_t> m_starts;
    std::vector<TTripEvent> m_events;
};

}  // namespace vistrak

class QSlider;

namespace vistrak {

// Event ticks over the recording's timeline (a child of the track bar that lets
// the mouse through): the events of the playing recording, in µs of it.
class TTimelineEventTicks : public QWidget {
    Q_OBJECT
public:
    explicit TTimelineEventTicks(QSlider* bar);
    void SetTicks(const std::vector<int64_t>& timesUs, int64_t durationUs);
    const std::vector<int64_t>& Ticks() const { return m_times; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSlider* m_bar;
    std::vector<int64_t> m_times;
    int64_t m_duration = 0;
};

}  // namespace vistrak
