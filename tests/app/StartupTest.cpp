// The program as a process: one copy at a time, and only under its own name.
#include "CaughtSignals.h"
#include "IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

namespace {

struct Install {
    QTemporaryDir dir;
    QTemporaryDir runtime;  // a lock folder of this test's own

    // Copies the built program into a folder of its own under the given name.
    QString Copy(const QString& name) const
    {
        const QString target = dir.filePath(name);
        QFile::copy(QStringLiteral(VISTRAK_BIN_DIR "/vistrak"), target);
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
        QDir().mkpath(dir.filePath("env"));
        // The map page and its library, so that the web engine starts as it does in use.
        for (const char* f : {"map.html", "gmap_ufo.png"})
            QFile::copy(QStringLiteral(VISTRAK_BIN_DIR "/") + f, dir.filePath(f));
        QFile::link(QFileInfo(QStringLiteral(VISTRAK_BIN_DIR "/leaflet")).canonicalFilePath(), dir.filePath("leaflet"));
        return target;
    }

    void Start(QProcess& p, const QString& exe, const QStringList& args = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        p.setProcessEnvironment(env);
        p.start(exe, args);
        p.waitForStarted();
    }

    QString Socket() const { return runtime.path() + "/VISTRAKEXE-" + QString::number(getuid()) + ".socket"; }

    // The running copy listens for later starts once its window is up: true when
    // p listens, false when it ends first or does not listen within ms.
    bool WaitUntilListening(QProcess& p, int ms) const
    {
        const bool settled = QTest::qWaitFor(
            [&] { return QFileInfo::exists(Socket()) || p.state() != QProcess::Running; }, ms);
        return settled && p.state() == QProcess::Running && QFileInfo::exists(Socket());
    }

    // The running copy takes a request of its own (an empty one: come to the front)
    // and answers it, after whatever it was handed before.
    bool Answers() const
    {
        QLocalSocket socket;
        socket.connectToServer(Socket());
        if (!socket.waitForConnected(5000)) return false;
        socket.write("\n");
        if (!socket.waitForBytesWritten(5000) || !socket.waitForReadyRead(5000)) return false;
        return socket.readAll().startsWith("ok");
    }

