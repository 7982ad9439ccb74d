// The decode thread against the user-interface thread: started and stopped
// over and over, with snapshots asked for and the view switched, while
// frames arrive from a receive thread of their own. Run under the thread
// sanitizer (label threads).
#include <thread>

#include "documents_folder.h"
#include "video_window_fixture.h"

namespace {

class DecodeThread : public vtest::VideoWindowTest {};

TEST_F(DecodeThread, StartsAndStopsWhileFramesArrive) {
    const DocumentsFolder docs;  // for the snapshots asked for
    ASSERT_FALSE(docs.Path().empty());

    const std::vector<Bytes> frames = LoadFixture("ip_176x144");
    std::atomic<bool> stop{false};
    std::thread receive([&] {
        for (size_t i = 0; !stop; i = (i + 1) % frames.size()) {
            const Bytes& f = frames[i];
            const int size = static_cast<int>(f.size());
            m_video->AddFrame(0, f.data(), size, 0, 0, H264HasIntraSlice(f.data(), size));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    for (int round = 0; round < 40; ++round) {
        m_video->StartVideo(vtest::Announce(round % 5 == 4 ? 0 : 176, 144));
        if (round % 3 == 0) {
            m_video->RequestSnapshot();
        }
        const BOOL full = round % 4 == 1;
        m_video->m_bFullScreen = full;
        const CRect place = full ? CRect(0, 0, sw, sh) : CRect(kVideoRect);
        m_video->MoveWindow(&place);
        for (int step = 0; step < 4; ++step) {
            plat::RunUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (round % 2 == 1) {
            m_video->StopVideo();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 7));
    }
    stop = true;
    receive.join();
    m_video->StopVideo();
    EXPECT_GT(m_log.Count("Decode succeed\n"), 0);
    EXPECT_EQ(m_video->QueuedFrames(), 0);
}

}  // namespace
