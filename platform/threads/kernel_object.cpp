/*
 * Implements HANDLE values as pointers to heap objects derived from KernelObject, built on
 * standard C++ mutexes, condition variables and threads. The create functions allocate an event or
 * a thread object, WaitForSingleObject reaches it through the virtual Wait, and CloseHandle
 * deletes it. Functions meant for one kind of object find it with dynamic_cast, so a handle of
 * another kind makes them fail. A thread reports its end through a state shared with its handle.
 * Critical sections stand apart: they are plain recursive mutexes without a handle.
 */
#include "platform/threads/kernel_object.h"

#include <chrono>
#include <memory>

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// Waits on cv until ready() holds, honouring the platform's time-out
// convention. The caller holds lock.
template <typename Ready>
bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD timeoutMs,
               Ready ready) {
    // INFINITE is itself a DWORD value, so without this branch it would be taken as a count of
    // milliseconds.
    if (timeoutMs == INFINITE) {
        cv.wait(lock, ready);
        return true;
    }
    // The deadline is fixed once, so spurious wake-ups do not lengthen the wait. With timeoutMs 0
    // ready() is tested and the call returns without blocking.
    return cv.wait_until(lock, Clock::now() + std::chrono::milliseconds(timeoutMs), ready);
}

class EventObject final : public KernelObject {
public:
    EventObject(bool manualReset, bool initial)
        : m_manualReset(manualReset), m_signalled(initial) {}

    void Set() {
        std::lock_guard<std::mutex> guard(m_lock);
        // The signal stays set when nobody waits yet, and a later Wait finds it. Two calls before
        // a wait count as one.
        m_signalled = true;
        if (m_manualReset) {
            m_cv.notify_all();
        } else {
            // One waiter is enough, because the first to wake clears the signal again.
            m_cv.notify_one();
        }
    }
    void Reset() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_signalled = false;
    }
    DWORD Wait(DWORD timeoutMs) override {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!WaitUntil(m_cv, lock, timeoutMs, [this] { return m_signalled; })) {
            return WAIT_TIMEOUT;
        }
        // Cleared under the same lock that saw it set, so one Set lets a single waiter of an
        // auto-reset event through.
        if (!m_manualReset) {
            m_signalled = false;
        }
        return WAIT_OBJECT_0;
    }

private:
    const bool m_manualReset;
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_signalled;
};

// The state a thread shares with its handle. The thread holds one
// reference, the handle another, so either may go first.
struct ThreadState {
    std::mutex lock;
    std::condition_variable cv;
    bool finished = false;
    // Holds STILL_ACTIVE until the routine has returned.
    DWORD exitCode = STILL_ACTIVE;
};

class ThreadObject final : public KernelObject {
public:
    explicit ThreadObject(std::shared_ptr<ThreadState> state) : m_state(std::move(state)) {}
    ~ThreadObject() override {
        // The thread has either been waited for or runs on by itself.
        if (m_thread.joinable()) {
            // Destroying a joinable std::thread terminates the program, so it must be joined or
            // detached first. Finished is set at the end of the thread's lambda, so this join is
            // brief; joining a running thread would block CloseHandle.
            if (Finished()) {
                m_thread.join();
            } else {
                m_thread.detach();
            }
        }
    }
    void Adopt(std::thread t) { m_thread = std::move(t); }

    DWORD Wait(DWORD timeoutMs) override {
        std::unique_lock<std::mutex> lock(m_state->lock);
        // Waits on the flag instead of joining, which allows a time-out and repeated waits on the
        // same handle.
        if (!WaitUntil(m_state->cv, lock, timeoutMs, [this] { return m_state->finished; })) {
            return WAIT_TIMEOUT;
        }
        return WAIT_OBJECT_0;
    }
    DWORD ExitCode() {
        std::lock_guard<std::mutex> guard(m_state->lock);
        return m_state->exitCode;
    }

private:
    bool Finished() {
        std::lock_guard<std::mutex> guard(m_state->lock);
        return m_state->finished;
    }

    std::shared_ptr<ThreadState> m_state;
    std::thread m_thread;
};

// One copy per thread: false unless CreateThread's lambda has set it on that thread.
thread_local bool t_worker = false;

}  // namespace

bool IsWorkerThread() {
    return t_worker;
}

}  // namespace plat

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE routine, LPVOID argument,
                    DWORD creationFlags, LPDWORD threadId) {
    if (routine == nullptr || (creationFlags & CREATE_SUSPENDED) != 0) {
        return nullptr;
    }
    auto state = std::make_shared<plat::ThreadState>();
    auto* handle = new plat::ThreadObject(state);
    try {
        // The lambda's copy of state keeps it alive after the handle is closed. The argument is
        // only a pointer, so the caller must keep what it points to alive while the routine uses
        // it.
        std::thread t([state, routine, argument] {
            plat::t_worker = true;
            DWORD code = routine(argument);
            std::lock_guard<std::mutex> guard(state->lock);
            // Code and flag change under one lock, so whoever sees finished also reads the final
            // exit code.
            state->exitCode = code;
            state->finished = true;
            state->cv.notify_all();
        });
        // The id is a hash cut to a DWORD, not the system's thread number. It is read before the
        // move below, which leaves t without a thread.
        if (threadId != nullptr) {
            *threadId = static_cast<DWORD>(std::hash<std::thread::id>()(t.get_id()));
        }
        handle->Adopt(std::move(t));
    } catch (const std::system_error&) {
        // No thread could be started and none was adopted, so the destructor has nothing to join.
        delete handle;
        return nullptr;
    }
    return handle;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    auto* t = dynamic_cast<plat::ThreadObject*>(thread);
    if (t == nullptr || exitCode == nullptr) {
        return FALSE;
    }
    *exitCode = t->ExitCode();
    return TRUE;
}

// The name is ignored: each call makes a new event and never opens an existing one.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR) {
    return new plat::EventObject(manualReset != FALSE, initialState != FALSE);
}

BOOL SetEvent(HANDLE event) {
    auto* e = dynamic_cast<plat::EventObject*>(event);
    if (e == nullptr) {
        return FALSE;
    }
    e->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    auto* e = dynamic_cast<plat::EventObject*>(event);
    if (e == nullptr) {
        return FALSE;
    }
    e->Reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD timeoutMs) {
    if (object == nullptr || object == INVALID_HANDLE_VALUE) {
        return WAIT_FAILED;
    }
    return object->Wait(timeoutMs);
}

BOOL CloseHandle(HANDLE object) {
    if (object == nullptr || object == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    // The virtual destructor runs for the actual kind. No thread may still be waiting on an event
    // here, as its mutex goes with it.
    delete object;
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The mutex is built and destroyed with the structure itself, so a CRITICAL_SECTION must be a
// properly constructed C++ object.
void InitializeCriticalSection(LPCRITICAL_SECTION) {}
void DeleteCriticalSection(LPCRITICAL_SECTION) {}
void EnterCriticalSection(LPCRITICAL_SECTION cs) {
    cs->mutex.lock();
}
void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    cs->mutex.unlock();
}
