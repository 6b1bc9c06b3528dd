// The demux thread sleeps on full packet queues until a decoder has taken a share:
// the queue must call it back once, when that share is gone, and not after a flush.
#include "PacketQueue.h"

#include <gtest/gtest.h>

namespace {

using vistrak::player::TPacketItem;
using vistrak::player::TPacketQueue;

TEST(PacketQueue, CallsBackOnceAQuarterOfTheQueueIsTaken)
{
    struct Case {
        int queued;
        int takenAtCallBack;
    };
    for (const Case c : {Case{8, 2}, Case{3, 1}, Case{1, 1}, Case{30, 7}}) {
        int calls = 0;
        int getAtCall = 0;
        int get = 0;  // the Get being made, from 1
        TPacketQueue q([&] {
            ++calls;
            getAtCall = get;
        });
        for (int i = 0; i < c.queued; ++i) q.Put(TPacketItem{vistrak::av::MakePacket(), 1, 0});
        q.WakeWhenDrained();
        TPacketItem item;
        for (get = 1; get <= c.queued; ++get) ASSERT_TRUE(q.Get(item, false));
        q.Put(TPacketItem{vistrak::av::MakePacket(), 1, 0});  // refilled and taken without a new wish
        q.Get(item, false);
        EXPECT_EQ(calls, 1) << c.queued << " queued";
        EXPECT_EQ(getAtCall, c.takenAtCallBack) << c.queued << " queued";
    }
}

TEST(PacketQueue, FlushAndAnEmptyQueueLeaveNoWish)
{
    int calls = 0;
    TPacketQueue q([&] { ++calls; });
    TPacketItem item;
    q.WakeWhenDrained();  // empty: nothing to wait for
    q.Put(TPacketItem{vistrak::av::MakePacket(), 1, 0});
    q.Get(item, false);
    for (int i = 0; i < 4; ++i) q.Put(TPacketItem{vistrak::av::MakePacket(), 1, 0});
    q.WakeWhenDrained();
    q.Flush();  // a seek: the reader is woken by the seek itself
    q.Put(TPacketItem{vistrak::av::MakePacket(), 2, 0});
    q.Get(item, false);
    EXPECT_EQ(calls, 0);
}

} // namespace
