// The video window on the screen: a picture stretched over the client area
// or turned over the whole screen, black after a repaint, nothing drawn into
// a window that is hidden or gone, and taps on the window.
#include "video_window_fixture.h"

namespace {

using vtest::VideoWindowTest;

constexpr int kW = 176;
constexpr int kH = 144;

// A different value for every pixel of a kW x kH picture, none of them black.
std::uint16_t P(int x, int y) {
    return static_cast<std::uint16_t>(0x8000 | (y * kW + x));
}

// The picture as the converter leaves it for drawing: rows bottom-up.
std::vector<WORD> BottomUp() {
    std::vector<WORD> values(kW * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            values[static_cast<size_t>(kH - 1 - y) * kW + x] = P(x, y);
        }
    }
    return values;
}

TEST_F(VideoWindowTest, APictureIsStretchedOverTheClientAreaOrTurnedOverTheScreen) {
    // The buffers of a stream of this size; the thread finds nothing queued.
    m_video->StartVideo(vtest::Announce(kW, kH));
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);

    struct Case {
        BOOL fullScreen;
        CRect window;  // where the owner has put the video window
    };
    const Case cases[] = {{FALSE, kVideoRect}, {TRUE, CRect(0, 0, sw, sh)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullScreen ? "full screen" : "normal view");
        m_video->MoveWindow(&c.window);
        m_video->m_bFullScreen = c.fullScreen;
        Repaint();
        std::vector<WORD> values = BottomUp();
        m_video->DrawFrame(kW, kH, values.data());
        plat::RunUntilIdle();

        // What the bitmap must hold: the picture top-down, or turned a
        // quarter turn clockwise (pixel (x, y) to row x, column H - 1 - y).
        std::vector<std::uint16_t> bitmap(kW * kH);
        int bw = kW, bh = kH, dw = 0, dh = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (c.fullScreen) {
                    bitmap[static_cast<size_t>(x) * kH + (kH - 1 - y)] = P(x, y);
                } else {
                    bitmap[static_cast<size_t>(y) * kW + x] = P(x, y);
                }
            }
        }
        const CRect client = ClientOnScreen();
        if (c.fullScreen) {
            std::swap(bw, bh);
            dw = sw;  // the screen's size, which the border cuts
            dh = sh;
        } else {
            dw = client.Width();
            dh = client.Height();
        }
        const std::vector<std::uint16_t> whole = vtest::Stretched(bitmap, bw, bh, dw, dh);
        std::vector<std::uint16_t> visible;
        for (int y = 0; y < client.Height(); ++y) {
            for (int x = 0; x < client.Width(); ++x) {
                visible.push_back(whole[static_cast<size_t>(y) * dw + x]);
            }
        }
        EXPECT_EQ(ClientPixels(), visible);

        // The corners, plainly: top-left stays top-left in the normal view
        // and goes to the top right when turned clockwise.
        const std::uint16_t topLeft = plat::ReadPixel(client.left, client.top);
        const std::uint16_t topRight = plat::ReadPixel(client.right - 1, client.top);
        const std::uint16_t bottomLeft = plat::ReadPixel(client.left, client.bottom - 1);
        if (c.fullScreen) {
            EXPECT_EQ(topLeft, P(0, kH - 1));
            EXPECT_EQ(topRight, P(0, 0));
            EXPECT_EQ(bottomLeft, P(kW - 1, kH - 1));
        } else {
            EXPECT_EQ(topLeft, P(0, 0));
            EXPECT_EQ(topRight, P(kW - 1, 0));
            EXPECT_EQ(bottomLeft, P(0, kH - 1));
            // Outside the window the owner is untouched.
            EXPECT_EQ(plat::ReadPixel(0, c.window.bottom), vtest::kOwnerColour);
        }
    }
}

