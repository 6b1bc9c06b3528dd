#pragma once
// What the playback controllers share: the two players with the stream probe and
// the recording list as playback sees it. What plays is TNowPlaying's.
#include "FFDecoder.h"
#include "FFPlayer.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class QTableView;
class QWidget;

namespace vistrak {

class TRecordingListModel;
struct TListRow;

// The players of a recording set's channels beside front and rear (interior and
// side cameras), by slot: channels 2 to 5 of the window.
inline constexpr int kExtraSlots = 4;

// playFront (channel 0, draws into pnlFront), playRear (channel 1, pnlRear), the
// players of the set's other channels (channels 2 to 5, each into its own view;
// none without those views) and the decoder that counts a file's streams.
class TPlayers {
public:
    TPlayers(QWidget* pnlFront, QWidget* pnlRear, const std::array<QWidget*, kExtraSlots>& extraViews = {});
    ~TPlayers();  // every player stopped, waiting

    static constexpr int kChannels = 2 + kExtraSlots;
    TFFPlayer& ThePlayer(int index)
    {
        return index >= 2 && index < kChannels ? playExtra[index - 2] : index == 1 ? playRear : playFront;
    }
    QWidget* TheHandle(int index) const
    {
        return index >= 2 && index < kChannels ? m_extraViews[static_cast<size_t>(index - 2)]
               : index == 1                    ? m_pnlRear
                                               : m_pnlFront;
    }
    // Views for channels 2 to 5 are there.
    bool HasExtraViews() const { return m_extraViews[0] != nullptr; }

    // Number of video streams of a file (0 when it cannot be read); their indices
    // stay in ProbedVideoStreams() until the next probe.
    int ProbeVideoStreams(const QString& fileName);
    const std::vector<int>& ProbedVideoStreams() const { return m_probedVideo; }
    // Number of sound streams of the file ProbeVideoStreams read last.
    int ProbedAudioStreams() const { return m_probedAudio; }
    // Number of sound streams of a file (0 when it cannot be read); the probed
    // video streams stay as they are.
    int ProbeAudioStreams(const QString& fileName);

    // The channel whose sound plays: the front's, or when the front's file has
    // none, the first other channel's that has (chosen by the play run at each
    // open). The sound controls go to every player; only this one has sound.
    int SoundChannel() const { return m_soundChannel; }
    void SetSoundChannel(int channel) { m_soundChannel = channel >= 0 && channel < kChannels ? channel : 0; }

    TFFPlayer playFront;
    TFFPlayer playRear;
    TFFPlayer playExtra[kExtraSlots];
    TFFDecoder FFDecoder;
    int iSeekCount = 0;  // seeks sent through SeekBoth (diagnostics)

private:
    // Transport commands go to the front player first, then to the rear one and
    // the other channels; only the owner of what plays sends them.
    friend class TNowPlaying;
    void StopBoth(bool waitForStop);
    void PauseBoth();
    void TogglePauseBoth();
    void SeekBoth(int64_t pts);

    QWidget* m_pnlFront;
    QWidget* m_pnlRear;
    std::array<QWidget*, kExtraSlots> m_extraViews;
    std::vector<int> m_probedVideo;
    int m_probedAudio = 0;
    int m_soundChannel = 0;
};

// The files of a list row's other channels by slot: the interior and the left
// repeater in slot 0, the right repeater in 1, the left pillar in 2, the right
// pillar in 3, so a channel keeps its view from one recording to the next.
std::array<QString, kExtraSlots> ExtraFilesOf(const TListRow& row);

// The recording list grdFiles and its rows.
class TRecordingList {
public:
    TRecordingList(QTableView* grdFiles, TRecordingListModel& model) : m_view(grdFiles), m_model(model) {}
    int Count() const;
    int FocusedRow() const;  // -1 when no row has the focus
    void Focus(int row);
    const TListRow& Row(int row) const;
    void SetEnabled(bool enabled);
    QTableView* View() const { return m_view; }

private:
    QTableView* m_view;
    TRecordingListModel& m_model;
};

}  // namespace vistrak
