// The user-interface thread's timers and the clock they run on.
//
// Timers run on std::chrono::steady_clock, or on a virtual clock that only
// moves when a test advances it (plat::UseVirtualClock). A timer is due
// when the clock has reached its due time; it then gives one WM_TIMER and
// is due again one period after the moment it was taken, so a timer that
// fell behind does not pile up messages. User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/window/messages.h"

namespace plat {

// Milliseconds on the clock the timers use.
std::uint64_t ClockNow();
void UseVirtualClock(bool on);
bool VirtualClockInUse();
void AdvanceVirtualClock(std::uint64_t ms);

class TimerQueue {
public:
    // Arms (or re-arms, restarting its period) the timer of window and id.
    void Set(HWND window, UINT_PTR id, UINT periodMs);
    // False when it was not armed.
    bool Kill(HWND window, UINT_PTR id);
    void KillAll(HWND window);
    // The first due timer, re-armed for its next period; nothing when none
    // is due.
    std::optional<MSG> TakeDue(std::uint64_t now);
    // Milliseconds until the nearest timer is due (0 when one is); nothing
    // when no timer is armed.
    std::optional<std::uint64_t> TimeToNext(std::uint64_t now) const;
    bool Armed(HWND window, UINT_PTR id) const;

private:
    struct Timer {
        HWND window;
        UINT_PTR id;
        UINT period;
        std::uint64_t due;
        std::uint64_t order;  // arming order: ties go to the earlier one
    };
    std::vector<Timer> m_timers;
    std::uint64_t m_nextOrder = 0;
};

}  // namespace plat
