// The threads component (platform/threads): threads, events, critical
// sections and the HANDLE values they are reached by; a thread made by
// CreateThread is a worker and never becomes the user-interface thread.
// Stands on base.
//
// Threads, events and critical sections.
//
// Kernel objects are reached through HANDLE values and released with
// CloseHandle. WaitForSingleObject works on threads (returns once the thread
// routine has returned) and on events. Standard C++ primitives underneath.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/base/win_types.h"

namespace plat {

// Base of everything a HANDLE can point to. Waitable objects override
// Wait; the others report WAIT_FAILED.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Waits up to timeoutMs (INFINITE: without limit) for the object to be
    // signalled. Returns WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
    virtual DWORD Wait(DWORD timeoutMs) {
        (void)timeoutMs;
        return WAIT_FAILED;
    }
};

// True on a thread made by CreateThread. Such a thread (a receive or a
// drawing thread) never becomes the user-interface thread.
bool IsWorkerThread();

}  // namespace plat

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

#define CREATE_SUSPENDED 0x00000004u

// Starts a thread running routine(argument) at once. The thread may run
// before CreateThread returns. CREATE_SUSPENDED is not offered: nothing
// here needs it, and such a request fails.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize,
                    LPTHREAD_START_ROUTINE routine, LPVOID argument, DWORD creationFlags,
                    LPDWORD threadId);

// The exit code of a thread (STILL_ACTIVE while it runs).
#define STILL_ACTIVE 0x00000103u
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState,
                    LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// An auto-reset event is reset by the wait that it satisfies.
DWORD WaitForSingleObject(HANDLE object, DWORD timeoutMs);

// Releases the handle. Closing a thread handle does not end the thread; a
// thread that still runs when its handle is closed runs on, detached.
BOOL CloseHandle(HANDLE object);

void Sleep(DWORD milliseconds);

struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);

// The class library's critical section: one owner at a time, re-entrant.
class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    BOOL Lock() {
        m_mutex.lock();
        return TRUE;
    }
    BOOL Unlock() {
        m_mutex.unlock();
        return TRUE;
    }
    // For std::lock_guard and friends.
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};
