/*
 * Passes each transport command to all channels in one loop, front player first, counts a file's
 * streams with one shared decoder, and sorts a recording's other files into fixed view slots. The
 * front player is linked to the others at construction, before any open or seek. The list methods
 * take rows from the model and focus from the view.
 */
#include "PlaybackState.h"

#include "RecordingListModel.h"

#include <QTableView>

namespace vistrak {

TPlayers::TPlayers(QWidget* pnlFront, QWidget* pnlRear, const std::array<QWidget*, kExtraSlots>& extraViews)
    : m_pnlFront(pnlFront), m_pnlRear(pnlRear), m_extraViews(extraViews)
{
    // Every channel starts in step with the others after every open and seek,
    // however long its first picture takes to decode.
    for (int c = 1; c < kChannels; ++c) playFront.StartTogetherWith(ThePlayer(c));
}

TPlayers::~TPlayers() { StopBoth(true); }

void TPlayers::StopBoth(bool waitForStop)
{
    for (int c = 0; c < kChannels; ++c) ThePlayer(c).Stop(waitForStop);
}

void TPlayers::PauseBoth()
{
    for (int c = 0; c < kChannels; ++c) ThePlayer(c).Pause();
}

void TPlayers::TogglePauseBoth()
{
    // A closed player ignores it; only the playing channels turn.
    for (int c = 0; c < kChannels; ++c) ThePlayer(c).TogglePause();
}

void TPlayers::SeekBoth(int64_t pts)
{
    // Counts once per command, not once per player.
    ++iSeekCount;
    for (int c = 0; c < kChannels; ++c) ThePlayer(c).Seek(pts, sfAccurate, false);
}

int TPlayers::ProbeVideoStreams(const QString& fileName)
{
    FFDecoder.LoadFile(fileName);
    const int count = FFDecoder.VideoStreamCount();
    // Kept in members because the same decoder is loaded again for other files, as
    // ProbeAudioStreams does, and the last video probe must outlive that.
    m_probedVideo = FFDecoder.VideoStreamIndices();
    m_probedAudio = FFDecoder.AudioStreamCount();
    FFDecoder.CloseFile();
    return count;
}

int TPlayers::ProbeAudioStreams(const QString& fileName)
{
    FFDecoder.LoadFile(fileName);
    const int count = FFDecoder.AudioStreamCount();
    FFDecoder.CloseFile();
    return count;
}

std::array<QString, kExtraSlots> ExtraFilesOf(const TListRow& row)
{
    std::array<QString, kExtraSlots> files;
    for (const auto& [channel, file] : row.extraChannels) {
        int slot = 0;
        switch (channel) {
        case TChannelName::Interior:
        case TChannelName::Left: slot = 0; break;
        case TChannelName::Right: slot = 1; break;
        case TChannelName::LeftPillar: slot = 2; break;
        case TChannelName::RightPillar: slot = 3; break;
        case TChannelName::Front:
        // Front and rear have players of their own, so this goes on to the next file without
        // filling a slot.
        case TChannelName::Rear: continue;
        }
        // The first file to claim a slot keeps it: with both Interior and Left in a row, whichever
        // is listed earlier gets slot 0.
        if (files[static_cast<size_t>(slot)].isEmpty()) files[static_cast<size_t>(slot)] = file;
    }
    return files;
}

int TRecordingList::Count() const { return m_model.Count(); }

int TRecordingList::FocusedRow() const { return m_view->currentIndex().row(); }

void TRecordingList::Focus(int row)
{
    // A row outside the list leaves the focus where it is; with 5 rows, 0 to 4 are accepted.
    if (row >= 0 && row < m_model.Count()) m_view->setCurrentIndex(m_model.index(row, colFileName));
}

const TListRow& TRecordingList::Row(int row) const { return m_model.RowAt(row); }

void TRecordingList::SetEnabled(bool enabled) { m_view->setEnabled(enabled); }

}  // namespace vistrak