    QByteArray Read(const QString& name) const
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

}  // namespace

TEST(Startup, SecondCopyEndsAtOnceAndFirstKeepsRunning)
{
    Install inst;
    const QString exe = inst.Copy("vistrak");
    QProcess first;
    inst.Start(first, exe);
    ASSERT_TRUE(inst.WaitUntilListening(first, 20000));

    QProcess second;
    QElapsedTimer t;
    t.start();
    inst.Start(second, exe);
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_LT(t.elapsed(), 2000) << "the second copy waits for the lock only briefly";
    // The first copy took the second's request and goes on: it answers one after it.
    EXPECT_TRUE(inst.Answers());
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    first.waitForFinished(3000);
}

TEST(Startup, OnlyItsOwnNameRuns)
{
    Install inst;
    QProcess other;
    inst.Start(other, inst.Copy("player"));
    ASSERT_TRUE(other.waitForFinished(5000));
    EXPECT_EQ(other.exitCode(), 0);

    QProcess upper;  // the name is compared upper-cased
    inst.Start(upper, inst.Copy("VISTRAK"));
    EXPECT_TRUE(inst.WaitUntilListening(upper, 20000));
    upper.terminate();
    upper.waitForFinished(3000);
}

TEST(Startup, EachRunStartsAFreshLog)
{
    Install inst;
    const QString exe = inst.Copy("vistrak");
    QFile log(inst.dir.filePath("DebugFile.txt"));
    log.open(QIODevice::WriteOnly);
    log.write("line of an earlier run\r\n");
    log.close();
    QProcess p;
    inst.Start(p, exe);
    // The main window's creation makes the temp folder and deletes the old log;
    // the program listens for later starts after its windows are made.
    ASSERT_TRUE(inst.WaitUntilListening(p, 20000));
    ASSERT_TRUE(QDir(inst.dir.filePath("temp")).exists());
    EXPECT_FALSE(QFile::exists(inst.dir.filePath("DebugFile.txt"))) << inst.Read("DebugFile.txt").toStdString();
    p.terminate();
    p.waitForFinished(3000);
}

TEST(Startup, QuitSignalsCloseLikeTheCloseButton)
{
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Install inst;
        const QString exe = inst.Copy("vistrak");
        const QByteArray conf = "; mine\n[CONF]\nSPEED=1\n[LANG]\nDEFAULT=ENG\n[USER]\nVOLUME=77\n";
        QFile f(inst.dir.filePath("env/conf.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conf);
        f.close();
        QProcess p;
        inst.Start(p, exe);
        ASSERT_TRUE(inst.WaitUntilListening(p, 20000));
        // The web engine, started with the windows, sets the quit signals back to
        // their defaults; the program's own handlers go in again after it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return CatchesSignals(p, {SIGTERM, SIGINT, SIGHUP}); }, 20000));
        ASSERT_EQ(p.state(), QProcess::Running);
        QElapsedTimer t;
        t.start();
        ::kill(static_cast<pid_t>(p.processId()), c.signal);
        const bool ended = p.waitForFinished(2000);
        const qint64 took = t.elapsed();
        if (!ended) {
            p.kill();
            p.waitForFinished(3000);
        }
        ASSERT_TRUE(ended) << "still running 2 s after the signal";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        // Settings kept: the file is whole, with the values and the comment it had.
        const vistrak::TIniFile ini(inst.dir.filePath("env/conf.ini"));
        EXPECT_EQ(ini.ReadInteger("CONF", "SPEED", -1), 1);
        EXPECT_EQ(ini.ReadString("LANG", "DEFAULT", ""), "ENG");
        EXPECT_EQ(ini.ReadInteger("USER", "VOLUME", -1), 77);
        EXPECT_TRUE(inst.Read("env/conf.ini").startsWith("; mine\n"));
        std::cout << c.name << " ended in " << took << " ms\n";
    }
}

TEST(Startup, SecondStartHandsItsFolderToTheRunningCopy)
{
    Install inst;
    const QString exe = inst.Copy("vistrak");
    const QString card = inst.dir.filePath("card");
    QProcess make;
    make.start(QStringLiteral(VISTRAK_BIN_DIR "/vistrak-cli"),
               {"make-card", card, "--seconds", "1", "--recordings", "1"});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    QProcess first;
    inst.Start(first, exe);
    ASSERT_TRUE(inst.WaitUntilListening(first, 20000));

    QProcess second;
    second.setWorkingDirectory(inst.dir.path());
    inst.Start(second, exe, {"card"});  // a relative path: the running copy has another folder
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);

    // The running copy lists the folder and plays its first recording: the
    // telemetry loader logs that recording.
    QByteArray log;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (log = inst.Read("DebugFile.txt")).contains("Thread 1: " + card.toUtf8() + "/"); }, 15000))
        << log.toStdString();

    // A folder named with a byte that is not UTF-8, given as bytes (a shell
    // passes them; Qt's own process class cannot), at start and handed over.
    const QByteArray odd = QFile::encodeName(inst.dir.path()) + "/card\xff";
    ASSERT_EQ(std::rename(QFile::encodeName(card).constData(), odd.constData()), 0);
    struct RenameBackAtEnd {  // Qt cannot remove it under that name
        QByteArray from, to;
        ~RenameBackAtEnd() { std::rename(from.constData(), to.constData()); }
    } back{odd, QFile::encodeName(card)};
    QProcess third;
    third.setWorkingDirectory(inst.dir.path());
    inst.Start(third, "/bin/sh", {"-c", "exec \"$0\" \"$(printf 'card\\377')\"", exe});
    ASSERT_TRUE(third.waitForFinished(5000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return (log = inst.Read("DebugFile.txt")).contains("Thread 1: " + odd + "/"); }, 15000))
        << log.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(3000));

    // The first copy, started with it (the earlier log goes).
    ASSERT_TRUE(QFile::remove(inst.dir.filePath("DebugFile.txt")));
    QProcess fourth;
    fourth.setWorkingDirectory(inst.dir.path());
    inst.Start(fourth, "/bin/sh", {"-c", "exec \"$0\" \"$(printf 'card\\377')\"", exe});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return (log = inst.Read("DebugFile.txt")).contains("Thread 1: " + odd + "/"); }, 15000))
        << log.toStdString();
    fourth.terminate();
    EXPECT_TRUE(fourth.waitForFinished(3000));
}

// A path that is not there, given at start or handed to the running copy, is said
// with the media dialog's message for a chosen source that cannot be found (the
// log names the path).
TEST(Startup, MissingPathIsSaidAsForAChosenSource)
{
    Install inst;
    const QString exe = inst.Copy("vistrak");
    QFile conf(inst.dir.filePath("env/conf.ini"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[CONF]\nSPEED=0\n[LANG]\nDEFAULT=ENG\n");
    conf.close();
    const QString atStart = inst.dir.filePath("no such card");
    const QString handed = inst.dir.filePath("gone/20190522_123456_F.MP4");

    QProcess first;
    inst.Start(first, exe, {atStart});
    ASSERT_TRUE(inst.WaitUntilListening(first, 20000));
    QByteArray log;
    auto logged = [&](const QString& path) {
        return QTest::qWaitFor(
            [&] {
                return (log = inst.Read("DebugFile.txt")).contains("Selected file does not exists. " + path.toUtf8());
            },
            15000);
    };
    EXPECT_TRUE(logged(atStart)) << log.toStdString();

    QProcess second;
    inst.Start(second, exe, {handed});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(logged(handed)) << log.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();  // the messages are still open
    first.waitForFinished(3000);
}
