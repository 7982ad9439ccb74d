/*
 * Keeps a clock that can be real or virtual and an unsorted list of timers that is searched
 * linearly. Set stores an absolute due time taken from ClockNow, so the time passed to TakeDue and
 * TimeToNext must come from the same clock. The clock's state is atomic, while the list has no
 * lock.
 */
#include "platform/window/timer_queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace plat {

namespace {
std::atomic<bool> g_virtual{false};
std::atomic<std::uint64_t> g_virtualNow{0};

std::uint64_t SteadyMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

std::uint64_t ClockNow() {
    return g_virtual ? g_virtualNow.load() : SteadyMs();
}

void UseVirtualClock(bool on) {
    // Only the change from off to on copies the real time, so due times already set stay
    // meaningful and a repeated call does not lose what was advanced.
    if (on && !g_virtual)
        g_virtualNow = SteadyMs();
    g_virtual = on;
}

bool VirtualClockInUse() {
    return g_virtual;
}

void AdvanceVirtualClock(std::uint64_t ms) {
    g_virtualNow += ms;
}

void TimerQueue::Set(HWND window, UINT_PTR id, UINT periodMs) {
    const std::uint64_t now = ClockNow();
    for (Timer& t : m_timers) {
        if (t.window == window && t.id == id) {
            t.period = periodMs;
            t.due = now + periodMs;
            t.order = m_nextOrder++;
            return;
        }
    }
    m_timers.push_back(Timer{window, id, periodMs, now + periodMs, m_nextOrder++});
}

bool TimerQueue::Kill(HWND window, UINT_PTR id) {
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

void TimerQueue::KillAll(HWND window) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window; });
}

std::optional<MSG> TimerQueue::TakeDue(std::uint64_t now) {
    Timer* best = nullptr;
    for (Timer& t : m_timers) {
        if (t.due > now)
            continue;
        // The longest overdue timer wins. With due times 100 and 90 at now 120, the one due at 90
        // is taken first.
        if (best == nullptr || t.due < best->due || (t.due == best->due && t.order < best->order))
            best = &t;
    }
    if (best == nullptr)
        return std::nullopt;
    MSG m{};
    m.hwnd = best->window;
    m.message = WM_TIMER;
    m.wParam = best->id;
    m.time = static_cast<DWORD>(now);
    // A period of 0 counts as 1, so a timer just taken is not due again at the same now and a loop
    // over TakeDue can end.
    best->due = now + std::max<UINT>(best->period, 1);
    return m;
}

std::optional<std::uint64_t> TimerQueue::TimeToNext(std::uint64_t now) const {
    std::optional<std::uint64_t> best;
    for (const Timer& t : m_timers) {
        // The comparison comes first because the unsigned subtraction would wrap for an overdue
        // timer.
        std::uint64_t wait = t.due > now ? t.due - now : 0;
        if (!best || wait < *best)
            best = wait;
    }
    return best;
}

bool TimerQueue::Armed(HWND window, UINT_PTR id) const {
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.window == window && t.id == id; });
}

}  // namespace plat
