// Players that start together: when the gate starts held clocks, and for whom it waits.
#include "StartGate.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using vistrak::player::TStartGate;

// Every call to the gate takes its time as an argument, so the cases reach back and forth over
// seconds without sleeping. The sums are in µs: T0 + 250 * kMs is 1000250000.
constexpr int64_t T0 = 1000000000;  // an arbitrary wall time, µs
constexpr int64_t kMs = 1000;

// Stands in for a player and only records what the gate tells it, so a test can check both the
// number of calls and their values.
struct TFakeMember : TStartGate::TMember {
    struct TStart {
        int serial;
        int64_t at;
    };
    std::vector<TStart> starts;
    // Only the amount is kept; the second argument of HoldClocksBack is dropped.
    std::vector<int64_t> holds;  // µs each hold took the clocks back
    void StartClocksAt(int serial, int64_t at) override { starts.push_back({serial, at}); }
    void HoldClocksBack(int64_t byUs, int64_t) override { holds.push_back(byUs); }
};

TEST(StartGate, StartsHeldPlayersTogetherOnceEachHasItsPicture)
{
    // The events run against a fresh gate with both members entered. A start is looked for as soon
    // as they return, so the gate has to announce it from within Arm, Ready or Leave, with a time
    // that may still lie ahead.
    struct Case {
        const char* what;
        std::function<void(TStartGate&, TFakeMember&, TFakeMember&)> events;
        int frontSerial;  // -1: not started
        int rearSerial;
        // One value serves both members, so comparing each with it also proves that they start at
        // the same moment.
        int64_t at;  // when both that started start
    };
    const Case cases[] = {
        {"the slower picture sets the start for both",
         [](TStartGate& g, TFakeMember& f, TFakeMember& r) {
             g.Arm(&f, 1, T0);
             g.Arm(&r, 1, T0);
             g.Ready(&r, 1, T0 + 40 * kMs);
             EXPECT_TRUE(f.starts.empty() && r.starts.empty()) << "the rear alone starts nothing";
             // The last picture comes well after the shortest hold, so the lead added to its
             // arrival decides the start.
             g.Ready(&f, 1, T0 + 250 * kMs);
         },
         1, 1, T0 + 250 * kMs + TStartGate::kLeadUs},
        {"quick pictures still hold the shortest time",
         [](TStartGate& g, TFakeMember& f, TFakeMember& r) {
             g.Arm(&f, 1, T0);
             g.Arm(&r, 1, T0 + 1 * kMs);
             g.Ready(&f, 1, T0 + 10 * kMs);
             // Both pictures are in by 20 ms, yet the start waits for the shortest hold, counted
             // from the later Arm at 1 ms and not from the first.
             g.Ready(&r, 1, T0 + 20 * kMs);
         },
         1, 1, T0 + 1 * kMs + TStartGate::kMinHoldUs},
        {"a picture queued before the hold counts",
         [](TStartGate& g, TFakeMember& f, TFakeMember&) {
             g.Ready(&f, 2, T0);
             // The serials match, so the earlier Ready is remembered and Arm alone brings the
             // start. The rear is entered but never armed, so it is not waited for.
             g.Arm(&f, 2, T0 + 5 * kMs);
         },
         2, -1, T0 + 5 * kMs + TStartGate::kMinHoldUs},
        {"a picture of an older seek does not count",
         [](TStartGate& g, TFakeMember& f, TFakeMember& r) {
             g.Arm(&f, 3, T0);
             g.Arm(&r, 3, T0);
             g.Ready(&f, 3, T0 + 50 * kMs);
             // Serial 2 does not answer the hold armed with serial 3, so the rear still counts as
             // waiting until its own picture comes at 300 ms.
             g.Ready(&r, 2, T0 + 60 * kMs);
             EXPECT_TRUE(f.starts.empty());
             g.Ready(&r, 3, T0 + 300 * kMs);
         },
         3, 3, T0 + 300 * kMs + TStartGate::kLeadUs},
        {"a player that goes away keeps nobody waiting",
         [](TStartGate& g, TFakeMember& f, TFakeMember& r) {
             g.Arm(&f, 1, T0);
             g.Arm(&r, 1, T0);
             g.Ready(&f, 1, T0 + 200 * kMs);
             // The front was ready at 200 ms, but its start is reckoned from the moment the rear
             // leaves, since that ends the wait.
             g.Leave(&r, T0 + 400 * kMs);
         },
         1, -1, T0 + 400 * kMs + TStartGate::kLeadUs},
        {"past the longest hold a silent player is not waited for",
         [](TStartGate& g, TFakeMember& f, TFakeMember& r) {
             g.Arm(&r, 1, T0);
             // The rear's hold began at T0 and has run out by now, so only the front's picture
             // matters. The start is the front's Arm at 100 ms past the limit plus a shortest hold
             // of 100 ms, which gives 200 ms.
             g.Arm(&f, 5, T0 + TStartGate::kMaxHoldUs + 100 * kMs);
             g.Ready(&f, 5, T0 + TStartGate::kMaxHoldUs + 150 * kMs);
         },
         5, -1, T0 + TStartGate::kMaxHoldUs + 200 * kMs},
        {"a player that left is not brought back by a late picture",
         [](TStartGate& g, TFakeMember& f, TFakeMember& r) {
             g.Leave(&r, T0);
             g.Ready(&r, 9, T0);  // its decoder finishing a picture
             // Even a Ready and an Arm with matching serials do not bring the rear back after
             // Leave; it gets no start and does not delay the front.
             g.Arm(&r, 9, T0);
             g.Arm(&f, 1, T0);
             g.Ready(&f, 1, T0 + 150 * kMs);
         },
         1, -1, T0 + 150 * kMs + TStartGate::kLeadUs},
        {"a player that runs already is not held back",
         [](TStartGate& g, TFakeMember& f, TFakeMember& r) {
             g.Arm(&f, 1, T0);
             g.Ready(&f, 1, T0 + 30 * kMs);  // started at T0 + 100 ms
             // Forgets the first start, so the -1 expected for the front means that the rear's
             // later seek gave it no second one.
             f.starts.clear();
             g.Arm(&r, 2, T0 + 500 * kMs);
             // Ready at 540 ms is within the shortest hold, so the start is 500 + 100 = 600 ms.
             g.Ready(&r, 2, T0 + 540 * kMs);
         },
         -1, 2, T0 + 600 * kMs},
    };
    for (const Case& k : cases) {
        TStartGate gate;
        TFakeMember front;
        TFakeMember rear;
        gate.Enter(&front);
        gate.Enter(&rear);
        k.events(gate, front, rear);
        // The first element names std::tuple so that the list has a type; the second, in bare
        // braces, is converted to it.
        for (auto [m, serial, name] : {std::tuple{&front, k.frontSerial, "front"}, {&rear, k.rearSerial, "rear"}}) {
            if (serial < 0) {
                EXPECT_TRUE(m->starts.empty()) << k.what << ": " << name;
                continue;
            }
            // Has to be an ASSERT, because starts[0] is read next and must exist. Exactly one
            // entry also rules out a repeated start.
            ASSERT_EQ(m->starts.size(), 1u) << k.what << ": " << name;
            EXPECT_EQ(m->starts[0].serial, serial) << k.what << ": " << name;
            EXPECT_EQ(m->starts[0].at, k.at) << k.what << ": " << name;
        }
    }
}

