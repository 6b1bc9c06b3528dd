#pragma once
// What the playback controllers share: the two players with the stream probe and
// the recording list as playback sees it. What plays is TNowPlaying's.
#include "FFDecoder.h"
#include "FFPlayer.h"

#include <QString>
#include <cstdint>
#include <vector>

class QTableView;
class QWidget;

namespace vistrak {

class TRecordingListModel;
struct TListRow;

// playFront (channel 0, draws into pnlFront), playRear (channel 1, pnlRear) and
// the decoder that counts a file's streams.
class TPlayers {
public:
    TPlayers(QWidget* pnlFront, QWidget* pnlRear);
    ~TPlayers();  // both players stopped, waiting

    TFFPlayer& ThePlayer(int index) { return index == 1 ? playRear : playFront; }
    QWidget* TheHandle(int index) const { return index == 1 ? m_pnlRear : m_pnlFront; }

    // Number of video streams of a file (0 when it cannot be read); their indices
    // stay in ProbedVideoStreams() until the next probe.
    int ProbeVideoStreams(const QString& fileName);
    const std::vector<int>& ProbedVideoStreams() const { return m_probedVideo; }

    TFFPlayer playFront;
    TFFPlayer playRear;
    TFFDecoder FFDecoder;
    int iSeekCount = 0;  // seeks sent through SeekBoth (diagnostics)

private:
    // Transport commands go to the front player first, then to the rear one;
    // only the owner of what plays sends them.
    friend class TNowPlaying;
    void StopBoth(bool waitForStop);
    void PauseBoth();
    void TogglePauseBoth();
    void SeekBoth(int64_t pts);

    QWidget* m_pnlFront;
    QWidget* m_pnlRear;
    std::vector<int> m_probedVideo;
};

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
