/*
 * Takes an evidence command from its arguments to a finished output file. The first helpers find
 * the files of the other cameras and read the choice of channels. RecordingsOfRange then adds the
 * trip's following recordings when the wanted time range goes past the first one, and
 * RunEvidenceJob runs the prepared job in an event loop and turns its outcome into an exit code.
 */
#include "EvidenceRun.h"

#include "EvidenceJob.h"
#include "EvidenceSource.h"
#include "NameProfiles.h"
#include "NamingRules.h"
#include "PathBytes.h"
#include "TextTables.h"
#include "TripFollowers.h"

#include <QEventLoop>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace vistrak::cli {

// A rear file given by the user is returned as it is. Otherwise the form of the file name alone
// decides which search is used.
QString RearFileOf(const QString& file, const QString& given)
{
    if (!given.isEmpty()) return given;
    const QFileInfo info(file);
    if (!IsFrontMp4Name(PathToBytes(info.fileName())))
        return PathFromBytes(OtherCameraRearFile(PathToBytes(info.absoluteFilePath()),
                                                 [](const std::string& p) { return IsFileAt(PathFromBytes(p)); }));
    const std::string folder = WithTrailingSep(PathToBytes(info.absolutePath()));
    return PathFromBytes(RearFileFor(DisplayNameForScan(PathToBytes(info.fileName())), folder));
}

TOtherChannelFiles OtherFilesOf(const QString& file)
{
    TOtherChannelFiles files;
    for (const TChannelFile& c : OtherCameraExtraFiles(PathToBytes(QFileInfo(file).absoluteFilePath()),
                                                       [](const std::string& p) { return IsFileAt(PathFromBytes(p)); }))
        files.emplace_back(c.channel, PathFromBytes(c.path));
    return files;
}

bool ParseChannelsArgument(const QString& text, TEvidenceChannels* channels, std::vector<TChannelName>* set, bool* all,
                           QString* problem)
{
    *all = text.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
    // Here neither *channels nor *set is written, so the caller has to look at *all first.
    if (*all) return true;
    if (ParseChannels(text.trimmed(), channels)) {
        // An empty set tells the caller that *channels holds the choice; a list fills the set
        // instead.
        set->clear();
        return true;
    }
    if (ParseChannelList(text, set)) return true;
    *problem = "\"" + text +
               "\" is not one of front, rear, both, all, or a list of front, rear, interior, left, right, "
               "left_pillar, right_pillar (comma-separated)";
    return false;
}

// Times count from the start of the first recording and run on through the following ones; a
// negative `to` sets no end.
std::vector<TEvidenceSource> RecordingsOfRange(const QString& file, const TEvidenceSource& first, double from,
                                               double to)
{
    std::vector<TEvidenceSource> recordings{first};
    // One frame of tolerance: at 30 fps a range ending at 60.02 still fits a recording of 60
    // seconds. A frame rate below 1 counts as 1, so the slack is at most a second.
    const double slack = 1.0 / std::max(1.0, first.frontFps);
    if (from < first.duration && (to < 0 || to <= first.duration + slack)) return recordings;
    TTextTables texts;
    texts.LoadTextTables();
    double end = first.duration;
    for (const TTripFollower& next : TripRecordingsAfter(file, texts)) {
        // With recordings of 60 seconds, a range from 50 to 130 stops after the third, at 180. For
        // a negative `to` only `from` has to be reached.
        if (end >= std::max(from, to)) break;
        TEvidenceSource source;
        QString why;
        if (!ProbeEvidenceSource(next.front, next.rear, &source, &why, OtherFilesOf(next.front)))
            break;  // the trip's readable part ends
        recordings.push_back(source);
        end += source.duration;
    }
    return recordings;
}

double LengthOf(const std::vector<TEvidenceSource>& recordings)
{
    double sum = 0;
    for (const TEvidenceSource& r : recordings) sum += r.duration;
    return sum;
}

// Progress and errors go to stderr, so stdout carries nothing but the output path, printed on
// success.
int RunEvidenceJob(const char* command, TEvidenceJob& job)
{
    const bool terminal = isatty(STDERR_FILENO) != 0;
    QEventLoop loop;
    QObject::connect(&job, &TEvidenceJob::progress, [terminal, command](double fraction, double left) {
        if (!terminal) return;
        // The carriage return redraws the same line, and the trailing spaces cover what a longer
        // text left behind.
        std::fprintf(stderr, "\r%s: %3d%%  %s   ", command, static_cast<int>(fraction * 100),
                     left < 0 ? "" : qPrintable(QString::asprintf("%.0f s left", left)));
        std::fflush(stderr);
    });
    QObject::connect(&job, &TEvidenceJob::finished, &loop, [&loop] { loop.quit(); });
    job.Start();
    // Blocks until the finished signal quits the loop; the job's result is read only after that.
    loop.exec();
    if (terminal) std::fprintf(stderr, "\n");
    if (!job.Succeeded()) {
        std::fprintf(stderr, "%s: %s\n", command, qPrintable(job.ErrorText()));
        return 1;
    }
    std::printf("%s\n", qPrintable(job.Options().output));
    return 0;
}

}  // namespace vistrak::cli
