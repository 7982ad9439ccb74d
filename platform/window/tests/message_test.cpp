// Messages: map order and chaining, pre-translation, posting and
// destruction, timers, paint coalescing.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/headless_screen.h"

namespace {

using wtest::HeadlessScreen;
using wtest::SolidWnd;

// Runs windows on a headless screen and checks which handlers ran, in what order and with what
// result. The window classes record what reaches them, the map classes in g_calls and the others
// in their own members. A test typically creates a window, sends, posts or taps, lets the loop
// run, and then compares the record. The timer tests move time on with RunFor and AdvanceClock.
// Because g_calls is shared and is not reset by the handlers, it has to be cleared before a
// message whose calls are examined.
std::vector<std::string> g_calls;

class MapBase : public CWnd {
    DECLARE_DYNAMIC(MapBase)
public:
    // The base handlers return 1 and 2 where the derived one returns 11, so the result alone
    // already tells which table answered a WM_APP message.
    LRESULT OnApp1(WPARAM, LPARAM) {
        g_calls.push_back("base app1");
        return 1;
    }
    LRESULT OnApp2(WPARAM, LPARAM) {
        g_calls.push_back("base app2");
        return 2;
    }
    void OnTimer(UINT_PTR id) { g_calls.push_back("base timer " + std::to_string(id)); }
    void OnCmd7() { g_calls.push_back("base cmd7"); }
    void OnCmd8() { g_calls.push_back("base cmd8"); }

protected:
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNAMIC(MapBase, CWnd)
BEGIN_MESSAGE_MAP(MapBase, CWnd)
ON_MESSAGE(WM_APP + 1, OnApp1)
ON_MESSAGE(WM_APP + 2, OnApp2)
ON_WM_TIMER()
ON_COMMAND(7, OnCmd7)
ON_COMMAND(8, OnCmd8)
END_MESSAGE_MAP()

class MapDerived : public MapBase {
    DECLARE_DYNAMIC(MapDerived)
public:
    // This has a name of its own and does not override OnApp1. What shadows the base handler is
    // the map entry for WM_APP + 1 in the derived table.
    LRESULT OnApp1Derived(WPARAM, LPARAM) {
        g_calls.push_back("derived app1");
        return 11;
    }
    void OnThree() { g_calls.push_back("derived cmd3"); }
    // One entry serves the ids 1 to 7, so the id is logged to show which command came through.
    void OnRange(UINT id) { g_calls.push_back("derived range " + std::to_string(id)); }
    void OnClicked9() { g_calls.push_back("derived clicked9"); }
    // The 42 written through result becomes the return value of SendMessage, which is how a
    // notification handler answers its sender.
    void OnNotify12(NMHDR* hdr, LRESULT* result) {
        g_calls.push_back("derived notify " + std::to_string(hdr->code));
        *result = 42;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

// The order of the entries matters: ON_COMMAND(3) stands before the range 1 to 7, and swapping
// them would send id 3 to OnRange. ON_CONTROL(5, 9) wants notification code 5 from id 9, and
// ON_NOTIFY(77, 12) wants code 77 from id 12.
IMPLEMENT_DYNAMIC(MapDerived, MapBase)
BEGIN_MESSAGE_MAP(MapDerived, MapBase)
ON_MESSAGE(WM_APP + 1, OnApp1Derived)
ON_COMMAND(3, OnThree)
ON_COMMAND_RANGE(1, 7, OnRange)
ON_CONTROL(5, 9, OnClicked9)
ON_NOTIFY(77, 12, OnNotify12)
END_MESSAGE_MAP()

class MessageMaps : public HeadlessScreen {};

TEST_F(MessageMaps, DerivedTableFirstThenBaseEachInItsOrder) {
    MapDerived w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"maps", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    struct Case {
        UINT message;
        WPARAM wParam;
        const char* expected;
        LRESULT result;
    };
    // The command handlers return nothing, so the 1 expected for WM_COMMAND comes from the
    // dispatch and means that an entry took it. A handled WM_TIMER gives 0.
    const Case cases[] = {
        {WM_APP + 1, 0, "derived app1", 11},  // the derived entry shadows the base's
        {WM_APP + 2, 0, "base app2", 2},      // falls through to the base table
        {WM_TIMER, 4000, "base timer 4000", 0},
        {WM_COMMAND, 3, "derived cmd3", 1},  // the earlier entry wins over the range
        {WM_COMMAND, 4, "derived range 4", 1},
        {WM_COMMAND, 7, "derived range 7", 1},  // the derived range before the base's id 7
        {WM_COMMAND, 8, "base cmd8", 1},
        {WM_COMMAND, MAKEWPARAM(9, 5), "derived clicked9", 1},  // notification code 5
    };
    for (const Case& c : cases) {
        g_calls.clear();
        const LRESULT r = w.SendMessage(c.message, c.wParam, 0);
        // One handler must run, not a derived and a base one after the other. This has to be an
        // ASSERT, since the next line reads g_calls[0], which an empty vector does not have.
        ASSERT_EQ(g_calls.size(), 1u) << c.expected;
        EXPECT_EQ(g_calls[0], c.expected);
        EXPECT_EQ(r, c.result) << c.expected;
    }
    // Unmatched: no handler runs.
    g_calls.clear();
    // Id 9 is mapped for code 5 alone, so code 6 finds no entry. Id 20 lies outside the range 1 to
    // 7 and has no entry of its own.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(9, 6), 0);
    w.SendMessage(WM_COMMAND, 20, 0);
    EXPECT_TRUE(g_calls.empty());

    // The fields are the sender, its id 12 and the code 77, the reverse of the order in
    // ON_NOTIFY(77, 12). Further down only the id changes to 13, which shows that a matching code
    // is not enough.
    NMHDR hdr{w.m_hWnd, 12, 77};
    g_calls.clear();
    EXPECT_EQ(w.SendMessage(WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&hdr)), 42);
    EXPECT_EQ(g_calls, std::vector<std::string>{"derived notify 77"});
    hdr.idFrom = 13;
    g_calls.clear();
    w.SendMessage(WM_NOTIFY, 13, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_TRUE(g_calls.empty());
    w.DestroyWindow();
}

TEST_F(MessageMaps, RuntimeClassNamesTheClassAndItsBase) {
    // The runtime class belongs to the C++ object, so no window is created here. The chain is
    // followed from MapDerived over MapBase to CWnd, and the last check shows that IsKindOf looks
    // only towards the base: a MapBase is no MapDerived.
    MapDerived d;
    const CRuntimeClass* rc = d.GetRuntimeClass();
    EXPECT_STREQ(rc->m_lpszClassName, "MapDerived");
    ASSERT_NE(rc->m_pBaseClass, nullptr);
    EXPECT_STREQ(rc->m_pBaseClass->m_lpszClassName, "MapBase");
    EXPECT_STREQ(rc->m_pBaseClass->m_pBaseClass->m_lpszClassName, "CWnd");
    EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(CWnd)));
    MapBase b;
    EXPECT_FALSE(b.IsKindOf(RUNTIME_CLASS(MapDerived)));
}

// A window that logs taps and may swallow them before dispatch.
class TapWnd : public CWnd {
public:
    bool m_swallow = false;
    // Not owned. Parent and child point to the same vector, so it holds the order across both
    // windows. It must be set before the first tap, because the handlers use it without a null
    // check.
    std::vector<std::string>* m_log = nullptr;
    std::string m_name;
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_LBUTTONDOWN) {
            m_log->push_back(m_name + " pre");
            // TRUE ends the tap here: no window further up gets its turn to pre-translate, and
            // OnLButtonDown does not run.
            if (m_swallow)
                return TRUE;
        }
        return CWnd::PreTranslateMessage(pMsg);
    }
    void OnLButtonDown(UINT, CPoint p) {
        m_log->push_back(m_name + " down " + std::to_string(p.x) + "," + std::to_string(p.y));
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TapWnd, CWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class PreTranslation : public HeadlessScreen {};

TEST_F(PreTranslation, TargetThenParentsMaySwallowATap) {
    struct Case {
        bool childSwallows;
        bool parentSwallows;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {false, false, {"child pre", "parent pre", "child down 5,6"}},
        {true, false, {"child pre"}},
        {false, true, {"child pre", "parent pre"}},
    };
    for (const Case& c : cases) {
        // Declared before the windows that point to it, so it is destroyed after them.
        std::vector<std::string> log;
        TapWnd parent, child;
        parent.m_log = child.m_log = &log;
        parent.m_name = "parent";
        child.m_name = "child";
        parent.m_swallow = c.parentSwallows;
        child.m_swallow = c.childSwallows;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200),
                                    nullptr, 0));
        ASSERT_TRUE(
            child.Create(nullptr, L"c", WS_CHILD | WS_VISIBLE, CRect(20, 30, 60, 70), &parent, 5));
        plat::RunUntilIdle();
        plat::Tap(25, 36);  // 5, 6 inside the child
        plat::RunUntilIdle();
        EXPECT_EQ(log, c.expected);
        parent.DestroyWindow();
        EXPECT_EQ(child.m_hWnd, nullptr);  // destroyed with its parent
    }
}

