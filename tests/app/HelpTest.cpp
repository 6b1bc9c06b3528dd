// --help, --version and unknown options of both programs, as processes: asked-for
// help on stdout with exit code 0, a wrong option or command on stderr with exit code 2.
#include "Version.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// What one finished run left behind: its exit code and the two output streams, kept apart so a
// test can tell which one a text went to.
struct TRun {
    int code = -1;
    QString out, err;
};

// Blocks until the program ends, at most 20 seconds. A timeout is recorded as a test failure, yet
// a result is still returned, so the caller's checks run as well.
TRun RunProgram(const char* program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces any platform set in the caller's environment, so the viewer needs no display here.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VISTRAK_BIN_DIR "/") + program, args);
    // An ASSERT would not compile here, since it returns without a value.
    EXPECT_TRUE(p.waitForFinished(20000)) << program << " " << args.join(' ').toStdString();
    // Only a program still running after the timeout gets here; it is killed and waited for so
    // that it does not outlive the test.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(3000);
    }
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

}  // namespace

TEST(Help, BothProgramsAnswerInTheMannerOfLinuxTools)
{
    const QString version = QStringLiteral(VISTRAK_VERSION);
    const struct {
        const char* program;
        QStringList args;
        int code;
        // Matched as a substring, so a case quotes just one telling piece of the output.
        QString inOut;  // text the stdout holds (empty: stdout is empty)
        QString inErr;  // text the stderr holds (empty: stderr is empty)
    } cases[] = {
        {"vistrak", {"--help"}, 0, "Usage: vistrak [OPTION]... [PATH]", ""},
        {"vistrak", {"-h"}, 0, "--version", ""},
        {"vistrak", {"--version"}, 0, "vistrak " + version + "\n", ""},
        {"vistrak", {"-platform", "offscreen", "-V"}, 0, "vistrak " + version, ""},
        {"vistrak", {"--frobnicate"}, 2, "", "unknown option '--frobnicate'"},
        {"vistrak", {"-x"}, 2, "", "Usage: vistrak"},
        {"vistrak-cli", {"--help"}, 0, "vistrak-cli make-card DIR", ""},
        {"vistrak-cli", {"help"}, 0, "vistrak-cli telemetry FILE", ""},
        {"vistrak-cli", {"--version"}, 0, "vistrak-cli " + version + "\n", ""},
        {"vistrak-cli", {"help", "scan"}, 0, "--filter CODE", ""},
        {"vistrak-cli", {"scan", "--help"}, 0, "a backslash is written \\\\, a tab \\t, a line feed \\n", ""},
        {"vistrak-cli", {"telemetry", "--help"}, 0, "Usage: vistrak-cli telemetry FILE", ""},
        {"vistrak-cli", {"make-card", "-h"}, 0, "--recordings N", ""},
        {"vistrak-cli", {}, 2, "", "Usage: vistrak-cli COMMAND"},
        {"vistrak-cli", {"--bogus"}, 2, "", "unknown option '--bogus'"},
        {"vistrak-cli", {"bogus"}, 2, "", "unknown command 'bogus'"},
        {"vistrak-cli", {"help", "bogus"}, 2, "", "unknown command 'bogus'"},
    };
    for (const auto& c : cases) {
        // Names the command line in each failure of this round, those inside RunProgram included.
        SCOPED_TRACE(std::string(c.program) + " " + c.args.join(' ').toStdString());
        const TRun r = RunProgram(c.program, c.args);
        EXPECT_EQ(r.code, c.code);
        // Every string contains the empty one, so silence needs a check of its own: for
        // "--frobnicate" stdout must hold nothing.
        if (c.inOut.isEmpty()) EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        else EXPECT_TRUE(r.out.contains(c.inOut)) << r.out.toStdString();
        if (c.inErr.isEmpty()) EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        else EXPECT_TRUE(r.err.contains(c.inErr)) << r.err.toStdString();
    }
}
