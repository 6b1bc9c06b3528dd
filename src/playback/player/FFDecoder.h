#pragma once
// TFFDecoder: probes a media file for its streams. Opens the container only (reads
// the header); nothing is decoded.
#include <QString>
#include <cstdint>
#include <vector>

namespace vistrak {

class TFFDecoder {
public:
    TFFDecoder();
    ~TFFDecoder();
    TFFDecoder(const TFFDecoder&) = delete;
    TFFDecoder& operator=(const TFFDecoder&) = delete;

    // Opens the file, closing any file opened before; false with LastError() set when
    // it is not a readable media file (the counts are then 0).
    bool LoadFile(const QString& fileName);
    int VideoStreamCount() const { return m_video; }  // attached pictures are not counted
    // Indices (over all streams of the file) of the counted video streams, in file order.
    const std::vector<int>& VideoStreamIndices() const { return m_videoIndices; }
    int AudioStreamCount() const { return m_audio; }
    int StreamCount() const { return m_streams; }
    int64_t Duration() const { return m_duration; }  // µs, 0 when unknown
    QString LastError() const { return m_error; }
    void CloseFile();

private:
    struct Impl;
    Impl* m_impl = nullptr;
    int m_video = 0;
    std::vector<int> m_videoIndices;
    int m_audio = 0;
    int m_streams = 0;
    int64_t m_duration = 0;
    QString m_error;
};

}  // namespace vistrak
