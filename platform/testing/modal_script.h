// A modal dialog or message box driven by a script of steps, as a person
// would drive it: tap this, expect that box, answer Yes, expect the dialog
// gone.
//
//   plat::ModalScript script;
//   script.TapItem(IDC_LOGIN)
//       .ExpectMessageBox(L"Create network connect failed")
//       .Answer(IDOK)
//       .Then("the dialog ends", [&] { dlg.EndDialog(IDCANCEL); });
//   EXPECT_EQ(dlg.DoModal(), IDCANCEL);
//
// One step runs each time the innermost modal loop has nothing left to do
// (the test interface's idle hook), so a step sees all that the step
// before it caused: the tap dispatched, the box it opened painted. A step
// that opens a modal loop of its own (a box inside a box) has the steps
// after it run inside that loop. Steps act on the innermost modal window,
// the active one.
//
// A failure names its step. A loop still running after the last step is a
// failure, and is ended (the box answered, the dialog ended with -1) so
// that the test goes on; a step that never ran is a failure when the
// script goes. One script at a time; user-interface thread only.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/wnd.h"

namespace plat {

class ModalScript {
public:
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // A step of the test's own, an action or a check, named for failures.
    ModalScript& Then(std::string what, std::function<void()> step);
    // Waits, one idle moment after another, until ready() holds (work of
    // other threads); a failure once limit has passed in real time.
    ModalScript& Until(std::string what, std::function<bool()> ready,
                       std::chrono::milliseconds limit = std::chrono::seconds(20));

    // What a person does, in screen coordinates or on a control of the
    // innermost modal window.
    ModalScript& Tap(int x, int y);
    ModalScript& TapItem(int id);
    ModalScript& Press(int vk);
    ModalScript& Type(std::wstring text);

    // The innermost open message box shows text; Answer taps its button
    // (IDOK, IDYES, IDNO).
    ModalScript& ExpectMessageBox(std::wstring text);
    ModalScript& Answer(int id);
    ModalScript& ExpectNoMessageBox();
    // The innermost popup menu has an item of command id: a tap on it.
    ModalScript& PickMenuItem(UINT id);
    // The window of w is gone (an inner dialog that ended).
    ModalScript& ExpectGone(const CWnd& w);

    // Every step has run.
    bool Done() const { return m_next == m_steps.size(); }

private:
    struct Step {
        std::string what;
        std::function<bool()> run;  // false: run it again at the next idle moment
    };
    ModalScript& Add(std::string what, std::function<bool()> run);
    bool Idle();
    void EndStrayLoop();

    std::vector<Step> m_steps;
    size_t m_next = 0;
};

}  // namespace plat
