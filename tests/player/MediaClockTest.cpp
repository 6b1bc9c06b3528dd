// The playback clock: running, held, paused, speed changes, and a start in the future
// (moved earlier when the players it runs with are ready sooner).
#include "MediaClock.h"

#include <gtest/gtest.h>

namespace {

using vistrak::player::TMediaClock;

// Every wall time below is an offset from this base, so the expected values depend only on
// differences.
constexpr int64_t T0 = 1000000000;  // an arbitrary wall time, µs

TEST(MediaClock, RunsWithSpeedAndHoldsWhilePaused)
{
    TMediaClock c;
    EXPECT_FALSE(c.IsSet());
    // Before the first Set the clock has no value, so Get hands back the fallback given as its
    // second argument.
    EXPECT_EQ(c.Get(T0, 42), 42);
    c.Set(5000000, T0, 3);
    EXPECT_EQ(c.Serial(), 3);
    EXPECT_EQ(c.Get(T0 + 1000000), 6000000);
    // The new speed counts only from this moment. The clock stands at 6000000 here, and two more
    // wall seconds at half speed add 1000000.
    c.SetSpeed(0.5, T0 + 1000000);
    EXPECT_EQ(c.Get(T0 + 3000000), 7000000);
    c.SetPaused(true, T0 + 3000000);
    EXPECT_EQ(c.Get(T0 + 9000000), 7000000);
    // The six seconds spent paused are not caught up. Half speed still applies, so two wall
    // seconds after the resume add one second, giving 8000000.
    c.SetPaused(false, T0 + 9000000);
    EXPECT_EQ(c.Get(T0 + 11000000), 8000000);
    c.Invalidate();
    EXPECT_EQ(c.Get(T0, -1), -1);
}

// Held back for a channel that fell behind: a running clock goes back and runs on
// from there at its speed; a paused clock or one not started yet is not moved.
TEST(MediaClock, HoldBackMovesOnlyARunningClock)
{
    TMediaClock c;
    EXPECT_FALSE(c.HoldBack(40000, T0));  // not set
    c.Set(5000000, T0, 1);
    c.SetSpeed(2.0, T0);
    EXPECT_TRUE(c.HoldBack(40000, T0 + 100000));
    EXPECT_EQ(c.Get(T0 + 100000), 5160000);
    EXPECT_EQ(c.Get(T0 + 200000), 5360000);
    c.SetPaused(true, T0 + 200000);
    EXPECT_FALSE(c.HoldBack(40000, T0 + 300000));
    EXPECT_EQ(c.Get(T0 + 300000), 5360000);
    c.SetPaused(false, T0 + 300000);
    c.Set(1000000, T0 + 900000, 2);  // held after a seek until T0 + 900 ms
    EXPECT_FALSE(c.HoldBack(40000, T0 + 400000));
    EXPECT_EQ(c.Get(T0 + 900000), 1000000);
}

TEST(MediaClock, LaterStartHoldsTheValueUntilThen)
{
    struct Case {
        const char* what;
        // A captureless lambda converts to this plain function pointer, so each case carries its
        // own change.
        void (*change)(TMediaClock&);  // applied at T0 + 20 ms, inside the hold
        int64_t at;                    // wall time read
        int64_t expect;
        bool held;
    };
    const Case cases[] = {
        {"inside the hold", [](TMediaClock&) {}, T0 + 50000, 2000000, true},
        {"after the hold", [](TMediaClock&) {}, T0 + 300000, 2200000, false},
        {"speed change keeps the start", [](TMediaClock& c) { c.SetSpeed(2.0, T0 + 20000); }, T0 + 300000, 2400000,
         false},
        {"pause inside the hold", [](TMediaClock& c) { c.SetPaused(true, T0 + 20000); }, T0 + 300000, 2000000, false},
        {"pause and resume inside the hold keep the start",
         [](TMediaClock& c) {
             c.SetPaused(true, T0 + 20000);
             c.SetPaused(false, T0 + 30000);
         },
         T0 + 300000, 2200000, false},
        {"an earlier start for its serial", [](TMediaClock& c) { c.StartEarlier(1, T0 + 50000); }, T0 + 300000, 2250000,
         false},
        {"an earlier start ends the hold", [](TMediaClock& c) { c.StartEarlier(1, T0 + 50000); }, T0 + 60000, 2010000,
         false},
        {"a later start is no earlier one", [](TMediaClock& c) { c.StartEarlier(1, T0 + 200000); }, T0 + 300000,
         2200000, false},
        {"another serial's start", [](TMediaClock& c) { c.StartEarlier(2, T0 + 50000); }, T0 + 300000, 2200000, false},
    };
    for (const Case& k : cases) {
        TMediaClock c;
        // Value 2000000 holds until T0 + 100 ms. Read at T0 + 300 ms, 200 ms have run: 2200000, or
        // 2400000 at double speed. A start moved to T0 + 50 ms gives 2250000.
        c.Set(2000000, T0 + 100000, 1);  // starts 100 ms from T0
        k.change(c);
        EXPECT_EQ(c.Get(k.at), k.expect) << k.what;
        EXPECT_EQ(c.Held(k.at), k.held) << k.what;
    }
}

}  // namespace
