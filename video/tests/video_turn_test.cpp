// The decode thread's turn against the plain path, picture by picture on
// real streams: the plain calls (the packed copy of the decoded picture,
// I420ToBGR24, BGR24ToRGB565, DrawFrame with its flip, turn and bitmap
// copy) and the window's turn (the decoder's planes by reference, one pass
// into a top-down 5-6-5 picture, the 24-bit picture only for a snapshot,
// the picture drawn where it lies) must leave the same screen, pixel for
// pixel, in both views, and write the same snapshot files.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "documents_folder.h"
#include "platform/testing/test_interface.h"
#include "video/color_converter.h"
#include "video/frame.h"
#include "video/snapshot_file.h"
#include "video_window_fixture.h"

namespace {

class TurnTest : public vtest::VideoWindowTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_docs.Path().empty());
        VideoWindowTest::SetUp();
    }
    static std::vector<std::uint16_t> Screen() {
        int w = 0, h = 0;
        return plat::ReadScreen(&w, &h);
    }
    DocumentsFolder m_docs;
};

TEST_F(TurnTest, TheTurnLeavesTheScreenAndTheSnapshotsOfThePlainPath) {
    CColorConverter conv;
    conv.InitTables();
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    for (const char* name : {"ip_176x144", "b_176x144", "ip_352x288", "cam_704x576"}) {
        SCOPED_TRACE(name);
        const std::vector<Bytes> frames = LoadFixture(name);
        ASSERT_FALSE(frames.empty());
        // Decoded before the window's decoder opens: one may be open at a time.
        const std::vector<std::optional<vtest::Picture>> pictures = vtest::DecodeEach(frames);
        const auto first = std::find_if(pictures.begin(), pictures.end(),
                                        [](const auto& p) { return p.has_value(); });
        ASSERT_NE(first, pictures.end());
        const int w = (*first)->width, h = (*first)->height;
        m_video->OpenWithoutThread(vtest::Announce(w, h));
        int drawn = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            const BOOL fullScreen = i % 3 == 1;
            const bool snapshot = i % 4 == 0;
            const CRect place = fullScreen ? CRect(0, 0, sw, sh) : CRect(kVideoRect);
            m_video->MoveWindow(&place);
            m_video->m_bFullScreen = fullScreen;
            CFrame frame;
            frame.SetData(frames[i].data(), static_cast<int>(frames[i].size()));
            if (!pictures[i]) {
                // No picture either way: nothing drawn, no file.
                Repaint();
                const std::vector<std::uint16_t> before = Screen();
                EXPECT_FALSE(m_video->DecodeFrame(frame));
                plat::RunUntilIdle();
                EXPECT_TRUE(Screen() == before);
                continue;
            }
            ++drawn;

            const vtest::Picture& p = *pictures[i];
            const BYTE* y = p.packed.data();
            const BYTE* u = y + w * h;
            Bytes bgr(static_cast<size_t>(w) * h * 3);
            conv.I420ToBGR24(y, u, u + w * h / 4, bgr.data(), w, h);
            std::vector<WORD> values(static_cast<size_t>(w) * h);
            conv.BGR24ToRGB565(bgr.data(), values.data(), w, h);
            Repaint();
            m_video->DrawFrame(w, h, values.data());
            plat::RunUntilIdle();
            const std::vector<std::uint16_t> plainScreen = Screen();
            Bytes plainFile;
            if (snapshot) {
                const std::string path = (m_docs.Path() / "plain.bmp").string();
                ASSERT_TRUE(WriteSnapshotFile(path.c_str(), w, h, bgr.data()));
                plainFile = ReadFileBytes(path);
                std::filesystem::remove(path);
                m_video->RequestSnapshot();
            }

            Repaint();
            ASSERT_TRUE(m_video->DecodeFrame(frame));
            plat::RunUntilIdle();
            EXPECT_TRUE(Screen() == plainScreen);
            const std::vector<std::filesystem::path> files = m_docs.Files();
            ASSERT_EQ(files.size(), snapshot ? 1u : 0u);
            if (snapshot) {
                EXPECT_TRUE(ReadFileBytes(files[0].string()) == plainFile);
                std::filesystem::remove(files[0]);
            }
        }
        EXPECT_GT(drawn, 20);
        m_video->Close();
    }
}

}  // namespace
