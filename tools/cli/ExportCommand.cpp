// vistrak-cli export FILE ...: the window's evidence export without a window,
// and vistrak-cli snapshot FILE --at T ...: a still with its position.
#include "ArgReader.h"
#include "CliCommand.h"
#include "EvidenceJob.h"
#include "EvidenceRun.h"
#include "EvidenceSource.h"
#include "PathBytes.h"
#include "Snapshot.h"
#include "ToolLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using namespace vistrak;

// Shown as the command's short usage. Nothing ties it to the option chain in RunExport, so an
// option added there has to be added here and in kExportHelp by hand.
constexpr const char* kExportUsage =
    "export FILE [--from T] [--to T] [--channels front|rear|both|all|LIST] [--layout side|pip] "
    "[--pip-corner top-left|top-right|bottom-left|bottom-right] [--mirror] [--overlay time,speed,position] "
    "[--overlay-corner CORNER] [--unit kmh|mph|knots] [--quality small|standard|high] [--gpx] "
    "[--sound keep|drop] [--rear REARFILE] [--out PATH]";
constexpr const char* kSnapshotUsage =
    "snapshot FILE --at T [--channel front|rear|both|all|LIST] [--format png|jpg] [--rear REARFILE] [--out PATH]";

// These tables go to TArgReader::Choice together with the name and parse functions of the same
// type. A value left out here is not among the choices handed over, even if its parse function
// knows it.
const TEvidenceLayout kAllLayouts[] = {TEvidenceLayout::SideBySide, TEvidenceLayout::PictureInPicture};
const TCorner kAllCorners[] = {TCorner::TopLeft, TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight};
const TQualityPreset kAllQualities[] = {TQualityPreset::Small, TQualityPreset::Standard, TQualityPreset::High};

// Indexes the names without a range check, so unit must be 0, 1 or 2. The order has to match
// ParseUnit: 1 is "mph" here and "mph" gives 1 there.
QString UnitName(int unit)
{
    static const char* const names[] = {"kmh", "mph", "knots"};
    return names[unit];
}

// Takes two spellings of each unit, in lower case only; UnitName gives back just the first, so
// "km/h" becomes 0 and is named "kmh". Unknown text returns false and leaves *unit as it was.
bool ParseUnit(const QString& text, int* unit)
{
    if (text == "kmh" || text == "km/h") *unit = 0;
    else if (text == "mph" || text == "mi/h") *unit = 1;
    else if (text == "knots" || text == "kn") *unit = 2;
    else return false;
    return true;
}

// The units Choice is offered for --unit. Each entry must be a valid index for UnitName.
const int kAllUnits[] = {0, 1, 2};

// The recording's length as a message gives it: "10 s", "62.5 s".
QString Seconds(double s) { return QString::number(std::round(s * 10) / 10) + " s"; }

// The ffmpeg tool beside the program (env/ffmpeg) or on the PATH.
QString Tool() { return FFmpegToolPath(QCoreApplication::applicationDirPath() + "/"); }

