// The video window's life: starting, starting again, stopping, a decoder
// that cannot be opened, announced sizes against the pictures that come,
// and snapshots that wait for the next picture.
#include <climits>
#include <filesystem>
#include <thread>

#include "documents_folder.h"
#include "video_window_fixture.h"

extern "C" {
#include <libavutil/mem.h>
}

namespace {

using vtest::Announce;
using vtest::VideoWindowTest;

// Decode outcomes in runs, as DebugLog::Outcomes gives them: {'F', 9}, ...
std::string Runs(std::initializer_list<std::pair<char, size_t>> runs) {
    std::string out;
    for (const auto& [outcome, count] : runs) {
        out.append(count, outcome);
    }
    return out;
}

// I frames at 0, 10 and 20, P frames between them.
const std::vector<Bytes>& Stream176() {
    static const std::vector<Bytes> frames = LoadFixture("ip_176x144");
    return frames;
}

TEST_F(VideoWindowTest, QueuedFramesAreDecodedFromAKeyFrameAndTheLastPictureStaysOnTheScreen) {
    const std::vector<Bytes>& frames = Stream176();
    ASSERT_EQ(frames.size(), 30u);
    const std::vector<vtest::Picture> pictures = vtest::DecodeAll(frames);
    ASSERT_EQ(pictures.size(), 30u);
    EXPECT_STREQ(m_video->GetRuntimeClass()->m_lpszClassName, "CVideoAtom");
    EXPECT_EQ(m_video->GetRuntimeClass()->m_pBaseClass, RUNTIME_CLASS(CWnd));

    // Frames that arrive before the stream format wait for its decoder. The
    // backlog of 30 loses its first group of pictures at the first turn, so
    // decoding begins with the key frame at 10.
    Queue(frames);
    EXPECT_EQ(m_video->QueuedFrames(), 30);
    m_video->StartVideo(Announce(176, 144));
    ASSERT_TRUE(DecodeAndStop(20));
    EXPECT_EQ(m_log.Outcomes(), std::string(20, 'S'));
    EXPECT_EQ(m_log.Count("Drop frame\n"), 1);

    const CRect client = ClientOnScreen();
    EXPECT_EQ(client, CRect(1, 41, 479, 381));  // inside the one-pixel border
    EXPECT_EQ(ClientPixels(), vtest::Stretched(vtest::ToRgb565TopDown(pictures.back()), 176, 144,
                                               client.Width(), client.Height()));
}

TEST_F(VideoWindowTest, StartingAgainWaitsForTheThreadKeepsTheQueueAndNeedsAnIFrameAgain) {
    const std::vector<Bytes>& frames = Stream176();
    Queue(frames, 0, kUntrimmed);
    // The first thread is held in the middle of its first picture, between
    // the decode and the drawing.
    m_log.HoldAt("Decode succeed\n");
    m_video->StartVideo(Announce(176, 144));
    ASSERT_TRUE(m_log.WaitUntilHeld());
    EXPECT_EQ(m_video->QueuedFrames(), 18);

    std::atomic<bool> released{false};
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released = true;
        m_log.Release();
    });
    m_video->StartVideo(Announce(176, 144));
    // The decoder and the buffers were replaced only once the held thread
    // had finished its picture and ended.
    EXPECT_TRUE(released);
    releaser.join();

    // The 18 frames left go to the new decoder, which refuses the P frames
    // ahead of the I frame at 10.
    ASSERT_TRUE(DecodeAndStop(19));
    EXPECT_EQ(m_log.Outcomes(), Runs({{'S', 1}, {'F', 9}, {'S', 9}}));
    EXPECT_EQ(m_video->QueuedFrames(), 0);
}

TEST_F(VideoWindowTest, StopVideoWithNothingRunningOnlyEmptiesTheQueue) {
    Queue(Stream176(), 0, 5);
    m_video->StopVideo();
    EXPECT_EQ(m_video->QueuedFrames(), 0);
    m_video->StopVideo();
    EXPECT_EQ(m_log.Decodes(), 0);
    EXPECT_EQ(m_log.Count("Init codec failed\n"), 0);
    // Stopped is a state like any other to start from.
    Queue(Stream176(), 0, kUntrimmed);
    m_video->StartVideo(Announce(176, 144));
    ASSERT_TRUE(DecodeAndStop(kUntrimmed));
    EXPECT_EQ(m_log.Outcomes(), std::string(kUntrimmed, 'S'));
}

