// What the demo helper's headless sessions (play-headless and the soak)
// share: the main dialog's timers kept on real time, and taps on the
// middle of a window, where a person taps a button.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/testing/test_interface.h"
#include "platform/window/wnd.h"

namespace demo {

// Moves the virtual clock that the dialog's timers follow on to the real
// time passed since the object was made; called at each idle moment of the
// dialog's loop. It counts from that start, so the parts of a millisecond
// that one step leaves over are not lost: the timers keep pace.
class RealTimeClock {
public:
    void Follow() {
        using std::chrono::milliseconds;
        const milliseconds since =
            std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - m_start);
        const auto passed = static_cast<std::uint64_t>(since.count());
        plat::AdvanceClock(passed - m_advanced);
        m_advanced = passed;
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::uint64_t m_advanced = 0;
};

inline void TapMiddle(const CWnd& window) {
    CRect rc;
    window.GetWindowRect(&rc);
    plat::Tap(rc.CenterPoint().x, rc.CenterPoint().y);
}

}  // namespace demo
