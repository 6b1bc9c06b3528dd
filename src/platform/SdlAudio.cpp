// SDL2 sound output.
#include "SdlAudio.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>

namespace vistrak::sdl {

namespace {
std::mutex g_initLock;
bool g_initDone = false;

int BlockSamples(int freq)
{
    // A power of two near 20 ms. SDL must not be allowed to change it: with an odd
    // block size some SDL versions abort when the device is closed.
    int samples = 256;
    while (samples * 50 < freq && samples < 8192) samples *= 2;
    return samples;
}
}  // namespace

bool InitAudio(std::string* error)
{
    std::lock_guard<std::mutex> lock(g_initLock);
    if (g_initDone) return true;
    SDL_SetMainReady();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    g_initDone = true;
    // SDL keeps its device lists until the subsystem ends; end it with the program.
    std::atexit([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
    return true;
}

void ReleaseThreadState() { SDL_TLSCleanup(); }

std::vector<std::string> PlaybackDeviceNames()
{
    std::vector<std::string> names;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) return names;
    const int n = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < n; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        if (name) names.emplace_back(name);
    }
    return names;
}

bool TSdlAudioDevice::Open(const std::string& name, int freq, int channels, Callback callback, void* opaque,
                           std::string* error)
{
    Close();
    SDL_AudioSpec want{};
    want.freq = freq;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = static_cast<Uint16>(BlockSamples(freq));
    want.callback = callback;
    want.userdata = opaque;
    SDL_AudioSpec have{};
    const int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    SDL_AudioDeviceID id = 0;
    if (!name.empty()) id = SDL_OpenAudioDevice(name.c_str(), 0, &want, &have, allowed);
    if (id == 0) id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
    if (id == 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    m_id = id;
    m_format.iFreq = have.freq;
    m_format.iChannels = have.channels;
    m_format.iSamples = have.samples;
    m_format.iBufferBytes = static_cast<int>(have.size);
    return true;
}

void TSdlAudioDevice::Start()
{
    if (m_id) SDL_PauseAudioDevice(m_id, 0);
}

void TSdlAudioDevice::Close()
{
    if (m_id) {
        SDL_CloseAudioDevice(m_id);
        m_id = 0;
    }
    m_format = {};
}

}  // namespace vistrak::sdl
