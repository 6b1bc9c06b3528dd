// vistrak-cli report RECORDING --from T --to T --out DIR ...: the evidence
// package of a range (TEvidencePackageJob) without a window.
#include "CliCommand.h"
#include "EvidenceRun.h"
#include "EvidencePackage.h"
#include "EvidenceSource.h"
#include "TextTables.h"
#include "ToolLocator.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

using namespace vistrak;

constexpr const char* kReportUsage =
    "report RECORDING --from T --to T --out DIR [--channels front|rear|both] [--lang KOR|ENG|JAP] "
    "[--rear REARFILE]";
constexpr const char* kReportHelp =
    "Makes the evidence package of a range of a recording in the new folder DIR: copies of the\n"
    "original recording files (with their modification times), the clip of the range, its GPX,\n"
    "a still of each channel at each end, report.pdf in the chosen language (default ENG) and\n"
    "manifest.sha256, which `sha256sum -c manifest.sha256` checks inside DIR. DIR must not exist;\n"
    "it appears only once the package is complete. --channels defaults to both when the\n"
    "recording has a rear channel.";

int Bad()
{
    std::fprintf(stderr, "usage: vistrak-cli %s\n", kReportUsage);
    return 2;
}

int RunReport(const std::vector<std::string>& args)
{
    QString file, rear, out, lang = kLangENG;
    TEvidenceOptions o;
    o.overlay.time = o.overlay.speed = o.overlay.position = false;
    double from = -1, to = -1;
    bool channelsGiven = false, ok = true;
    for (size_t i = 0; i < args.size() && ok; ++i) {
        const QString a = QString::fromStdString(args[i]);
        const bool hasValue = i + 1 < args.size();
        const QString v = hasValue ? QString::fromStdString(args[i + 1]) : QString();
        if (!a.startsWith("--") && file.isEmpty()) file = a;
        else if (!hasValue) ok = false;
        else {
            ++i;
            if (a == "--from") ok = ParseTimeText(v, &from);
            else if (a == "--to") ok = ParseTimeText(v, &to);
            else if (a == "--channels") ok = channelsGiven = ParseChannels(v, &o.channels);
            else if (a == "--lang") ok = TTextTables::IsLanguageCode(lang = v.toUpper());
            else if (a == "--rear") rear = v;
            else if (a == "--out") out = v;
            else ok = false;
        }
    }
    if (!ok || file.isEmpty() || out.isEmpty() || from < 0 || to < 0 || to <= from) return Bad();
    if (!QFileInfo(file).isFile()) {
        std::fprintf(stderr, "report: no file '%s'\n", qPrintable(file));
        return 2;
    }
    TEvidenceSource source;
    QString why;
    if (!ProbeEvidenceSource(file, cli::RearFileOf(file, rear), &source, &why)) {
        std::fprintf(stderr, "report: %s\n", qPrintable(why));
        return 1;
    }
    if (!channelsGiven && !source.HasRear()) o.channels = TEvidenceChannels::Front;
    o.from = from;
    o.to = to;
    o.output = QFileInfo(out).absoluteFilePath();

    TEvidencePackageJob job(FFmpegToolPath(QCoreApplication::applicationDirPath() + "/"), source, o, lang);
    return cli::RunEvidenceJob("report", job);
}

// Draws a PDF: needs Qt's fonts.
vistrak::cli::CliCommand reportCommand{"report", kReportUsage, &RunReport, kReportHelp, true};

} // namespace
