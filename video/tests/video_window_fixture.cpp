/*
 * Gives the video window tests a parent window, a record of the decode thread's debug texts, and
 * pictures computed apart from the window. Typically a test queues coded frames and starts the
 * video; the texts arrive in the log under its lock while the test's thread pumps messages and
 * polls the count of results. It then stops the video and compares screen pixels with frames
 * decoded, converted and stretched here. The owner must exist before the video window and outlive
 * it.
 */
#include "video_window_fixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/base/debug_output.h"
#include "platform/gdi/gdi.h"
#include "video/color_converter.h"
#include "video/h264_decoder.h"
#include "video/video_owner.h"

BOOL VideoOwnerIsFullScreen(const CKalvonDlg* pOwner) {
    return pOwner->m_bFullScreen;
}

void VideoOwnerOnFullscreen(CKalvonDlg* pOwner) {
    pOwner->OnFullscreen();
}

BEGIN_MESSAGE_MAP(CKalvonDlg, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CKalvonDlg::CreateOver(const RECT& rect) {
    return CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, rect, nullptr, 0);
}

BOOL CKalvonDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_LBUTTONDOWN) {
        ++m_nTapsSeen;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CKalvonDlg::OnFullscreen() {
    ++m_nFullscreenCalls;
    m_bFullScreen = !m_bFullScreen;
}

void CKalvonDlg::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // White is 31, 63, 31 in 5-6-5, that is 0xFFFF, so this brush must stay in step with
    // kOwnerColour.
    CBrush white(RGB(255, 255, 255));
    dc.FillRect(&rc, &white);
}

void CKalvonDlg::OnLButtonDown(UINT, CPoint) {
    ++m_nTaps;
}

namespace vtest {

BEGIN_MESSAGE_MAP(TestVideoAtom, CVideoAtom)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

DebugLog::DebugLog() {
    // The callback is in place before output is enabled, and the destructor undoes the two in
    // reverse, because the capture holds a bare pointer to this object.
    plat::SetDebugCapture(&DebugLog::Capture, this);
    plat::SetDebugOutputEnabled(true);
}

DebugLog::~DebugLog() {
    plat::SetDebugOutputEnabled(false);
    plat::SetDebugCapture(nullptr, nullptr);
}

// Runs on whichever thread writes the text. The text is stored before the hold, so a held result
// already shows in Decodes and Outcomes.
void DebugLog::Capture(std::string_view text, void* context) {
    auto* log = static_cast<DebugLog*>(context);
    std::unique_lock<std::mutex> hold(log->m_lock);
    log->m_texts.emplace_back(text);
    if (log->m_holdAt && *log->m_holdAt == text) {
        // Cleared at the first match, so later writers of the same text pass freely.
        log->m_holdAt.reset();
        log->m_held = true;
        log->m_changed.notify_all();
        // The wait gives up m_lock, so the test can still read the log meanwhile. It has no time
        // limit: a test that blocks on the held thread must have Release called from another one.
        log->m_changed.wait(hold, [log] { return log->m_released; });
    }
}

int DebugLog::Count(const std::string& text) const {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(std::count(m_texts.begin(), m_texts.end(), text));
}

std::string DebugLog::Outcomes() const {
    std::lock_guard<std::mutex> hold(m_lock);
    std::string out;
    for (const std::string& t : m_texts) {
        if (t == "Decode succeed\n") {
            out += 'S';
        } else if (t == "Decode failed\n") {
            out += 'F';
        }
    }
    return out;
}

void DebugLog::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_texts.clear();
}

void DebugLog::HoldAt(const std::string& text) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_holdAt = text;
    m_held = false;
    m_released = false;
}

bool DebugLog::WaitUntilHeld() {
    std::unique_lock<std::mutex> hold(m_lock);
    // The predicate also covers a thread that was held before this call; the result is false after
    // 20 seconds.
    return m_changed.wait_for(hold, std::chrono::seconds(20), [this] { return m_held; });
}

