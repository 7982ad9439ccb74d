// The base of self-drawing windows: Paint gets a context and the client
// rectangle only when there is something to paint, the erase is the
// window system's unless the window takes it, and input and notifications
// pass through Handle and NotifyParent.
#include "platform/window/painted_window.h"

#include <string>
#include <vector>

#include "platform/testing/headless_screen.h"
#include "platform/testing/test_interface.h"

namespace {

using wtest::HeadlessScreen;
using wtest::Rgb565;

constexpr UINT kTapped = 0x0301;
constexpr UINT kNotified = 0x0302;

// Paints its left half red; with ownErase, the erase is its own and draws
// nothing, so the right half keeps what was on the screen.
class HalfPainter : public plat::PaintedWindow<> {
public:
    bool ownErase = false;
    int paints = 0;
    CRect lastClient;

protected:
    void Paint(CPaintDC& dc, const CRect& client) override {
        ++paints;
        lastClient = client;
        CRect left = client;
        left.right = client.Width() / 2;
        dc.FillSolidRect(&left, RGB(255, 0, 0));
    }
    BOOL EraseBackground(CDC& dc, const CRect& client) override {
        return ownErase ? TRUE : PaintedWindow::EraseBackground(dc, client);
    }
    std::optional<LRESULT> Handle(UINT message, WPARAM, LPARAM) override {
        if (message == WM_LBUTTONDOWN) {
            NotifyParent(kTapped);
            NMHDR header{};
            header.code = kNotified;
            m_answer = NotifyParent(header);
            return 0;
        }
        if (message == WM_APP)
            return m_answer;
        return std::nullopt;
    }

private:
    LRESULT m_answer = 0;
};

class Parent : public CWnd {
public:
    std::vector<std::string> heard;

protected:
    void OnTapped() { heard.push_back("command"); }
    void OnNotified(NMHDR* header, LRESULT* result) {
        heard.push_back("notify from " + std::to_string(header->idFrom) +
                        (header->hwndFrom == ::GetDlgItem(m_hWnd, 77) ? " (the child)" : ""));
        *result = 9;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Parent, CWnd)
ON_CONTROL(kTapped, 77, OnTapped)
ON_NOTIFY(kNotified, 77, OnNotified)
END_MESSAGE_MAP()

class PaintedWindowTest : public HeadlessScreen {};

TEST_F(PaintedWindowTest, PaintEraseAndNotifications) {
    Parent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100),
                                nullptr, 0));
    HalfPainter child;
    ASSERT_TRUE(
        child.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &parent, 77));
    plat::RunUntilIdle();
    EXPECT_EQ(child.paints, 1);
    EXPECT_EQ(child.lastClient, CRect(0, 0, 100, 50));
    EXPECT_EQ(plat::ReadPixel(20, 20), 0xF800);
    EXPECT_EQ(plat::ReadPixel(100, 20), Rgb565(GetSysColor(COLOR_WINDOW)));  // erased

    // With its own erase the right half keeps the screen's pixels.
    CClientDC screen(&child);
    CRect all(0, 0, 100, 50);
    screen.FillSolidRect(&all, RGB(0, 0, 255));
    child.ownErase = true;
    child.Invalidate(TRUE);
    plat::RunUntilIdle();
    EXPECT_EQ(child.paints, 2);
    EXPECT_EQ(plat::ReadPixel(20, 20), 0xF800);
    EXPECT_EQ(plat::ReadPixel(100, 20), 0x001F);

    // Hidden, it is not asked to paint.
    child.ShowWindow(SW_HIDE);
    child.Invalidate(TRUE);
    plat::RunUntilIdle();
    EXPECT_EQ(child.paints, 2);
    child.ShowWindow(SW_SHOW);
    plat::RunUntilIdle();
    EXPECT_EQ(child.paints, 3);

    // A tap goes to Handle, which tells the parent both ways.
    plat::Tap(30, 30);
    plat::RunUntilIdle();
    EXPECT_EQ(parent.heard, (std::vector<std::string>{"command", "notify from 77 (the child)"}));
    EXPECT_EQ(child.SendMessage(WM_APP), 9);  // the parent's answer came back
    // What Handle leaves is the default processing.
    child.SetWindowText(L"text");
    CStringW text;
    child.GetWindowText(text);
    EXPECT_EQ(text, L"text");
}

}  // namespace