// Characters and key presses are kept apart, so the test can see that typed text brings no
// WM_KEYDOWN and that VK_LEFT adds nothing to the text.
class CharWnd : public CWnd {
public:
    std::wstring typed;
    std::vector<UINT> keys;
    void OnChar(UINT c, UINT, UINT) { typed.push_back(static_cast<wchar_t>(c)); }
    void OnKeyDown(UINT k, UINT, UINT) { keys.push_back(k); }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CharWnd, CWnd)
ON_WM_CHAR()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST_F(PreTranslation, KeysAndTypedTextGoToTheFocus) {
    CWnd top;
    ASSERT_TRUE(
        top.CreateEx(0, nullptr, L"t", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    // The two children differ only in place and id, so it is the SetFocus call on b that decides
    // where the input goes.
    CharWnd a, b;
    ASSERT_TRUE(a.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 1));
    ASSERT_TRUE(b.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 20, 10, 30), &top, 2));
    b.SetFocus();
    plat::TypeText(L"ab\u4e2d");
    plat::PressKey(VK_LEFT);
    plat::RunUntilIdle();
    EXPECT_EQ(b.typed, L"ab\u4e2d");
    EXPECT_EQ(b.keys, std::vector<UINT>{VK_LEFT});
    EXPECT_TRUE(a.typed.empty());
    // A disabled window gets no input.
    b.EnableWindow(FALSE);
    plat::TypeText(L"x");
    plat::RunUntilIdle();
    EXPECT_EQ(b.typed, L"ab\u4e2d");
    top.DestroyWindow();
}

