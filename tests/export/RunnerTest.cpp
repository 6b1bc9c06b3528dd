/*
 * Tests the console runner against real child processes, mostly small sh scripts. EventLog.Start
 * creates a runner whose three callbacks append to the log; each test then lets the event loop run
 * through WaitFor until a completion arrives or the runner has deleted itself, and only then
 * checks the log. Where timing matters, a script polls for a file that the test creates at the
 * chosen moment, so the order of events does not depend on speed. The last test watches processes
 * through /proc to see which of them outlive a killed parent.
 */
#include "RunConsoleAndCapture.h"
#include "WaitFor.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#include <csignal>
#include <sys/types.h>

using namespace vistrak;
using vistrak::test::WaitFor;

namespace {

// Records every event of the runners it starts.
struct EventLog {
    std::vector<std::pair<int, QByteArray>> pieces;
    std::vector<std::pair<int, QByteArray>> wholes;
    std::vector<int> completions;
    std::vector<std::string> order;  // "data", "all", "complete"
    std::function<void(const QByteArray&)> onPiece;

    // A runner deletes itself when it is done, so callers get a QPointer, which turns null at that
    // moment, and never delete it themselves.
    QPointer<TRunConsoleAndCaptureThread> Start(int number, const QString& program, const QStringList& args)
    {
        return new TRunConsoleAndCaptureThread(
            number, program, args,
            [this](TRunConsoleAndCaptureThread*, int n) {
                completions.push_back(n);
                order.push_back("complete");
            },
            [this](TRunConsoleAndCaptureThread*, int n, const QByteArray& d) {
                pieces.emplace_back(n, d);
                order.push_back("data");
                if (onPiece) onPiece(d);
            },
            [this](TRunConsoleAndCaptureThread* s, int n, const QByteArray& d) {
                // The whole output handed to the callback must equal what the runner itself
                // reports at that time.
                EXPECT_EQ(d, s->AllOutput());
                wholes.emplace_back(n, d);
                order.push_back("all");
            });
    }
    QByteArray Joined() const
    {
        QByteArray all;
        for (const auto& p : pieces) all += p.second;
        return all;
    }
};

}  // namespace

TEST(Runner, CrCrLfInOnePieceArrivesAsCrLf)
{
    EventLog log;
    QPointer<TRunConsoleAndCaptureThread> r = log.Start(7, "sh", {"-c", "printf 'a\\r\\r\\nb\\r\\r\\n'"});
    // Waiting for the null pointer as well shows that the runner goes away after its completion.
    ASSERT_TRUE(WaitFor([&] { return !log.completions.empty() && r.isNull(); }));
    ASSERT_EQ(log.wholes.size(), 1u);
    EXPECT_EQ(log.wholes[0], std::make_pair(7, QByteArray("a\r\nb\r\n")));
    EXPECT_EQ(log.Joined(), "a\r\nb\r\n");
    for (const auto& p : log.pieces) EXPECT_EQ(p.first, 7);
    EXPECT_EQ(log.completions, std::vector<int>{7});
    EXPECT_EQ(log.order.back(), "complete");
    // The whole output comes right before the completion, so a completion handler can rely on
    // having it.
    EXPECT_EQ(log.order[log.order.size() - 2], "all");
}

TEST(Runner, CrPairSplitAcrossPiecesStays)
{
    QTemporaryDir dir;
    const QString go = dir.filePath("go");
    EventLog log;
    // The second half is written only after the first piece has been handed over.
    log.onPiece = [&](const QByteArray&) {
        QFile f(go);
        f.open(QIODevice::WriteOnly);
    };
    // The argument after the script becomes $0, here the path of the file to wait for. The shell
    // writes "a\r", polls until onPiece has created the file, then writes "\rb", which forces two
    // separate pieces.
    log.Start(1, "sh", {"-c", "printf 'a\\r'; while [ ! -e \"$0\" ]; do sleep 0.02; done; printf '\\rb'", go});
    ASSERT_TRUE(WaitFor([&] { return !log.completions.empty(); }));
    ASSERT_EQ(log.pieces.size(), 2u);
    EXPECT_EQ(log.pieces[0].second, "a\r");
    EXPECT_EQ(log.pieces[1].second, "\rb");
    EXPECT_EQ(log.wholes.at(0).second, "a\r\rb");
}

