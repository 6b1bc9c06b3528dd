/*
 * Names the sound outputs through SDL and picks the player's device by name prefix. The preferred
 * id is an index into sdl::PlaybackDeviceNames(), as are the list's positions, so it fits only a
 * list taken from the same devices.
 */
#include "WaveOutDevices.h"

#include "SdlAudio.h"

#include <SDL.h>

namespace vistrak {

QString WaveOutName(const QString& deviceName) { return deviceName.left(31); }

void ListWaveOutDeviceNames(QStringList& list)
{
    list.clear();
    if (!sdl::InitAudio()) return;
    for (const std::string& name : sdl::PlaybackDeviceNames()) list << WaveOutName(QString::fromStdString(name));
}

int PreferredWaveOutDeviceId()
{
    int id = -1;
    if (!sdl::InitAudio()) return id;
    char* name = nullptr;
    SDL_AudioSpec params;
    if (SDL_GetDefaultAudioInfo(&name, &params, 0) != 0 || !name) return id;
    const QString preferred = QString::fromUtf8(name);
    SDL_free(name);
    const std::vector<std::string> names = sdl::PlaybackDeviceNames();
    for (size_t i = 0; i < names.size(); ++i) {
        // Full names are compared, so devices alike in their first 31 characters are still told
        // apart.
        if (QString::fromStdString(names[i]) == preferred) {
            id = static_cast<int>(i);
            break;
        }
    }
    return id;
}

QString ChooseAudioDevice(const QStringList& waveOutNames, int preferredId, const QStringList& playerDevices)
{
    if (playerDevices.isEmpty() || preferredId < 0 || preferredId >= waveOutNames.size()) return {};
    const QString& wanted = waveOutNames[preferredId];
    // A 40-character player name still matches, since the wanted name holds just its first 31.
    for (const QString& device : playerDevices)
        if (device.indexOf(wanted) == 0) return device;  // found at the first character
    return {};
}

}  // namespace vistrak
