#pragma once
// Sound of the front player (the only audible one): its volume from the volume
// track bar, mute and unmute with the sound button, and the two level meters fed
// from the decoded sound blocks.
#include "PlaybackState.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>

class QSlider;

namespace vistrak {

class TImageButton;
class TLevelBar;

struct TSoundWidgets {
    TImageButton* btnSound = nullptr;  // image 8: sound on, 9: sound off
    QSlider* trkVolume = nullptr;      // 0..128
    TLevelBar* prbLeft = nullptr;
    TLevelBar* prbRight = nullptr;
};

class TSoundController : public QObject {
    Q_OBJECT
public:
    TSoundController(const TSoundWidgets& widgets, TPlayers& players, QObject* parent = nullptr);

    // The player's part of the volume track bar's change: the front player's volume.
    // A volume above 0 also ends a mute (raising the slider makes the sound audible).
    void ApplyVolume(int volume);
    // True while the sound button moves the slider to 0 to mute: that 0 is not a
    // volume to keep for the next start.
    bool Muting() const { return m_muting; }
    void btnSoundClick();
    // Front player's audio hook, on its audio thread: measures the block and hands
    // the levels to the window thread. No allocation.
    void playFrontAudioHook(qint64 APTS, const int16_t* ASample, int ASize, int ASampleRate, int AChannels);
    // Window thread: shows the levels of the last block on the meters.
    void ShowLevels();

private:
    int gintLastVolume = 0;  // the volume a mute ends with
    TSoundWidgets m_w;
    TPlayers& m_players;
    // Levels of the last block: left in bits 0-7, right in 8-15, block count above.
    std::atomic<uint32_t> m_levels{0};
    uint32_t m_shownBlock = 0;
    bool m_muting = false;
    QTimer m_meterTimer;
};

}  // namespace vistrak
