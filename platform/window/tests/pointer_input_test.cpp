// The desktop's pointer: both buttons with the keys held, moves with no
// button held, the wheel, GetCursorPos, and a minimised window.
#include <string>
#include <vector>

#include "platform/testing/headless_screen.h"

namespace {

using wtest::HeadlessScreen;

// Records the pointer's messages as text: "down-r 5,6 ctrl".
class PointerWnd : public CWnd {
public:
    explicit PointerWnd(bool takesWheel) : m_takesWheel(takesWheel) {}
    std::vector<std::string> log;

protected:
    // Unhandled messages arrive here from CWnd's message map. Button and move messages set name,
    // are formatted below and end with 0; a message that leaves name null and does not return goes
    // on to CWnd's own handling.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        const char* name = nullptr;
        switch (message) {
            case WM_LBUTTONDOWN:
                name = "down-l";
                break;
            case WM_LBUTTONUP:
                name = "up-l";
                break;
            case WM_RBUTTONDOWN:
                name = "down-r";
                break;
            case WM_RBUTTONUP:
                name = "up-r";
                break;
            case WM_MOUSEMOVE:
                name = "move";
                break;
            case WM_MOUSEWHEEL:
                // Breaking out with name still null hands the wheel to CWnd::DefWindowProc, and
                // from there the parent gets it.
                if (!m_takesWheel)
                    break;
                log.push_back("wheel " + std::to_string(GET_WHEEL_DELTA_WPARAM(wParam)) + " " +
                              std::to_string(static_cast<SHORT>(LOWORD(lParam))) + "," +
                              std::to_string(static_cast<SHORT>(HIWORD(lParam))));
                return 0;
            // The size is logged but still goes to the base class, because name stays null. Every
            // wParam other than SIZE_MINIMIZED is written as restored.
            case WM_SIZE:
                log.push_back(wParam == SIZE_MINIMIZED ? "size minimized" : "size restored");
                break;
            default:
                break;
        }
        if (name != nullptr) {
            // The casts to SHORT keep the coordinates signed: a drag one pixel left of the client
            // area reads as -1, not 65535.
            std::string entry = std::string(name) + " " +
                                std::to_string(static_cast<SHORT>(LOWORD(lParam))) + "," +
                                std::to_string(static_cast<SHORT>(HIWORD(lParam)));
            // The flags are appended in a fixed order, so an expected string has to name lbutton,
            // rbutton, shift and ctrl in that order.
            const WPARAM keys = LOWORD(wParam);
            if ((keys & MK_LBUTTON) != 0)
                entry += " lbutton";
            if ((keys & MK_RBUTTON) != 0)
                entry += " rbutton";
            if ((keys & MK_SHIFT) != 0)
                entry += " shift";
            if ((keys & MK_CONTROL) != 0)
                entry += " ctrl";
            log.push_back(entry);
            return 0;
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    }

private:
    bool m_takesWheel;
};

class PointerInput : public HeadlessScreen {
protected:
    // The child's rectangle is in top's client coordinates. With top at 10,20 the child covers
    // 110,120 to 160,170 on the screen, and the expected positions in the tests follow from these
    // two origins.
    void SetUp() override {
        HeadlessScreen::SetUp();
        ASSERT_TRUE(top.CreateEx(0, nullptr, L"pointer", WS_POPUP | WS_VISIBLE,
                                 CRect(10, 20, 210, 220), nullptr, 0));
        ASSERT_TRUE(
            child.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(100, 100, 150, 150), &top, 7));
        plat::RunUntilIdle();
        // Drops whatever creation and activation logged, so a test starts from an empty log.
        top.log.clear();
    }
    PointerWnd top{true};
    PointerWnd child{false};  // hands the wheel on
};