TEST(Runner, NoOutputGivesOnlyCompletion)
{
    struct Case {
        QString program;
        QStringList args;
        bool started;
    };
    // One tool that runs but prints nothing, one program that does not exist, and one call with
    // neither program nor arguments. All three must complete once with their number and without a
    // whole-output event.
    const Case cases[] = {
        {"sh", {"-c", "exit 0"}, true},
        {"/nonexistent/tool", {"-x"}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        EventLog log;
        // Both start as true, so the cases that cannot start pass only if the callback really
        // reports false.
        bool started = true, succeeded = true;
        auto* r = new TRunConsoleAndCaptureThread(
            3, c.program, c.args,
            [&](TRunConsoleAndCaptureThread* s, int n) {
                log.completions.push_back(n);
                started = s->Started();
                succeeded = s->Succeeded();
            },
            nullptr, [&](TRunConsoleAndCaptureThread*, int n, const QByteArray& d) { log.wholes.emplace_back(n, d); });
        QPointer<TRunConsoleAndCaptureThread> alive(r);
        // Nothing is reported before the creator gets control back.
        EXPECT_TRUE(log.completions.empty());
        // The completion callback runs before the runner is deleted, so its results can be checked
        // once the pointer is null.
        ASSERT_TRUE(WaitFor([&] { return alive.isNull(); })) << c.program.toStdString();
        EXPECT_EQ(log.completions, std::vector<int>{3});
        EXPECT_TRUE(log.wholes.empty());
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(succeeded, c.started);
    }
}

TEST(Runner, ErrorOutputAndExitCodeOfAFailingTool)
{
    EventLog log;
    // The starting values are the opposite of what is expected, so a callback that sets nothing
    // cannot pass.
    int exitCode = 0;
    bool succeeded = true;
    new TRunConsoleAndCaptureThread(
        1, "sh", {"-c", "echo out; echo oops >&2; exit 3"},
        [&](TRunConsoleAndCaptureThread* s, int n) {
            log.completions.push_back(n);
            exitCode = s->ExitCode();
            succeeded = s->Succeeded();
        },
        nullptr, [&](TRunConsoleAndCaptureThread*, int n, const QByteArray& d) { log.wholes.emplace_back(n, d); });
    ASSERT_TRUE(WaitFor([&] { return !log.completions.empty(); }));
    ASSERT_EQ(log.wholes.size(), 1u);
    EXPECT_EQ(log.wholes[0].second, "out\noops\n");  // standard error merged in order
    EXPECT_EQ(exitCode, 3);
    EXPECT_FALSE(succeeded);
}

TEST(Runner, ProgramFromFirstParameterAndArgumentsStayWhole)
{
    EventLog log;
    // With an empty program name the first argument, printf, is run. It repeats the format "%s|"
    // for each of the four arguments left, so a bar marks where each one ended. Spaces, quotes,
    // the semicolon and $(touch y) come back unchanged because no shell interprets them.
    log.Start(2, "", {"printf", "%s|", "a b", "'q'\"", ";x", "$(touch y)"});
    ASSERT_TRUE(WaitFor([&] { return !log.completions.empty(); }));
    ASSERT_EQ(log.wholes.size(), 1u);
    EXPECT_EQ(log.wholes[0].second, "a b|'q'\"|;x|$(touch y)|");
}

TEST(Runner, SeveralRunAtOnce)
{
    QTemporaryDir dir;
    const QString go = dir.filePath("go");
    EventLog log;
    std::vector<QPointer<TRunConsoleAndCaptureThread>> runners;
    // Each child waits for a file that appears only once all three have started.
    for (int n = 1; n <= 3; ++n)
        runners.push_back(log.Start(
            n, "sh", {"-c", "while [ ! -e \"$0\" ]; do sleep 0.02; done; echo done $1", go, QString::number(n)}));
    // Gives an early completion the chance to be delivered; without this pass the empty list below
    // would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.completions.empty());
    QFile f(go);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(WaitFor([&] { return log.completions.size() == 3; }));
    std::vector<int> numbers = log.completions;
    // The children may finish in any order.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    for (const auto& [n, d] : log.wholes) EXPECT_EQ(d, "done " + QByteArray::number(n) + "\n");
}

namespace {

// The fields of /proc/PID/stat after the command name; empty once the process is gone.
QByteArray StatAfterName(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = stat.readAll();
    // The command name stands in brackets and may itself contain spaces or brackets, so the last
    // closing one is its end. From "12 (a) b) S 1" the result is "S 1", which begins with the
    // state letter.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 ? QByteArray() : text.mid(close + 2);
}

// Gone, or ended and waiting for its new parent to reap it.
bool Ended(qint64 pid)
{
    const QByteArray rest = StatAfterName(pid);
    // State Z is a zombie: the process has ended but its entry stays until a parent collects it.
    return rest.isEmpty() || rest.startsWith('Z');
}

QByteArray CommandName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

}  // namespace

// A program killed while its tool works takes the tool with it: the helper runs
// ffmpeg on endless work through the runner and, beside it, as a bare QProcess;
// once the helper is killed the runner's tool ends, the bare one goes on alone.
TEST(Runner, ToolEndsWithAKilledParent)
{
    QProcess helper;
    helper.start(QStringLiteral(VISTRAK_BIN_DIR "/test_export_orphan_helper"));
    // A helper that exits early also ends the wait; the line read is then empty and the count of
    // ids below fails.
    ASSERT_TRUE(WaitFor([&] { return helper.canReadLine() || helper.state() == QProcess::NotRunning; }));
    const QList<QByteArray> pids = helper.readLine().trimmed().split(' ');
    ASSERT_EQ(pids.size(), 2);
    const qint64 runnerTool = pids[0].toLongLong(), bareTool = pids[1].toLongLong();
    ASSERT_GT(runnerTool, 0);
    // The id is passed to kill below, where 0 would signal the test's own process group; QProcess
    // gives 0 for a process that is not running.
    ASSERT_GT(bareTool, 0);
    // Both have become the tool (not a fork still on its way to it).
    ASSERT_TRUE(WaitFor([&] { return CommandName(runnerTool) == "ffmpeg" && CommandName(bareTool) == "ffmpeg"; }));
    // SIGKILL cannot be caught, so the helper gets no chance to stop its children and the runner's
    // tool has to end without its help.
    ASSERT_EQ(::kill(pid_t(helper.processId()), SIGKILL), 0);
    EXPECT_TRUE(WaitFor([&] { return Ended(runnerTool); }));
    EXPECT_FALSE(Ended(bareTool)) << "the bare tool should have gone on: the test shows nothing";
    ::kill(pid_t(bareTool), SIGKILL);
    // The bare tool works endlessly and has lost its parent, so the test must end it itself.
    EXPECT_TRUE(WaitFor([&] { return Ended(bareTool); }));
    helper.waitForFinished();
}
