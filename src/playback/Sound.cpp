/*
 * Sends volume and mute to every player alike and drives the two level meters. Slider and button
 * act directly on the players, while decoded blocks come in on audio threads, which pack their
 * levels into one atomic word. A timer on the window thread unpacks that word for the meters, so
 * no widget is touched from an audio thread.
 */
#include "Sound.h"

#include "ChannelPeaks.h"
#include "ImageButton.h"
#include "LevelBar.h"

#include <QSlider>

namespace vistrak {

TSoundController::TSoundController(const TSoundWidgets& widgets, TPlayers& players, QObject* parent)
    : QObject(parent), m_w(widgets), m_players(players)
{
    connect(m_w.btnSound, &QToolButton::clicked, this, &TSoundController::btnSoundClick);
    // The sound is the front's, or another channel's when the front has none.
    for (int c = 0; c < TPlayers::kChannels; ++c)
        connect(&m_players.ThePlayer(c), &TFFPlayer::OnAudioHook, this, &TSoundController::playFrontAudioHook,
                Qt::DirectConnection);
    // The meters follow the blocks at the window's pace.
    m_meterTimer.setInterval(25);
    connect(&m_meterTimer, &QTimer::timeout, this, &TSoundController::ShowLevels);
    m_meterTimer.start();
}

void TSoundController::ApplyVolume(int volume)
{
    for (int c = 0; c < TPlayers::kChannels; ++c) {
        m_players.ThePlayer(c).SetAudioVolume(volume);
        // While btnSoundClick mutes, the slider's change must not lift the mute just set.
        if (volume > 0 && !m_muting) m_players.ThePlayer(c).SetMute(false);
    }
}

void TSoundController::btnSoundClick()
{
    // The button's image is itself the on/off state.
    if (m_w.btnSound->imageIndex() == 8) {
        // Read before the slider goes to 0, or the unmute would restore silence.
        gintLastVolume = m_w.trkVolume->value();
        m_w.btnSound->setImageIndex(9);
        for (int c = 0; c < TPlayers::kChannels; ++c) m_players.ThePlayer(c).SetMute(true);
        m_muting = true;
        m_w.trkVolume->setValue(0);  // the change handler applies 0 and keeps the stored volume
        m_muting = false;
    } else {
        m_w.btnSound->setImageIndex(8);
        for (int c = 0; c < TPlayers::kChannels; ++c) m_players.ThePlayer(c).SetMute(false);
        m_w.trkVolume->setValue(gintLastVolume);
        // The change handler once more, whether or not the position moved.
        emit m_w.trkVolume->valueChanged(m_w.trkVolume->value());
    }
}

void TSoundController::playFrontAudioHook(qint64, const int16_t* ASample, int ASize, int, int AChannels)
{
    const TChannelPeaks peaks = MeasureChannelPeaks(ASample, ASize, AChannels);
    const uint32_t left = static_cast<uint32_t>(MeterLevelOfPeak(peaks.PeakEven));
    const uint32_t right = static_cast<uint32_t>(MeterLevelOfPeak(peaks.PeakOdd));
    uint32_t old = m_levels.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        // The count makes each block distinct even at equal levels, and wraps to 0 after 65535.
        // Count 4, left 100 and right 50 give (5 << 16) | (50 << 8) | 100. If another thread
        // stores first, the exchange reloads old and the word is built again.
        next = (((old >> 16) + 1) << 16) | (right << 8) | left;
    } while (!m_levels.compare_exchange_weak(old, next, std::memory_order_release, std::memory_order_relaxed));
}

void TSoundController::ShowLevels()
{
    // A single load keeps left and right from the same block.
    const uint32_t levels = m_levels.load(std::memory_order_acquire);
    const uint32_t block = levels >> 16;
    // No block since the last tick: the meters stay as they are.
    if (block == m_shownBlock) return;
    m_shownBlock = block;
    m_w.prbLeft->SetPosition(static_cast<int>(levels & 0xFF));
    m_w.prbRight->SetPosition(static_cast<int>((levels >> 8) & 0xFF));
}

}  // namespace vistrak
