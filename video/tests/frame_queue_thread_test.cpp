#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "video/frame_queue.h"

namespace {

// The receive thread appends while the decode thread takes: every frame
// arrives once, in order, with its own bytes. No key frames, so the
// backlog rule never drops anything however long the queue grows.
TEST(FrameQueueThreadTest, ProducerAndConsumerShareTheQueue) {
    constexpr int kFrames = 5000;
    CFrameQueue queue;
    std::thread producer([&] {
        for (int i = 0; i < kFrames; ++i) {
            const BYTE payload[2] = {static_cast<BYTE>(i), static_cast<BYTE>(i >> 8)};
            queue.AddFrame(i, payload, 2, 0, 0, FALSE);
        }
    });
    int next = 0;
    bool inOrder = true;
    while (next < kFrames) {
        CFrame* frame = queue.TakeFrame();
        if (frame == nullptr) {
            std::this_thread::yield();
            continue;
        }
        inOrder = inOrder && frame->m_nParam1 == next && frame->m_nSize == 2 &&
                  frame->m_pData[0] == static_cast<BYTE>(next) &&
                  frame->m_pData[1] == static_cast<BYTE>(next >> 8);
        delete frame;
        ++next;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(queue.GetCount(), 0);
}

}  // namespace
