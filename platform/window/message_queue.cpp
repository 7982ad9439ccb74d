/*
 * Keeps posted messages first in, first out behind one mutex, which each method holds while it
 * touches the deque or the wake function.
 */
#include "platform/window/message_queue.h"

namespace plat {

void MessageQueue::SetWake(std::function<void()> wake) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_wake = std::move(wake);
}

void MessageQueue::Post(const MSG& msg) {
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_messages.push_back(msg);
        // Copied so that the call can run after the lock is released; a wake that used the queue
        // under this non-recursive mutex would deadlock.
        wake = m_wake;
    }
    if (wake)
        wake();
}

std::optional<MSG> MessageQueue::Take() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_messages.empty())
        return std::nullopt;
    MSG m = m_messages.front();
    m_messages.pop_front();
    return m;
}

bool MessageQueue::Empty() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_messages.empty();
}

void MessageQueue::Forget(HWND window) {
    std::lock_guard<std::mutex> hold(m_lock);
    // The messages that remain keep their order.
    std::erase_if(m_messages, [&](const MSG& m) { return m.hwnd == window; });
}

}  // namespace plat
