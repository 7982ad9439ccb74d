/*
 * Stands in for a display by recording what it is told and handing out queued input. One mutex
 * guards the events, the wake flag and the recorded state, so queueing, waking and reading back
 * can happen on other threads while WaitEvents sleeps, since the wait releases the lock.
 */
#include "platform/present/headless_presenter.h"

#include <chrono>

namespace plat {

bool HeadlessPresenter::Open(int, int, const std::string&) {
    return true;
}

void HeadlessPresenter::Present(const std::uint16_t*, int, int, int, const std::vector<IntRect>&) {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_presents;
}

void HeadlessPresenter::WaitEvents(int timeoutMs, std::vector<InputEvent>& out) {
    std::unique_lock<std::mutex> hold(m_lock);
    // Queued events or an earlier Wake skip the wait, as does a timeout of zero or less. The
    // predicate is checked under the lock, so spurious wakeups do not end it.
    if (m_events.empty() && !m_woken && timeoutMs > 0)
        m_wake.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                        [this] { return m_woken || !m_events.empty(); });
    // Cleared on each return, so several Wake calls before one wait count as one.
    m_woken = false;
    out.insert(out.end(), m_events.begin(), m_events.end());
    m_events.clear();
}

void HeadlessPresenter::Wake() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_woken = true;
    m_wake.notify_all();
}

void HeadlessPresenter::SetCursor(CursorKind cursor) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_cursor = cursor;
}

void HeadlessPresenter::SetTitle(const std::wstring& title) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_title = title;
}

bool HeadlessPresenter::SetClipboardText(const std::string& utf8) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_clipboard = utf8;
    return true;
}

void HeadlessPresenter::Queue(const InputEvent& event) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.push_back(event);
    m_wake.notify_all();
}

CursorKind HeadlessPresenter::Cursor() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_cursor;
}

std::wstring HeadlessPresenter::Title() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_title;
}

std::string HeadlessPresenter::Clipboard() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_clipboard;
}

int HeadlessPresenter::Presents() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_presents;
}

}  // namespace plat
