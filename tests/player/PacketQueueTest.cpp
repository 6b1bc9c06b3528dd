// The demux thread sleeps on full packet queues until a decoder has taken a share:
// the queue must call it back once, when that share is gone, and not after a flush.
#include "PacketQueue.h"

#include <gtest/gtest.h>

namespace {

using vistrak::player::TPacketItem;
using vistrak::player::TPacketQueue;

TPacketItem Item(int serial = 1) { return TPacketItem{vistrak::av::MakePacket(), serial, 0}; }

TEST(PacketQueue, CallsBackOnceAQuarterOfTheQueueIsTaken)
{
    struct Case {
        int queued;
        int getAtCallBack;  // the Get, from 1, that calls back
    };
    for (const Case c : {Case{8, 2}, Case{3, 1}, Case{1, 1}, Case{30, 7}}) {
        int calls = 0;
        int getAtCall = 0;
        int get = 0;  // the Get being made, from 1
        TPacketQueue q([&] {
            ++calls;
            getAtCall = get;
        });
        for (int i = 0; i < c.queued; ++i) q.Put(Item());
        q.WakeWhenDrained();
        TPacketItem item;
        for (get = 1; get <= c.queued; ++get) ASSERT_TRUE(q.Get(item, false));
        q.Put(Item());  // refilled and taken without a new wish
        q.Get(item, false);
        EXPECT_EQ(calls, 1) << c.queued << " queued";
        EXPECT_EQ(getAtCall, c.getAtCallBack) << c.queued << " queued";
    }
}

TEST(PacketQueue, FlushAndAnEmptyQueueLeaveNoWish)
{
    int calls = 0;
    TPacketQueue q([&] { ++calls; });
    TPacketItem item;
    q.WakeWhenDrained();  // empty: nothing to wait for
    q.Put(Item());
    q.Get(item, false);
    for (int i = 0; i < 4; ++i) q.Put(Item());
    q.WakeWhenDrained();
    q.Flush();  // a seek: the reader is woken by the seek itself
    q.Put(Item(2));
    q.Get(item, false);
    EXPECT_EQ(calls, 0);
}

}  // namespace
