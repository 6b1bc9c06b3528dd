#pragma once
// Mark in and mark out on the timeline: two times of the recording that bound
// the part to export, drawn as an amber band with end ticks over the track bar
// by a child widget that lets the mouse through. Times are in µs; -1 is unset.
#include <QWidget>


#include <cstdint>
#include <functional>

class QSlider;

namespace vistrak {

class TTimelineMarks : public QWidget {
    Q_OBJECT
public:
    explicit TTimelineMarks(QSlider* bar);

    // The recording the marks belong to and its duration (µs). Another
    // recording clears the marks.
    void SetRecording(const QString& file, int64_t duration);
    const QString& Recording() const { return m_file; }
    // Follows the playing recording: asks these before every mark and on Sync
    // (whoever knows of a change of recording calls it), and clears the marks
    // when the recording changed.
    void Follow(std::function<QString()> file, std::function<int64_t()> duration);
    void Sync();
    int64_t Duration() const { return m_duration; }

    // Setting one mark past the other moves that other to the same time.
    void MarkIn(int64_t t);
    void MarkOut(int64_t t);
    void Clear();
    int64_t In() const { return m_in; }
    int64_t Out() const { return m_out; }
    bool HasMarks() const { return m_in >= 0 || m_out >= 0; }
    // The marked range [from, to) in µs: an unset in is the start, an unset
    // out the end; the whole recording without marks.
    int64_t RangeFrom() const { return m_in >= 0 ? m_in : 0; }
    int64_t RangeTo() const { return m_out >= 0 ? m_out : m_duration; }

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int64_t Clamp(int64_t t) const;
    std::function<QString()> m_fileOf;
    std::function<int64_t()> m_durationOf;
    QSlider* m_bar;
    QString m_file;
    int64_t m_duration = 0;
    int64_t m_in = -1;
    int64_t m_out = -1;
};

} // namespace vistrak
