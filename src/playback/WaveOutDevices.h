#pragma once
// The system's sound output devices as the play run chooses among them: the
// "wave-out" names (the system's device names cut to 31 characters, in device
// order) and the preferred device, matched against the player's own device names.
#include <QStringList>

namespace vistrak {

// Clears the list and adds the name of every sound output device, device 0 first,
// each cut to at most 31 characters.
void ListWaveOutDeviceNames(QStringList& list);

// Number of the system's preferred (default) output device in that list; -1 when
// the system reports none or it is not in the list.
int PreferredWaveOutDeviceId();

// The player device to use: when `preferredId` names an entry W of `waveOutNames`,
// the first of `playerDevices` that begins with W; otherwise empty (keep the
// player's default).
QString ChooseAudioDevice(const QStringList& waveOutNames, int preferredId, const QStringList& playerDevices);

// A device name cut as a wave-out name: at most 31 characters.
QString WaveOutName(const QString& deviceName);

}  // namespace vistrak