TEST_F(PointerInput, ButtonsMovesAndTheWheelReachTheirWindows) {
    struct Case {
        const char* what;
        void (*act)();
        std::vector<std::string> top;
        std::vector<std::string> child;
    };
    // A button's own flag is set in its down message and already gone in its up message, hence
    // "down-r 5,10 rbutton" but "up-r 5,10". The point 15,30 less top's origin 10,20 gives 5,10.
    const Case cases[] = {
        {"a right click, in client coordinates",
         [] { plat::RightClick(15, 30); },
         {"down-r 5,10 rbutton", "up-r 5,10"},
         {}},
        {"Ctrl held over a left click",
         [] {
             // The key is released inside the case, because key state would otherwise carry over
             // into the next one.
             plat::HoldKey(VK_CONTROL);
             plat::Tap(20, 25);
             plat::ReleaseKey(VK_CONTROL);
         },
         {"down-l 10,5 lbutton ctrl", "up-l 10,5 ctrl"},
         {}},
        {"Shift held over a right click",
         [] {
             plat::HoldKey(VK_SHIFT);
             plat::RightClick(20, 25);
             plat::ReleaseKey(VK_SHIFT);
         },
         {"down-r 10,5 rbutton shift", "up-r 10,5 shift"},
         {}},
        {"a drag stays with the window it began in",
         [] {
             // The press lands in the child: 120,130 less 110,120 is 10,10. The point 300,300 lies
             // outside both windows, yet the child still gets it as 190,180, and top logs nothing.
             plat::TapDown(120, 130);
             plat::TapMove(300, 300);
             plat::TapUp(300, 300);
         },
         {},
         {"down-l 10,10 lbutton", "move 190,180 lbutton", "up-l 190,180"}},
        {"moves with no button go to the window under the pointer",
         [] {
             // The first point is over top alone (30-10, 40-20), the second over the child
             // (115-110, 125-120). Neither entry has a button flag.
             plat::MovePointer(30, 40);
             plat::MovePointer(115, 125);
         },
         {"move 20,20"},
         {"move 5,5"}},
        {"the wheel over a child goes on to its parent, at screen coordinates",
         [] {
             // The child declines the wheel, so top logs it with the screen point 115,125
             // unchanged. Two notches arrive as one message of 240.
             plat::TurnWheel(115, 125, -WHEEL_DELTA);
             plat::TurnWheel(30, 40, 2 * WHEEL_DELTA);
         },
         {"wheel -120 115,125", "wheel 240 30,40"},
         {}},
        {"nothing over no window", [] { plat::MovePointer(400, 400); }, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both logs are cleared per case, so a message that reaches the wrong window shows up as
        // an extra entry there.
        top.log.clear();
        child.log.clear();
        c.act();
        plat::RunUntilIdle();
        EXPECT_EQ(top.log, c.top);
        EXPECT_EQ(child.log, c.child);
    }
}

// The cases run in order on one pointer: the press, the move and the release form a single drag.
// The last one shows that a wheel turn also sets the position, even at a point outside both
// windows.
TEST_F(PointerInput, TheCursorPositionFollowsThePointerHeldOrNot) {
    struct Case {
        void (*act)();
        POINT expected;
    };
    const Case cases[] = {
        {[] { plat::MovePointer(33, 44); }, {33, 44}},
        {[] { plat::RightClick(50, 60); }, {50, 60}},
        {[] { plat::TapDown(70, 80); }, {70, 80}},
        {[] { plat::TapMove(90, 95); }, {90, 95}},
        {[] { plat::TapUp(91, 96); }, {91, 96}},
        {[] { plat::TurnWheel(400, 410, WHEEL_DELTA); }, {400, 410}},
    };
    for (const Case& c : cases) {
        c.act();
        plat::RunUntilIdle();
        // Starts at a point no case expects, so a call that succeeds without writing is noticed.
        POINT p{-1, -1};
        ASSERT_TRUE(GetCursorPos(&p));
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

TEST_F(PointerInput, HeldKeysShowInTheKeyState) {
    // The bit 0x8000 of the key state means the key is down. The queue is run after each change,
    // before the state is read again.
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
    plat::HoldKey(VK_CONTROL);
    plat::RunUntilIdle();
    EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    plat::ReleaseKey(VK_CONTROL);
    plat::RunUntilIdle();
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
}

TEST_F(PointerInput, AMinimisedWindowIsIconicUntilRestored) {
    // The events below carry only a kind and no window, so top is made active first. The log is
    // cleared afterwards to leave just the two size messages.
    top.SetActiveWindow();
    plat::RunUntilIdle();
    top.log.clear();
    plat::InputEvent e;
    e.kind = plat::InputEvent::Kind::Minimized;
    plat::Headless()->Queue(e);
    plat::RunUntilIdle();
    EXPECT_TRUE(top.IsIconic());
    e.kind = plat::InputEvent::Kind::Restored;
    plat::Headless()->Queue(e);
    plat::RunUntilIdle();
    EXPECT_FALSE(top.IsIconic());
    EXPECT_EQ(top.log, (std::vector<std::string>{"size minimized", "size restored"}));
}

}  // namespace
