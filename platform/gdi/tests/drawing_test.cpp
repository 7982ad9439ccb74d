// Drawing: nearest-pixel stretching, clipping to what is visible (also from
// another thread while windows move and cover each other), moving off the
// screen and back, text alignment.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/app/dialog.h"
#include "platform/resources/resources.h"
#include "platform/testing/headless_screen.h"
#include "platform/testing/modal_script.h"
#include "platform/window/detail/window_system.h"

namespace {

using wtest::HeadlessScreen;
using wtest::Rgb565;
using wtest::SolidWnd;

// Pixels of a memory bitmap.
std::vector<std::uint16_t> Pixels(HBITMAP b) {
    int w = 0, h = 0;
    std::uint16_t* p = plat::BitmapPixels(b, &w, &h);
    return std::vector<std::uint16_t>(p, p + static_cast<size_t>(w) * h);
}

// The bitmap a memory context starts with goes with the context: it cannot
// be deleted while the context lives, and what SelectObject handed out for
// it does not outlive the context (the process's exit is checked by
// platform_memory_dc_exit).
TEST(MemoryDc, OwnBitmapGoesWithTheContext) {
    CBitmap picture;
    ASSERT_TRUE(picture.CreateBitmap(3, 2, 1, 16, nullptr));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap* own = mem.SelectObject(&picture);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(DeleteObject(own->GetSafeHandle()));
    // Still selected, the picture is refused too; selected out, it goes.
    EXPECT_FALSE(DeleteObject(picture.GetSafeHandle()));
    CBitmap* back = mem.SelectObject(own);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSafeHandle(), picture.GetSafeHandle());
    EXPECT_TRUE(mem.DeleteDC());
    EXPECT_TRUE(picture.DeleteObject());
}

