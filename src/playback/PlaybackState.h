#pragma once
// What the playback controllers share: the two players with the stream probe,
// the recording list as playback sees it, and the fields of the recording that
// plays or is about to play.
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

// Fields of the current recording and of the timeline.
struct TPlaybackState {
    int gintCurrentRow = 0;       // display row that plays or is about to play
    QString gstrFrontFile;        // current recording's front file (colDir)
    QString gstrRearFile;         // its separate rear file (colMP4RearFile), or empty
    QString gstrNextFrontFile;    // front file of the following row, empty on the last
    int gintVideoStreamCount = 0; // video streams of the front file
    QString gstrLastFile;         // front file of the last recording opened
    int64_t FDuration = 0;        // µs, from the front player's open report
    bool FTrackChanging = false;  // the program itself moves the timeline's thumb
    int64_t gintOldAPTS = 0;      // position of the last per-second update
    int gintPlayFinishedCount = 0;
    bool bRunning = false;        // a play run is working
};

// playFront (channel 0, draws into pnlFront), playRear (channel 1, pnlRear) and
// the decoder that counts a file's streams.
class TPlayers {
public:
    TPlayers(QWidget* pnlFront, QWidget* pnlRear);
    ~TPlayers();  // both players stopped, waiting

    TFFPlayer& ThePlayer(int index) { return index == 1 ? playRear : playFront; }
    QWidget* TheHandle(int index) const { return index == 1 ? m_pnlRear : m_pnlFront; }

    // Transport commands go to the front player first, then to the rear one.
    void StopBoth(bool waitForStop);
    void PauseBoth();
    void TogglePauseBoth();
    void SeekBoth(int64_t pts);

    // Number of video streams of a file (0 when it cannot be read); their indices
    // stay in ProbedVideoStreams() until the next probe.
    int ProbeVideoStreams(const QString& fileName);
    const std::vector<int>& ProbedVideoStreams() const { return m_probedVideo; }

    TFFPlayer playFront;
    TFFPlayer playRear;
    TFFDecoder FFDecoder;
    int iSeekCount = 0;  // seeks sent through SeekBoth (diagnostics)

private:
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

} // namespace vistrak