TEST_F(VideoWindowTest, TheAnnouncedSizeBoundsThePicturesThatDecode) {
    struct Case {
        int width, height;
        const char* fixture;
        char outcome;  // of every frame
    };
    const Case cases[] = {
        {320, 240, "ip_352x288", 'F'},  // more pixels than announced
        {320, 240, "ip_176x144", 'S'},  // fewer
        {176, 144, "ip_176x144", 'S'},  // exactly
        {176, 143, "ip_176x144", 'F'},  // one row short
        {0, 0, "ip_176x144", 'F'},      // empty buffers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.fixture);
        Repaint();
        ASSERT_TRUE(vtest::AllOf(ClientPixels(), 0));
        m_log.Clear();
        Queue(LoadFixture(c.fixture), 0, kUntrimmed);
        m_video->StartVideo(Announce(c.width, c.height));
        ASSERT_TRUE(DecodeAndStop(kUntrimmed));
        EXPECT_EQ(m_log.Outcomes(), std::string(kUntrimmed, c.outcome));
        // A failed decode draws nothing: the window stays black.
        EXPECT_EQ(vtest::AllOf(ClientPixels(), 0), c.outcome == 'F');
    }
}

TEST_F(VideoWindowTest, ADecoderThatCannotBeOpenedStillTakesEveryFrame) {
    // The library can allocate nothing while the decoder is opened.
    av_max_alloc(0);
    m_video->StartVideo(Announce(176, 144));
    av_max_alloc(INT_MAX);
    EXPECT_EQ(m_log.Count("Init codec failed\n"), 1);

    // Bursts from another thread: each is taken and destroyed as failed
    // decodes, so the queue never grows.
    const std::vector<Bytes>& frames = Stream176();
    for (int burst = 1; burst <= 5; ++burst) {
        std::thread receive([&] { Queue(frames, 0, 10); });
        receive.join();
        ASSERT_TRUE(vtest::Eventually([&] { return m_log.Decodes() == burst * 10; }));
        EXPECT_TRUE(vtest::Eventually([&] { return m_video->QueuedFrames() == 0; }));
    }
    EXPECT_EQ(m_log.Outcomes(), std::string(50, 'F'));
    m_video->StopVideo();
    EXPECT_TRUE(vtest::AllOf(ClientPixels(), 0));

    // The next stream format opens a decoder again.
    m_log.Clear();
    Queue(frames, 0, kUntrimmed);
    m_video->StartVideo(Announce(176, 144));
    ASSERT_TRUE(DecodeAndStop(kUntrimmed));
    EXPECT_EQ(m_log.Outcomes(), std::string(kUntrimmed, 'S'));
}

class SnapshotTest : public VideoWindowTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_docs.Path().empty());
        VideoWindowTest::SetUp();
    }
    DocumentsFolder m_docs;
};

TEST_F(SnapshotTest, ARequestWithoutVideoIsAnsweredByTheNextPictureAfterAStopAndAStart) {
    const std::vector<Bytes>& frames = Stream176();
    const std::vector<vtest::Picture> pictures = vtest::DecodeAll(frames);
    ASSERT_EQ(pictures.size(), 30u);

    m_video->RequestSnapshot();
    m_video->StopVideo();
    EXPECT_TRUE(m_docs.Files().empty());
    // P frames first: the request waits through the failed decodes for the
    // I frame at 10, the first picture.
    Queue(frames, 1, 1 + kUntrimmed);
    m_video->StartVideo(Announce(176, 144));
    ASSERT_TRUE(DecodeAndStop(kUntrimmed));
    EXPECT_EQ(m_log.Outcomes(), Runs({{'F', 9}, {'S', 10}}));

    const std::vector<std::filesystem::path> files = m_docs.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().rfind("image_", 0), 0u);
    const Bytes file = ReadFileBytes(files[0].string());
    ASSERT_EQ(file.size(), 76086u);
    // The frame at 10 alone (the request was cleared by its file): the
    // pictures after it differ from it.
    const Bytes expected = vtest::ToBgr24(pictures[10]);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + 54));
    EXPECT_NE(vtest::ToBgr24(pictures[11]), expected);
}

}  // namespace
