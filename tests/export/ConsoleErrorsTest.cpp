// What `vistrak-cli export`, `snapshot` and `report` say about a wrong argument: the
// argument, what is wrong with it and the values it takes, with exit code 2 and
// nothing on stdout; and their help explains every option their usage names.
#include "ToolRun.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vistrak::test::Cli;
using vistrak::test::RunTool;
using vistrak::test::ToolRun;

namespace {

// A card of two 4 s recordings; the first is a two-channel AVI.
QString MakeRecording(const QTemporaryDir& dir)
{
    // The length of 4 s is what the cases about the recording's end rely on. The tool prints the
    // paths it made one per line, and the first one is returned.
    const ToolRun r = RunTool(Cli(), {"make-card", dir.path(), "--seconds", "4", "--recordings", "1", "--front",
                                      "96x54", "--rear", "64x36", "--preset", "ultrafast"});
    // An ASSERT cannot be used in a function that returns a value, so a failed run goes on from
    // here. value(0) then gives an empty string if nothing was printed, and the caller's check of
    // the ending stops the test.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts).value(0);
}

}  // namespace

TEST(ConsoleErrors, EachWrongArgumentIsNamedWithWhatIsWrong)
{
    QTemporaryDir dir;
    const QString file = MakeRecording(dir);
    // Nearly every case needs this file, so the test stops here if it was not made.
    ASSERT_TRUE(file.endsWith(".AVI")) << file.toStdString();
    // report draws its PDF with Qt's platform layer, which warns on stderr where
    // the session has no runtime folder; the child gets one.
    QTemporaryDir runtime;
    // The child process inherits this variable. A warning from Qt would add a line to stderr and
    // break the check for exactly two lines below. The folder object lives to the end of the test,
    // so the path stays valid for each run.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    struct Case {
        QStringList args;  // FILE stands for the recording
        QString said;      // the first line on stderr
    };
    // Messages repeat the arguments as they were typed, while the comparison uses the time they
    // mean: 0:02 and 2 are the same moment. Values are checked before missing options are
    // reported, so report with --from x complains about x although --to and --out are absent too.
    // A still at 4 s is refused for a 4 s recording, because the end itself is already outside.
    const Case cases[] = {
        {{"export", "FILE", "--from", "abc"}, R"(export: --from: "abc" is not a time (seconds or hh:mm:ss))"},
        {{"export", "FILE", "--to", "1:75"}, R"(export: --to: "1:75" is not a time (seconds or hh:mm:ss))"},
        {{"export", "FILE", "--from", "3", "--to", "1"}, "export: --to 1 is before --from 3"},
        {{"export", "FILE", "--from", "0:02", "--to", "2"},
         "export: --to 2 is the same moment as --from 0:02: the range is empty"},
        {{"export", "FILE", "--quality", "ultra"}, R"(export: --quality: "ultra" is not one of small, standard, high)"},
        {{"export", "FILE", "--unit", "kph"}, R"(export: --unit: "kph" is not one of kmh, mph, knots)"},
        {{"export", "FILE", "--channels", "sideways"},
         R"(export: --channels: "sideways" is not one of front, rear, both, all, or a list of front, rear, interior, left, right, left_pillar, right_pillar (comma-separated))"},
        {{"export", "FILE", "--layout", "grid"}, R"(export: --layout: "grid" is not one of side, pip)"},
        {{"export", "FILE", "--pip-corner", "middle"},
         R"(export: --pip-corner: "middle" is not one of top-left, top-right, bottom-left, bottom-right)"},
        {{"export", "FILE", "--overlay-corner", "centre"},
         R"(export: --overlay-corner: "centre" is not one of top-left, top-right, bottom-left, bottom-right)"},
        {{"export", "FILE", "--overlay", "time,weather"},
         R"(export: --overlay: "time,weather" is not a list of time, speed, position (comma-separated))"},
        {{"export", "FILE", "--from"}, "export: --from needs a value"},
        {{"export", "FILE", "--colour", "red"}, "export: unknown option --colour"},
        {{"export", "FILE", "FILE"}, R"(export: unexpected argument "FILE" (one recording at a time))"},
        {{"export"}, "export: no recording given"},
        {{"export", "FILE", "--from", "99"}, "export: --from 99 is beyond the recording's end (4 s)"},
        {{"export", "FILE", "--to", "1:30"}, "export: --to 1:30 is beyond the recording's end (4 s)"},
        {{"snapshot", "FILE", "--at", "99"}, "snapshot: --at 99 is beyond the recording's end (4 s)"},
        {{"snapshot", "FILE", "--at", "4"}, "snapshot: --at 4 is beyond the recording's end (4 s)"},
        {{"snapshot", "FILE", "--at", "soon"}, R"(snapshot: --at: "soon" is not a time (seconds or hh:mm:ss))"},
        {{"snapshot", "FILE"}, "snapshot: --at is missing: the moment of the still (seconds or hh:mm:ss)"},
        {{"snapshot", "FILE", "--at", "1", "--format", "gif"}, R"(snapshot: --format: "gif" is not one of png, jpg)"},
        {{"snapshot", "FILE", "--at", "1", "--channel", "front,cabin"},
         R"(snapshot: --channel: "front,cabin" is not one of front, rear, both, all, or a list of front, rear, interior, left, right, left_pillar, right_pillar (comma-separated))"},
        {{"snapshot", "FILE", "--at", "1", "--out"}, "snapshot: --out needs a value"},
        {{"snapshot", "--at", "1"}, "snapshot: no recording given"},
        {{"report", "FILE", "--from", "1", "--to", "2"}, "report: --out is missing: the new folder of the package"},
        {{"report", "FILE", "--to", "2", "--out", "x"},
         "report: --from is missing: the start of the range (seconds or hh:mm:ss)"},
        {{"report", "FILE", "--from", "2", "--to", "1", "--out", "x"},
         "report: --to 1 is not after --from 2: the range is empty"},
        {{"report", "FILE", "--from", "0", "--to", "1", "--out", "x", "--lang", "FRA"},
         R"(report: --lang: "FRA" is not one of KOR, ENG, JAP)"},
        {{"report", "FILE", "--from", "x"}, R"(report: --from: "x" is not a time (seconds or hh:mm:ss))"},
    };
    for (const Case& c : cases) {
        // The table is constant and its arguments are needed unchanged for the failure texts, so
        // the path goes into a copy.
        QStringList args = c.args;
        // The second FILE of a case is the extra argument, shown as given.
        const qsizetype at = args.indexOf("FILE");
        // Only the first FILE is replaced. A case without one, such as export alone, gives -1 and
        // runs as it is.
        if (at >= 0) args[at] = file;
        const ToolRun r = RunTool(Cli(), args);
        const QString what = c.args.join(' ');
        // Skipping empty parts keeps the newline at the end of the output from counting as a line
        // of its own.
        const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(r.code, 2) << what.toStdString();
        // value() gives an empty string where stderr has too few lines, so a silent tool fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(lines.value(0), c.said) << what.toStdString();
        EXPECT_EQ(lines.value(1), "Try \"vistrak-cli help " + c.args[0] + "\" for the options.") << what.toStdString();
        // Exactly the message and the hint: a stray warning or a second complaint about the same
        // call fails here.
        EXPECT_EQ(lines.size(), 2) << what.toStdString() << ": " << r.err.toStdString();
        // Errors stay off stdout, so a script that reads the tool's output does not take a message
        // for a result.
        EXPECT_TRUE(r.out.isEmpty()) << what.toStdString();
    }
}

