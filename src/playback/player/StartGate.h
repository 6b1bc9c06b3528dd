#pragma once
// Players that start together. After an open or a seek a player's clocks hold at
// the time it was sent to; they run once every player of the gate that is holding
// has its first pictures ready. A channel whose pictures take longer to decode (a 4K
// front beside a full-HD rear, a seek into the middle of a long group of pictures)
// then neither drops its first frames to catch up with a clock that ran without it,
// nor starts behind the other channel.
//
// A player holds at least kMinHoldUs (the first pictures after the first are decoded
// while it waits) and at most kMaxHoldUs: its clocks are set to start by themselves
// then, so one that never gets a picture (a broken stream, a file still opening)
// keeps nobody waiting for long.
//
// A member whose pictures fall behind the running clocks holds every member's
// clocks back by as much (HoldBack): the channels stay at one moment, and the
// clocks (which the readouts show) at the moment on the views.
//
// Any thread. Members call in with no lock of theirs held; the gate calls
// StartClocksAt under its own lock, and the member's clocks take only their own.
#include <cstdint>
#include <mutex>
#include <vector>

namespace vistrak::player {

class TStartGate {
public:
    class TMember {
    public:
        // The clocks held for `serial` start at wall time `at` (not later than
        // they would by themselves).
        virtual void StartClocksAt(int serial, int64_t at) = 0;
        // A member's picture is `byUs` behind the clocks: running clocks go back by
        // as much, so every channel shows the moment the slowest one can.
        virtual void HoldClocksBack(int64_t byUs, int64_t now) = 0;

    protected:
        ~TMember() = default;
    };

    static constexpr int64_t kMinHoldUs = 100000;
    static constexpr int64_t kMaxHoldUs = 2000000;
    // Time given after the last member is ready.
    static constexpr int64_t kLeadUs = 20000;

    // A member takes part from here until it leaves; calls for a member that is
    // not in (any more) are ignored.
    void Enter(TMember* member);
    // The member's clocks hold for `serial` from `now`, set to start at
    // now + kMaxHoldUs unless the gate starts them earlier.
    void Arm(TMember* member, int serial, int64_t now);
    // The member's first pictures for `serial` are ready (or no more are coming:
    // the end of the stream).
    void Ready(TMember* member, int serial, int64_t now);
    // The member is going away: never called again, nobody waits for it.
    void Leave(TMember* member, int64_t now);
    // The member cannot keep up with the clocks (its decoder is slower than the
    // playback rate): every member's running clocks go back by `byUs`.
    void HoldBack(TMember* member, int64_t byUs, int64_t now);

private:
    struct TEntry {
        TMember* member = nullptr;
        int iArmed = -1;  // the serial it holds for
        int iReady = -1;  // the latest serial whose first pictures are ready
        int64_t iArmTime = 0;
        bool bHolding = false;
    };
    TEntry* FindLocked(TMember* member);
    void StartIfAllReadyLocked(int64_t now);

    std::mutex m_lock;
    std::vector<TEntry> m_entries;
};

}  // namespace vistrak::player