class Posting : public HeadlessScreen {};

class CountingWnd : public CWnd {
public:
    int m_count = 0;
    bool m_destroySelf = false;
    // Holds message numbers of posts, timers and paints in one sequence, so a single comparison
    // shows how the loop ranks them.
    std::vector<UINT> m_order;
    LRESULT OnPing(WPARAM, LPARAM) {
        ++m_count;
        m_order.push_back(WM_APP);
        if (m_destroySelf)
            DestroyWindow();  // the dispatcher must cope with this
        return 0;
    }
    void OnTimer(UINT_PTR id) {
        m_order.push_back(WM_TIMER);
        m_timerIds.push_back(id);
    }
    void OnPaint() {
        m_order.push_back(WM_PAINT);
        // Nothing is drawn, but the paint context must still be opened: it marks the window as
        // painted, and without it WM_PAINT would keep coming back.
        CPaintDC dc(this);
    }
    std::vector<UINT_PTR> m_timerIds;

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingWnd, CWnd)
ON_MESSAGE(WM_APP, OnPing)
ON_WM_TIMER()
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(Posting, MessagesToAWindowThatIsGoneAreDropped) {
    // On the heap, so that the object can be deleted while its message is still queued. The queue
    // holds the handle and no pointer to the object, so the loop can run afterwards.
    auto* w = new CountingWnd();
    ASSERT_TRUE(w->CreateEx(0, nullptr, L"x", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    const HWND h = w->m_hWnd;
    EXPECT_TRUE(PostMessage(h, WM_APP, 0, 0));
    w->DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_APP, 0, 0));
    EXPECT_EQ(SendMessage(h, WM_APP, 0, 0), 0);
    delete w;  // the queued message names nothing now
    EXPECT_EQ(plat::RunUntilIdle(), 0);
}