void DebugLog::Release() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_released = true;
    m_changed.notify_all();
}

StreamFormatInfo Announce(int nWidth, int nHeight) {
    StreamFormatInfo info{};
    info.width = static_cast<WORD>(nWidth);
    info.height = static_cast<WORD>(nHeight);
    info.frameRate = 25;
    return info;
}

// Pumps messages on the calling thread before each check, so windows keep painting while the test
// waits for another thread.
bool Eventually(const std::function<bool()>& cond) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        plat::RunUntilIdle();
        if (cond()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The result has one entry for each frame, so indexes match. One decoder serves the whole stream
// because P frames build on earlier pictures.
std::vector<std::optional<Picture>> DecodeEach(const std::vector<Bytes>& frames) {
    std::vector<std::optional<Picture>> pictures;
    H264Decoder* decoder = H264DecoderOpen();
    EXPECT_NE(decoder, nullptr);
    Bytes out(static_cast<size_t>(H264PackedSize(1920, 1088)));
    for (Bytes frame : frames) {
        // Taken before the padding is added: the decoder may read past the data, but the zeros
        // must not count as part of the frame. The loop copies each frame so that the caller's
        // stays unpadded.
        const int size = static_cast<int>(frame.size());
        frame.resize(frame.size() + H264_INPUT_PADDING, 0);
        int consumed = 0, w = 0, h = 0;
        if (decoder != nullptr && H264DecoderDecode(decoder, frame.data(), out.data(), size,
                                                    1920 * 1088, &consumed, &w, &h) == 1) {
            const auto n = static_cast<ptrdiff_t>(H264PackedSize(w, h));
            pictures.push_back(Picture{w, h, Bytes(out.begin(), out.begin() + n)});
        } else {
            pictures.push_back(std::nullopt);
        }
    }
    H264DecoderClose(decoder);
    return pictures;
}

// Failed frames leave no gap, so pictures[10] belongs to frames[10] only if the ten before it
// decoded.
std::vector<Picture> DecodeAll(const std::vector<Bytes>& frames) {
    std::vector<Picture> pictures;
    for (std::optional<Picture>& p : DecodeEach(frames)) {
        if (p) {
            pictures.push_back(std::move(*p));
        }
    }
    return pictures;
}

Bytes ToBgr24(const Picture& p) {
    CColorConverter conv;
    conv.InitTables();
    Bytes bgr(static_cast<size_t>(p.width) * p.height * 3);
    const BYTE* y = p.packed.data();
    // The planes lie back to back: at 176x144, U starts at 25344 and V 88 * 72 = 6336 bytes later,
    // at 31680.
    const BYTE* u = y + p.width * p.height;
    const BYTE* v = u + (p.width / 2) * (p.height / 2);
    conv.I420ToBGR24Reference(y, u, v, bgr.data(), p.width, p.height);
    return bgr;
}

std::vector<std::uint16_t> ToRgb565TopDown(const Picture& p) {
    CColorConverter conv;
    conv.InitTables();
    const Bytes bgr = ToBgr24(p);
    std::vector<std::uint16_t> bottomUp(static_cast<size_t>(p.width) * p.height);
    conv.BGR24ToRGB565Reference(bgr.data(), bottomUp.data(), p.width, p.height);
    std::vector<std::uint16_t> topDown(bottomUp.size());
    for (int row = 0; row < p.height; ++row) {
        // The converter's rows are bottom-up, so with 144 rows of 176 the top row is copied from
        // offset 143 * 176 = 25168.
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(p.height - 1 - row) * p.width,
                    p.width, topDown.begin() + static_cast<std::ptrdiff_t>(row) * p.width);
    }
    return topDown;
}