TEST(ConsoleErrors, HelpExplainsEveryOption)
{
    for (const char* command : {"export", "snapshot", "report"}) {
        const ToolRun r = RunTool(Cli(), {"help", command});
        ASSERT_EQ(r.code, 0) << command;
        const QString text = QString::fromUtf8(r.out);
        const QStringList lines = text.split('\n');
        // The options are collected from this first line alone, so the whole usage has to stand on
        // it. The ASSERT also makes sure that lines[0] exists.
        ASSERT_TRUE(lines.value(0).startsWith(QString("Usage: vistrak-cli ") + command)) << command;
        // Every option of the usage line has a line of its own that explains it.
        QSet<QString> options;
        // The pattern takes two dashes and then small letters or dashes, so it stops at a space or
        // a bracket and leaves the placeholder behind the option out. The set drops options that
        // are named twice.
        for (auto it = QRegularExpression("--[a-z][a-z-]*").globalMatch(lines[0]); it.hasNext();)
            options << it.next().captured(0);
        // Without a lower limit, a usage line with no options would leave the loop below with
        // nothing to check, and the test would pass.
        EXPECT_GE(options.size(), 4) << command;
        for (const QString& option : options) {
            // An explaining line has two spaces, the option, perhaps one placeholder in capitals,
            // then at least two spaces and some text, as in "  --from TIME  start". Since a space
            // must follow the name, the line of --overlay-corner does not count for --overlay. The
            // multiline option lets ^ match at the start of each line instead of only at the start
            // of the text.
            const QRegularExpression explained("^  " + QRegularExpression::escape(option) + "( [A-Z]+)? {2,}\\S",
                                               QRegularExpression::MultilineOption);
            EXPECT_TRUE(explained.match(text).hasMatch()) << command << " " << option.toStdString();
        }
        // "vistrak-cli COMMAND --help" says the same.
        EXPECT_EQ(RunTool(Cli(), {command, "--help"}).out, r.out) << command;
    }
}
