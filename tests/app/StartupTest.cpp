// The program as a process: one copy at a time, and only under its own name.
#include "IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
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

    // The running copy listens for later starts once its window is up.
    bool WaitUntilListening(int ms) const
    {
        const QString socket = runtime.path() + "/VISTRAKEXE-" + QString::number(getuid()) + ".socket";
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(socket)) {
            if (t.elapsed() > ms) return false;
            QThread::msleep(50);
        }
        return true;
    }

    QByteArray Read(const QString& name) const
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

// The program keeps running for the given time (it only ends when its window closes).
bool KeepsRunning(QProcess& p, int ms) { return !p.waitForFinished(ms); }

} // namespace

TEST(Startup, SecondCopyEndsAtOnceAndFirstKeepsRunning)
{
    Install inst;
    const QString exe = inst.Copy("vistrak");
    QProcess first;
    inst.Start(first, exe);
    ASSERT_TRUE(KeepsRunning(first, 1500));
    ASSERT_TRUE(inst.WaitUntilListening(20000));

    QProcess second;
    QElapsedTimer t;
    t.start();
    inst.Start(second, exe);
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_LT(t.elapsed(), 2000) << "the second copy waits for the lock only briefly";
    EXPECT_TRUE(KeepsRunning(first, 300));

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
    EXPECT_TRUE(KeepsRunning(upper, 1500));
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
    // The main window's creation makes the temp folder and deletes the old log.
    for (int i = 0; i < 200 && !QDir(inst.dir.filePath("temp")).exists(); ++i) QThread::msleep(50);
    ASSERT_TRUE(QDir(inst.dir.filePath("temp")).exists());
    // The log goes a moment after the temp folder comes.
    for (int i = 0; i < 100 && QFile::exists(inst.dir.filePath("DebugFile.txt")); ++i) QThread::msleep(50);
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
        ASSERT_TRUE(inst.WaitUntilListening(20000));
        QThread::msleep(1500);  // the web engine has started by now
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
    ASSERT_TRUE(inst.WaitUntilListening(20000));

    QProcess second;
    second.setWorkingDirectory(inst.dir.path());
    inst.Start(second, exe, {"card"});  // a relative path: the running copy has another folder
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);

    // The running copy lists the folder and plays its first recording: the
    // telemetry loader logs that recording.
    QElapsedTimer t;
    t.start();
    QByteArray log;
    while (t.elapsed() < 15000) {
        log = inst.Read("DebugFile.txt");
        if (log.contains("Thread 1: " + card.toUtf8() + "/")) break;
        QThread::msleep(100);
    }
    EXPECT_TRUE(log.contains("Thread 1: " + card.toUtf8() + "/")) << log.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(3000));
}
