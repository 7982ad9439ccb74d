// The video window's tests: a test owner standing in for the main dialog, a
// window that lets the tests reach its drawing and its queue, the debug
// texts the decode thread writes, and pictures worked out independently of
// the window for comparison with the screen.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "annexb.h"
#include "platform/testing/headless_screen.h"
#include "video/video_atom.h"

// The test owner: the video window's parent, with the two things the window
// needs of a main dialog (video_owner.h).
class CKalvonDlg : public CWnd {
public:
    BOOL CreateOver(const RECT& rect);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Toggles the flag, as the dialog's full-screen command does.
    void OnFullscreen();

    BOOL m_bFullScreen = FALSE;
    int m_nFullscreenCalls = 0;
    int m_nTapsSeen = 0;  // WM_LBUTTONDOWN offered to the owner before dispatch
    int m_nTaps = 0;      // WM_LBUTTONDOWN dispatched to the owner

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

namespace vtest {

// The owner paints itself in this colour.
constexpr std::uint16_t kOwnerColour = 0xFFFF;

class TestVideoAtom : public CVideoAtom {
public:
    using CVideoAtom::CVideoAtom;
    using CVideoAtom::DecodeFrame;
    using CVideoAtom::DrawFrame;
    int QueuedFrames() { return m_frameQueue.GetCount(); }
    // The decoder and buffers of a stream format with no decode thread, so
    // that the test's thread runs the turns itself.
    void OpenWithoutThread(const StreamFormatInfo& info) {
        m_streamInfo = info;
        InitCodec(info);
    }
    void Close() { ReleaseCodec(); }
    int m_nTaps = 0;  // WM_LBUTTONDOWN dispatched to the window

protected:
    void OnLButtonDown(UINT, CPoint) { ++m_nTaps; }
    DECLARE_MESSAGE_MAP()
};

// Records the debug texts; can hold the thread that writes a given text
// until the test lets it go on.
class DebugLog {
public:
    DebugLog();
    ~DebugLog();
    int Count(const std::string& text) const;
    int Decodes() const { return Count("Decode succeed\n") + Count("Decode failed\n"); }
    // The decode results in order: 'S' succeed, 'F' failed.
    std::string Outcomes() const;
    void Clear();
    // The next thread to write `text` waits, once it has written it, until
    // Release; WaitUntilHeld returns once one does.
    void HoldAt(const std::string& text);
    bool WaitUntilHeld();
    void Release();

private:
    static void Capture(std::string_view text, void* context);
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_texts;
    std::optional<std::string> m_holdAt;
    bool m_held = false;
    bool m_released = false;
};

StreamFormatInfo Announce(int nWidth, int nHeight);
// Runs the loop until cond holds; false after a generous time.
bool Eventually(const std::function<bool()>& cond);

struct Picture {
    int width = 0;
    int height = 0;
    Bytes packed;  // 4:2:0 as the decoder wrapper gives it
};
// What a freshly opened decoder gives for each frame of the stream, in
// order: its picture, or none (the window's own decoder must not be open
// meanwhile).
std::vector<std::optional<Picture>> DecodeEach(const std::vector<Bytes>& frames);
// The pictures of DecodeEach alone.
std::vector<Picture> DecodeAll(const std::vector<Bytes>& frames);
// The bottom-up 24-bit picture of the converter.
Bytes ToBgr24(const Picture& picture);
// The 5-6-5 values of the picture, top row first.
std::vector<std::uint16_t> ToRgb565TopDown(const Picture& picture);

// `values` (w x h, top-down) stretched to dw x dh by the layer's StretchBlt.
std::vector<std::uint16_t> Stretched(const std::vector<std::uint16_t>& values, int w, int h, int dw,
                                     int dh);
// The screen's pixels inside a rectangle in screen coordinates.
std::vector<std::uint16_t> ScreenPixels(const CRect& rect);

class VideoWindowTest : public wtest::HeadlessScreen {
protected:
    // The video window's place at 480 x 640, as the main dialog lays it out.
    static constexpr RECT kVideoRect{0, 40, 480, 382};

    void SetUp() override;
    void TearDown() override;

    // Fewer frames than start the backlog rule.
    static constexpr size_t kUntrimmed = 19;

    // Queues frames [first, end) with their key-frame flags.
    void Queue(const std::vector<Bytes>& frames, size_t first = 0, size_t end = SIZE_MAX);
    // Waits for n decode results in all, then stops the video so that the
    // last picture is on the screen.
    bool DecodeAndStop(int n);
    CRect ClientOnScreen();
    std::vector<std::uint16_t> ClientPixels() { return ScreenPixels(ClientOnScreen()); }
    void Repaint();

    DebugLog m_log;
    CKalvonDlg m_owner;
    std::unique_ptr<TestVideoAtom> m_video;
};

bool AllOf(const std::vector<std::uint16_t>& pixels, std::uint16_t value);

}  // namespace vtest
