#pragma once
// Pictures of a recording at a moment, taken from the key frame at or before it,
// decoded on a thread of its own. While the timeline's thumb is dragged they show
// what lies under the thumb; the players themselves seek once, on release.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace vistrak {

class TKeyFramePreview : public QObject {
    Q_OBJECT
public:
    static constexpr int kChannels = 2;

    explicit TKeyFramePreview(QObject* parent = nullptr);
    ~TKeyFramePreview() override;

    // The picture of `file`'s video stream number `videoIndex` (0 the first video
    // stream) at `us`, scaled to `size`. A newer request for the channel replaces
    // one that has not begun.
    void Request(int channel, const QString& file, int videoIndex, int64_t us, QSize size);
    // Requests not yet answered are dropped (their pictures are not announced) and
    // the files are closed.
    void Cancel();

signals:
    // Queued to the owner's thread.
    void Picture(int channel, qint64 us, const QImage& image);

private:
    struct TRequest {
        QString file;
        int videoIndex = 0;
        int64_t us = 0;
        QSize size;
        uint64_t generation = 0;
    };
    struct TDecoder;

    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<TRequest> m_pending[kChannels];
    uint64_t m_generation = 0;
    bool m_quit = false;
    bool m_closeFiles = false;
    std::thread m_thread;
};

}  // namespace vistrak
