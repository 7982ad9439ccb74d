// Message boxes: their answers, their nested loop, and the keyboard.
#include "platform/controls/message_box.h"

#include "platform/controls/tests/control_test_parent.h"

namespace {

using control_test::ControlTest;

// Counts the timer ticks of a window.
class TickingParent : public control_test::TestParent {
public:
    int ticks = 0;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMER) {
            ++ticks;
            return 0;
        }
        return TestParent::DefWindowProc(message, wParam, lParam);
    }
};

// Runs fn at the first idle moment of the box's loop, once. (The loop
// calls a copy of the hook, so its state lives outside.)
void WhenIdle(std::function<void()> fn) {
    auto done = std::make_shared<bool>(false);
    plat::SetIdleHook([fn = std::move(fn), done] {
        if (*done) {
            return false;
        }
        *done = true;
        fn();
        return true;
    });
}

void TapButton(int id) {
    plat::MessageBoxInfo info;
    ASSERT_TRUE(plat::ActiveMessageBox(&info));
    CRect r;
    ::GetWindowRect(::GetDlgItem(info.box, id), &r);
    ASSERT_FALSE(r.IsRectEmpty()) << id;
    plat::Tap(r.CenterPoint().x, r.CenterPoint().y);
}

TEST_F(ControlTest, AnswersByTapKeyAndTestInterface) {
    struct Case {
        const char* what;
        UINT type;
        std::function<void()> answer;
        int result;
    };
    const Case cases[] = {
        {"tap Yes", MB_YESNO | MB_ICONINFORMATION, [] { TapButton(IDYES); }, IDYES},
        {"tap No", MB_YESNO | MB_ICONINFORMATION, [] { TapButton(IDNO); }, IDNO},
        {"tap OK", MB_OK, [] { TapButton(IDOK); }, IDOK},
        {"Enter: first button", MB_YESNO | MB_ICONQUESTION, [] { plat::PressKey(VK_RETURN); },
         IDYES},
        {"Enter: second button", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
         [] { plat::PressKey(VK_RETURN); }, IDNO},
        {"Escape answers OK", MB_OK, [] { plat::PressKey(VK_ESCAPE); }, IDOK},
        {"Escape does not answer Yes/No", MB_YESNO,
         [] {
             plat::PressKey(VK_ESCAPE);
             plat::RunUntilIdle();
             plat::MessageBoxInfo info;
             EXPECT_TRUE(plat::ActiveMessageBox(&info));  // still open
             EXPECT_FALSE(plat::AnswerMessageBox(IDOK));  // it has no OK button
             EXPECT_TRUE(plat::AnswerMessageBox(IDNO));
         },
         IDNO},
    };
    for (const Case& c : cases) {
        WhenIdle(c.answer);
        EXPECT_EQ(MessageBoxW(parent.GetSafeHwnd(), L"leave?", L"leave_alert", c.type), c.result)
            << c.what;
        EXPECT_FALSE(plat::ActiveMessageBox(nullptr)) << c.what;
    }
    // An answer queued through the test interface is taken without waiting.
    plat::AnswerNextDialog(plat::DialogKind::MessageBox, plat::DialogAnswer{IDNO, {}});
    EXPECT_EQ(MessageBoxW(parent.GetSafeHwnd(), L"leave?", L"leave_alert", MB_YESNO), IDNO);
}

TEST_F(ControlTest, BoxIsModalOverItsOwnerAndKeepsItsTimers) {
    TickingParent owner;
    ASSERT_TRUE(owner.Open());
    plat::RunUntilIdle();
    owner.SetTimer(1000, 400);

    plat::MessageBoxInfo seen;
    bool ownerEnabled = true;
    int ticksWhileOpen = 0;
    int step = 0;
    plat::SetIdleHook([&] {
        switch (step++) {
            case 0:
                plat::ActiveMessageBox(&seen);
                ownerEnabled = ::IsWindowEnabled(owner.GetSafeHwnd()) != FALSE;
                plat::AdvanceClock(400);
                return true;
            case 1:
            case 2:
                plat::AdvanceClock(400);  // one period each time
                return true;
            case 3:
                ticksWhileOpen = owner.ticks;
                plat::AnswerMessageBox(IDOK);
                return true;
            default:
                return false;
        }
    });
    EXPECT_EQ(MessageBoxW(owner.GetSafeHwnd(), L"Create network connect failed", L"Kalvon", MB_OK),
              IDOK);
    EXPECT_EQ(ticksWhileOpen, 3);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(::IsWindowEnabled(owner.GetSafeHwnd()));
    EXPECT_EQ(seen.owner, owner.GetSafeHwnd());
    EXPECT_EQ(seen.text, L"Create network connect failed");
    EXPECT_EQ(seen.caption, L"Kalvon");
    EXPECT_EQ(seen.depth, 1);
    owner.KillTimer(1000);
    owner.DestroyWindow();
}

TEST_F(ControlTest, BoxInsideABoxAndTheFrameworkForm) {
    plat::MessageBoxInfo inner, framework;
    int innerResult = 0;
    int step = 0;
    plat::SetIdleHook([&] {
        switch (step++) {
            case 0:
                // A box opened from the loop of another one.
                innerResult = MessageBoxW(parent.GetSafeHwnd(), L"inner", L"c", MB_YESNO);
                return true;
            case 1:
                plat::ActiveMessageBox(&inner);
                plat::AnswerMessageBox(IDYES);
                return true;
            case 2:
                plat::AnswerMessageBox(IDNO);
                return true;
            default:
                return false;
        }
    });
    EXPECT_EQ(MessageBoxW(parent.GetSafeHwnd(), L"outer", L"c", MB_YESNO), IDNO);
    EXPECT_EQ(innerResult, IDYES);
    EXPECT_EQ(inner.depth, 2);
    EXPECT_EQ(inner.text, L"inner");

    // The framework's box adds the exclamation mark when no icon is named.
    WhenIdle([&] {
        plat::ActiveMessageBox(&framework);
        plat::AnswerMessageBox(IDOK);
    });
    EXPECT_EQ(AfxMessageBox(L"Create network connect failed", MB_OK), IDOK);
    EXPECT_EQ(framework.type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_FALSE(framework.caption.empty());
}

}  // namespace