// Works in stages, cheapest first: read the arguments, check what needs no file, probe the
// recording, check the range against the real length, split it into parts and run the job. Wrong
// arguments and a missing file end with 2, failures after that with 1.
int RunExport(const std::vector<std::string>& args)
{
    // fromText and toText hold the times for the messages, beside the seconds in o.from and o.to
    // that the checks compare.
    QString file, rear, out, fromText, toText;
    // "all" cannot be turned into channels while reading arguments, because the recording has not
    // been probed yet. The flag carries it to the point where source is known.
    bool allChannels = false;
    TEvidenceOptions o;
    // The overlay starts empty whatever TEvidenceOptions sets by itself, so only items named by
    // --overlay are burnt in.
    o.overlay.time = o.overlay.speed = o.overlay.position = false;
    cli::TArgReader in("export", args);
    while (!in.AtEnd()) {
        const QString a = in.Next();
        QString v;
        if (a == "--mirror") o.pipMirror = true;
        else if (a == "--gpx") o.gpxBeside = true;
        else if (a == "--from") in.Time(a, &o.from, &fromText);
        else if (a == "--to") in.Time(a, &o.to, &toText);
        else if (a == "--channels") {
            QString problem;
            // The && keeps ParseChannelsArgument from running on an empty v when Value got no
            // value; that case is left to the reader.
            if (in.Value(a, &v) && !cli::ParseChannelsArgument(v, &o.channels, &o.setChannels, &allChannels, &problem))
                in.Fail(a + ": " + problem);
        } else if (a == "--layout") in.Choice(a, kAllLayouts, &LayoutName, &ParseLayout, &o.layout);
        else if (a == "--pip-corner") in.Choice(a, kAllCorners, &CornerName, &ParseCorner, &o.pipCorner);
        else if (a == "--overlay-corner") in.Choice(a, kAllCorners, &CornerName, &ParseCorner, &o.overlay.corner);
        else if (a == "--unit") in.Choice(a, kAllUnits, &UnitName, &ParseUnit, &o.overlay.speedUnit);
        else if (a == "--quality") in.Choice(a, kAllQualities, &QualityName, &ParseQuality, &o.quality);
        else if (a == "--overlay") {
            // As with --channels, the text is parsed only if Value succeeded, so a missing value
            // is not also reported as a bad list.
            if (in.Value(a, &v) && !ParseOverlayItems(v, &o.overlay))
                in.Fail(a + ": \"" + v + "\" is not a list of time, speed, position (comma-separated)");
        } else if (a == "--sound") {
            if (in.Value(a, &v) && !ParseSound(v, &o.keepSound))
                in.Fail(a + ": \"" + v + "\" is not one of keep, drop");
        } else if (a == "--rear") in.Value(a, &rear);
        else if (a == "--out") in.Value(a, &out);
        else in.Recording(a, &file);
    }
    // Each check from here on asks Failed() first, so a follow-up complaint does not come on top
    // of the problem already found.
    if (!in.Failed() && file.isEmpty()) in.Fail("no recording given");
    // A negative o.to means no end was given, and the range then has nothing to be compared with.
    if (!in.Failed() && o.to >= 0 && o.to < o.from) in.Fail("--to " + toText + " is before --from " + fromText);
    // Reached with a failure-free reader only when o.to is not before o.from, so equality is the
    // one empty range left. --from 10 --to 10 stops here, --from 20 --to 10 one check earlier.
    if (!in.Failed() && o.to >= 0 && o.to == o.from)
        in.Fail("--to " + toText + " is the same moment as --from " + fromText + ": the range is empty");
    if (in.Failed()) return in.Report();
    // Checked before probing so that a mistyped path gets a plain message and the exit code of a
    // wrong argument, 2, instead of 1 for a probe that failed.
    if (!IsFileAt(file)) {
        std::fprintf(stderr, "export: no file '%s'\n", qPrintable(DisplayName(file)));
        return 2;
    }
    TEvidenceSource source;
    QString why;
    // An explicit --rear goes through RearFileOf too, which prefers it to the name rule. On
    // failure why holds the reason to print.
    if (!ProbeEvidenceSource(file, cli::RearFileOf(file, rear), &source, &why, cli::OtherFilesOf(file))) {
        std::fprintf(stderr, "export: %s\n", qPrintable(why));
        return 1;
    }
    // The probed source now knows its channels, so "all" becomes a concrete list. This must come
    // before o is handed to the job.
    if (allChannels) o.setChannels = source.Channels();
    // A range past the recording's end goes on into the recordings that follow
    // it in its trip; one that is in none of them is refused (a frame's time
    // of leeway at the end).
    const std::vector<TEvidenceSource> recordings = cli::RecordingsOfRange(file, source, o.from, o.to);
    // With one recording this is its own length; with several it is the sum, so two recordings of
    // 60 s allow a range up to 120 s counted from the start of the first.
    const double length = cli::LengthOf(recordings);
    const QString end = recordings.size() > 1 ? "the end of the recording's trip (" + Seconds(length) + ")"
                                              : "the recording's end (" + Seconds(length) + ")";
    // One frame of the front channel: at 30 fps about 0.033 s, so with a length of 60 s --to 60.03
    // passes and --to 60.05 is refused. The lower bound of 1.0 avoids a division by zero for an
    // unknown rate and caps the leeway at one second.
    const double slack = 1.0 / std::max(1.0, source.frontFps);
    // The start gets no leeway, since a range starting exactly at the end holds no picture. A
    // length of 0 tells nothing, so both checks are skipped then.
    if (length > 0 && o.from >= length) in.Fail("--from " + fromText + " is beyond " + end);
    else if (length > 0 && o.to > length + slack) in.Fail("--to " + toText + " is beyond " + end);
    if (in.Failed()) return in.Report();
    std::vector<TEvidencePart> parts;
    if (!SplitEvidenceRange(recordings, o.from, o.to, &parts, &why)) {
        std::fprintf(stderr, "export: %s\n", qPrintable(why));
        return 1;
    }
    // The end is worked out from the parts and not taken from o.to, which may be negative (no end
    // given) or lie slightly past the last frame. From 50 with parts of 10 s in all gives 60. It
    // is needed only for the default name, and must be computed before parts is moved into the
    // job.
    const double last = o.from + EvidenceDuration(parts);
    // No --out means the default name in the current folder, an existing folder means the default
    // name inside it, and any other path is used as the file itself.
    if (out.isEmpty()) out = QDir::current().filePath(DefaultEvidenceName(file, o.from, last));
    else if (QFileInfo(out).isDir()) out = QDir(out).filePath(DefaultEvidenceName(file, o.from, last));
    o.output = out;

    // parts is moved from here and must not be read afterwards.
    TEvidenceJob job(Tool(), std::move(parts), o);
    return cli::RunEvidenceJob("export", job);
}

