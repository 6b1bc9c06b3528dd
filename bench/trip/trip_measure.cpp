// Measures, on the real main window with the real players, over a generated trip
// of ten recordings (front 1280x720 and rear 640x360 MP4 pairs, 3 s each, 30 fps):
//  - the file-to-file gap: the time between the last picture of one recording and
//    the first of the next, as presented, for the front and the rear channel, at
//    1x and 2x (median and worst of the nine boundaries), against the frame time
//    at that speed (the gap between two pictures inside a file);
//  - the time from a click on the trip bar to the first picture of both channels
//    at the clicked moment (clicks landing in other files and in the playing one).
#include "CardMaker.h"
#include "PlaybackParts.h"
#include "ProgramWindows.h"
#include "TripBar.h"
#include "uMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vistrak;

namespace {

constexpr int kFiles = 10;
constexpr int kSeconds = 3;
constexpr int kFps = 30;

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

struct TStats {
    double median = 0, worst = 0;
    size_t count = 0;
};

TStats Summary(std::vector<double> v)
{
    TStats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.worst = v.back();
    s.count = v.size();
    return s;
}

// Gaps (ms) at the file boundaries of a present log.
std::vector<double> Boundaries(const std::vector<TFFPlayer::TPresented>& log)
{
    std::vector<double> gaps;
    for (size_t i = 1; i < log.size(); ++i)
        if (log[i].iFile != log[i - 1].iFile) gaps.push_back((log[i].iWallUs - log[i - 1].iWallUs) / 1000.0);
    return gaps;
}

// Gaps (ms) between pictures inside the files, for comparison.
std::vector<double> Inside(const std::vector<TFFPlayer::TPresented>& log)
{
    std::vector<double> gaps;
    for (size_t i = 1; i < log.size(); ++i)
        if (log[i].iFile == log[i - 1].iFile) gaps.push_back((log[i].iWallUs - log[i - 1].iWallUs) / 1000.0);
    return gaps;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir exe, media;
    QDir().mkpath(exe.path() + "/env");
    cardgen::TCardSpec params;
    params.iSeconds = kSeconds;
    params.iRecordings = kFiles;
    params.szFront = QSize(1280, 720);
    params.szRear = QSize(640, 360);
    params.bTrip = true;
    std::vector<cardgen::TCardRecording> made;
    QString error;
    if (!cardgen::MakeCard(media.path() + "/trip", params, &error, &made)) {
        std::fprintf(stderr, "cannot write the trip: %s\n", qPrintable(error));
        return 1;
    }
    TProgramWindows windows(exe.path() + "/");
    TfrmMain& w = *windows.frmMain;
    w.ShowMessageBoxes(false);
    w.show();
    TPlaybackParts& parts = w.Parts();
    TFFPlayer& front = parts.players->playFront;
    TFFPlayer& rear = parts.players->playRear;

    std::printf("trip of %d recordings, %d s each, %d fps (front 1280x720, rear 640x360)\n", kFiles, kSeconds, kFps);
    for (const double speed : {1.0, 2.0}) {
        OpenCommandLineSource(w, media.path() + "/trip");
        if (!WaitFor([&] { return front.FileName() == made[0].strFront && front.Stats().iFramesShown > 0; }, 30000)) {
            std::fprintf(stderr, "the trip does not play\n");
            return 1;
        }
        // Speed slider positions: -3..3; 0 is 1x, 3 is 2x.
        w.Ui().trkSpeed->setValue(speed == 1.0 ? 0 : 3);
        front.SetPresentLog(true);
        rear.SetPresentLog(true);
        WaitFor([&] { return parts.now->CurrentRow() == kFiles - 1 && front.PlayState() != psPlay; },
                static_cast<int>(kFiles * kSeconds * 1000 / speed) + 30000);
        const double frameMs = 1000.0 / kFps / speed;
        for (int channel = 0; channel < 2; ++channel) {
            const auto log = (channel == 0 ? front : rear).PresentLog();
            const TStats gap = Summary(Boundaries(log));
            const TStats inside = Summary(Inside(log));
            std::printf("%.0fx %s: file-to-file gap over %zu boundaries: median %.1f ms (%.2f frame times), worst "
                        "%.1f ms (%.2f); inside a file: median %.1f ms, worst %.1f ms\n",
                        speed, channel == 0 ? "front" : "rear ", gap.count, gap.median, gap.median / frameMs, gap.worst,
                        gap.worst / frameMs, inside.median, inside.worst);
        }
        front.SetPresentLog(false);
        rear.SetPresentLog(false);
    }

    // Clicks on the trip bar: to other files and within the playing one.
    w.Ui().trkSpeed->setValue(0);
    OpenCommandLineSource(w, media.path() + "/trip");
    WaitFor([&] { return front.FileName() == made[0].strFront && front.Stats().iFramesShown > 0; }, 30000);
    WaitFor([&] { return parts.now->Trip().Count() == kFiles; }, 10000);
    TTripBar* bar = w.Ui().tripBar;
    std::vector<double> other, same;
    const double fractions[] = {0.7, 0.35, 0.9, 0.15, 0.55, 0.56, 0.8, 0.05, 0.45, 0.46};
    for (const double f : fractions) {
        const int x = static_cast<int>(f * (bar->width() - 1) + 0.5);
        const int64_t target = bar->TimeAt(x);
        const int index = parts.now->Trip().IndexAt(target);
        const bool sameFile = index == parts.now->Trip().IndexOfRow(parts.now->CurrentRow());
        front.SetPresentLog(true);
        rear.SetPresentLog(true);
        const int64_t clicked = TFFPlayer::WallClockUs();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, bar->height() / 2));
        const QString wantFront = made[static_cast<size_t>(index)].strFront;
        const QString wantRear = made[static_cast<size_t>(index)].strRear;
        const int64_t within = (target - parts.now->Trip().offsetsMs[static_cast<size_t>(index)]) * 1000;
        auto landed = [&](TFFPlayer& p, const QString& file) {
            if (p.FileName() != file) return int64_t(-1);
            for (const auto& e : p.PresentLog())
                if (std::llabs(e.iPts - within) < 100000) return e.iWallUs;
            return int64_t(-1);
        };
        int64_t f0 = -1, r0 = -1;
        WaitFor([&] { return (f0 = landed(front, wantFront)) >= 0 && (r0 = landed(rear, wantRear)) >= 0; }, 20000);
        if (f0 < 0 || r0 < 0) {
            std::fprintf(stderr, "a click at %.0f %% did not land\n", f * 100);
            continue;
        }
        (sameFile ? same : other).push_back((std::max(f0, r0) - clicked) / 1000.0);
        front.SetPresentLog(false);
        rear.SetPresentLog(false);
        WaitFor([] { return false; }, 500);
    }
    const TStats o = Summary(other), s = Summary(same);
    std::printf("trip-bar click to both channels' first picture: other file (%zu) median %.0f ms, worst %.0f ms; "
                "same file (%zu) median %.0f ms, worst %.0f ms\n",
                o.count, o.median, o.worst, s.count, s.median, s.worst);
    return 0;
}