TEST_F(VideoWindowTest, TheFullScreenViewWithoutBuffersChangesAndDrawsNothing) {
    m_video->m_bFullScreen = TRUE;
    std::vector<WORD> values = BottomUp();
    m_video->DrawFrame(kW, kH, values.data());
    plat::RunUntilIdle();
    EXPECT_EQ(values, BottomUp());
    EXPECT_TRUE(vtest::AllOf(ClientPixels(), 0));
}

TEST_F(VideoWindowTest, ARepaintShowsBlackUntilTheNextPicture) {
    m_video->StartVideo(vtest::Announce(kW, kH));
    std::vector<WORD> values = BottomUp();
    m_video->DrawFrame(kW, kH, values.data());
    plat::RunUntilIdle();
    EXPECT_EQ(plat::ReadPixel(ClientOnScreen().left, ClientOnScreen().top), P(0, 0));
    Repaint();
    EXPECT_TRUE(vtest::AllOf(ClientPixels(), 0));
    values = BottomUp();
    m_video->DrawFrame(kW, kH, values.data());
    plat::RunUntilIdle();
    EXPECT_EQ(plat::ReadPixel(ClientOnScreen().left, ClientOnScreen().top), P(0, 0));
}

TEST_F(VideoWindowTest, NothingIsDrawnIntoAHiddenOrDestroyedWindow) {
    const CRect client = ClientOnScreen();
    m_video->StartVideo(vtest::Announce(kW, kH));
    m_video->ShowWindow(SW_HIDE);
    plat::RunUntilIdle();
    std::vector<WORD> values = BottomUp();
    m_video->DrawFrame(kW, kH, values.data());
    plat::RunUntilIdle();
    EXPECT_TRUE(vtest::AllOf(vtest::ScreenPixels(client), vtest::kOwnerColour));

    // The decode thread goes on with a window that is gone, as it does
    // between the end of the dialog's loop and its destructor.
    m_video->ShowWindow(SW_SHOW);
    m_video->DestroyWindow();
    plat::RunUntilIdle();
    Queue(LoadFixture("ip_176x144"), 0, kUntrimmed);
    ASSERT_TRUE(DecodeAndStop(kUntrimmed));
    EXPECT_EQ(m_log.Outcomes(), std::string(kUntrimmed, 'S'));
    EXPECT_TRUE(vtest::AllOf(vtest::ScreenPixels(client), vtest::kOwnerColour));
}

TEST_F(VideoWindowTest, ATapGoesNoFurtherAndEndsTheFullScreenView) {
    const CRect client = ClientOnScreen();
    struct Case {
        BOOL ownerFullScreen;
        int fullscreenCalls;
    };
    for (const Case c : {Case{FALSE, 0}, Case{TRUE, 1}}) {
        SCOPED_TRACE(c.ownerFullScreen ? "full screen" : "normal view");
        m_owner.m_bFullScreen = c.ownerFullScreen;
        m_owner.m_nFullscreenCalls = m_owner.m_nTapsSeen = m_owner.m_nTaps = m_video->m_nTaps = 0;
        plat::Tap(client.CenterPoint().x, client.CenterPoint().y);
        plat::RunUntilIdle();
        EXPECT_EQ(m_owner.m_nFullscreenCalls, c.fullscreenCalls);
        EXPECT_FALSE(m_owner.m_bFullScreen);
        // Neither the window nor the dialog sees the tap.
        EXPECT_EQ(m_video->m_nTaps, 0);
        EXPECT_EQ(m_owner.m_nTapsSeen, 0);
        EXPECT_EQ(m_owner.m_nTaps, 0);
        // A tap beside the window reaches the owner as usual.
        plat::Tap(client.left, client.bottom + 10);
        plat::RunUntilIdle();
        EXPECT_EQ(m_owner.m_nTapsSeen, 1);
        EXPECT_EQ(m_owner.m_nTaps, 1);
        EXPECT_EQ(m_owner.m_nFullscreenCalls, c.fullscreenCalls);
    }
}

}  // namespace
