// Message boxes: their answers, their nested loop, and the keyboard.
#include "platform/controls/message_box.h"

#include "platform/controls/tests/control_test_parent.h"
#include "platform/testing/modal_script.h"

namespace {

using control_test::ControlTest;

// Counts the timer ticks of a window.
class TickingParent : public control_test::TestParent {
public:
    int ticks = 0;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Only the timer message is counted and swallowed; every other message keeps the behaviour
        // of TestParent.
        if (message == WM_TIMER) {
            ++ticks;
            return 0;
        }
        return TestParent::DefWindowProc(message, wParam, lParam);
    }
};

TEST_F(ControlTest, AnswersByTapKeyAndTestInterface) {
    // One row per way of answering: the answer function adds its steps to a script that already
    // expects the box, and result is what MessageBoxW must then return.
    struct Case {
        const char* what;
        UINT type;
        std::function<void(plat::ModalScript&)> answer;
        int result;
    };
    const Case cases[] = {
        {"tap Yes", MB_YESNO | MB_ICONINFORMATION, [](auto& s) { s.Answer(IDYES); }, IDYES},
        {"tap No", MB_YESNO | MB_ICONINFORMATION, [](auto& s) { s.Answer(IDNO); }, IDNO},
        {"tap OK", MB_OK, [](auto& s) { s.Answer(IDOK); }, IDOK},
        {"Enter: first button", MB_YESNO | MB_ICONQUESTION, [](auto& s) { s.Press(VK_RETURN); },
         IDYES},
        {"Enter: second button", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
         [](auto& s) { s.Press(VK_RETURN); }, IDNO},
        {"Escape answers OK", MB_OK, [](auto& s) { s.Press(VK_ESCAPE); }, IDOK},
        {"Escape does not answer Yes/No", MB_YESNO,
         [](auto& s) {
             // A Yes/No box has no cancel button, so Escape must leave it open. The refused IDOK
             // must leave it open too, and the IDNO after it is what finally ends the call.
             s.Press(VK_ESCAPE)
                 .ExpectMessageBox(L"leave?")  // still open
                 .Then("the test interface cannot answer a button the box lacks", [] {
                     EXPECT_FALSE(plat::AnswerMessageBox(IDOK));
                     EXPECT_TRUE(plat::AnswerMessageBox(IDNO));
                 });
         },
         IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The script is filled before the box opens, because MessageBoxW does not return until a
        // step run from its nested loop has answered it.
        plat::ModalScript script;
        script.ExpectMessageBox(L"leave?");
        c.answer(script);
        EXPECT_EQ(MessageBoxW(parent.GetSafeHwnd(), L"leave?", L"leave_alert", c.type), c.result);
        // Once the call has returned, no box may be left registered as active, or the next case
        // would start on top of it.
        EXPECT_FALSE(plat::ActiveMessageBox(nullptr));
    }
    // An answer queued through the test interface is taken without waiting.
    plat::AnswerNextDialog(plat::DialogKind::MessageBox, plat::DialogAnswer{IDNO, {}});
    EXPECT_EQ(MessageBoxW(parent.GetSafeHwnd(), L"leave?", L"leave_alert", MB_YESNO), IDNO);
}

TEST_F(ControlTest, BoxIsModalOverItsOwnerAndKeepsItsTimers) {
    TickingParent owner;
    ASSERT_TRUE(owner.Open());
    plat::RunUntilIdle();
    // The period equals one AdvanceClock(400) step below, so three advances make three ticks.
    owner.SetTimer(1000, 400);

    plat::MessageBoxInfo seen;
    // Starts as the opposite of what is expected, so the check below fails if the step that sets
    // it never runs.
    bool ownerEnabled = true;
    int ticksWhileOpen = 0;
    plat::ModalScript script;
    // These steps run while MessageBoxW is blocked, so they only record what they see; the checks
    // follow once the box has closed. The ticks are read in a step of their own, after the third
    // advance.
    script
        .Then("the box is up over its disabled owner; a period passes",
              [&] {
                  plat::ActiveMessageBox(&seen);
                  ownerEnabled = ::IsWindowEnabled(owner.GetSafeHwnd()) != FALSE;
                  plat::AdvanceClock(400);
              })
        .Then("another period", [] { plat::AdvanceClock(400); })
        .Then("a third period", [] { plat::AdvanceClock(400); })
        .Then("note the owner's ticks", [&] { ticksWhileOpen = owner.ticks; })
        .Answer(IDOK);
    EXPECT_EQ(MessageBoxW(owner.GetSafeHwnd(), L"Create network connect failed", L"Kalvon", MB_OK),
              IDOK);
    EXPECT_EQ(ticksWhileOpen, 3);
    EXPECT_FALSE(ownerEnabled);
    // Closing the box has to give the owner its input back.
    EXPECT_TRUE(::IsWindowEnabled(owner.GetSafeHwnd()));
    EXPECT_EQ(seen.owner, owner.GetSafeHwnd());
    EXPECT_EQ(seen.text, L"Create network connect failed");
    EXPECT_EQ(seen.caption, L"Kalvon");
    EXPECT_EQ(seen.depth, 1);
    // The owner is local to this test, so its timer and window are ended before the object goes.
    owner.KillTimer(1000);
    owner.DestroyWindow();
}

TEST_F(ControlTest, BoxInsideABoxAndTheFrameworkForm) {
    plat::MessageBoxInfo inner, framework;
    int innerResult = 0;
    {
        // One script drives both boxes. Its first step calls MessageBoxW from the outer box's loop
        // and is still running while the next two steps inspect and answer the inner box. Only
        // then does that step return, and the outer box is expected and answered with No.
        plat::ModalScript script;
        script
            .Then(
                "a box opened from the loop of another one",
                [&] { innerResult = MessageBoxW(parent.GetSafeHwnd(), L"inner", L"c", MB_YESNO); })
            .Then("the inner box is the active one", [&] { plat::ActiveMessageBox(&inner); })
            .Answer(IDYES)
            .ExpectMessageBox(L"outer")
            .Answer(IDNO);
        EXPECT_EQ(MessageBoxW(parent.GetSafeHwnd(), L"outer", L"c", MB_YESNO), IDNO);
    }
    EXPECT_EQ(innerResult, IDYES);
    // Depth counts the boxes open at once: the outer one is 1, the one opened from its loop 2.
    EXPECT_EQ(inner.depth, 2);
    EXPECT_EQ(inner.text, L"inner");

    // The framework's box adds the exclamation mark when no icon is named.
    plat::ModalScript script;
    script.Then("note the box", [&] { plat::ActiveMessageBox(&framework); }).Answer(IDOK);
    EXPECT_EQ(AfxMessageBox(L"Create network connect failed", MB_OK), IDOK);
    EXPECT_EQ(framework.type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    // The call passes no caption, so the test asks only that there is one, not what it says.
    EXPECT_FALSE(framework.caption.empty());
}

}  // namespace
