/*
 * Plays a prepared list of named steps from inside whatever modal loop is running, by way of the
 * window system's idle hook. The builder calls only store closures; Idle runs them later, one per
 * idle moment, and a closure returning false is run again. Failed checks are reported to
 * GoogleTest and the script still moves on, so a wrong expectation does not hang the test. The
 * hook holds a pointer to the script, so the script has to outlive the loop it drives.
 */
#include "platform/testing/modal_script.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/app/dialog.h"
#include "platform/base/code_page.h"
#include "platform/controls/menu.h"
#include "platform/controls/message_box.h"
#include "platform/testing/test_interface.h"

namespace plat {

namespace {

// True means only that there was a spot to tap. The tap is queued, so its effect shows once the
// loop has dispatched it, in a later step.
bool TapCentre(HWND window) {
    CRect r;
    if (window == nullptr || !::GetWindowRect(window, &r) || r.IsRectEmpty())
        return false;
    const CPoint c = r.CenterPoint();
    plat::Tap(c.x, c.y);
    return true;
}

}  // namespace

ModalScript::ModalScript() {
    SetIdleHook([this] { return Idle(); });
}

ModalScript::~ModalScript() {
    // The hook captures this, so it is removed before the members go.
    SetIdleHook(nullptr);
    if (!Done())
        ADD_FAILURE() << "the script stopped before step " << m_next + 1 << ": "
                      << m_steps[m_next].what;
}

ModalScript& ModalScript::Add(std::string what, std::function<bool()> run) {
    m_steps.push_back(Step{std::move(what), std::move(run)});
    return *this;
}

ModalScript& ModalScript::Then(std::string what, std::function<void()> step) {
    return Add(std::move(what), [step = std::move(step)] {
        step();
        return true;
    });
}

ModalScript& ModalScript::Until(std::string what, std::function<bool()> ready,
                                std::chrono::milliseconds limit) {
    // Kept behind a shared pointer because the closure is const and may be copied. The zero time
    // point means the wait has not begun: the limit counts from the step's first run, not from
    // when the script was built.
    auto deadline = std::make_shared<std::chrono::steady_clock::time_point>();
    return Add(what, [what, ready = std::move(ready), limit, deadline] {
        const auto now = std::chrono::steady_clock::now();
        if (*deadline == std::chrono::steady_clock::time_point{})
            *deadline = now + limit;
        // Tested before the deadline, so a condition that comes true late still passes.
        if (ready())
            return true;
        if (now >= *deadline) {
            ADD_FAILURE() << "waited in vain: " << what;
            return true;
        }
        // Room for the other threads the step waits for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    });
}

ModalScript& ModalScript::Tap(int x, int y) {
    return Then("tap at " + std::to_string(x) + "," + std::to_string(y),
                [x, y] { plat::Tap(x, y); });
}

ModalScript& ModalScript::TapItem(int id) {
    // The active window is looked up when the step runs, so a dialog opened by an earlier step is
    // found.
    return Then("tap item " + std::to_string(id), [id] {
        if (!TapCentre(::GetDlgItem(GetActiveWindow(), id)))
            ADD_FAILURE() << "the active window has no item " << id << " to tap";
    });
}

ModalScript& ModalScript::Press(int vk) {
    return Then("press key " + std::to_string(vk), [vk] { PressKey(vk); });
}

ModalScript& ModalScript::Type(std::wstring text) {
    return Then("type \"" + WideToUtf8(text) + "\"", [text] { TypeText(text); });
}

ModalScript& ModalScript::ExpectMessageBox(std::wstring text) {
    return Then("expect the box \"" + WideToUtf8(text) + "\"", [text] {
        MessageBoxInfo info;
        if (!ActiveMessageBox(&info))
            ADD_FAILURE() << "no message box is open";
        else
            EXPECT_EQ(info.text, text);
    });
}

ModalScript& ModalScript::Answer(int id) {
    return Then("answer " + std::to_string(id), [id] {
        MessageBoxInfo info;
        if (!ActiveMessageBox(&info))
            ADD_FAILURE() << "no message box is open to answer";
        else if (!TapCentre(::GetDlgItem(info.box, id)))
            ADD_FAILURE() << "the box has no button " << id;
    });
}

ModalScript& ModalScript::ExpectNoMessageBox() {
    return Then("expect no message box", [] { EXPECT_FALSE(ActiveMessageBox(nullptr)); });
}

ModalScript& ModalScript::PickMenuItem(UINT id) {
    return Then("pick the menu's item " + std::to_string(id), [id] {
        PopupMenuInfo menu;
        if (!ActivePopupMenu(&menu)) {
            ADD_FAILURE() << "no popup menu is open";
            return;
        }
        // Entries of ids and items belong together by index; the first match is tapped, at its
        // centre on the screen.
        for (std::size_t i = 0; i < menu.ids.size(); ++i) {
            if (menu.ids[i] == id) {
                const CPoint c = CRect(menu.items[i]).CenterPoint();
                plat::Tap(c.x, c.y);
                return;
            }
        }
        ADD_FAILURE() << "the menu has no item " << id;
    });
}

ModalScript& ModalScript::ExpectGone(const CWnd& w) {
    // The handle is read while the script is built, because the window may be destroyed by the
    // time the step runs.
    const HWND h = w.GetSafeHwnd();
    return Then("expect the window gone", [h] { EXPECT_FALSE(IsWindow(h)); });
}

bool ModalScript::Idle() {
    if (Done()) {
        EndStrayLoop();
        return true;
    }
    // The index moves on first: a step that opens a loop of its own has
    // the steps after it run there.
    const size_t at = m_next;
    SCOPED_TRACE("step " + std::to_string(at + 1) + ": " + m_steps[at].what);
    m_next = at + 1;
    // Stepping back suits only a step that opened no loop: any steps run inside one would be run a
    // second time.
    if (!m_steps[at].run())
        m_next = at;  // not yet: again at the next idle moment
    return true;
}

// Ends one loop per call, trying the popup menu first, then the message box, then the dialog. If
// another loop is still running after that, its next idle moment comes back here and reports a
// failure again.
void ModalScript::EndStrayLoop() {
    ADD_FAILURE() << "a modal loop still runs after the script's last step";
    if (EndPopupMenu())
        return;
    if (ActiveMessageBox(nullptr)) {
        // The buttons differ from box to box, so answers are tried in turn until one is accepted.
        for (int answer : {IDOK, IDNO, IDCANCEL})
            if (AnswerMessageBox(answer))
                return;
    }
    if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandle(GetActiveWindow()))) {
        dialog->EndDialog(-1);
        return;
    }
    // Nothing this script can end: the loop waits for input as it would.
    SetIdleHook(nullptr);
}

}  // namespace plat