// Using the layer's own StretchBlt means the expected picture follows its scaling rule, whatever
// that is.
std::vector<std::uint16_t> Stretched(const std::vector<std::uint16_t>& values, int w, int h, int dw,
                                     int dh) {
    HBITMAP source = CreateBitmap(w, h, 1, 16, values.data());
    HBITMAP target = CreateBitmap(dw, dh, 1, 16, nullptr);
    HDC s = CreateCompatibleDC(nullptr);
    HDC d = CreateCompatibleDC(nullptr);
    HGDIOBJ oldS = SelectObject(s, source);
    HGDIOBJ oldD = SelectObject(d, target);
    StretchBlt(d, 0, 0, dw, dh, s, 0, 0, w, h, SRCCOPY);
    SelectObject(s, oldS);
    SelectObject(d, oldD);
    DeleteDC(s);
    DeleteDC(d);
    int bw = 0, bh = 0;
    const std::uint16_t* px = plat::BitmapPixels(target, &bw, &bh);
    // Copied while the bitmap still exists, since px points at pixels that belong to it.
    std::vector<std::uint16_t> out(px, px + static_cast<size_t>(bw) * bh);
    DeleteObject(source);
    DeleteObject(target);
    return out;
}

// Right and bottom are exclusive, and the rectangle must lie within the screen, as the index is
// not checked.
std::vector<std::uint16_t> ScreenPixels(const CRect& rect) {
    int sw = 0, sh = 0;
    const std::vector<std::uint16_t> screen = plat::ReadScreen(&sw, &sh);
    std::vector<std::uint16_t> out;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            out.push_back(screen[static_cast<size_t>(y) * sw + x]);
        }
    }
    return out;
}

// True for an empty vector too.
bool AllOf(const std::vector<std::uint16_t>& pixels, std::uint16_t value) {
    return std::all_of(pixels.begin(), pixels.end(), [&](std::uint16_t p) { return p == value; });
}

void VideoWindowTest::SetUp() {
    wtest::HeadlessScreen::SetUp();
    // Covers the whole screen, so pixels outside the video window have the owner's colour.
    ASSERT_TRUE(m_owner.CreateOver(
        CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))));
    m_video = std::make_unique<TestVideoAtom>(&m_owner);
    ASSERT_TRUE(m_video->Create(nullptr, L"Video", WS_CHILD | WS_VISIBLE | WS_BORDER, kVideoRect,
                                &m_owner, 236));
    plat::RunUntilIdle();
}

void VideoWindowTest::TearDown() {
    // The video window goes first: it is a child of the owner and was given a pointer to it.
    m_video.reset();
    m_owner.DestroyWindow();
    wtest::HeadlessScreen::TearDown();
}

// An end beyond the last frame is cut to the frame count; first 1 and end 20 queue the 19 frames
// from 1 to 19.
void VideoWindowTest::Queue(const std::vector<Bytes>& frames, size_t first, size_t end) {
    for (size_t i = first; i < std::min(end, frames.size()); ++i) {
        const Bytes& f = frames[i];
        const int size = static_cast<int>(f.size());
        m_video->AddFrame(0, f.data(), size, 0, 0, H264HasIntraSlice(f.data(), size));
    }
}

// Counts results since the log was last cleared, not since this call: one picture before a restart
// and 18 after it satisfy n = 19. The video is stopped even when the wait times out.
bool VideoWindowTest::DecodeAndStop(int n) {
    const bool done = Eventually([&] { return m_log.Decodes() >= n; });
    m_video->StopVideo();
    plat::RunUntilIdle();
    return done;
}

CRect VideoWindowTest::ClientOnScreen() {
    CRect rc;
    m_video->GetClientRect(&rc);
    m_video->ClientToScreen(&rc);
    return rc;
}

void VideoWindowTest::Repaint() {
    // Invalidate only marks the window; the loop then delivers the paint, which wipes the old
    // picture so that a later comparison cannot match leftovers.
    m_video->Invalidate();
    plat::RunUntilIdle();
}

}  // namespace vtest