TEST_F(Posting, AHandlerMayDestroyItsOwnWindow) {
    CountingWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"x", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    w.m_destroySelf = true;
    // The handler of the first message destroys the window, so the second finds its target gone
    // and the count stays at 1. The object itself lives on the stack and can still be read.
    PostMessage(w.m_hWnd, WM_APP, 0, 0);
    PostMessage(w.m_hWnd, WM_APP, 0, 0);
    plat::RunUntilIdle();
    EXPECT_EQ(w.m_count, 1);
    EXPECT_EQ(w.m_hWnd, nullptr);
}

TEST_F(Posting, PostingFromAnotherThreadNeverWaits) {
    CountingWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"x", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    const HWND h = w.m_hWnd;
    // Captures the handle by value and not w, so the other thread touches nothing of the window
    // object.
    std::thread t([h] {
        for (int i = 0; i < 1000; ++i)
            PostMessage(h, WM_APP, 0, 0);
    });
    t.join();  // ends while the user-interface thread takes nothing
    plat::RunUntilIdle();
    EXPECT_EQ(w.m_count, 1000);
    w.DestroyWindow();
}

class Timers : public HeadlessScreen {};

TEST_F(Timers, SettingAnArmedTimerRestartsItsPeriod) {
    CountingWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"t", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // Set at 0 and again at 300, the timer is due at 700 instead of 400. At 300 + 390 = 690
    // nothing may have fired, and 20 ms later, at 710, it must have fired once.
    w.SetTimer(1000, 400);
    plat::RunFor(300);
    w.SetTimer(1000, 400);  // restarts: due 400 ms from now
    plat::RunFor(390);
    EXPECT_TRUE(w.m_timerIds.empty());
    plat::RunFor(20);
    EXPECT_EQ(w.m_timerIds, std::vector<UINT_PTR>{1000});
    // Periodic until killed; a kill then a set restarts as well.
    plat::RunFor(400);
    EXPECT_EQ(w.m_timerIds.size(), 2u);
    EXPECT_TRUE(w.KillTimer(1000));
    EXPECT_FALSE(w.KillTimer(1000));  // harmless when not armed
    plat::RunFor(1000);
    EXPECT_EQ(w.m_timerIds.size(), 2u);
    w.DestroyWindow();
}

