#pragma once
// The sound of a session: decodes the chosen audio stream inside SDL's audio
// callback, runs the speed and format chain, applies volume and mute, calls the
// audio hook, and keeps the audio clock. When the sound is not the master clock,
// it follows the master by dropping late sound or waiting with silence.
#include "AudioFilterChain.h"
#include "AvHandles.h"
#include "SdlAudio.h"

#include <cstdint>
#include <string>

namespace vistrak::player {

class TPlaybackSession;
struct TStreamInfo;

class TAudioOutput {
public:
    explicit TAudioOutput(TPlaybackSession& session);
    ~TAudioOutput();
    TAudioOutput(const TAudioOutput&) = delete;
    TAudioOutput& operator=(const TAudioOutput&) = delete;

    bool Open(const std::string& device, const TStreamInfo& stream, std::string* error);
    void Start();
    void Close();  // after it returns the callback does not run any more

    // Scales 16-bit samples by volume/128 while copying (no allocation).
    static void CopyWithVolume(int16_t* dst, const int16_t* src, int count, int volume);

private:
    static void Callback(void* opaque, uint8_t* stream, int len);
    void Fill(uint8_t* stream, int len);
    bool NextChunk();
    bool OpenDecoder(int stream);
    void Restart(int serial);
    int64_t ChunkPosPts() const;

    TPlaybackSession& m_s;
    sdl::TSdlAudioDevice m_device;
    int m_rate = 0;
    int m_channels = 0;

    av::CodecPtr m_dec;
    int m_stream = -1;
    AVRational m_timeBase{1, 1};
    int m_serial = -1;
    int64_t m_seekTarget = 0;
    bool m_accurate = false;
    bool m_inputEnded = false;
    TAudioFilterChain m_chain;
    int64_t m_chainStart = AV_NOPTS_VALUE;  // µs of the first sample put into the chain
    int64_t m_chainSamples = 0;             // samples the chain has put out
    av::FramePtr m_decoded;
    av::FramePtr m_chunk;  // the block being played
    int m_chunkPos = 0;    // bytes
    int m_chunkBytes = 0;
    int64_t m_chunkPts = 0;  // µs at byte 0
    double m_chunkSpeed = 1.0;
};

}  // namespace vistrak::player
