// bench_stalls FRAME_MS [--list MIN_MS]
//     runs beside a playback until SIGTERM or SIGINT and tells how long each CPU was
//     taken from this system as a whole. One thread pinned to each CPU sleeps 4 ms at
//     a time; when it wakes late, the part of the delay that it spent waiting for its
//     CPU behind other threads (the kernel's run-queue wait, /proc/thread-self/schedstat)
//     is ordinary scheduling, and the rest is time in which that CPU ran nothing of
//     this system: a virtual machine's host had taken it. No player can show a picture
//     on time across such a stall when it is longer than a frame. A stall is seen only
//     from the moment the thread was due, so it may be counted up to one sleep short;
//     the sleep is long enough that the probe's own wake-ups cost the playback beside
//     it next to nothing. Prints one line:
//       longest_stall_ms stalls_over_FRAME_MS
//     With --list, then one line for each stall longer than MIN_MS, so that a
//     measurement beside it can tell which of its moments a stall covered:
//       cpu due_ms woke_ms stall_ms
//     (due: when the thread should have woken; woke: when it did; both on the
//     monotonic clock, CLOCK_MONOTONIC / std::chrono::steady_clock, in ms).
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> g_stop{false};

// Nanoseconds this thread has waited on a run queue; 0 where the kernel keeps no count.
long long RunQueueWaitNs()
{
    std::ifstream in("/proc/thread-self/schedstat");
    long long ran = 0, waited = 0;
    in >> ran >> waited;
    return in ? waited : 0;
}

struct TStall {
    double dueMs = 0, wokeMs = 0, stallMs = 0;
};

struct TCpuStalls {
    double longestMs = 0;
    int over = 0;
    std::vector<TStall> listed;  // the stalls longer than the listing threshold
};

double SteadyMs(Clock::time_point t) { return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count(); }

void Watch(int cpu, double frameMs, double listMs, TCpuStalls& out)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0) return;
    constexpr auto kSleep = std::chrono::milliseconds(4);
    Clock::time_point last = Clock::now();
    long long waited = RunQueueWaitNs();
    while (!g_stop.load()) {
        std::this_thread::sleep_for(kSleep);
        const Clock::time_point now = Clock::now();
        const long long w = RunQueueWaitNs();
        const double lateMs = std::chrono::duration<double, std::milli>(now - last - kSleep).count();
        const double stallMs = lateMs - static_cast<double>(w - waited) / 1e6;
        out.longestMs = std::max(out.longestMs, stallMs);
        if (stallMs > frameMs) ++out.over;
        if (listMs >= 0 && stallMs > listMs) out.listed.push_back({SteadyMs(last + kSleep), SteadyMs(now), stallMs});
        last = now;
        waited = w;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool list = argc == 4 && std::string(argv[2]) == "--list";
    if ((argc != 2 && !list) || std::atof(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: bench_stalls FRAME_MS [--list MIN_MS]\n");
        return 2;
    }
    const double frameMs = std::atof(argv[1]);
    const double listMs = list ? std::atof(argv[3]) : -1;
    // The signal is taken by sigwait below, not by any watching thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    const int cpus = std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    std::vector<TCpuStalls> stalls(static_cast<size_t>(cpus));
    std::vector<std::thread> threads;
    for (int cpu = 0; cpu < cpus; ++cpu)
        threads.emplace_back(Watch, cpu, frameMs, listMs, std::ref(stalls[static_cast<size_t>(cpu)]));
    int sig = 0;
    sigwait(&signals, &sig);
    g_stop.store(true);
    for (std::thread& t : threads) t.join();

    double longest = 0;
    int over = 0;
    for (const TCpuStalls& s : stalls) {
        longest = std::max(longest, s.longestMs);
        over += s.over;
    }
    std::printf("%.1f %d\n", longest, over);
    for (size_t cpu = 0; cpu < stalls.size(); ++cpu)
        for (const TStall& s : stalls[cpu].listed)
            std::printf("%zu %.3f %.3f %.3f\n", cpu, s.dueMs, s.wokeMs, s.stallMs);
    return 0;
}
