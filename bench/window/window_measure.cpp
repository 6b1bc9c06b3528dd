// window_measure [--stalls PATH_OF_BENCH_STALLS] [--seconds N]
//
// How late the window thread of the whole program runs while a user watches a trip.
// The real program windows (main window, map window, media dialog) play a generated
// card of six recordings that form one trip (front 1280x720 and rear 640x360 MP4
// pairs, N s each, 30 fps); the recordings hand over to each other by themselves,
// and the window is driven through its controls and keys only, as a user drives it:
// seeks with the arrow keys, a click on the timeline and on the trip bar, the swap
// button, full view (F, then Esc) and the language menu. A 10 ms timer on the window
// thread records when each tick comes; its lateness is the interval since the tick
// before less 10 ms. A picture that is due while the window thread is held up comes
// that much late, so no lateness should pass one frame time (33.3 ms at 30 fps).
//
// Beside it runs the machine's stall probe (bench_stalls): a late tick during
// which the host took a CPU from the whole system is told apart from one that the
// program (or the machine's other work, waiting for a CPU) made late. For the
// worst ticks the window thread's own time on a CPU and its wait for one (the
// kernel's schedstat) are given too.
#include "CardMaker.h"
#include "ImageButton.h"
#include "ProgramWindows.h"
#include "TripBar.h"
#include "uMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace vistrak;

