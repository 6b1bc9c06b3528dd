#pragma once
// The real program windows on a small generated card, for the playback tests.
#include "PlaybackParts.h"
#include "ProgramWindows.h"
#include "uMain.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace vistrak::test {

// Sample recordings, written once per test program.
struct TSampleCard {
    QString folder;          // DATA folder of three two-channel AVI recordings, 4 s each
    QStringList rows;        // their front files in list order
    QString singleVideoAvi;  // an AVI with one video stream and sound
    static const TSampleCard& Get();
};

// Frame rate and length of the sample recordings.
inline constexpr int kSampleFps = 25;
inline constexpr double kSampleSeconds = 4.0;

// Processes events until `done` holds or `ms` pass; returns `done()`.
bool WaitFor(const std::function<bool()>& done, int ms = 8000);

// Picture n (from 0) of a clip and the number of its pictures, by the ffmpeg tools.
QImage ClipFrame(const QString& file, int n);
int ClipFrames(const QString& file);

class TProgram {
public:
    // prepare: runs on the program folder before the windows are made (files the
    // program reads at start, such as the map page).
    explicit TProgram(const std::function<void(const QString& exePath)>& prepare = {});
    ~TProgram();
    TfrmMain& Main() { return *m_windows->frmMain; }
    TPlaybackParts& Parts() { return Main().Parts(); }
    TFFPlayer& Front() { return Parts().players->playFront; }
    TFFPlayer& Rear() { return Parts().players->playRear; }
    QString ExePath() const { return m_dir.path() + "/"; }
    QString Conf() const { return ExePath() + "env/conf.ini"; }

    // Opens the sample card as a command-line source: the first row plays.
    bool OpenCard();
    bool OpenFile(const QString& path);
    // The frame number shown in a channel's view, -1 when none is readable.
    int ShownFrame(int channel);
    // Waits until the channel's player has `file` open and shows a frame of it.
    bool WaitPlaying(int channel, const QString& file, int ms = 8000);

    // A synthesized release that lands on a widget disabled meanwhile leaves the
    // application's button state "held": release it on the window itself.
    void ReleaseMouse();

    QStringList messages;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TProgramWindows> m_windows;
};

}  // namespace vistrak::test
