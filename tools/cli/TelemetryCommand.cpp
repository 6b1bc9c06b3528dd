// vistrak-cli telemetry FILE [--format json|csv|gpx|kml|geojson]: reads one recording's
// telemetry with the reader its extension selects and prints it.
#include "CliCommand.h"
#include "TelemetryFormats.h"
#include "TelemetryReaders.h"

#include <cstdio>
#include <exception>

namespace {

// Turns the arguments into one file name and one format, lets the reader fill a record, and prints
// that record as text. The static object at the end registers the function before main runs; main
// then passes it the arguments after the command name and returns its exit code. Only the
// telemetry goes to stdout, so it can be piped.
int RunTelemetry(const std::vector<std::string>& args)
{
    std::string file, format = "json";
    for (size_t i = 0; i < args.size(); ++i) {
        // A trailing --format without a value fails this test and ends as a bad argument, as does
        // a second file name.
        if (args[i] == "--format" && i + 1 < args.size()) {
            format = args[++i];
        } else if (file.empty() && !args[i].empty() && args[i][0] != '-') {
            file = args[i];
        } else {
            std::fprintf(stderr, "telemetry: bad argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    if (file.empty() ||
        (format != "json" && format != "csv" && format != "gpx" && format != "kml" && format != "geojson")) {
        std::fprintf(stderr, "usage: vistrak-cli telemetry FILE [--format json|csv|gpx|kml|geojson]\n");
        return 2;
    }
    vistrak::TFileData rec;
    std::atomic<int> sensorCount{0};
    vistrak::TReaderEnv env{"", nullptr, &sensorCount};  // no log or trace files
    vistrak::TTelemetryReport report;
    report.file = file;
    // The report only points to rec, which must outlive the call that makes the text.
    report.rec = &rec;
    try {
        // A false result is no error here: it goes into the report and the exit code stays 0.
        report.result = vistrak::ReadTelemetryByExtension(file, rec, env);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "telemetry: %s\n", e.what());
        return 1;
    }
    report.sensorCount = sensorCount.load();
    std::fprintf(stderr, "layout: %s\n", rec.sLayout.empty() ? "none" : rec.sLayout.c_str());
    const std::string text = vistrak::TelemetryText(report, format);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

vistrak::cli::CliCommand telemetryCommand{
    "telemetry", "telemetry FILE [--format json|csv|gpx|kml|geojson]", &RunTelemetry,
    "Reads one recording's telemetry (speed, position, G-sensor) with the reader its\n"
    "extension selects (for MP4 and MOV, after a look at the file's boxes for other\n"
    "cameras' layouts) and prints it to stdout; the layout it found (\"none\" when\n"
    "it found no telemetry) goes to stderr and into the JSON as \"layout\".\n"
    "\n"
    "  --format NAME   json (the default), csv, gpx, kml or geojson"};

}  // namespace
