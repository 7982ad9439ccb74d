/*
 * Checks how the queue trims its backlog, hands out frames and copies their payloads. Frames go in
 * numbered from 0, and the numbers still queued are read back, so the result of a trim can be
 * compared with a plain range. Debug output is caught in a string because the message is part of
 * the backlog rule. DropFrames is called with m_frameLock held, while AddFrame and TakeFrame are
 * called without it. A frame returned by TakeFrame belongs to the test, which deletes it.
 */
#include "video/frame_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/debug_output.h"
#include "video/h264_decoder.h"

namespace {

void Capture(std::string_view text, void* context) {
    static_cast<std::string*>(context)->append(text);
}

// Output reaches m_text through a raw pointer, so the object must stay where it is while the
// capture is set. The destructor switches output off before it unhooks the capture.
class DebugCapture {
public:
    DebugCapture() {
        plat::SetDebugCapture(&Capture, &m_text);
        plat::SetDebugOutputEnabled(true);
    }
    ~DebugCapture() {
        plat::SetDebugOutputEnabled(false);
        plat::SetDebugCapture(nullptr, nullptr);
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// Frames numbered through their first integer; keys at the given positions.
void Fill(CFrameQueue& queue, int count, std::initializer_list<int> keys) {
    for (int i = 0; i < count; ++i) {
        const BYTE payload = static_cast<BYTE>(i);
        const bool key = std::find(keys.begin(), keys.end(), i) != keys.end();
        queue.AddFrame(i, &payload, 1, 0, 0, key ? TRUE : FALSE);
    }
}

std::vector<int> Positions(CFrameQueue& queue) {
    std::vector<int> out;
    std::lock_guard<CCriticalSection> hold(queue.m_frameLock);
    queue.m_frames.ForEach([&](const CFrame& f) { out.push_back(f.m_nParam1); });
    return out;
}

// Both ends are included: Range(10, 12) gives 10, 11, 12. A first above last gives an empty list.
std::vector<int> Range(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) {
        out.push_back(i);
    }
    return out;
}

TEST(FrameQueueTest, BacklogRule) {
    struct Case {
        int count;
        std::initializer_list<int> keys;
        int firstLeft;  // the rule leaves a tail: firstLeft .. count - 1
        bool text;
    };
    // From 20 frames on the message appears, even when nothing is dropped, as with 20 frames and
    // no key. With one key, the frames ahead of it go: 30 frames with key 5 keep 5 to 29. With
    // more than 20 frames and several keys, the second key becomes the head: 25 frames with keys 3
    // and 6 keep 6 to 24. Exactly 20 frames with keys 0 and 10 all stay.
    const Case cases[] = {
        {19, {}, 0, false},          {19, {5}, 0, false},      {20, {}, 0, true},
        {25, {3, 6}, 6, true},       {20, {0, 10}, 0, true},   {21, {0, 10}, 10, true},
        {30, {5}, 5, true},          {24, {2, 3, 4}, 3, true}, {20, {7}, 7, true},
        {45, {0, 10, 20}, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.count << " frames, first key " << (c.keys.size() ? *c.keys.begin() : -1));
        CFrameQueue queue;
        Fill(queue, c.count, c.keys);
        // Set up after Fill, so that nothing printed while filling can enter the comparison.
        DebugCapture debug;
        {
            std::lock_guard<CCriticalSection> hold(queue.m_frameLock);
            queue.DropFrames();
        }
        EXPECT_EQ(Positions(queue), Range(c.firstLeft, c.count - 1));
        EXPECT_EQ(debug.Text(), c.text ? "Drop frame\n" : "");
    }
}

TEST(FrameQueueTest, TakeFrameDropsFirstThenTakesTheHead) {
    CFrameQueue queue;
    {
        DebugCapture debug;
        EXPECT_EQ(queue.TakeFrame(), nullptr);
        EXPECT_EQ(debug.Text(), "");
    }
    Fill(queue, 21, {0, 10});
    // The backlog of 21 is first cut to 10..20, then the head, 10, is taken, which leaves 11..20.
    CFrame* frame = queue.TakeFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_nParam1, 10);
    EXPECT_EQ(frame->m_bKeyFrame, 1);
    delete frame;
    EXPECT_EQ(Positions(queue), Range(11, 20));
    queue.RemoveAllFrames();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.TakeFrame(), nullptr);
}

TEST(FrameQueueTest, AddFrameKeepsAPaddedCopy) {
    CFrameQueue queue;
    BYTE payload[5] = {1, 2, 3, 4, 5};
    queue.AddFrame(7, payload, 5, 8, 9, 5);
    payload[0] = 99;  // the caller's bytes are its own again
    queue.AddFrame(0, payload, -1, 0, 0, FALSE);
    queue.AddFrame(0, nullptr, 3, 0, 0, FALSE);

    CFrame* frame = queue.TakeFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_nSize, 5);
    EXPECT_EQ(frame->m_bKeyFrame, 1);  // any non-zero flag is stored as 1
    EXPECT_EQ(frame->m_nParam4, 8);
    EXPECT_EQ(frame->m_nParam5, 9);
    EXPECT_EQ(frame->m_nParam1, 7);
    ASSERT_NE(frame->m_pData, nullptr);
    EXPECT_EQ(std::vector<BYTE>(frame->m_pData, frame->m_pData + 5),
              (std::vector<BYTE>{1, 2, 3, 4, 5}));
    for (int i = 0; i < H264_INPUT_PADDING; ++i) {
        ASSERT_EQ(frame->m_pData[5 + i], 0) << i;
    }
    frame->Clear();
    EXPECT_EQ(frame->m_pData, nullptr);
    EXPECT_EQ(frame->m_nSize, 0);
    EXPECT_EQ(frame->m_bKeyFrame, 0);
    EXPECT_EQ(frame->m_nParam1, 0);
    delete frame;

    // Payloads that cannot be copied still queue, empty.
    for (int i = 0; i < 2; ++i) {
        CFrame* empty = queue.TakeFrame();
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->m_pData, nullptr);
        EXPECT_EQ(empty->m_nSize, 0);
        delete empty;
    }
}

TEST(FrameQueueTest, SetDataReplacesThePayload) {
    CFrame frame;
    const BYTE first[3] = {1, 2, 3};
    const BYTE second[1] = {9};
    frame.SetData(first, 3);
    frame.SetData(second, 1);
    ASSERT_NE(frame.m_pData, nullptr);
    EXPECT_EQ(frame.m_nSize, 1);
    EXPECT_EQ(frame.m_pData[0], 9);
    // The byte behind the new payload must be zero padding; a 2 here would be left over from the
    // first payload.
    EXPECT_EQ(frame.m_pData[1], 0);
    frame.SetData(second, -4);
    EXPECT_EQ(frame.m_pData, nullptr);
    EXPECT_EQ(frame.m_nSize, 0);  // no length without bytes
}

}  // namespace
