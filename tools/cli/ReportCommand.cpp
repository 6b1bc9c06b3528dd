// vistrak-cli report RECORDING --from T --to T --out DIR ...: the evidence
// package of a range (TEvidencePackageJob) without a window.
#include "ArgReader.h"
#include "CliCommand.h"
#include "EvidencePackage.h"
#include "EvidenceRun.h"
#include "EvidenceSource.h"
#include "PathBytes.h"
#include "TextTables.h"
#include "ToolLocator.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

using namespace vistrak;

// --from, --to and --out stand without brackets because RunReport refuses to run without them.
constexpr const char* kReportUsage =
    "report RECORDING --from T --to T --out DIR [--channels front|rear|both|all|LIST] [--lang KOR|ENG|JAP] "
    "[--rear REARFILE]";
constexpr const char* kReportHelp =
    "Makes the evidence package of a range of a recording in the new folder DIR: copies of the\n"
    "original recording files (with their modification times), the clip of the range, its GPX,\n"
    "a still of each channel at each end, report.pdf and manifest.sha256, which\n"
    "`sha256sum -c manifest.sha256` checks inside DIR. Prints DIR once made.\n"
    "\n"
    "  --from T        start of the range: seconds (75.5) or [h:]mm:ss[.fff]\n"
    "  --to T          end of the range, after --from; past the recording's end the range\n"
    "                  goes on into the recordings that follow it in its trip (all of their\n"
    "                  files are copied, and the clip is one file over them)\n"
    "  --out DIR       the package's folder: it must not exist yet, and appears only once\n"
    "                  the package is complete (a failed or cancelled one leaves nothing)\n"
    "  --channels C    front, rear, both, all, or a list as export's --channels (both\n"
    "                  when the recording has a rear channel)\n"
    "  --lang CODE     language of the report: KOR, ENG or JAP (ENG)\n"
    "  --rear FILE     the rear recording of an MP4 pair (found by its name otherwise)\n"
    "\n"
    "A wrong argument is named with what is wrong, and the exit code is 2; a package\n"
    "that cannot be made exits with 1.";

// Differs from the export in that the range and the folder must be given. It reads and checks the
// arguments, probes the recording, splits the range over the trip and hands the parts to the
// package job, whose result becomes the exit code.
int RunReport(const std::vector<std::string>& args)
{
    QString file, rear, out, lang = kLangENG, fromText, toText;
    TEvidenceOptions o;
    // No option of this command turns an overlay on, so the clip shows none whatever the defaults
    // of TEvidenceOptions are.
    o.overlay.time = o.overlay.speed = o.overlay.position = false;
    // -1 marks a time as not given. They are kept apart from o, whose own values could not tell a
    // missing option from a default.
    double from = -1, to = -1;
    // channelsGiven separates a choice of the user from the default, which may still be narrowed
    // once the recording is known.
    bool channelsGiven = false, allChannels = false;
    cli::TArgReader in("report", args);
    while (!in.AtEnd()) {
        const QString a = in.Next();
        if (a == "--from") in.Time(a, &from, &fromText);
        else if (a == "--to") in.Time(a, &to, &toText);
        else if (a == "--channels") {
            QString v, problem;
            channelsGiven = in.Value(a, &v);
            if (channelsGiven && !cli::ParseChannelsArgument(v, &o.channels, &o.setChannels, &allChannels, &problem))
                in.Fail(a + ": " + problem);
        } else if (a == "--lang") {
            // The code is raised to upper case in place, so "kor" passes the check and the job
            // gets "KOR".
            if (in.Value(a, &lang) && !TTextTables::IsLanguageCode(lang = lang.toUpper()))
                in.Fail(a + ": \"" + lang + "\" is not one of KOR, ENG, JAP");
        } else if (a == "--rear") in.Value(a, &rear);
        else if (a == "--out") in.Value(a, &out);
        else in.Recording(a, &file);
    }
    // The checks run in a fixed order and only the first problem counts: with neither --from nor
    // --out given, the message is about --from.
    if (!in.Failed() && file.isEmpty()) in.Fail("no recording given");
    if (!in.Failed() && from < 0) in.Fail("--from is missing: the start of the range (seconds or hh:mm:ss)");
    if (!in.Failed() && to < 0) in.Fail("--to is missing: the end of the range (seconds or hh:mm:ss)");
    if (!in.Failed() && out.isEmpty()) in.Fail("--out is missing: the new folder of the package");
    // Covers a reversed range and an empty one alike: both 20 to 10 and 10 to 10 end here. The
    // missing times are ruled out before, so both texts are filled in the message.
    if (!in.Failed() && to <= from)
        in.Fail("--to " + toText + " is not after --from " + fromText + ": the range is empty");
    if (in.Failed()) return in.Report();
    // Returns 2 like a wrong argument; from the probe on, failures return 1.
    if (!IsFileAt(file)) {
        std::fprintf(stderr, "report: no file '%s'\n", qPrintable(DisplayName(file)));
        return 2;
    }
    TEvidenceSource source;
    QString why;
    if (!ProbeEvidenceSource(file, cli::RearFileOf(file, rear), &source, &why, cli::OtherFilesOf(file))) {
        std::fprintf(stderr, "report: %s\n", qPrintable(why));
        return 1;
    }
    // Without a rear channel the default would ask for a picture that is not there, so it is
    // narrowed to the front. An explicit --channels is left as it was typed.
    if (!channelsGiven && !source.HasRear()) o.channels = TEvidenceChannels::Front;
    // Possible only after the probe, which finds out what channels the recording has.
    if (allChannels) o.setChannels = source.Channels();
    o.from = from;
    o.to = to;
    // The folder is fixed as an absolute path, independent of the current folder while the job
    // runs.
    o.output = QFileInfo(out).absoluteFilePath();
    // Past the recording's end the range goes on into the recordings of its trip.
    std::vector<TEvidencePart> parts;
    // Times count from the start of the named recording even when the range runs on: with
    // recordings of 60 s, 50 to 70 takes the last 10 s of the first and the first 10 s of the
    // next. A range that cannot be split is reported with the reason in why.
    if (!SplitEvidenceRange(cli::RecordingsOfRange(file, source, from, to), from, to, &parts, &why)) {
        std::fprintf(stderr, "report: %s\n", qPrintable(why));
        return 1;
    }

    // parts is moved into the job and is not to be used after this line.
    TEvidencePackageJob job(FFmpegToolPath(QCoreApplication::applicationDirPath() + "/"), std::move(parts), o, lang);
    return cli::RunEvidenceJob("report", job);
}

// Draws a PDF: needs Qt's fonts.
vistrak::cli::CliCommand reportCommand{"report", kReportUsage, &RunReport, kReportHelp, true};

}  // namespace
