// The program as a process: one copy at a time, and only under its own name.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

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
        return target;
    }

    void Start(QProcess& p, const QString& exe) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        p.setProcessEnvironment(env);
        p.start(exe, {});
        p.waitForStarted();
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
    EXPECT_FALSE(QFile::exists(inst.dir.filePath("DebugFile.txt")));
    p.terminate();
    p.waitForFinished(3000);
}