TEST(StretchBlt, NearestPixelUpAndDown) {
    struct Case {
        int from;
        int to;
        std::vector<std::uint16_t> expected;  // source index under each destination pixel
    };
    const Case cases[] = {
        {4, 2, {1, 3}},
        {7, 3, {1, 3, 5}},
        {3, 3, {0, 1, 2}},
        {2, 5, {0, 0, 1, 1, 1}},
        {3, 7, {0, 0, 1, 1, 1, 2, 2}},
        {1, 4, {0, 0, 0, 0}},
        {2, 4, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        // One row and, turned, one column: both directions map alike.
        for (bool vertical : {false, true}) {
            std::vector<std::uint16_t> src(static_cast<size_t>(c.from));
            for (int i = 0; i < c.from; ++i)
                src[static_cast<size_t>(i)] = static_cast<std::uint16_t>(i);
            HBITMAP sb = vertical ? CreateBitmap(1, c.from, 1, 16, src.data())
                                  : CreateBitmap(c.from, 1, 1, 16, src.data());
            HBITMAP db = vertical ? CreateBitmap(1, c.to, 1, 16, nullptr)
                                  : CreateBitmap(c.to, 1, 1, 16, nullptr);
            HDC s = CreateCompatibleDC(nullptr), d = CreateCompatibleDC(nullptr);
            HGDIOBJ so = SelectObject(s, sb), dd = SelectObject(d, db);
            ASSERT_TRUE(vertical ? StretchBlt(d, 0, 0, 1, c.to, s, 0, 0, 1, c.from, SRCCOPY)
                                 : StretchBlt(d, 0, 0, c.to, 1, s, 0, 0, c.from, 1, SRCCOPY));
            SelectObject(s, so);
            SelectObject(d, dd);
            DeleteDC(s);
            DeleteDC(d);
            EXPECT_EQ(Pixels(db), c.expected)
                << c.from << " to " << c.to << (vertical ? " v" : " h");
            DeleteObject(sb);
            DeleteObject(db);
        }
    }
}

TEST(StretchBlt, SourceRectangleAndRefusals) {
    // A 4 x 4 picture, value = 10 * row + column; the inner 2 x 2 doubled.
    std::vector<std::uint16_t> src(16);
    for (int i = 0; i < 16; ++i)
        src[static_cast<size_t>(i)] = static_cast<std::uint16_t>(10 * (i / 4) + i % 4);
    HBITMAP sb = CreateBitmap(4, 4, 1, 16, src.data());
    HBITMAP db = CreateBitmap(4, 4, 1, 16, nullptr);
    HDC s = CreateCompatibleDC(nullptr), d = CreateCompatibleDC(nullptr);
    HGDIOBJ so = SelectObject(s, sb), dd = SelectObject(d, db);
    ASSERT_TRUE(StretchBlt(d, 0, 0, 4, 4, s, 1, 1, 2, 2, SRCCOPY));
    EXPECT_EQ(Pixels(db), (std::vector<std::uint16_t>{11, 11, 12, 12, 11, 11, 12, 12, 21, 21, 22,
                                                      22, 21, 21, 22, 22}));
    EXPECT_FALSE(StretchBlt(d, 0, 0, 0, 4, s, 0, 0, 4, 4, SRCCOPY));
    EXPECT_FALSE(StretchBlt(d, 0, 0, 4, 4, s, 0, 0, 4, 4, 0x00EE0086u));  // only SRCCOPY
    EXPECT_FALSE(DeleteObject(sb));                                       // still selected
    SelectObject(s, so);
    SelectObject(d, dd);
    DeleteDC(s);
    DeleteDC(d);
    EXPECT_TRUE(DeleteObject(sb));
    EXPECT_TRUE(DeleteObject(db));
    // A 24-bit bitmap keeps each channel's high bits.
    const std::uint8_t bgr[4] = {0x00, 0x80, 0xFF, 0};  // blue 0, green 128, red 255, padding
    HBITMAP b24 = CreateBitmap(1, 1, 1, 24, bgr);
    EXPECT_EQ(Pixels(b24), std::vector<std::uint16_t>{0xFC00});
    DeleteObject(b24);
    EXPECT_EQ(CreateBitmap(2, 2, 1, 8, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(0, 2, 1, 16, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(1, 16385, 1, 16, nullptr), nullptr);
    HBITMAP longest = CreateBitmap(1, 16384, 1, 16, nullptr);
    EXPECT_NE(longest, nullptr);
    DeleteObject(longest);
}

// A picture stretched through memory contexts.
std::vector<std::uint16_t> StretchedFrom(HBITMAP source, int xs, int ys, int ws, int hs, int wd,
                                         int hd) {
    HBITMAP db = CreateBitmap(wd, hd, 1, 16, nullptr);
    HDC s = CreateCompatibleDC(nullptr), d = CreateCompatibleDC(nullptr);
    HGDIOBJ so = SelectObject(s, source), dd = SelectObject(d, db);
    EXPECT_TRUE(StretchBlt(d, 0, 0, wd, hd, s, xs, ys, ws, hs, SRCCOPY));
    SelectObject(s, so);
    SelectObject(d, dd);
    DeleteDC(s);
    DeleteDC(d);
    std::vector<std::uint16_t> out = Pixels(db);
    DeleteObject(db);
    return out;
}

// A bitmap over the caller's memory looks exactly like a bitmap made from
// the pixels in its own order, whatever the layout in memory, and never
// writes that memory.
TEST(StretchBlt, FromABitmapOverTheCallersMemory) {
    // A 5 x 3 picture, p(x, y) = 100 * y + x.
    constexpr int kW = 5, kH = 3;
    auto p = [](int x, int y) { return static_cast<std::uint16_t>(100 * y + x); };
    struct Layout {
        const char* name;
        int width, height;                  // of the bitmap
        std::vector<std::uint16_t> memory;  // where the picture lies
        std::ptrdiff_t origin, rowStep, columnStep;
        std::function<std::uint16_t(int, int)> pixel;  // of the bitmap
    };
    std::vector<Layout> layouts;
    {
        // Rows of 7 values, top-down, 2 of them padding.
        std::vector<std::uint16_t> m(7 * kH, 0xDEAD);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                m[static_cast<size_t>(y * 7 + x)] = p(x, y);
        layouts.push_back({"padded rows", kW, kH, m, 0, 7, 1, p});
    }
    {
        std::vector<std::uint16_t> m(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                m[static_cast<size_t>((kH - 1 - y) * kW + x)] = p(x, y);
        layouts.push_back({"bottom-up", kW, kH, m, (kH - 1) * kW, -kW, 1, p});
    }
    {
        // Top-down in memory, drawn turned a quarter turn clockwise: pixel
        // (x, y) of the turned picture is p(y, H - 1 - x).
        std::vector<std::uint16_t> m(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                m[static_cast<size_t>(y * kW + x)] = p(x, y);
        layouts.push_back({"turned", kH, kW, m, (kH - 1) * kW, 1, -kW,
                           [&](int x, int y) { return p(y, kH - 1 - x); }});
    }
    for (Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        std::vector<std::uint16_t> own;
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x)
                own.push_back(l.pixel(x, y));
        const std::vector<std::uint16_t> memory = l.memory;
        const std::uint16_t* origin = l.memory.data() + l.origin;
        HBITMAP over = plat::CreateBitmapOver(l.width, l.height, origin, l.rowStep, l.columnStep);
        HBITMAP copy = CreateBitmap(l.width, l.height, 1, 16, own.data());
        ASSERT_NE(over, nullptr);
        struct Blit {
            int xs, ys, ws, hs, wd, hd;
        };
        const Blit blits[] = {{0, 0, l.width, l.height, l.width, l.height},
                              {0, 0, l.width, l.height, 2 * l.width + 1, 3 * l.height},
                              {0, 0, l.width, l.height, 2, 2},
                              {1, 1, 2, 2, 5, 4},
                              {-1, 0, l.width + 2, l.height, 9, 3}};  // beyond the picture
        for (const Blit& b : blits) {
            EXPECT_EQ(StretchedFrom(over, b.xs, b.ys, b.ws, b.hs, b.wd, b.hd),
                      StretchedFrom(copy, b.xs, b.ys, b.ws, b.hs, b.wd, b.hd))
                << b.xs << "," << b.ys << " " << b.ws << "x" << b.hs << " to " << b.wd << "x"
                << b.hd;
        }
        BITMAP bm{};
        ASSERT_EQ(GetObjectW(over, sizeof bm, &bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmWidth, l.width);
        EXPECT_EQ(bm.bmHeight, l.height);
        EXPECT_EQ(bm.bmBitsPixel, 16);

        // Drawn into, it takes a copy: the caller's memory stays as it was.
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, over);
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        const RECT first{0, 0, 1, 1};
        FillRect(mem, &first, black);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(black);
        EXPECT_EQ(l.memory, memory);
        std::vector<std::uint16_t> filled = own;
        filled[0] = 0;
        EXPECT_EQ(Pixels(over), filled);
        // Its own now, it no longer follows the memory.
        std::fill(l.memory.begin(), l.memory.end(), std::uint16_t{7});
        EXPECT_EQ(Pixels(over), filled);
        EXPECT_TRUE(DeleteObject(over));
        DeleteObject(copy);
    }
    const std::uint16_t one = 1;
    EXPECT_EQ(plat::CreateBitmapOver(0, 1, &one, 1, 1), nullptr);
    EXPECT_EQ(plat::CreateBitmapOver(1, 1, nullptr, 1, 1), nullptr);
    EXPECT_EQ(plat::CreateBitmapOver(16385, 1, &one, 0, 0), nullptr);
    HBITMAP longest = plat::CreateBitmapOver(16384, 1, &one, 0, 0);
    EXPECT_NE(longest, nullptr);
    DeleteObject(longest);
}

class Drawing : public HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        ASSERT_TRUE(m_back.CreateTop(CRect(0, 0, 480, 640)));
        plat::RunUntilIdle();
    }
    void TearDown() override {
        m_back.DestroyWindow();
        HeadlessScreen::TearDown();
    }
    SolidWnd m_back{RGB(255, 255, 255)};
};

TEST_F(Drawing, MoveWindowOffTheScreenAndBack) {
    SolidWnd child(RGB(0, 0, 255));
    ASSERT_TRUE(child.CreateChild(&m_back, CRect(10, 10, 50, 50)));
    plat::RunUntilIdle();
    EXPECT_EQ(plat::ReadPixel(20, 20), Rgb565(RGB(0, 0, 255)));
    CRect saved;
    child.GetWindowRect(&saved);
    child.MoveWindow(1000, 1000, 0, 0);
    plat::RunUntilIdle();
    EXPECT_EQ(plat::ReadPixel(20, 20), Rgb565(RGB(255, 255, 255)));  // the parent shows again
    CRect off;
    child.GetWindowRect(&off);
    EXPECT_EQ(off, CRect(1000, 1000, 1000, 1000));
    EXPECT_TRUE(child.IsWindowVisible());  // moved, not hidden
    // Screen coordinates given back as the parent's client coordinates.
    child.MoveWindow(saved.left, saved.top, saved.Width(), saved.Height());
    plat::RunUntilIdle();
    EXPECT_EQ(plat::ReadPixel(20, 20), Rgb565(RGB(0, 0, 255)));
    EXPECT_EQ(plat::ReadPixel(50, 50), Rgb565(RGB(255, 255, 255)));
    child.DestroyWindow();
}

TEST_F(Drawing, ChildrenOverParentsAndHiddenWindowsGiveNoContext) {
    SolidWnd child(RGB(255, 0, 0));
    ASSERT_TRUE(child.CreateChild(&m_back, CRect(100, 100, 200, 200)));
    plat::RunUntilIdle();
    // The parent's own drawing leaves the child alone.
    CClientDC dc(&m_back);
    CBrush green(RGB(0, 255, 0));
    dc.FillRect(CRect(0, 0, 480, 640), &green);
    EXPECT_EQ(plat::ReadPixel(150, 150), Rgb565(RGB(255, 0, 0)));
    EXPECT_EQ(plat::ReadPixel(99, 150), Rgb565(RGB(0, 255, 0)));
    child.ShowWindow(SW_HIDE);
    EXPECT_EQ(GetDC(child.m_hWnd), nullptr);
    const HWND gone = child.m_hWnd;
    child.DestroyWindow();
    EXPECT_EQ(GetDC(gone), nullptr);
}

// A window's context as the source reads the screen where the window's
// client area lies, into a bitmap or into another window.
TEST_F(Drawing, BlitsFromAWindowReadItsPixelsOnTheScreen) {
    SolidWnd red(RGB(255, 0, 0)), blue(RGB(0, 0, 255));
    ASSERT_TRUE(red.CreateChild(&m_back, CRect(40, 60, 60, 80), 101));
    ASSERT_TRUE(blue.CreateChild(&m_back, CRect(200, 300, 240, 340), 102));
    plat::RunUntilIdle();
    const std::uint16_t r = Rgb565(RGB(255, 0, 0)), b = Rgb565(RGB(0, 0, 255)),
                        w = Rgb565(RGB(255, 255, 255));

    // From two pixels above and left of the red window's client area: a
    // white frame two pixels wide around its 20 x 20 pixels.
    HDC from = GetDC(red.m_hWnd);
    ASSERT_NE(from, nullptr);
    HBITMAP copy = CreateBitmap(24, 24, 1, 16, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, copy);
    EXPECT_TRUE(BitBlt(mem, 0, 0, 24, 24, from, -2, -2, SRCCOPY));
    SelectObject(mem, old);
    DeleteDC(mem);
    std::vector<std::uint16_t> expected;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            expected.push_back(x >= 2 && x < 22 && y >= 2 && y < 22 ? r : w);
    EXPECT_EQ(Pixels(copy), expected);
    DeleteObject(copy);

    // Into the blue window: its top-left 10 x 10 pixels turn red.
    HDC to = GetDC(blue.m_hWnd);
    ASSERT_NE(to, nullptr);
    EXPECT_TRUE(BitBlt(to, 0, 0, 10, 10, from, 5, 5, SRCCOPY));
    EXPECT_EQ(plat::ReadPixel(200, 300), r);
    EXPECT_EQ(plat::ReadPixel(209, 309), r);
    EXPECT_EQ(plat::ReadPixel(210, 309), b);
    EXPECT_EQ(plat::ReadPixel(209, 310), b);
    ReleaseDC(blue.m_hWnd, to);
    ReleaseDC(red.m_hWnd, from);
    red.DestroyWindow();
    blue.DestroyWindow();
}

// Fills its window's client area with a red picture, as fast as it can,
// through GetDC from its own thread.
class Painter {
public:
    explicit Painter(HWND target) : m_target(target) {
        m_thread = std::thread([this] { Run(); });
    }
    ~Painter() {
        m_stop = true;
        m_thread.join();
    }
    int Draws() const { return m_draws; }

private:
    void Run() {
        std::vector<std::uint16_t> red(16 * 16, 0xF800);
        while (!m_stop) {
            HDC dc = GetDC(m_target);
            if (dc == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            RECT rc;
            GetClientRect(m_target, &rc);
            HBITMAP b = CreateBitmap(16, 16, 1, 16, red.data());
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, b);
            StretchBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, 16, 16, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
            ReleaseDC(m_target, dc);
            DeleteObject(b);
            ++m_draws;
        }
    }
    HWND m_target;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_draws{0};
    std::thread m_thread;
};

// Waits (running the loop) until cond holds; false after a generous time.
template <typename F>
bool Eventually(F cond) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        plat::RunUntilIdle();
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST_F(Drawing, AnotherThreadNeverDrawsOverAWindowThatCoversItsWindow) {
    SolidWnd video(RGB(0, 0, 0));
    ASSERT_TRUE(video.CreateChild(&m_back, CRect(20, 20, 220, 170)));
    plat::RunUntilIdle();
    Painter painter(video.m_hWnd);
    const std::uint16_t red = 0xF800, green = Rgb565(RGB(0, 255, 0));
    ASSERT_TRUE(Eventually([&] { return plat::ReadPixel(100, 100) == red; }));

    // A full-screen window over it, moved and resized while the painter
    // goes on; it always covers the painter's window.
    SolidWnd cover(RGB(0, 255, 0));
    ASSERT_TRUE(cover.CreateTop(CRect(0, 0, 480, 640)));
    const CRect places[] = {CRect(0, 0, 480, 640), CRect(5, 5, 300, 300), CRect(0, 0, 250, 200),
                            CRect(10, 10, 230, 180)};
    for (int round = 0; round < 12; ++round) {
        const CRect& r = places[round % 4];
        cover.MoveWindow(r.left, r.top, r.Width(), r.Height());
        plat::RunUntilIdle();
        const int before = painter.Draws();
        ASSERT_TRUE(Eventually([&] { return painter.Draws() >= before + 20; }));
        int w = 0, h = 0;
        const std::vector<std::uint16_t> screen = plat::ReadScreen(&w, &h);
        int wrong = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                wrong += screen[static_cast<size_t>(y) * w + x] != green;
        EXPECT_EQ(wrong, 0) << "round " << round;
    }
    cover.DestroyWindow();
    // Uncovered, the painter's pictures show again.
    EXPECT_TRUE(Eventually([&] { return plat::ReadPixel(100, 100) == red; }));
    EXPECT_TRUE(Eventually([&] { return plat::ReadPixel(25, 25) == red; }));
    video.DestroyWindow();
}

// A full-screen modal dialog painted green, made full screen in its
// OnInitDialog as the viewer's dialogs do.
class GreenDialog : public CDialog {
public:
    GreenDialog() : CDialog(9510) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetWindowPos(&wndNoTopMost, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                     GetSystemMetrics(SM_CYSCREEN), SWP_SHOWWINDOW);
        return TRUE;
    }
    BOOL OnEraseBkgnd(CDC* pDC) {
        CRect rc;
        GetClientRect(&rc);
        CBrush green(RGB(0, 255, 0));
        pDC->FillRect(&rc, &green);
        return TRUE;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(GreenDialog, CDialog)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

TEST_F(Drawing, AFullScreenModalDialogOverTheDrawingWindowKeepsEveryPixel) {
    static const bool registered = [] {
        plat::DialogTemplate t;
        t.caption = L"Dialog";
        t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION;
        t.cx = 20;
        t.cy = 20;
        return plat::RegisterDialogTemplate(9510, t);
    }();
    ASSERT_TRUE(registered);
    SolidWnd video(RGB(0, 0, 0));
    ASSERT_TRUE(video.CreateChild(&m_back, CRect(20, 20, 220, 170)));
    plat::RunUntilIdle();
    Painter painter(video.m_hWnd);
    const std::uint16_t red = 0xF800, green = Rgb565(RGB(0, 255, 0));
    ASSERT_TRUE(Eventually([&] { return plat::ReadPixel(100, 100) == red; }));

    GreenDialog dlg;
    int checks = 0, wrongTotal = 0, target = 0;
    plat::ModalScript script;
    for (int i = 0; i < 8; ++i) {
        script.Then("note the pictures drawn so far", [&] { target = painter.Draws() + 25; })
            .Until("25 more pictures drawn under the dialog",
                   [&] { return painter.Draws() >= target; })
            .Then("every pixel is the dialog's", [&] {
                int w = 0, h = 0;
                const std::vector<std::uint16_t> screen = plat::ReadScreen(&w, &h);
                for (std::uint16_t p : screen)
                    wrongTotal += p != green;
                ++checks;
            });
    }
    script.Then("end the dialog", [&] { dlg.EndDialog(IDOK); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(checks, 8);
    EXPECT_EQ(wrongTotal, 0);
    // The dialog gone, the drawing shows again.
    EXPECT_TRUE(Eventually([&] { return plat::ReadPixel(100, 100) == red; }));
    EXPECT_EQ(plat::ReadPixel(10, 10), Rgb565(RGB(255, 255, 255)));
    video.DestroyWindow();
}

TEST_F(Drawing, ADrawingThreadOutlivesItsWindowHarmlessly) {
    // The dialog's windows go when its loop ends; the thread drawing into
    // one of them is stopped only later.
    auto* owner = new SolidWnd(RGB(255, 255, 255));
    ASSERT_TRUE(owner->CreateTop(CRect(0, 0, 480, 640)));
    SolidWnd video(RGB(0, 0, 0));
    ASSERT_TRUE(video.CreateChild(owner, CRect(20, 20, 220, 170)));
    plat::RunUntilIdle();
    const HWND videoHandle = video.m_hWnd;
    Painter painter(videoHandle);
    ASSERT_TRUE(Eventually([&] { return plat::ReadPixel(100, 100) == 0xF800; }));
    owner->DestroyWindow();  // and the video window with it, while the painter runs
    delete owner;
    EXPECT_EQ(video.m_hWnd, nullptr);
    EXPECT_EQ(GetDC(videoHandle), nullptr);
    const int drawsAfter = painter.Draws();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(painter.Draws(), drawsAfter + 1);  // at most the one it was in
    plat::RunUntilIdle();
    // The window beneath shows again.
    EXPECT_EQ(plat::ReadPixel(100, 100), Rgb565(RGB(255, 255, 255)));
}

// A window whose posted reports must reach only its present window.
class ReportWnd : public SolidWnd {
public:
    ReportWnd() : SolidWnd(RGB(0, 0, 0)) {}
    int m_reports = 0;
    int m_strays = 0;  // reports that named a window it no longer has
    LRESULT OnReport(WPARAM, LPARAM) {
        ++m_reports;
        const MSG* m = plat::CurrentMessage();
        if (m == nullptr || m->hwnd != m_hWnd)
            ++m_strays;
        return 0;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReportWnd, SolidWnd)
ON_MESSAGE(WM_APP + 5, OnReport)
END_MESSAGE_MAP()

// Two threads reach one window object through its members, drawing and
// posting, while the user-interface thread moves, hides, covers, destroys
// and makes its window again.
TEST_F(Drawing, OtherThreadsReachAWindowWhileItIsMovedCoveredAndMadeAgain) {
    ReportWnd video;
    ASSERT_TRUE(video.CreateChild(&m_back, CRect(20, 20, 220, 170)));
    plat::RunUntilIdle();
    std::atomic<bool> stop{false};
    std::atomic<int> draws{0};
    std::thread drawer([&] {
        std::vector<std::uint16_t> red(8 * 8, 0xF800);
        while (!stop) {
            CDC* dc = video.GetDC();
            if (dc == nullptr) {
                std::this_thread::yield();
                continue;
            }
            CRect rc;
            video.GetClientRect(&rc);
            HBITMAP b = CreateBitmap(8, 8, 1, 16, red.data());
            HDC mem = CreateCompatibleDC(dc->m_hDC);
            HGDIOBJ old = SelectObject(mem, b);
            StretchBlt(dc->m_hDC, 0, 0, rc.Width(), rc.Height(), mem, 0, 0, 8, 8, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
            video.ReleaseDC(dc);
            DeleteObject(b);
            ++draws;
        }
    });
    std::thread poster([&] {
        while (!stop) {
            video.PostMessage(WM_APP + 5);
            std::this_thread::yield();
        }
    });
    const std::uint16_t green = Rgb565(RGB(0, 255, 0));
    for (int round = 0; round < 40; ++round) {
        video.MoveWindow(20 + round % 7, 20 + round % 5, 200 - round % 3, 150);
        plat::RunUntilIdle();
        if (round % 4 == 1) {
            video.ShowWindow(SW_HIDE);
            plat::RunUntilIdle();
            video.ShowWindow(SW_SHOW);
        }
        if (round % 4 == 2) {
            SolidWnd cover(RGB(0, 255, 0));
            ASSERT_TRUE(cover.CreateTop(CRect(0, 0, 480, 640)));
            plat::RunUntilIdle();
            const int before = draws;
            ASSERT_TRUE(Eventually([&] { return draws >= before + 3; }));
            EXPECT_EQ(plat::ReadPixel(100, 100), green) << "round " << round;
            cover.DestroyWindow();
        }
        if (round % 4 == 3) {
            video.DestroyWindow();
            plat::RunUntilIdle();
            ASSERT_TRUE(video.CreateChild(&m_back, CRect(20, 20, 220, 170)));
        }
        plat::RunUntilIdle();
    }
    stop = true;
    drawer.join();
    poster.join();
    plat::RunUntilIdle();
    EXPECT_GT(video.m_reports, 0);
    EXPECT_EQ(video.m_strays, 0);
    video.DestroyWindow();
}

// A client-area context made from the window object on another thread
// while the user-interface thread destroys and makes the window again.
TEST_F(Drawing, AClientContextFromAnotherThreadFollowsTheWindowObject) {
    SolidWnd video(RGB(0, 0, 0));
    ASSERT_TRUE(video.CreateChild(&m_back, CRect(20, 20, 220, 170)));
    std::atomic<bool> stop{false};
    std::atomic<int> contexts{0};
    std::thread drawer([&] {
        while (!stop) {
            CClientDC dc(&video);
            if (dc.m_hDC != nullptr) {
                CRect rc(0, 0, 10, 10);
                CBrush red(RGB(255, 0, 0));
                dc.FillRect(&rc, &red);
                ++contexts;
            }
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 30; ++round) {
        const int before = contexts;
        ASSERT_TRUE(Eventually([&] { return contexts > before; }));
        video.DestroyWindow();
        plat::RunUntilIdle();
        ASSERT_TRUE(video.CreateChild(&m_back, CRect(20, 20, 220, 170)));
    }
    stop = true;
    drawer.join();
    video.DestroyWindow();
}

// The ink (non-white pixels) of what was drawn inside a box.
CRect Ink(const CRect& box) {
    CRect ink(10000, 10000, -1, -1);
    for (int y = box.top - 20; y < box.bottom + 20; ++y)
        for (int x = box.left - 20; x < box.right + 20; ++x)
            if (plat::ReadPixel(x, y) != 0xFFFF) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
    return ink;
}

TEST_F(Drawing, TextTakesItsPlaceByTheAlignmentFlags) {
    const CRect box(100, 100, 340, 220);
    struct Case {
        UINT flags;
        const char* name;
    };
    const Case cases[] = {
        {DT_LEFT | DT_TOP | DT_SINGLELINE, "left top"},
        {DT_CENTER | DT_TOP | DT_SINGLELINE, "centre"},
        {DT_RIGHT | DT_TOP | DT_SINGLELINE, "right"},
        {DT_LEFT | DT_VCENTER | DT_SINGLELINE, "vertical centre"},
        {DT_LEFT | DT_BOTTOM | DT_SINGLELINE, "bottom"},
        // A label's style word as the format: only the alignment counts.
        {WS_CHILD | WS_VISIBLE | DT_RIGHT, "style word, right"},
    };
    for (const Case& c : cases) {
        CClientDC dc(&m_back);
        CBrush white(RGB(255, 255, 255));
        dc.FillRect(CRect(0, 0, 480, 640), &white);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(100, L"Times New Roman"));
        CFont* old = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        CRect r = box;
        const int height = dc.DrawText(L"MMMM", -1, &r, c.flags);
        dc.SelectObject(old);
        EXPECT_GT(height, 10) << c.name;
        const CRect ink = Ink(box);
        ASSERT_FALSE(ink.IsRectEmpty()) << c.name;
        EXPECT_TRUE(ink.left >= box.left && ink.right <= box.right && ink.top >= box.top &&
                    ink.bottom <= box.bottom)
            << c.name;
        const int cx = (ink.left + ink.right) / 2, cy = (ink.top + ink.bottom) / 2;
        if ((c.flags & DT_CENTER) != 0)
            EXPECT_NEAR(cx, box.CenterPoint().x, 3) << c.name;
        else if ((c.flags & DT_RIGHT) != 0)
            EXPECT_NEAR(ink.right, box.right, 4) << c.name;
        else
            EXPECT_NEAR(ink.left, box.left, 4) << c.name;
        if ((c.flags & DT_VCENTER) != 0)
            EXPECT_NEAR(cy, box.CenterPoint().y, 4) << c.name;
        else if ((c.flags & DT_BOTTOM) != 0)
            EXPECT_NEAR(ink.bottom, box.bottom, height / 3 + 2) << c.name;
        else
            EXPECT_LT(ink.top - box.top, height / 2) << c.name;
    }
}

TEST_F(Drawing, MeasuringDrawsNothingAndTextIsClippedToItsRectangle) {
    CClientDC dc(&m_back);
    CBrush white(RGB(255, 255, 255));
    dc.FillRect(CRect(0, 0, 480, 640), &white);
    dc.SetBkMode(TRANSPARENT);
    CRect measure(50, 50, 400, 400);
    dc.DrawText(L"Measured text", -1, &measure, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_TRUE(Ink(CRect(30, 30, 420, 420)).IsRectEmpty());
    EXPECT_GT(measure.Width(), 20);
    EXPECT_LT(measure.Width(), 350);
    const CRect narrow(60, 60, 90, 75);
    CRect r = narrow;
    dc.DrawText(L"a much longer text than fits", -1, &r, DT_LEFT | DT_SINGLELINE);
    const CRect ink = Ink(narrow);
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_GE(ink.left, narrow.left);
    EXPECT_LE(ink.right, narrow.right);
    EXPECT_LE(ink.bottom, narrow.bottom);
}

}  // namespace
