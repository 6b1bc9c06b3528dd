// Players that start together.
#include "StartGate.h"

#include <algorithm>

namespace vistrak::player {

// The caller holds m_lock. The pointer goes into m_entries, so it holds only until Enter or Leave
// changes the vector.
TStartGate::TEntry* TStartGate::FindLocked(TMember* member)
{
    for (TEntry& e : m_entries)
        if (e.member == member) return &e;
    return nullptr;
}

void TStartGate::Enter(TMember* member)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!FindLocked(member)) m_entries.push_back(TEntry{member});
}

void TStartGate::Arm(TMember* member, int serial, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    TEntry* e = FindLocked(member);
    if (!e) return;
    // iReady stays as it is, so a Ready that came before this Arm for the same serial still
    // counts.
    e->iArmed = serial;
    e->iArmTime = now;
    e->bHolding = true;
    StartIfAllReadyLocked(now);
}

void TStartGate::Ready(TMember* member, int serial, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    TEntry* e = FindLocked(member);
    if (!e) return;  // gone already: its decoder may still be finishing a picture
    // A late report for an older serial can't undo a newer one.
    e->iReady = std::max(e->iReady, serial);
    StartIfAllReadyLocked(now);
}

void TStartGate::Leave(TMember* member, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::erase_if(m_entries, [member](const TEntry& e) { return e.member == member; });
    // Whoever waited for it alone goes at once.
    StartIfAllReadyLocked(now);
}

void TStartGate::HoldBack(TMember* member, int64_t byUs, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!FindLocked(member)) return;
    // Holding members are skipped, as their clocks are still to be started by StartClocksAt.
    for (TEntry& e : m_entries)
        if (!e.bHolding) e.member->HoldClocksBack(byUs, now);
}

void TStartGate::StartIfAllReadyLocked(int64_t now)
{
    int64_t lastArm = INT64_MIN;
    bool any = false;
    for (TEntry& e : m_entries) {
        if (!e.bHolding) continue;
        // Past the longest hold its clocks run by themselves.
        if (now - e.iArmTime >= kMaxHoldUs) {
            e.bHolding = false;
            continue;
        }
        // One member that isn't ready keeps all holding ones waiting; the next Arm, Ready or Leave
        // checks again.
        if (e.iReady < e.iArmed) return;
        lastArm = std::max(lastArm, e.iArmTime);
        any = true;
    }
    if (!any) return;
    // Armed at 0 and ready at 30000, the start is max(50000, 100000) = 100000; ready at 150000, it
    // is 170000. The latest arm counts, so each member gets its minimum hold.
    const int64_t at = std::max(now + kLeadUs, lastArm + kMinHoldUs);
    for (TEntry& e : m_entries) {
        if (!e.bHolding) continue;
        e.bHolding = false;
        e.member->StartClocksAt(e.iArmed, at);
    }
}

}  // namespace vistrak::player