TEST_F(Timers, PostedMessagesComeBeforeTimersAndPaints) {
    CountingWnd w;
    ASSERT_TRUE(
        w.CreateEx(0, nullptr, L"t", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
    // Gets the first paint of the newly shown window out of the way, so that the order cleared
    // next holds only what the calls below cause.
    plat::RunUntilIdle();
    w.m_order.clear();
    w.SetTimer(1, 10);
    // Moves the clock without running the loop, so the timer is overdue before anything is posted
    // and comes last by rank, not by time. The 50 ms span five periods of 10 ms, yet a single
    // WM_TIMER is expected.
    plat::AdvanceClock(50);
    w.Invalidate();
    w.Invalidate();
    w.InvalidateRect(CRect(1, 1, 2, 2));
    w.PostMessage(WM_APP);
    w.PostMessage(WM_APP);
    // Timer 2 was never set, and killing it must leave timer 1 armed.
    w.KillTimer(2);
    plat::RunUntilIdle();
    w.KillTimer(1);
    // Both posts, then one paint for three invalidations, then the timer.
    EXPECT_EQ(w.m_order, (std::vector<UINT>{WM_APP, WM_APP, WM_PAINT, WM_TIMER}));
    w.DestroyWindow();
}

}  // namespace

namespace {

// Destroys its own window again while that window is being destroyed.
class SelfDestroyingWnd : public CWnd {
public:
    int m_destroys = 0;
    // If the nested call began the destruction anew, it would lead back into this handler without
    // end. The count lets the test see that the handler ran once.
    void OnDestroy() {
        ++m_destroys;
        EXPECT_FALSE(DestroyWindow());  // already on its way out
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SelfDestroyingWnd, CWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST_F(Posting, DestroyingAWindowAgainFromItsDestroyHandlerIsHarmless) {
    SelfDestroyingWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, L"x", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    SelfDestroyingWnd child;
    ASSERT_TRUE(child.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 5, 5), &top, 1));
    // Only top is destroyed explicitly. The child goes with it, so both ways into destruction meet
    // a handler that calls DestroyWindow again.
    EXPECT_TRUE(top.DestroyWindow());
    EXPECT_EQ(top.m_destroys, 1);
    EXPECT_EQ(child.m_destroys, 1);
    EXPECT_EQ(top.m_hWnd, nullptr);
    EXPECT_EQ(child.m_hWnd, nullptr);
}

class WindowText : public HeadlessScreen {};

// A window's text read into buffers of every size around its length: cut
// to fit, always terminated, the units copied given back.
TEST_F(WindowText, ReadIntoABufferIsCutToFitAndTerminated) {
    SolidWnd w;
    ASSERT_TRUE(w.CreateTop(CRect(0, 0, 10, 10)));
    w.SetWindowText(L"abcd");
    EXPECT_EQ(GetWindowTextLengthW(w.m_hWnd), 4);
    for (int size = 1; size <= 6; ++size) {
        SCOPED_TRACE(size);
        // One unit of the buffer is kept for the terminator: size 3 gives min(2, 4) = 2 and the
        // text "ab", while sizes 5 and 6 both give all 4.
        const int expected = std::min(size - 1, 4);
        wchar_t wide[8];
        // The fill makes an overrun visible, as the unit just past the stated size must still be
        // '#'. With sizes up to 6 that index stays inside the eight units.
        std::fill(std::begin(wide), std::end(wide), L'#');
        EXPECT_EQ(GetWindowTextW(w.m_hWnd, wide, size), expected);
        EXPECT_EQ(std::wstring(wide), std::wstring(L"abcd", static_cast<size_t>(expected)));
        EXPECT_EQ(wide[size], L'#');
        char narrow[8];
        std::fill(std::begin(narrow), std::end(narrow), '#');
        EXPECT_EQ(GetWindowTextA(w.m_hWnd, narrow, size), expected);
        EXPECT_EQ(std::string(narrow), std::string("abcd", static_cast<size_t>(expected)));
        EXPECT_EQ(narrow[size], '#');
    }
    // No room at all: nothing written.
    wchar_t untouched = L'#';
    EXPECT_EQ(GetWindowTextW(w.m_hWnd, &untouched, 0), 0);
    EXPECT_EQ(untouched, L'#');
    char untouchedA = '#';
    EXPECT_EQ(GetWindowTextA(w.m_hWnd, &untouchedA, 0), 0);
    EXPECT_EQ(untouchedA, '#');
    w.DestroyWindow();
}

class ZOrder : public HeadlessScreen {};

// A place after a window that is no sibling (or after the window itself)
// leaves the order as it was.
TEST_F(ZOrder, InsertAfterANonSiblingKeepsTheOrder) {
    SolidWnd top(RGB(0, 0, 0)), other(RGB(255, 255, 255));
    SolidWnd lower(RGB(255, 0, 0)), upper(RGB(0, 255, 0));
    ASSERT_TRUE(top.CreateTop(CRect(0, 0, 50, 50)));
    ASSERT_TRUE(upper.CreateChild(&top, CRect(0, 0, 20, 20), 1));
    ASSERT_TRUE(lower.CreateChild(&top, CRect(10, 10, 30, 30), 2));  // new children go below
    ASSERT_TRUE(other.CreateTop(CRect(100, 100, 150, 150)));
    // The first and third pairs name windows that do not share a parent, the second and fourth
    // name the window itself. The call still returns TRUE for them.
    const std::pair<HWND, HWND> moves[] = {{lower.m_hWnd, other.m_hWnd},
                                           {lower.m_hWnd, lower.m_hWnd},
                                           {other.m_hWnd, lower.m_hWnd},
                                           {other.m_hWnd, other.m_hWnd}};
    for (const auto& [hwnd, after] : moves) {
        EXPECT_TRUE(::SetWindowPos(hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
        plat::RunUntilIdle();
        // The point 15, 15 lies in both children, as upper covers 0 to 20 and lower 10 to 30, so
        // its colour tells which is in front. Green means upper.
        EXPECT_EQ(plat::ReadPixel(15, 15), wtest::Rgb565(RGB(0, 255, 0)));
        EXPECT_EQ(plat::ReadPixel(125, 125), wtest::Rgb565(RGB(255, 255, 255)));
    }
    // A sibling still gives a place: the lower child goes above.
    EXPECT_TRUE(::SetWindowPos(upper.m_hWnd, lower.m_hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    plat::RunUntilIdle();
    // Placing upper after lower puts it beneath, so the red of lower now shows where they overlap.
    EXPECT_EQ(plat::ReadPixel(15, 15), wtest::Rgb565(RGB(255, 0, 0)));
    other.DestroyWindow();
    top.DestroyWindow();
}

}  // namespace

namespace {

// Its first timer's handler kills the other timers that are due with it,
// its own included, and may destroy another window whose timer is due.
class TimerKillerWnd : public CWnd {
public:
    std::vector<UINT_PTR> m_fired;
    // Not owned, and null when no other window is to be destroyed.
    CWnd* m_victim = nullptr;
    void OnTimer(UINT_PTR id) {
        m_fired.push_back(id);
        if (id == 1) {
            // The timer is periodic, so without this it would fire again and add further entries
            // to m_fired.
            KillTimer(1);
            KillTimer(2);
            if (m_victim != nullptr)
                m_victim->DestroyWindow();
        }
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TimerKillerWnd, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(Timers, ATimerKilledWhileAnotherIsHandledNeverFires) {
    TimerKillerWnd a, b;
    ASSERT_TRUE(a.CreateEx(0, nullptr, L"a", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(b.CreateEx(0, nullptr, L"b", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    a.m_victim = &b;
    // The expected result depends on timer 1 being handled before the other two, which have the
    // same period and are set after it. If 2 or 7 came first, it would be logged before the kill.
    a.SetTimer(1, 100);
    a.SetTimer(2, 100);
    b.SetTimer(7, 100);
    plat::AdvanceClock(500);  // all three due at once
    // Runs on for ten more periods, so a timer that outlived its kill or its window would show up
    // in the lists.
    plat::RunFor(1000);
    EXPECT_EQ(a.m_fired, std::vector<UINT_PTR>{1});
    EXPECT_TRUE(b.m_fired.empty());
    EXPECT_EQ(b.m_hWnd, nullptr);
    a.DestroyWindow();
}

}  // namespace
