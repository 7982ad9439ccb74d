/*
 * Exercises threads, events and critical sections through the handle functions alone, with real
 * threads and short real waits. The worker routines get pointers to locals of the test, so each
 * test waits for its threads before it returns.
 */
#include "platform/threads/kernel_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

struct Shared {
    HANDLE stop;
    std::atomic<int> turns{0};
};

DWORD PollUntilStopped(LPVOID arg) {
    auto* s = static_cast<Shared*>(arg);
    // A time-out of 0 polls without blocking. The poll that finds the event signalled also resets
    // it, which the test checks at its end.
    while (WaitForSingleObject(s->stop, 0) != WAIT_OBJECT_0) {
        s->turns.fetch_add(1);
        Sleep(1);
    }
    // An arbitrary value that must come back through GetExitCodeThread.
    return 7;
}

TEST(KernelObjectTest, ThreadStopsOnEventAndIsAwaited) {
    Shared s;
    s.stop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(s.stop, nullptr);
    HANDLE t = CreateThread(nullptr, 0, &PollUntilStopped, &s, 0, nullptr);
    ASSERT_NE(t, nullptr);
    // Nothing has set the event yet, so this wait must run out; meanwhile the worker gets time to
    // count turns.
    EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
    SetEvent(s.stop);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_GT(s.turns.load(), 0);
    EXPECT_TRUE(CloseHandle(t));
    // The auto-reset event was reset by the wait that saw it.
    EXPECT_EQ(WaitForSingleObject(s.stop, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(s.stop));
}

TEST(KernelObjectTest, EventKinds) {
    HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    // The second wait succeeds too, because a manual-reset event stays signalled until ResetEvent.
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(manual, 30), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    CloseHandle(manual);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(nullptr));
}

DWORD Count(LPVOID arg) {
    auto* p = static_cast<std::pair<CRITICAL_SECTION*, long*>*>(arg);
    for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(p->first);
        // A plain increment of a shared long: without the section, updates from the two threads
        // could be lost and the sum fall short of 2 * 10000 = 20000.
        ++*p->second;
        LeaveCriticalSection(p->first);
    }
    return 0;
}

TEST(KernelObjectTest, CriticalSectionGuardsACounter) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    long counter = 0;
    std::pair<CRITICAL_SECTION*, long*> arg{&cs, &counter};
    HANDLE a = CreateThread(nullptr, 0, &Count, &arg, 0, nullptr);
    HANDLE b = CreateThread(nullptr, 0, &Count, &arg, 0, nullptr);
    WaitForSingleObject(a, INFINITE);
    WaitForSingleObject(b, INFINITE);
    CloseHandle(a);
    CloseHandle(b);
    DeleteCriticalSection(&cs);
    EXPECT_EQ(counter, 20000);
}

}  // namespace
