#include "PlaybackState.h"

#include "RecordingListModel.h"

#include <QTableView>

namespace vistrak {

TPlayers::TPlayers(QWidget* pnlFront, QWidget* pnlRear) : m_pnlFront(pnlFront), m_pnlRear(pnlRear)
{
    // Front and rear start in step after every open and seek, however long either
    // channel's first picture takes to decode.
    playFront.StartTogetherWith(playRear);
}

TPlayers::~TPlayers() { StopBoth(true); }

void TPlayers::StopBoth(bool waitForStop)
{
    playFront.Stop(waitForStop);
    playRear.Stop(waitForStop);
}

void TPlayers::PauseBoth()
{
    playFront.Pause();
    playRear.Pause();
}

void TPlayers::TogglePauseBoth()
{
    playFront.TogglePause();
    playRear.TogglePause();
}

void TPlayers::SeekBoth(int64_t pts)
{
    ++iSeekCount;
    playFront.Seek(pts, sfAccurate, false);
    playRear.Seek(pts, sfAccurate, false);
}

int TPlayers::ProbeVideoStreams(const QString& fileName)
{
    FFDecoder.LoadFile(fileName);
    const int count = FFDecoder.VideoStreamCount();
    m_probedVideo = FFDecoder.VideoStreamIndices();
    FFDecoder.CloseFile();
    return count;
}

int TRecordingList::Count() const { return m_model.Count(); }

int TRecordingList::FocusedRow() const { return m_view->currentIndex().row(); }

void TRecordingList::Focus(int row)
{
    if (row >= 0 && row < m_model.Count()) m_view->setCurrentIndex(m_model.index(row, colFileName));
}

const TListRow& TRecordingList::Row(int row) const { return m_model.RowAt(row); }

void TRecordingList::SetEnabled(bool enabled) { m_view->setEnabled(enabled); }

}  // namespace vistrak
