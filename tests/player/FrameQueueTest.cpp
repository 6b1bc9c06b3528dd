// The picture queue across a seek: frames of the new serial that the video thread
// queued before the seek's caller cleared the queue must stay.
#include "FrameQueue.h"

#include <gtest/gtest.h>

namespace {

using vistrak::player::TFrameQueue;
using vistrak::player::TVideoFrame;

TEST(FrameQueue, DropBeforeKeepsFramesOfTheNewSerial)
{
    TFrameQueue q(4);
    std::atomic<int> live{1};
    ASSERT_TRUE(q.Push(TVideoFrame{{}, 100, 10, 1}, live));
    live = 2;  // the seek took serial 2; the video thread is already on it
    EXPECT_FALSE(q.Push(TVideoFrame{{}, 110, 10, 1}, live));  // stale: refused
    ASSERT_TRUE(q.Push(TVideoFrame{{}, 9000, 10, 2}, live));
    EXPECT_TRUE(q.WaitForSerial(2, 0));
    q.DropBefore(2);
    ASSERT_EQ(q.Size(), 1);
    EXPECT_EQ(q.Peek()->pts, 9000);
    EXPECT_EQ(q.Peek()->serial, 2);
}

}  // namespace