// Follows the same stages as RunExport, but for one moment of one recording: there is no search
// for following recordings, so a time past the end is refused.
int RunSnapshot(const std::vector<std::string>& args)
{
    QString file, rear, out, format = "png", atText;
    // A negative time marks --at as not given; unlike --from in the export it has no default.
    double at = -1;
    // Only the channel fields of this object are used. It exists so that ParseChannelsArgument and
    // ExportedChannels can serve both commands.
    TEvidenceOptions picked;
    // A still shows the front alone unless told otherwise.
    picked.channels = TEvidenceChannels::Front;
    bool allChannels = false;
    cli::TArgReader in("snapshot", args);
    while (!in.AtEnd()) {
        const QString a = in.Next();
        QString v, problem;
        if (a == "--at") in.Time(a, &at, &atText);
        else if (a == "--channel" || a == "--channels") {
            if (in.Value(a, &v) &&
                !cli::ParseChannelsArgument(v, &picked.channels, &picked.setChannels, &allChannels, &problem))
                in.Fail(a + ": " + problem);
        } else if (a == "--format") {
            // The value is lowered in place inside the condition, so "PNG" is accepted and the
            // later file name gets "png". The order matters: assignment first, then both
            // comparisons on the lowered text.
            if (in.Value(a, &format) && (format = format.toLower()) != "png" && format != "jpg")
                in.Fail(a + ": \"" + format + "\" is not one of png, jpg");
        } else if (a == "--rear") in.Value(a, &rear);
        else if (a == "--out") in.Value(a, &out);
        else in.Recording(a, &file);
    }
    if (!in.Failed() && file.isEmpty()) in.Fail("no recording given");
    if (!in.Failed() && at < 0) in.Fail("--at is missing: the moment of the still (seconds or hh:mm:ss)");
    if (in.Failed()) return in.Report();
    if (!IsFileAt(file)) {
        std::fprintf(stderr, "snapshot: no file '%s'\n", qPrintable(DisplayName(file)));
        return 2;
    }
    TEvidenceSource source;
    QString why;
    if (!ProbeEvidenceSource(file, cli::RearFileOf(file, rear), &source, &why, cli::OtherFilesOf(file))) {
        std::fprintf(stderr, "snapshot: %s\n", qPrintable(why));
        return 1;
    }
    if (allChannels) picked.setChannels = source.Channels();
    // Turns the chosen options into the plain list of channels. It has to follow the line that
    // resolves "all", or the list would miss those channels.
    const std::vector<TChannelName> channels = ExportedChannels(picked);
    // The last picture starts a frame's time before the end.
    if (source.duration > 0 && at >= source.duration) {
        // For a recording of 60 s, --at 60 ends here while --at 59.99 goes on. The earlier
        // Report() has already been passed, so this failure needs its own return.
        in.Fail("--at " + atText + " is beyond the recording's end (" + Seconds(source.duration) + ")");
        return in.Report();
    }
    // --out: a folder for the stills, or with one channel the still's path.
    QList<TSnapshotJob::TShot> shots;
    // One shot for each channel. --out is the still's own path only for a single channel and when
    // it is not an existing folder; with several channels it is taken as a folder, since one path
    // cannot hold them all. A path given in full is used as it is, without FreePath.
    for (const TChannelName c : channels) {
        QString path;
        if (!out.isEmpty() && !QFileInfo(out).isDir() && channels.size() == 1) path = out;
        else  // a name of its own never replaces an earlier still
            path = FreePath(
                QDir(out.isEmpty() ? QDir::currentPath() : out).filePath(SnapshotName(file, at, c, format)));
        // Made absolute, so the paths printed at the end do not depend on the current folder.
        shots << TSnapshotJob::TShot{c, QFileInfo(path).absoluteFilePath()};
    }
    TSnapshotJob job(Tool(), source, at, shots, ReadRecordingGps(file));
    QEventLoop loop;
    bool succeeded = false;
    // The job tells its result by a signal, so the event loop turns it into a blocking call. The
    // connection has to stand before Start(), and the captured locals stay valid because this
    // function does not return until the loop has ended.
    QObject::connect(&job, &TSnapshotJob::finished, &loop, [&](bool s) {
        succeeded = s;
        loop.quit();
    });
    job.Start();
    loop.exec();
    if (!succeeded) {
        std::fprintf(stderr, "snapshot: %s\n", qPrintable(job.ErrorText()));
        return 1;
    }
    // Prints what the job holds as its outputs, one path a line on stdout; errors go to stderr, so
    // a script can read the paths alone.
    for (const auto& shot : job.Shots()) std::printf("%s\n", qPrintable(shot.output));
    return 0;
}

