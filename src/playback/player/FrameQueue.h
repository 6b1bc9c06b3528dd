#pragma once
// Decoded, filtered pictures waiting to be shown: a small bounded queue between the
// video thread (producer, blocks while full) and the presenter on the window thread.
#include <QImage>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace vistrak::player {

struct TVideoFrame {
    QImage image;          // ready to draw, at the view's size
    int64_t pts = 0;       // µs from the start of the file
    int64_t duration = 0;  // µs
    int serial = 0;
    // Decoded without the loop filters (or from a picture that was): not the
    // picture a full decode gives.
    bool reduced = false;
};

class TFrameQueue {
public:
    explicit TFrameQueue(int capacity = 3) : m_capacity(capacity) {}

    // Waits while the queue is full. Drops the frame and returns false when the
    // queue is aborted or `liveSerial` has moved past the frame's serial.
    bool Push(TVideoFrame frame, const std::atomic<int>& liveSerial);
    std::optional<TVideoFrame> Peek(int index = 0) const;
    void Pop();
    // Drops the frames made before `serial`. Frames of `serial` may be queued already
    // (the video thread can be quicker than the seek's caller), and they stay.
    void DropBefore(int serial);
    void Abort();
    int Size() const;

    // The video stream has no more frames for `serial`.
    void MarkEnd(int serial);
    int EndSerial() const;
    // Waits until a frame of `serial` (or later) was queued or its end was marked.
    bool WaitForSerial(int serial, int timeoutMs) const;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_cond;
    std::deque<TVideoFrame> m_frames;
    const int m_capacity;
    int m_lastSerial = -1;
    int m_endSerial = -1;
    bool m_abort = false;
};

}  // namespace vistrak::player
