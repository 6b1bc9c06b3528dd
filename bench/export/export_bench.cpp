// Measures a front-clip export run through TRunConsoleAndCaptureThread against
// the same ffmpeg command run bare (the floor), and how much CPU the program
// itself spends while a child runs (the runner must not poll).
#include "ExportCommands.h"
#include "RunConsoleAndCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vistrak;

namespace {

// User plus system time, with both microsecond parts summed before scaling: 2 s + 1 s and 300000 +
// 200000 us give 3.5. With RUSAGE_CHILDREN the kernel counts only children that have ended and
// been waited for, so a running child adds nothing yet.
double CpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Sample {
    double wall = 0, self = 0, child = 0;
};

Sample Bare(const QString& program, const QStringList& args)
{
    // Both counters are cumulative over the process, and the children's already holds the ffmpeg
    // run that made the recording; subtracting these starting values leaves this run's share.
    const double s0 = CpuSeconds(RUSAGE_SELF), c0 = CpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    p.waitForFinished(-1);
    // Braced initialisers are evaluated left to right, so the wall time is read before the two
    // getrusage calls.
    return {t.nsecsElapsed() / 1e9, CpuSeconds(RUSAGE_SELF) - s0, CpuSeconds(RUSAGE_CHILDREN) - c0};
}

Sample Runner(const QString& program, const QStringList& args)
{
    const double s0 = CpuSeconds(RUSAGE_SELF), c0 = CpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    bool done = false;
    // The callback holds `done` by reference, which stays valid because this function does not
    // return until it is set.
    new TRunConsoleAndCaptureThread(
        1, program, args, [&](TRunConsoleAndCaptureThread*, int) { done = true; }, nullptr, nullptr);
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return {t.nsecsElapsed() / 1e9, CpuSeconds(RUSAGE_SELF) - s0, CpuSeconds(RUSAGE_CHILDREN) - c0};
}

// Takes each field's median on its own, so the result may mix figures from different runs. Walls
// of 1.2, 1.0, 1.4, 1.1 and 1.3 sort to index 5 / 2 = 2, giving 1.2. `v` must not be empty.
Sample Median(std::vector<Sample> v)
{
    auto mid = [&](auto field) {
        std::vector<double> x;
        for (const Sample& s : v) x.push_back(s.*field);
        std::sort(x.begin(), x.end());
        return x[x.size() / 2];
    };
    return {mid(&Sample::wall), mid(&Sample::self), mid(&Sample::child)};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString avi = dir.filePath("REC.AVI"), clip = dir.filePath("Front.AVI");
    // 60 s, front 1280x720 and rear 640x360 MJPEG with sound between them.
    // clang-format off
    QProcess::execute("ffmpeg", {"-v", "error", "-nostdin", "-f", "lavfi", "-i",
                                 "testsrc=size=1280x720:rate=30:duration=60", "-f", "lavfi", "-i",
                                 "sine=sample_rate=22050:duration=60", "-f", "lavfi", "-i",
                                 "testsrc2=size=640x360:rate=30:duration=60", "-map", "0:v",
                                 "-map", "1:a", "-map", "2:v", "-c:v", "mjpeg", "-q:v", "5",
                                 "-c:a", "pcm_s16le", avi, "-y"});
    // clang-format on
    const QStringList args = ClipArguments(avi, kFrontStream, clip);

    std::vector<Sample> bare, ours;
    // Alternating the two kinds of run spreads a drift in machine load or file caching over both.
    for (int i = 0; i < 5; ++i) {
        bare.push_back(Bare("ffmpeg", args));
        ours.push_back(Runner("ffmpeg", args));
    }
    const Sample b = Median(bare), o = Median(ours);
    // A sleeping child uses almost no CPU, so `self` here is the cost of starting it and waiting.
    const Sample idle = Runner("sleep", {"2"});

    std::printf("%-40s %10s %12s %12s\n", "", "wall s", "our CPU s", "child CPU s");
    std::printf("%-40s %10.3f %12.4f %12.3f\n", "bare ffmpeg clip copy (floor)", b.wall, b.self, b.child);
    std::printf("%-40s %10.3f %12.4f %12.3f\n", "through the runner", o.wall, o.self, o.child);
    std::printf("%-40s %10.3f %12.4f %12.3f\n", "runner, child sleeps 2 s", idle.wall, idle.self, idle.child);
    std::printf("ratio runner/floor wall: %.2f\n", o.wall / b.wall);
    // Divided by the wall time: 0.004 s of CPU over a 2 s wait prints 0.0020.
    std::printf("our CPU per second of a waiting child: %.4f s/s\n", idle.self / idle.wall);
    return 0;
}
