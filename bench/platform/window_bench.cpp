// StretchBlt of a decoded picture's size (352 x 288, 704 x 576) to the
// video window of a 240-pixel-wide screen (240 x 171), into a memory
// bitmap, into a window on the screen (the screen lock and the visible
// region on top), and the whole per-picture round of the decode thread
// (bitmap, memory context, blit, release). Beside them: the present of the
// whole 480 x 640 screen and of the video window's area (the damaged part
// of the surface copied out under the lock, then handed to the headless
// presenter), and the SDL presenter's present of the whole screen on its
// dummy video driver with the software renderer.
//
// Run: window_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "platform/present/sdl_presenter.h"
#include "platform/shell/shell.h"
#include "platform/testing/test_interface.h"
#include "platform/window/detail/window_system.h"
#include "platform/window/wnd.h"

namespace {

std::vector<std::uint16_t> Picture(int w, int h) {
    std::vector<std::uint16_t> px(static_cast<size_t>(w) * h);
    std::mt19937 rng(7);
    for (auto& p : px)
        p = static_cast<std::uint16_t>(rng());
    return px;
}

struct Screen {
    CWnd back;
    CWnd video;
    Screen() {
        plat::StartHeadless();
        SHFullScreen(nullptr, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
        back.CreateEx(0, nullptr, L"back", WS_POPUP | WS_VISIBLE, CRect(0, 0, 480, 640), nullptr,
                      0);
        video.Create(nullptr, L"Video", WS_CHILD | WS_VISIBLE, CRect(0, 20, 240, 191), &back, 236);
        plat::RunUntilIdle();
    }
};

Screen& TheScreen() {
    static Screen s;
    return s;
}

void BM_StretchBltToMemory(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<std::uint16_t> src = Picture(w, h);
    HBITMAP sb = CreateBitmap(w, h, 1, 16, src.data());
    HBITMAP db = CreateBitmap(240, 171, 1, 16, nullptr);
    HDC s = CreateCompatibleDC(nullptr), d = CreateCompatibleDC(nullptr);
    HGDIOBJ so = SelectObject(s, sb), dd = SelectObject(d, db);
    for (auto _ : state) {
        StretchBlt(d, 0, 0, 240, 171, s, 0, 0, w, h, SRCCOPY);
        benchmark::ClobberMemory();
    }
    SelectObject(s, so);
    SelectObject(d, dd);
    DeleteDC(s);
    DeleteDC(d);
    DeleteObject(sb);
    DeleteObject(db);
    state.SetItemsProcessed(state.iterations() * 240 * 171);
}

void BM_StretchBltToWindow(benchmark::State& state) {
    Screen& screen = TheScreen();
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<std::uint16_t> src = Picture(w, h);
    HBITMAP sb = CreateBitmap(w, h, 1, 16, src.data());
    HDC s = CreateCompatibleDC(nullptr);
    HGDIOBJ so = SelectObject(s, sb);
    HDC dc = GetDC(screen.video.m_hWnd);
    for (auto _ : state) {
        StretchBlt(dc, 0, 0, 240, 171, s, 0, 0, w, h, SRCCOPY);
        benchmark::ClobberMemory();
    }
    ReleaseDC(screen.video.m_hWnd, dc);
    SelectObject(s, so);
    DeleteDC(s);
    DeleteObject(sb);
    plat::RunUntilIdle();
    state.SetItemsProcessed(state.iterations() * 240 * 171);
}

// What the decode thread does for each picture.
void BM_DrawFrameRound(benchmark::State& state) {
    Screen& screen = TheScreen();
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<std::uint16_t> src = Picture(w, h);
    const HWND video = screen.video.m_hWnd;
    for (auto _ : state) {
        HBITMAP b = CreateBitmap(w, h, 1, 16, src.data());
        RECT rc;
        GetClientRect(video, &rc);
        HDC dc = GetDC(video);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, b);
        StretchBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, mem, 0, 0, w, h,
                   SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        ReleaseDC(video, dc);
        DeleteObject(b);
    }
    plat::RunUntilIdle();
    state.SetItemsProcessed(state.iterations());
}

// The present after a change of the given area (the whole screen, or the
// video window only).
void BM_PresentHeadless(benchmark::State& state) {
    TheScreen();
    plat::WindowSystem& ws = plat::TheWindowSystem();
    const plat::IntRect area{0, 0, static_cast<int>(state.range(0)),
                             static_cast<int>(state.range(1))};
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> hold(ws.screenLock);
            plat::AddDamageLocked(area);
        }
        plat::PresentIfDamaged();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PresentWholeScreenSdl(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    std::unique_ptr<plat::Presenter> p = plat::CreateSdlPresenter(static_cast<int>(state.range(0)));
    if (!p->Open(480, 640, "bench")) {
        state.SkipWithError("no SDL display");
        return;
    }
    std::vector<std::uint16_t> px = Picture(480, 640);
    const std::vector<plat::IntRect> all{plat::IntRect{0, 0, 480, 640}};
    for (auto _ : state)
        p->Present(px.data(), 480, 640, 480, all);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentWholeScreenSdl)->Arg(1)->Arg(2);

BENCHMARK(BM_StretchBltToMemory)->Args({352, 288})->Args({704, 576});
BENCHMARK(BM_StretchBltToWindow)->Args({352, 288})->Args({704, 576});
BENCHMARK(BM_DrawFrameRound)->Args({352, 288})->Args({704, 576});
BENCHMARK(BM_PresentHeadless)->Args({480, 640})->Args({240, 171});

}  // namespace

BENCHMARK_MAIN();
