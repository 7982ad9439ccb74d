// The queue of posted messages of the user-interface thread.
//
// Any thread may Post; Post takes the queue's own lock for the push only
// and never waits for the user-interface thread. Messages come out in the
// order they were posted. The wake function (the presenter's Wake) is
// called after each post so that a loop waiting for input returns and
// takes the message.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/window/messages.h"

namespace plat {

class MessageQueue {
public:
    void SetWake(std::function<void()> wake);
    void Post(const MSG& msg);
    std::optional<MSG> Take();
    bool Empty() const;
    // Drops every message for the window (it is gone).
    void Forget(HWND window);

private:
    mutable std::mutex m_lock;
    std::deque<MSG> m_messages;
    std::function<void()> m_wake;
};

}  // namespace plat
