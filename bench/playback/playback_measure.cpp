// Measures, on the real main window with the real players:
//  - the time from a double click on a row to the first frame of both channels,
//    with the recordings' telemetry already read (warm);
//  - the longest gap of the window's event loop (and so of its painting) during a
//    play run that waits for the telemetry of a 1 GB recording.
#include "CatalogueController.h"
#include "MediaGen.h"
#include "PlaybackParts.h"
#include "ProgramWindows.h"
#include "uMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vistrak;

namespace {

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

bool Make(const QString& path, double seconds, QSize rear)
{
    cardgen::TMediaSpec params;
    params.dSeconds = seconds;
    params.iFps = 30;
    params.szFront = QSize(1280, 720);
    params.szRear = rear;
    QString error;
    if (!cardgen::MakeMediaFile(path, params, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

// Appends a "free" box of `bytes` (zeros, sparse) to an MP4 file.
bool AppendFreeBox(const QString& path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Append)) return false;
    const qint64 start = f.size();
    const quint32 size = static_cast<quint32>(bytes);
    const char header[8] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size), 'f', 'r', 'e', 'e'};
    f.write(header, 8);
    f.close();
    return QFile::resize(path, start + bytes);
}

struct TBoth {
    TfrmMain& w;
    TFFPlayer& front() { return w.Parts().players->playFront; }
    TFFPlayer& rear() { return w.Parts().players->playRear; }
    bool Showing(const QString& file, const QString& rearFile)
    {
        return front().FileName() == file && front().Stats().iFramesShown > 0 && rear().FileName() == rearFile &&
               rear().Stats().iFramesShown > 0;
    }
};

// Double click on a row; returns ms until both channels show a frame, and the
// longest event-loop gap meanwhile through *maxGap.
double PlayRow(TfrmMain& w, int row, const QString& front, const QString& rear, double* maxGap)
{
    TBoth both{w};
    QElapsedTimer clock;
    qint64 last = 0, gap = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gap = std::max(gap, now - last);
        last = now;
    });
    w.Ui().grdFiles->setCurrentIndex(w.Ui().grdFiles->model()->index(row, 1));
    clock.start();
    tick.start(2);
    w.CatalogueController().grdFilesTVCellDblClick();
    if (!WaitFor([&] { return both.Showing(front, rear); }, 120000)) return -1;
    const double ms = clock.nsecsElapsed() / 1e6;
    gap = std::max(gap, clock.nsecsElapsed() - last);
    if (maxGap) *maxGap = gap / 1e6;
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir exe, media;
    QDir().mkpath(exe.path() + "/env");
    const QString card = media.path() + "/card/DATA/";
    QDir().mkpath(card);
    QStringList rows;
    for (const char* name : {"FILE190522-120000.AVI", "FILE190522-120100.AVI", "FILE190522-120200.AVI"}) {
        rows << card + name;
        if (!Make(rows.last(), 10, QSize(640, 360))) return 1;
    }
    TProgramWindows windows(exe.path() + "/");
    TfrmMain& w = *windows.frmMain;
    w.ShowMessageBoxes(false);
    w.show();
    OpenCommandLineSource(w, card);
    TBoth both{w};
    WaitFor([&] { return both.Showing(rows[0], rows[0]); }, 30000);
    // Read every recording's telemetry first, then measure warm opens.
    for (int i = 0; i < rows.size(); ++i) PlayRow(w, i, rows[i], rows[i], nullptr);
    std::vector<double> warm;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < rows.size(); ++i) warm.push_back(PlayRow(w, i, rows[i], rows[i], nullptr));
    std::sort(warm.begin(), warm.end());
    std::printf("double click to first frame of both channels (warm, %zu runs): median %.0f ms, min %.0f, max %.0f\n",
                warm.size(), warm[warm.size() / 2], warm.front(), warm.back());

    // A 1 GB recording: an MP4 pair whose front file carries 1 GB of padding that the
    // telemetry reader has to read through.
    const QString big = media.path() + "/big/";
    QDir().mkpath(big + "Movie_Front");
    QDir().mkpath(big + "Movie_Rear");
    const QString bigFront = big + "Movie_Front/2019_0522_130000_001A.MP4";
    const QString bigRear = big + "Movie_Rear/2019_0522_130000_002B.MP4";
    if (!Make(bigFront, 10, QSize()) || !Make(bigRear, 10, QSize()) || !AppendFreeBox(bigFront, 1024LL * 1024 * 1024))
        return 1;
    OpenCommandLineSource(w, big);
    WaitFor([&] { return both.Showing(bigFront, bigRear); }, 120000);
    // Once more with the telemetry not read: a new source clears the catalogue.
    OpenCommandLineSource(w, big);
    w.Parts().now->CancelPlayRequest();
    double gap = 0;
    const double ms = PlayRow(w, 0, bigFront, bigRear, &gap);
    std::printf("1 GB recording: play run to both first frames %.0f ms; longest event-loop gap %.1f ms\n", ms, gap);
    return 0;
}