// A channel whose decoder falls behind takes every running clock back with its own,
// so the others wait for it; a player still held after a seek has no running clock
// to take back, and one that left is not asked.
TEST(StartGate, OneChannelFallingBehindHoldsEveryRunningClockBack)
{
    TStartGate gate;
    TFakeMember front, rear, interior, gone;
    // Front and rear are never armed, and the gate treats such members as running.
    for (TFakeMember* m : {&front, &rear, &interior, &gone}) gate.Enter(m);
    gate.Arm(&interior, 4, T0);  // waiting for its first pictures
    gate.Leave(&gone, T0);
    gate.HoldBack(&front, 45 * kMs, T0 + 10 * kMs);
    // The member that asked is set back as well, by the same amount. The braces make a vector of
    // one element with the value 45000, not one of 45000 elements.
    EXPECT_EQ(front.holds, std::vector<int64_t>{45 * kMs});
    EXPECT_EQ(rear.holds, std::vector<int64_t>{45 * kMs});
    EXPECT_TRUE(interior.holds.empty());
    EXPECT_TRUE(gone.holds.empty());
    gate.HoldBack(&gone, 30 * kMs, T0 + 20 * kMs);  // a late word of one that left
    // Still the single entry from the front's call, so the request of a member that left changed
    // nothing.
    EXPECT_EQ(rear.holds.size(), 1u);
}

}  // namespace
