// The user-interface thread is the one that makes windows or runs the loop:
// a drawing thread that asks for metrics, dots per inch or a font before the
// window system started must not become it, and a thread made by
// CreateThread never does. (This process starts the window system itself.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/shell/shell.h"
#include "platform/testing/test_interface.h"
#include "platform/threads/kernel_object.h"
#include "platform/window/detail/window_system.h"
#include "platform/window/wnd.h"

namespace {

struct Answers {
    int width = 0;
    int height = 0;
    int icon = 0;
    int dpi = 0;
    int horzres = 0;
    bool font = false;
    bool window = true;
    bool found = true;
};

void AskAsADrawingThreadWould(Answers& a) {
    a.width = GetSystemMetrics(SM_CXSCREEN);
    a.height = GetSystemMetrics(SM_CYSCREEN);
    a.icon = GetSystemMetrics(SM_CXICON);
    HDC mem = CreateCompatibleDC(nullptr);
    a.dpi = GetDeviceCaps(mem, LOGPIXELSY);
    a.horzres = GetDeviceCaps(mem, HORZRES);
    DeleteDC(mem);
    CFont font;
    a.font = font.CreatePointFont(90, L"Tahoma") != FALSE;
}

DWORD WorkerRoutine(LPVOID p) {
    auto* a = static_cast<Answers*>(p);
    AskAsADrawingThreadWould(*a);
    // A worker that tries to make a window or look for one gets nothing,
    // and the window system stays unstarted.
    CWnd w;
    a->window = w.CreateEx(0, nullptr, L"from a worker", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10),
                           nullptr, 0) != FALSE;
    a->found = FindWindowW(L"HHTaskBar", nullptr) != nullptr;
    return 0;
}

class PaintCounter : public CWnd {
public:
    int m_paints = 0;

protected:
    void OnPaint() {
        CPaintDC dc(this);
        if (dc.m_hDC != nullptr)
            ++m_paints;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintCounter, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(UserInterfaceThread, QueriesFromOtherThreadsStartNothing) {
    ::unsetenv("PLAT_SCREEN");
    Answers plain;
    std::thread t([&plain] { AskAsADrawingThreadWould(plain); });
    t.join();
    EXPECT_FALSE(plat::TheWindowSystem().started.load());

    Answers worker;
    HANDLE h = CreateThread(nullptr, 0, WorkerRoutine, &worker, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    CloseHandle(h);
    EXPECT_FALSE(plat::TheWindowSystem().started.load());
    EXPECT_FALSE(worker.window);
    EXPECT_FALSE(worker.found);

    // The answers are the screen's, as the user-interface thread sees it.
    for (const Answers* a : {&plain, &worker}) {
        EXPECT_EQ(a->width, 480);
        EXPECT_EQ(a->height, 640);
        EXPECT_EQ(a->icon, 64);
        EXPECT_EQ(a->dpi, 192);
        EXPECT_EQ(a->horzres, 480);
        EXPECT_TRUE(a->font);
    }

    // The test's own thread starts it, and paints.
    ASSERT_TRUE(plat::StartHeadless());
    EXPECT_TRUE(plat::OnUiThread());
    EXPECT_NE(FindWindowW(L"HHTaskBar", nullptr), nullptr);
    PaintCounter wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, nullptr, L"ui", WS_POPUP | WS_VISIBLE, CRect(0, 40, 100, 140), nullptr, 0));
    plat::RunUntilIdle();
    EXPECT_EQ(wnd.m_paints, 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);

    // Once started, other threads stay what they are.
    bool otherIsUi = true;
    std::thread([&otherIsUi] { otherIsUi = plat::OnUiThread(); }).join();
    EXPECT_FALSE(otherIsUi);
}

}  // namespace
