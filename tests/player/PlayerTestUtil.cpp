// Shared pieces of the player tests.
#include "PlayerTestUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace vistrak::test {

namespace {

// A failed build is recorded with ADD_FAILURE, which does not leave the function, so the path
// comes back either way and the first test to ask carries the message.
QString Make(const QString& dir, const QString& name, const cardgen::TMediaSpec& params)
{
    const QString path = dir + "/" + name;
    QString error;
    if (!cardgen::MakeMediaFile(path, params, &error))
        ADD_FAILURE() << "sample " << name.toStdString() << ": " << error.toStdString();
    return path;
}

}  // namespace

const TSamples& Samples()
{
    // Declared before samples, whose lambda reads its path; statics are destroyed in reverse
    // order, so the directory goes after samples at exit.
    static QTemporaryDir dir;
    // Runs on the first call. As an argument of OpenAndWait it is evaluated first, so generating
    // the files does not eat into that wait's 5 s.
    static TSamples samples = [] {
        TSamples s;
        s.strDir = dir.path();
        cardgen::TMediaSpec two;
        two.dSeconds = 12;
        two.szFront = {640, 360};
        two.szRear = {320, 180};
        s.strTwoAvi = Make(s.strDir, "two.avi", two);
        cardgen::TMediaSpec mov = two;
        mov.dSeconds = 4;
        s.strMov = Make(s.strDir, "two.mov", mov);
        cardgen::TMediaSpec mp4;
        mp4.dSeconds = 4;
        mp4.szFront = {320, 180};
        s.strMp4 = Make(s.strDir, "oneA.mp4", mp4);
        cardgen::TMediaSpec silent = mov;
        silent.bAudio = false;
        s.strNoAudioAvi = Make(s.strDir, "silent.avi", silent);
        return s;
    }();
    return samples;
}

// The condition is tested before the clock, so one that came true during the last round still
// counts, even past the timeout.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents returns once nothing is pending; without this short sleep the loop would
        // spin.
        QThread::usleep(500);
    }
    return true;
}

void Pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

std::unique_ptr<QWidget> MakePanel(int w, int h)
{
    auto panel = std::make_unique<QWidget>();
    panel->resize(w, h);
    panel->show();
    return panel;
}

int ShownFrame(const TFFPlayer& player)
{
    const TFFVideoView* view = player.View();
    return view ? cardgen::DecodeFrameNumber(view->CurrentImage()) : -1;
}

bool OpenAndWait(TFFPlayer& player, const QString& file, QWidget* panel, bool paused)
{
    bool opened = false;
    auto c = QObject::connect(&player, &TFFPlayer::OnFileOpen, [&] { opened = true; });
    const bool ok = player.TryOpen(file, panel, paused) &&
                    WaitUntil([&] { return opened && player.Stats().iFramesShown > 0; }, 5000);
    // The handler holds a reference to the local opened; left connected, a later open of the same
    // player would write to a dead variable.
    QObject::disconnect(c);
    return ok;
}

QImage ReferenceFrame(const QString& file, int stream, int index, int w, int h, const QString& filters)
{
    // The backslash keeps the comma inside eq() from ending the filter. Index 0 at 240x135 without
    // filters gives select=eq(n\,0),scale=240:135:flags=bilinear; extra filters run before the
    // scaling, at the stream's own size.
    QString chain = QString("select=eq(n\\,%1),").arg(index);
    if (!filters.isEmpty()) chain += filters + ",";
    chain += QString("scale=%1:%2:flags=bilinear").arg(w).arg(h);
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-nostdin", "-i", file, "-map", QString("0:%1").arg(stream), "-vf", chain,
                       "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    p.waitForFinished(30000);
    const QByteArray raw = p.readAllStandardOutput();
    // A tool that did not start or found no such frame leaves another byte count (240x135 needs
    // 97,200), and the caller gets a null image.
    if (raw.size() != w * h * 3) return QImage();
    // The image borrows the bytes of raw, so copy() has to detach it before raw is destroyed. The
    // line length is given because QImage would otherwise expect lines padded to four bytes.
    QImage img(reinterpret_cast<const uchar*>(raw.constData()), w, h, w * 3, QImage::Format_RGB888);
    return img.copy();
}

QList<QImage> ReferenceFrames(const QString& file, int stream, int index, int w, int h, const QStringList& filters)
{
    QTemporaryDir out;
    // The frame is decoded once and split into a branch per filter text: two texts, the second
    // "hflip", give split=2[s0][s1], then [s0]...[o0] and [s1]hflip,...[o1].
    QString graph = QString("[0:%1]select=eq(n\\,%2),split=%3").arg(stream).arg(index).arg(filters.size());
    for (int i = 0; i < filters.size(); ++i) graph += QString("[s%1]").arg(i);
    QStringList args{"-v", "error", "-nostdin", "-i", file};
    for (int i = 0; i < filters.size(); ++i) {
        graph += QString(";[s%1]").arg(i);
        if (!filters[i].isEmpty()) graph += filters[i] + ",";
        graph += QString("scale=%1:%2:flags=bilinear[o%3]").arg(w).arg(h).arg(i);
    }
    args << "-filter_complex" << graph;
    for (int i = 0; i < filters.size(); ++i)
        args << "-map" << QString("[o%1]").arg(i) << "-frames:v"
             << "1"
             << "-f"
             << "rawvideo"
             << "-pix_fmt"
             << "rgb24" << out.filePath(QString("%1.rgb").arg(i));
    QProcess::execute("ffmpeg", args);
    QList<QImage> images;
    for (int i = 0; i < filters.size(); ++i) {
        QFile f(out.filePath(QString("%1.rgb").arg(i)));
        QByteArray raw;
        if (f.open(QIODevice::ReadOnly)) raw = f.readAll();
        if (raw.size() != w * h * 3) {
            // A null image holds the place, so that images[i] still belongs to filters[i].
            images << QImage();
            continue;
        }
        images << QImage(reinterpret_cast<const uchar*>(raw.constData()), w, h, w * 3, QImage::Format_RGB888).copy();
    }
    return images;
}

double MeanAbsDiff(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    // 255 is the largest possible difference, so a null reference picture counts as unlike, never
    // as equal.
    if (x.size() != y.size() || x.isNull()) return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(x.width()) * x.height() * 3);
}

}  // namespace vistrak::test
