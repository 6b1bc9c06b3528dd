#pragma once
// Shared pieces of the player tests: sample files made once per run by the project's
// generator, an event-pumping wait, and reading the frame number a view shows.
#include "FFPlayer.h"
#include "MediaGen.h"
#include "VideoView.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace vistrak::test {

// Sample files (made on first use, removed at exit).
struct TSamples {
    QString strTwoAvi;      // 12 s, 640x360 front, audio (L 0.5 / R 0.25), 320x180 rear
    QString strMov;         // 4 s, two video streams and audio
    QString strMp4;         // 4 s, one 320x180 stream and audio
    QString strNoAudioAvi;  // 4 s, two video streams, no audio
    QString strDir;
};
const TSamples& Samples();

// Runs the event loop until `done` is true or `timeoutMs` passed; returns done().
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
// Runs the event loop for `ms`.
void Pump(int ms);

// A shown panel for a player to draw into.
std::unique_ptr<QWidget> MakePanel(int w, int h);

// The frame number the player's view shows now (-1 when none is readable).
int ShownFrame(const TFFPlayer& player);

// Opens `file` and waits for the open report and the first picture.
bool OpenAndWait(TFFPlayer& player, const QString& file, QWidget* panel, bool paused = false);

// Frame `index` of stream `stream` decoded by the ffmpeg tool, put through the
// filter text `filters` (may be empty) and scaled to w x h.
QImage ReferenceFrame(const QString& file, int stream, int index, int w, int h, const QString& filters = QString());
// The same for several filter texts at once (one run of the tool).
QList<QImage> ReferenceFrames(const QString& file, int stream, int index, int w, int h, const QStringList& filters);
// Mean absolute difference of the RGB channels of two same-sized pictures (0..255).
double MeanAbsDiff(const QImage& a, const QImage& b);

}  // namespace vistrak::test
