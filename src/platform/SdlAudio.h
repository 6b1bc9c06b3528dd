#pragma once
// SDL2 sound output: the audio subsystem, the names of the playback devices, and an
// owning handle for one open playback device fed by a callback.
#include <cstdint>
#include <string>
#include <vector>

namespace vistrak::sdl {

// Starts SDL's audio subsystem once per process (later calls return the first
// success at once; a failure is tried again on the next call).
bool InitAudio(std::string* error = nullptr);

// Frees what SDL keeps per thread (such as its last error text). Threads that are
// not made by SDL call it before they end.
void ReleaseThreadState();

// Names of the playback devices, in SDL's order. Empty when there are none or the
// audio subsystem is not started.
std::vector<std::string> PlaybackDeviceNames();

struct TAudioOutputFormat {
    int iFreq = 0;         // samples per second
    int iChannels = 0;     // interleaved
    int iSamples = 0;      // frames per callback
    int iBufferBytes = 0;  // bytes per callback
};

// One open playback device; signed 16-bit native-endian samples. The callback runs
// on SDL's audio thread and must fill `len` bytes.
class TSdlAudioDevice {
public:
    using Callback = void (*)(void* opaque, uint8_t* stream, int len);

    TSdlAudioDevice() = default;
    ~TSdlAudioDevice() { Close(); }
    TSdlAudioDevice(const TSdlAudioDevice&) = delete;
    TSdlAudioDevice& operator=(const TSdlAudioDevice&) = delete;

    // Opens `name` (empty: the default device; a name that fails falls back to the
    // default). The device may change rate and channel count, never the sample
    // format or the block size (a power of two). Starts paused.
    bool Open(const std::string& name, int freq, int channels, Callback callback, void* opaque,
              std::string* error = nullptr);
    void Start();  // the callback begins to run
    void Close();  // returns after the last callback has finished
    bool IsOpen() const { return m_id != 0; }
    const TAudioOutputFormat& Format() const { return m_format; }

private:
    uint32_t m_id = 0;
    TAudioOutputFormat m_format;
};

}  // namespace vistrak::sdl
