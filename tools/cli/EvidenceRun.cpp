#include "EvidenceRun.h"

#include "EvidenceJob.h"
#include "NameProfiles.h"
#include "NamingRules.h"

#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace vistrak::cli {

QString RearFileOf(const QString& file, const QString& given)
{
    if (!given.isEmpty()) return given;
    const QFileInfo info(file);
    if (!IsFrontMp4Name(info.fileName().toStdString()))
        return QString::fromStdString(OtherCameraRearFile(info.absoluteFilePath().toStdString(), [](const std::string& p) {
            return QFileInfo(QString::fromStdString(p)).isFile();
        }));
    const std::string folder = WithTrailingSep(info.absolutePath().toStdString());
    return QString::fromStdString(RearFileFor(DisplayNameForScan(info.fileName().toStdString()), folder));
}

int RunEvidenceJob(const char* command, TEvidenceJob& job)
{
    const bool terminal = isatty(STDERR_FILENO) != 0;
    QEventLoop loop;
    QObject::connect(&job, &TEvidenceJob::progress, [terminal, command](double fraction, double left) {
        if (!terminal) return;
        std::fprintf(stderr, "\r%s: %3d%%  %s   ", command, static_cast<int>(fraction * 100),
                     left < 0 ? "" : qPrintable(QString::asprintf("%.0f s left", left)));
        std::fflush(stderr);
    });
    QObject::connect(&job, &TEvidenceJob::finished, &loop, [&loop] { loop.quit(); });
    job.Start();
    loop.exec();
    if (terminal) std::fprintf(stderr, "\n");
    if (!job.Succeeded()) {
        std::fprintf(stderr, "%s: %s\n", command, qPrintable(job.ErrorText()));
        return 1;
    }
    std::printf("%s\n", qPrintable(job.Options().output));
    return 0;
}

} // namespace vistrak::cli
