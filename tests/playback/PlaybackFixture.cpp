/*
 * Runs the program's real windows in a temporary folder and feeds them generated recordings whose
 * pictures carry readable frame numbers. The sample card is made on first use and shared by the
 * tests, while a TProgram owns the windows and folder of its own run. A test opens a source and
 * then calls WaitPlaying, which polls through WaitFor and reads the picture through ShownFrame.
 * WaitFor also processes the Qt events, so work queued in the windows gets done during a wait.
 */
#include "PlaybackFixture.h"

#include "CatalogueController.h"
#include "MediaGen.h"
#include "MediaSelectDialog.h"
#include "VideoView.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace vistrak::test {

namespace {

QString MakeSample(const QString& path, bool rear)
{
    cardgen::TMediaSpec params;
    params.dSeconds = kSampleSeconds;
    params.iFps = kSampleFps;
    params.szFront = QSize(320, 180);
    params.szRear = rear ? QSize(256, 144) : QSize();
    // 25 / 2 is cut to 12, so a key frame comes about twice a second.
    params.iGop = kSampleFps / 2;
    QString error;
    // EXPECT and not ASSERT: a fatal assertion needs a function that returns void. After a failure
    // the path is still returned, so the test goes on with it.
    EXPECT_TRUE(cardgen::MakeMediaFile(path, params, &error)) << error.toStdString();
    return path;
}

}  // namespace

const TSampleCard& TSampleCard::Get()
{
    // Declared before the card because the card's initializer writes into it. As a function static
    // it lives until the program ends, and the folder is removed then.
    static QTemporaryDir dir;
    static TSampleCard card = [] {
        TSampleCard c;
        c.folder = dir.path() + "/card/DATA/";
        QDir().mkpath(c.folder);
        for (const char* name : {"FILE190522-120000.AVI", "FILE190522-120100.AVI", "FILE190522-120200.AVI"})
            c.rows << MakeSample(c.folder + name, true);
        QDir().mkpath(dir.path() + "/one");
        c.singleVideoAvi = MakeSample(dir.path() + "/one/FILE190523-080000.AVI", false);
        return c;
    }();
    return card;
}

// Picture n (from 0) of a clip and the number of its pictures, by the ffmpeg tools.
QImage ClipFrame(const QString& file, int n)
{
    QProcess tool;
    tool.start("ffmpeg", {"-v", "error", "-nostdin", "-i", file, "-vf", QString("select=eq(n\\,%1)").arg(n),
                          "-frames:v", "1", "-f", "image2pipe", "-c:v", "png", "-"});
    tool.waitForFinished(60000);
    return QImage::fromData(tool.readAllStandardOutput(), "PNG");
}

int ClipFrames(const QString& file)
{
    QProcess tool;
    tool.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                           "stream=nb_read_frames", "-of", "csv=p=0", file});
    tool.waitForFinished(60000);
    return tool.readAllStandardOutput().trimmed().toInt();
}

// The condition is tested before any event is processed, so one that already holds returns at
// once. Otherwise it may run many times and must bear repetition.
bool WaitFor(const std::function<bool()>& done, int ms)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    ms *= 5;  // the sanitizers slow the program several times over: the waits are as patient
#endif
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

TProgram::TProgram(const std::function<void(const QString& exePath)>& prepare)
{
    QDir().mkpath(ExePath() + "env");
    if (prepare) prepare(ExePath());
    m_windows = std::make_unique<TProgramWindows>(ExePath());
    Main().ShowMessageBoxes(false);
    QObject::connect(&Main(), &TfrmMain::MessageShown, [this](const QString& t, bool) { messages << t; });
    Main().CatalogueController().ShowMessage = [this](const QString& t) { messages << t; };
    Main().show();
}

void TProgram::ReleaseMouse()
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        QTest::mouseRelease(&Main(), Qt::LeftButton, {}, QPoint(600, 300));
}

TProgram::~TProgram()
{
    ReleaseMouse();
    // A dialog that is a child of the main window goes with it.
    if (m_windows->frmMediaSelect && m_windows->frmMediaSelect->parent() == m_windows->frmMain.get())
        (void)m_windows->frmMediaSelect.release();
    // The windows must be gone first: the folder they were given as program path is deleted below.
    m_windows.reset();
    // The web engine writes the map profile's last files a moment after the map
    // window goes: the folder is removed once nothing is being written into it.
    WaitFor([&] { return QDir(m_dir.path()).removeRecursively(); }, 30000);
}

bool TProgram::OpenCard() { return OpenCommandLineSource(Main(), TSampleCard::Get().folder); }

bool TProgram::OpenFile(const QString& path) { return OpenCommandLineSource(Main(), path); }

int TProgram::ShownFrame(int channel)
{
    TFFVideoView* view = TFFVideoView::ForPanel(Parts().players->TheHandle(channel));
    const QImage image = view ? view->CurrentImage() : QImage();
    return image.isNull() ? -1 : cardgen::DecodeFrameNumber(image);
}

bool TProgram::WaitPlaying(int channel, const QString& file, int ms)
{
    TFFPlayer& player = Parts().players->ThePlayer(channel);
    // The file name alone would not do: a frame must be counted as shown and the picture must be
    // readable as well, or a test could compare frames before there are any.
    return WaitFor(
        [&] { return player.FileName() == file && player.Stats().iFramesShown > 0 && ShownFrame(channel) >= 0; }, ms);
}

}  // namespace vistrak::test