namespace {

constexpr int kFiles = 6;
constexpr int kFps = 30;
constexpr int kTickMs = 10;
constexpr double kFrameMs = 1000.0 / kFps;
constexpr double kListStallsOverMs = 1.0;  // stalls the probe lists for the matching

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The calling thread's time on a CPU and its time waiting for one (ns), as the
// kernel counts them (/proc/thread-self/schedstat); zeros where it does not.
class TThreadTimes {
public:
    TThreadTimes() : m_fd(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~TThreadTimes()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    TThreadTimes(const TThreadTimes&) = delete;
    TThreadTimes& operator=(const TThreadTimes&) = delete;

    void Read(long long& ranNs, long long& waitedNs) const
    {
        ranNs = waitedNs = 0;
        char buf[128];
        const ssize_t n = m_fd >= 0 ? ::pread(m_fd, buf, sizeof buf - 1, 0) : -1;
        if (n <= 0) return;
        buf[n] = '\0';
        if (std::sscanf(buf, "%lld %lld", &ranNs, &waitedNs) != 2) ranNs = waitedNs = 0;
    }

private:
    int m_fd;
};

struct TTick {
    double ms = 0;  // steady clock
    long long ranNs = 0, waitedNs = 0;
    int step = 0;  // what the user was doing
};

struct TStall {
    double dueMs = 0, wokeMs = 0, lengthMs = 0;
};

// The position the time label shows (ms), -1 when it shows none.
int64_t LabelMs(const QLabel* label)
{
    static const QRegularExpression format(QStringLiteral("^(\\d+):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d)$"));
    const QRegularExpressionMatch m = format.match(label->text());
    if (!m.hasMatch()) return -1;
    return ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong()) * 1000 +
           m.captured(4).toLongLong();
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t at = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, at == 0 ? 0 : at - 1)];
}

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// One thing the user does, and what the window shows once it has been done.
struct TStep {
    std::string name;
    std::function<void()> act;  // may be empty: the user only watches
    std::function<bool()> done;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString stallsPath = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_stalls");
    int seconds = 10;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--stalls")) stallsPath = args[++i];
        else if (args[i] == QStringLiteral("--seconds")) seconds = std::max(4, args[++i].toInt());
    }
    const int64_t recordingMs = int64_t(seconds) * 1000;

    QTemporaryDir exe, media;
    QDir().mkpath(exe.path() + QStringLiteral("/env"));
    cardgen::TCardSpec params;
    params.iSeconds = seconds;
    params.iRecordings = kFiles;
    params.iFps = kFps;
    params.szFront = QSize(1280, 720);
    params.szRear = QSize(640, 360);
    params.bTrip = true;
    std::vector<cardgen::TCardRecording> made;
    QString error;
    const QString card = media.path() + QStringLiteral("/trip");
    if (!cardgen::MakeCard(card, params, &error, &made) || made.size() != size_t(kFiles)) {
        std::fprintf(stderr, "cannot write the trip: %s\n", qPrintable(error));
        return 1;
    }

    TProgramWindows windows(exe.path() + QStringLiteral("/"));
    TfrmMain& w = *windows.frmMain;
    w.ShowMessageBoxes(false);
    QObject::connect(&w, &TfrmMain::MessageShown,
                     [](const QString& text, bool) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); });
    w.show();
    // Keys go to the active window, as the user's go to the one they work in.
    w.activateWindow();
    if (!QTest::qWaitForWindowExposed(&w, 20000) || !QTest::qWaitForWindowActive(&w, 20000)) {
        std::fprintf(stderr, "the main window does not show or become active\n");
        return 1;
    }
    const QRect screen = w.screen()->geometry();

    // What the user sees: which recording plays (the title names its front file),
    // where (the time label), and whether it plays (the play button's picture).
    auto playing = [&](int k) { return w.windowTitle().endsWith(QFileInfo(made[size_t(k)].strFront).fileName()); };
    auto label = [&] { return LabelMs(w.Ui().stxTimeStamp); };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(w.windowHandle(), k, mods);
    };
    auto click = [](QWidget* widget, QPoint at) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at); };
    auto swapped = [&] { return w.Ui().pnlFront->x() > w.Ui().pnlRear->x(); };

    // The language menu opens with a click on its button and runs until an entry
    // is clicked; the entry to click once it shows.
    QAction* menuPick = nullptr;
    auto chooseLanguage = [&](QAction* entry, const char* language) {
        return TStep{std::string("language menu: ") + language,
                     [&, entry] {
                         menuPick = entry;
                         click(w.Ui().btnLanguage, w.Ui().btnLanguage->rect().center());
                     },
                     [&, entry] { return entry->isChecked() && w.Ui().btnLanguage->text() == entry->text(); }};
    };

    int64_t mark = 0;  // a position the step's check compares with
    const std::vector<TStep> steps = {
        {"open the trip", [&] { OpenCommandLineSource(w, card); }, [&] { return playing(0) && label() >= 2000; }},
        {"seek +5 s (Right)",
         [&] {
             mark = label();
             key(Qt::Key_Right);
         },
         [&] { return playing(0) && label() >= mark + 4000; }},
        {"seek -1 s (Shift+Left)",
         [&] {
             mark = label();
             key(Qt::Key_Left, Qt::ShiftModifier);
         },
         [&] { return playing(0) && label() >= 0 && label() <= mark - 500; }},
        {"swap button", [&] { click(w.Ui().btnSwitch, w.Ui().btnSwitch->rect().center()); }, swapped},
        {"plays into recording 2", {}, [&] { return playing(1) && label() >= 1000; }},
        {"full view (F)", [&] { key(Qt::Key_F); }, [&] { return w.geometry() == screen; }},
        {"plays in full view", [&] { mark = label(); }, [&] { return label() >= mark + 2000; }},
        {"back from full view (Esc)", [&] { key(Qt::Key_Escape); },
         [&] { return w.size() == QSize(1200, 620) && w.Ui().pnlControl->isVisible(); }},
        {"swap button again", [&] { click(w.Ui().btnSwitch, w.Ui().btnSwitch->rect().center()); },
         [&] { return !swapped(); }},
        {"timeline click at 70 %",
         [&] { click(w.Ui().trkBar, QPoint(w.Ui().trkBar->width() * 7 / 10, w.Ui().trkBar->height() / 2)); },
         [&] { return playing(1) && std::llabs(label() - recordingMs * 7 / 10) < 1500; }},
        {"plays into recording 3", {}, [&] { return playing(2) && label() >= 1000; }},
        chooseLanguage(w.Ui().mnuEng, "English"),
        {"seek +5 s (Right), again",
         [&] {
             mark = label();
             key(Qt::Key_Right);
         },
         [&] { return playing(2) && label() >= mark + 4000; }},
        {"plays into recording 4", {}, [&] { return playing(3) && label() >= 1000; }},
        chooseLanguage(w.Ui().mnuKor, "Korean"),
        {"trip bar click 4 s into recording 5",
         [&] {
             const std::vector<int64_t>& starts = w.Ui().tripBar->FileStarts();
             if (starts.size() != size_t(kFiles)) return;  // the check below then fails
             click(w.Ui().tripBar, QPoint(w.Ui().tripBar->XAt(starts[4] + 4000), w.Ui().tripBar->height() / 2));
         },
         [&] { return playing(4) && label() >= 3000 && label() <= 6000; }},
        {"seek -5 s (Left)",
         [&] {
             mark = label();
             key(Qt::Key_Left);
         },
         [&] { return playing(4) && label() >= 0 && label() <= mark - 3000; }},
        chooseLanguage(w.Ui().mnuJap, "Japanese"),
        {"plays into recording 6", {}, [&] { return playing(5) && label() >= 1000; }},
        {"plays to the end of the trip", {}, [&] { return playing(5) && w.Ui().btnPlay->imageIndex() == 3; }},
    };

    // The stall probe beside the whole run.
    QProcess probe;
    probe.start(stallsPath,
                {QString::number(kFrameMs, 'f', 1), QStringLiteral("--list"), QString::number(kListStallsOverMs)});
    if (!probe.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start the stall probe %s\n", qPrintable(stallsPath));
        return 1;
    }
    const QString loadBefore = LoadAverage();

    // The measured timer: it only notes when it comes.
    const TThreadTimes threadTimes;
    std::vector<TTick> ticks;
    ticks.reserve(size_t(40 * kFiles * seconds * 1000 / kTickMs));
    size_t step = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        TTick t;
        t.ms = NowMs();
        threadTimes.Read(t.ranNs, t.waitedNs);
        t.step = int(std::min(step, steps.size() - 1));
        ticks.push_back(t);
    });

    // The user: one step after the other, each once the window shows the last one done.
    const int stepTimeoutMs = int(2 * recordingMs) + 20000;
    bool acting = false, acted = false;
    double stepStart = 0, startMs = 0;
    int result = 0;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (step >= steps.size()) return;
        const TStep& s = steps[step];
        if (acted && NowMs() - stepStart > stepTimeoutMs) {
            const QRect g = w.geometry();
            std::fprintf(stderr,
                         "step \"%s\" not done within %d s (title \"%s\", time label %s, play button %d, window "
                         "%dx%d+%d+%d%s)\n",
                         s.name.c_str(), stepTimeoutMs / 1000, qPrintable(w.windowTitle()),
                         qPrintable(w.Ui().stxTimeStamp->text()), w.Ui().btnPlay->imageIndex(), g.width(), g.height(),
                         g.x(), g.y(), w.isFullScreen() ? ", full screen" : "");
            result = 1;
            step = steps.size();
            QCoreApplication::quit();  // every event loop, a menu's too
            return;
        }
        // A menu opened by the step: click the entry once the menu shows.
        if (menuPick) {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu && menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed()) {
                QAction* entry = std::exchange(menuPick, nullptr);
                click(menu, menu->actionGeometry(entry).center());
            }
            return;
        }
        if (acting) return;  // the step's action runs (a menu's own event loop)
        if (!acted) {
            acted = true;
            stepStart = NowMs();
            if (s.act) {
                acting = true;
                QTimer::singleShot(0, &w, [&] {
                    steps[step].act();
                    acting = false;
                });
            }
            return;
        }
        if (s.done()) {
            std::fprintf(stderr, "%6.2f s  done: %s (time label %s)\n", (NowMs() - startMs) / 1000, s.name.c_str(),
                         qPrintable(w.Ui().stxTimeStamp->text()));
            ++step;
            acted = false;
            if (step == steps.size()) QTimer::singleShot(0, &app, &QCoreApplication::quit);
        }
    });

    startMs = NowMs();
    tick.start();
    user.start();
    app.exec();
    tick.stop();
    user.stop();
    const double endMs = NowMs();

    probe.terminate();
    probe.waitForFinished(10000);
    const QStringList probeLines = QString::fromLatin1(probe.readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    double longestStall = -1;
    int stallsOverFrame = 0;
    std::vector<TStall> stalls;
    for (int i = 0; i < probeLines.size(); ++i) {
        const QStringList f = probeLines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (i == 0 && f.size() == 2) {
            longestStall = f[0].toDouble();
            stallsOverFrame = f[1].toInt();
        } else if (f.size() == 4) {
            stalls.push_back({f[1].toDouble(), f[2].toDouble(), f[3].toDouble()});
        }
    }
    if (result != 0) return result;

    // Each tick's lateness, and the part of its interval that a host stall took.
    struct TLate {
        size_t index;
        double lateness, stall;
    };
    std::vector<double> lateness;
    std::vector<TLate> late;
    for (size_t i = 1; i < ticks.size(); ++i) {
        const double l = ticks[i].ms - ticks[i - 1].ms - kTickMs;
        lateness.push_back(l);
        if (l <= kFrameMs) continue;
        double stall = 0;
        for (const TStall& s : stalls) {
            const double overlap = std::min(ticks[i].ms, s.wokeMs) - std::max(ticks[i - 1].ms, s.dueMs);
            if (overlap > 0) stall = std::max(stall, std::min(overlap, s.lengthMs));
        }
        late.push_back({i, l, stall});
    }
    const auto withStall = std::count_if(late.begin(), late.end(), [](const TLate& t) { return t.stall > 0; });
    const auto unexplained = std::count_if(late.begin(), late.end(),
                                           [](const TLate& t) { return t.lateness - t.stall > kFrameMs; });

    std::printf(
        "window thread lateness: a %d ms timer on the window thread of the program windows (map window hidden)\n",
        kTickMs);
    std::printf("trip of %d recordings, %d s each, %d fps (front 1280x720, rear 640x360), under %s, %.1f s of play; "
                "%d CPUs, load %s before, %s after\n",
                kFiles, seconds, kFps, qPrintable(QGuiApplication::platformName()), (endMs - startMs) / 1000,
                QThread::idealThreadCount(), qPrintable(loadBefore), qPrintable(LoadAverage()));
    std::printf("lateness: the interval since the tick before less %d ms\n\n", kTickMs);
    std::printf("%-44s %10zu\n", "ticks", ticks.size());
    std::printf("%-44s %10.1f\n", "worst lateness ms",
                lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end()));
    std::printf("%-44s %10.1f\n", "99th percentile ms", Percentile(lateness, 0.99));
    std::printf("%-44s %10zu\n", "ticks later than one frame time (33.3 ms)", late.size());
    std::printf("%-44s %10.1f  (%d over a frame time)\n", "longest host stall of a CPU ms", longestStall,
                stallsOverFrame);
    std::printf("%-44s %10ld\n", "late ticks coinciding with a host stall", long(withStall));
    std::printf("%-44s %10ld  (goal 0: no lateness beyond one frame time that the stall probe does not explain)\n",
                "late ticks the stall does not explain", long(unexplained));

    // By step: where the lateness comes from.
    std::printf("\n%-40s %7s %10s %8s %6s\n", "while the user", "ticks", "worst ms", "p99 ms", "late");
    for (size_t s = 0; s < steps.size(); ++s) {
        std::vector<double> v;
        for (size_t i = 1; i < ticks.size(); ++i)
            if (size_t(ticks[i].step) == s) v.push_back(lateness[i - 1]);
        const auto lateHere = std::count_if(late.begin(), late.end(),
                                            [&](const TLate& t) { return size_t(ticks[t.index].step) == s; });
        std::printf("%-40s %7zu %10.1f %8.1f %6ld\n", steps[s].name.c_str(), v.size(),
                    v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()), Percentile(v, 0.99), long(lateHere));
    }

    // The worst ticks: the window thread busy (on a CPU), waiting for a CPU, or neither.
    std::sort(late.begin(), late.end(), [](const TLate& a, const TLate& b) { return a.lateness > b.lateness; });
    if (!late.empty()) {
        std::printf("\n%8s %-40s %9s %8s %8s %8s %8s\n", "at s", "while the user", "late ms", "ran ms", "wait ms",
                    "idle ms", "stall ms");
        for (size_t k = 0; k < std::min<size_t>(late.size(), 12); ++k) {
            const TTick& a = ticks[late[k].index - 1];
            const TTick& b = ticks[late[k].index];
            const double ran = double(b.ranNs - a.ranNs) / 1e6, waited = double(b.waitedNs - a.waitedNs) / 1e6;
            std::printf("%8.2f %-40s %9.1f %8.1f %8.1f %8.1f %8.1f\n", (b.ms - startMs) / 1000,
                        steps[size_t(b.step)].name.c_str(), late[k].lateness, ran, waited, b.ms - a.ms - ran - waited,
                        late[k].stall);
        }
        std::printf(
            "(the interval of each tick: ran, the window thread's time on a CPU; wait, its time waiting for\n"
            " one; idle, neither: asleep or blocked, 10 ms of it the timer's own wait; stall, the longest part\n"
            " of the interval that a host stall of any CPU covered)\n");
    }
    return 0;
}