// The values in parentheses are the defaults. Some are set in RunExport (the empty overlay) and
// others come from TEvidenceOptions, so a change of either has to be repeated here.
constexpr const char* kExportHelp =
    "Saves a range of a recording as an MP4 file for evidence, as the window's export\n"
    "does: one channel or several, the overlay of the GPS values burnt into the\n"
    "picture and kept as a subtitle track, and the GPS track beside it. Prints the\n"
    "file made. One channel of one recording without an overlay is copied as\n"
    "recorded (cut at key frames); anything else is encoded anew. Times are seconds\n"
    "(75.5) or [h:]mm:ss[.fff].\n"
    "\n"
    "  --from T        start of the range (0)\n"
    "  --to T          end of the range, after --from (the recording's end); past the\n"
    "                  recording's end the range goes on into the recordings that follow\n"
    "                  it in its trip, and the clip is one file over all of them\n"
    "  --channels C    front, rear or both (both); for a recording of more cameras\n"
    "                  also all, or a list of any of front, rear, interior, left, right,\n"
    "                  left_pillar, right_pillar (comma-separated)\n"
    "  --layout L      two channels side by side, three or more in a grid (side), or\n"
    "                  the others inside the first channel's picture (pip)\n"
    "  --pip-corner P  where the small pictures sit with pip: top-left, top-right,\n"
    "                  bottom-left or bottom-right (bottom-right)\n"
    "  --mirror        the rear picture mirrored left to right, as in a mirror\n"
    "  --overlay LIST  values shown over the picture: any of time, speed, position,\n"
    "                  comma-separated (none); a fix without a recorded time shows none\n"
    "  --overlay-corner P  corner of the overlay, as --pip-corner (bottom-left)\n"
    "  --unit U        speed unit of the overlay: kmh, mph or knots (kmh)\n"
    "  --quality Q     small, standard or high (standard)\n"
    "  --gpx           also writes the range's GPS track as OUTPUT.gpx beside the file\n"
    "  --sound S       keep the front's sound or drop it (cabin talk is private) (keep)\n"
    "  --rear FILE     the rear recording of an MP4 pair (found by its name otherwise)\n"
    "  --out PATH      the file to write, or a folder for the default name\n"
    "                  NAME_mmss-mmss.mp4 (the current folder)\n"
    "\n"
    "A wrong argument is named with what is wrong, and the exit code is 2; a failed\n"
    "export exits with 1.";
constexpr const char* kSnapshotHelp =
    "Saves the picture of a moment of a recording at full resolution, with the GPS fix\n"
    "the window shows at that moment written into its EXIF (position, altitude, speed,\n"
    "and the fix's recorded date and time; a fix without a recorded time gets no date\n"
    "or time). Prints the files made; a second still of the same moment gets a\n"
    "numbered name instead of replacing the first.\n"
    "\n"
    "  --at T          the moment, seconds (75.5) or [h:]mm:ss[.fff]; within the recording\n"
    "  --channel C     front, rear, both, all, or a list as export's --channels (front)\n"
    "  --format F      png or jpg (png)\n"
    "  --rear FILE     the rear recording of an MP4 pair (found by its name otherwise)\n"
    "  --out PATH      the file to write (one channel), or a folder for the default\n"
    "                  names NAME_mm-ss.mmm_CHANNEL.EXT, CHANNEL as FRONT, REAR,\n"
    "                  INTERIOR, LEFT_PILLAR (the current folder)\n"
    "\n"
    "A wrong argument is named with what is wrong, and the exit code is 2; a still\n"
    "that cannot be made exits with 1.";

// Ties name, usage, run function and help together. These objects are the only users of RunExport
// and RunSnapshot in this file.
vistrak::cli::CliCommand exportCommand{"export", kExportUsage, &RunExport, kExportHelp};
vistrak::cli::CliCommand snapshotCommand{"snapshot", kSnapshotUsage, &RunSnapshot, kSnapshotHelp};

}  // namespace
