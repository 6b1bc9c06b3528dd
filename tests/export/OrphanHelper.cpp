// Helper of RunnerTest: starts the ffmpeg tool on endless work twice, once
// through the project's runner and once as a bare QProcess, prints both process
// ids on one line and waits to be killed.
#include "RunConsoleAndCapture.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Real-time reading of a small test picture: the tool runs until stopped, with little CPU.
    const QStringList args{"-v", "error", "-re", "-f", "lavfi", "-i", "testsrc=size=64x36:rate=5", "-f", "null", "-"};
    auto* runner = new vistrak::TRunConsoleAndCaptureThread(0, "ffmpeg", args, nullptr, nullptr, nullptr, &app);
    QProcess bare;
    bare.start("ffmpeg", args);
    std::printf("%lld %lld\n", static_cast<long long>(runner->ProcessId()), static_cast<long long>(bare.processId()));
    std::fflush(stdout);
    return app.exec();
}
