/*
 * Holds the process-wide window state and turns window geometry into pixels shown by a presenter.
 * Starting claims the calling thread as the user-interface thread, settles the screen size, then
 * opens the presenter at once or leaves that to the first shown application window. Window
 * rectangles are stored relative to their parents and converted to screen coordinates on demand;
 * visible regions derive from them and stay cached until the generation counter moves. Changed
 * areas gather as damage under the screen lock, and presenting takes that list, copies the pixels
 * and shows them after unlocking.
 */
#include "platform/window/detail/window_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/base/settings.h"
#include "platform/present/headless_presenter.h"
#include "platform/threads/kernel_object.h"
#include "platform/window/wnd.h"

namespace plat {

WindowSystem& TheWindowSystem() {
    static WindowSystem* ws = new WindowSystem();  // lives to the very end of the process
    return *ws;
}

namespace {

// Accepts sizes such as "480x640", each side from 16 to 4096 inclusive. The separator must follow
// the first number directly, so "480 x 640" fails. On failure w and h keep their values, which
// lets the caller preload defaults.
bool ParseScreenSize(const std::string& text, int& w, int& h) {
    int a = 0, b = 0;
    char x = 0;
    if (std::sscanf(text.c_str(), "%d%c%d", &a, &x, &b) != 3 || (x != 'x' && x != 'X'))
        return false;
    if (a < 16 || b < 16 || a > 4096 || b > 4096)
        return false;
    w = a;
    h = b;
    return true;
}

// Takes the screen lock itself, so no caller may hold it. The surface restarts as zeros with all
// of it damaged, and the new generation makes every cached visible region stale.
void SizeScreen(int w, int h) {
    WindowSystem& ws = TheWindowSystem();
    std::lock_guard<std::mutex> hold(ws.screenLock);
    ws.screen.width = w;
    ws.screen.height = h;
    ws.screen.pixels.assign(static_cast<size_t>(w) * h, 0);
    ws.screen.damage = {IntRect{0, 0, w, h}};
    ++ws.generation;
}

}  // namespace

void EnsureScreen() {
    WindowSystem& ws = TheWindowSystem();
    std::call_once(ws.screenSized, [&ws] {
        int w = 480, h = 640;
        // A missing or malformed setting leaves 480 by 640 and screenGiven false, so a desktop
        // screen can still follow its application window.
        if (auto s = Setting("PLAT_SCREEN"))
            ws.screenGiven = ParseScreenSize(*s, w, h);
        SizeScreen(w, h);
    });
}

bool EnsureStarted() {
    WindowSystem& ws = TheWindowSystem();
    const std::thread::id self = std::this_thread::get_id();
    // This acquire load pairs with the release store below: a thread that sees started as true
    // also sees uiThread.
    if (ws.started.load(std::memory_order_acquire))
        return ws.uiThread == self;
    if (IsWorkerThread())
        return false;
    std::unique_lock<std::mutex> hold(ws.startLock);
    // Two threads can both pass the first check; the one that gets the lock second finds started
    // set and learns here that it is not the owner.
    if (ws.started.load(std::memory_order_relaxed))
        return ws.uiThread == self;
    ws.uiThread = self;
    ws.started.store(true, std::memory_order_release);
    hold.unlock();
    EnsureScreen();
    if (!ws.presenter)
        ws.presenter = CreatePresenterFromSettings();
    // The desktop program's screen is its main window: the presenter opens
    // once that window shows (or the loop first needs input).
    ws.screenFollowsAppWindow = ws.desktop && !ws.screenGiven;
    if (!ws.screenFollowsAppWindow)
        OpenPresenterIfNeeded();
    CreateShellWindows();
    return true;
}

void OpenPresenterIfNeeded() {
    WindowSystem& ws = TheWindowSystem();
    if (ws.presenterOpen)
        return;
    const int w = ws.screen.width, h = ws.screen.height;
    if (!ws.presenter || !ws.presenter->Open(w, h, "Device")) {
        ws.presenter = std::make_unique<HeadlessPresenter>();
        ws.presenter->Open(w, h, "Device");
    }
    // Taken after the fallback, so the wake callback reaches the presenter that really opened. The
    // raw pointer requires that presenter to stay in place while messages can be posted.
    Presenter* p = ws.presenter.get();
    ws.posted.SetWake([p] { p->Wake(); });
    // Set last, because WakeLoop on another thread uses the presenter as soon as it sees this
    // flag.
    ws.presenterOpen = true;
}

// Takes effect at most once, since opening the presenter makes the first test fail afterwards. A
// window at (100, 50) to (420, 290) moves to (0, 0) and gives a 320 by 240 screen.
void FitScreenToAppWindow(WindowRecord* w) {
    WindowSystem& ws = TheWindowSystem();
    if (!ws.screenFollowsAppWindow || ws.presenterOpen || w->parent != nullptr ||
        (w->exStyle & WS_EX_APPWINDOW) == 0 || (w->style & WS_VISIBLE) == 0)
        return;
    // The window moves to the corner and the screen takes its size.
    const IntRect r = w->rect;
    const int width = std::max(16, r.Width()), height = std::max(16, r.Height());
    {
        // The scope ends before SizeScreen, which locks the same non-recursive mutex and would
        // deadlock otherwise.
        std::lock_guard<std::mutex> hold(ws.screenLock);
        w->rect = IntRect{0, 0, r.Width(), r.Height()};
    }
    SizeScreen(width, height);
    for (WindowRecord* t : ws.topLevels) {
        if (t->alive) {
            t->update = {ClientRectLocal(t)};
            t->erase = true;
        }
    }
    OpenPresenterIfNeeded();
    ShellActiveChanged();
}

// Until the system has started there is no owner, so any thread gets true.
bool OnUiThread() {
    WindowSystem& ws = TheWindowSystem();
    return !ws.started.load(std::memory_order_acquire) || ws.uiThread == std::this_thread::get_id();
}

// A destroyed window's record may still be in the table, so alive is checked as well as presence.
WindowRecord* LookupLocked(HWND hwnd) {
    WindowSystem& ws = TheWindowSystem();
    auto it = ws.table.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == ws.table.end() || !it->second->alive)
        return nullptr;
    return it->second.get();
}

WindowRecord* Lookup(HWND hwnd) {
    // Only the user-interface thread changes the table, so it may read it
    // without the lock.
    return hwnd != nullptr ? LookupLocked(hwnd) : nullptr;
}

std::shared_ptr<WindowRecord> LookupShared(HWND hwnd) {
    WindowSystem& ws = TheWindowSystem();
    auto it = ws.table.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == ws.table.end() || !it->second->alive)
        return nullptr;
    return it->second;
}

// A thin border only: a caption (whose bits include the border's) lives in
// the shell, not around the window.
int BorderWidth(const WindowRecord* w) {
    return (w->style & WS_CAPTION) == WS_BORDER ? 1 : 0;
}

// Each ancestor adds its origin and border. A child at (10, 10) in a bordered top-level window at
// (100, 50) lands at (111, 61).
IntRect WindowRectScreen(const WindowRecord* w) {
    IntRect r = w->rect;
    for (const WindowRecord* p = w->parent; p != nullptr; p = p->parent) {
        const int b = BorderWidth(p);
        r = Offset(r, p->rect.left + b, p->rect.top + b);
    }
    return r;
}

IntRect ClientRectScreen(const WindowRecord* w) {
    IntRect r = WindowRectScreen(w);
    const int b = BorderWidth(w);
    r.left += b;
    r.top += b;
    r.right -= b;
    r.bottom -= b;
    // A bordered window one pixel wide would get a width of -1; the clamp makes it zero.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

IntRect ClientRectLocal(const WindowRecord* w) {
    IntRect c = ClientRectScreen(w);
    return IntRect{0, 0, c.Width(), c.Height()};
}

bool ShownWithAncestors(const WindowRecord* w) {
    for (; w != nullptr; w = w->parent) {
        if (!w->alive || (w->style & WS_VISIBLE) == 0)
            return false;
    }
    return true;
}

namespace {

// Removes from region what covers window x: its siblings above it, then
// the same for every ancestor.
void SubtractCovering(Region& region, const WindowRecord* x) {
    WindowSystem& ws = TheWindowSystem();
    // Siblings are ordered topmost first, so the scan stops at x itself. Climbing is needed
    // because whatever covers an ancestor also covers the window inside it.
    for (; x != nullptr; x = x->parent) {
        const std::vector<WindowRecord*>& siblings =
            x->parent != nullptr ? x->parent->children : ws.topLevels;
        for (const WindowRecord* s : siblings) {
            if (s == x)
                break;
            if (s->alive && (s->style & WS_VISIBLE) != 0)
                SubtractRect(region, WindowRectScreen(s));
        }
        if (region.empty())
            return;
    }
}

Region ClipToAncestors(IntRect r, const WindowRecord* w) {
    for (const WindowRecord* p = w->parent; p != nullptr; p = p->parent)
        r = Intersect(r, ClientRectScreen(p));
    r = Intersect(r,
                  IntRect{0, 0, TheWindowSystem().screen.width, TheWindowSystem().screen.height});
    // Returns a region without rectangles, not one holding an empty rectangle, so that empty()
    // tells the truth to SubtractCovering.
    if (r.Empty())
        return {};
    return {r};
}

}  // namespace

const Region& VisibleRegionLocked(WindowRecord* w) {
    WindowSystem& ws = TheWindowSystem();
    if (w->regionGeneration == ws.generation)
        return w->visible;
    // Stamped before the visibility test, so a hidden window's empty result is cached too. Any
    // change of geometry, visibility or z-order must therefore bump the generation, or this keeps
    // returning the old region.
    w->regionGeneration = ws.generation;
    w->visible.clear();
    if (!ShownWithAncestors(w))
        return w->visible;
    Region reg = ClipToAncestors(ClientRectScreen(w), w);
    for (const WindowRecord* c : w->children) {
        if (c->alive && (c->style & WS_VISIBLE) != 0)
            SubtractRect(reg, WindowRectScreen(c));
    }
    SubtractCovering(reg, w);
    w->visible = std::move(reg);
    return w->visible;
}

Region WindowVisibleRegionLocked(const WindowRecord* w) {
    if (!ShownWithAncestors(w))
        return {};
    // Children are not subtracted here, unlike in the client version, and nothing is cached.
    Region reg = ClipToAncestors(WindowRectScreen(w), w);
    SubtractCovering(reg, w);
    return reg;
}

void AddDamageLocked(const IntRect& r) {
    Screen& s = TheWindowSystem().screen;
    // PresentIfDamaged indexes pixels straight from these rectangles, so they must lie within the
    // screen.
    IntRect x = Intersect(r, IntRect{0, 0, s.width, s.height});
    if (x.Empty())
        return;
    // A few bounding boxes are enough for the presenter.
    if (s.damage.size() >= 16) {
        // With 16 rectangles stored, the list collapses to one box around them and the new one.
        // That may present unchanged pixels but keeps the list short.
        IntRect b = RegionBounds(s.damage);
        s.damage = {Bounds(b, x)};
        return;
    }
    AddRect(s.damage, x);
}

void WakeLoop() {
    WindowSystem& ws = TheWindowSystem();
    if (ws.presenterOpen && !OnUiThread())
        ws.presenter->Wake();
}

void PresentIfDamaged() {
    WindowSystem& ws = TheWindowSystem();
    if (!ws.presenterOpen)
        return;
    std::vector<IntRect> damage;
    int w = 0, h = 0;
    {
        std::lock_guard<std::mutex> hold(ws.screenLock);
        if (ws.screen.damage.empty())
            return;
        // The swap empties the shared list under the lock, so anything drawn later counts towards
        // the next present.
        damage.swap(ws.screen.damage);
        w = ws.screen.width;
        h = ws.screen.height;
        // Only what changed is copied out; the presenter reads the copy
        // without the lock.
        if (ws.presentCopy.size() != ws.screen.pixels.size()) {
            ws.presentCopy = ws.screen.pixels;
        } else {
            for (const IntRect& r : damage) {
                for (int y = r.top; y < r.bottom; ++y) {
                    // Pixels are stored row by row: with w at 480, row 2 and left 10 start at
                    // index 970.
                    const size_t at = static_cast<size_t>(y) * w + r.left;
                    std::copy(
                        ws.screen.pixels.begin() + static_cast<std::ptrdiff_t>(at),
                        ws.screen.pixels.begin() + static_cast<std::ptrdiff_t>(at + r.Width()),
                        ws.presentCopy.begin() + static_cast<std::ptrdiff_t>(at));
                }
            }
        }
    }
    ws.presenter->Present(ws.presentCopy.data(), w, h, w, damage);
}

// Runs on the user-interface thread without the screen lock, which it takes itself near the end.
// Overlap between windows is ignored, so a covered window is invalidated too.
void ExposeScreenArea(const IntRect& area) {
    if (area.Empty())
        return;
    WindowSystem& ws = TheWindowSystem();
    std::vector<WindowRecord*> stack(ws.topLevels.begin(), ws.topLevels.end());
    while (!stack.empty()) {
        WindowRecord* w = stack.back();
        stack.pop_back();
        // Skipping here also skips the children, which cannot show without their parent.
        if (!w->alive || (w->style & WS_VISIBLE) == 0)
            continue;
        IntRect c = ClientRectScreen(w);
        IntRect x = Intersect(c, area);
        if (!x.Empty()) {
            // Update regions use client coordinates: with the client area at x 100, screen columns
            // 120 to 150 become 20 to 50.
            AddRect(w->update, Offset(x, -c.left, -c.top));
            w->erase = true;
        }
        if (BorderWidth(w) != 0 && !Intersect(WindowRectScreen(w), area).Empty())
            AddRect(w->update, ClientRectLocal(w));  // the border comes with the paint
        for (WindowRecord* ch : w->children)
            stack.push_back(ch);
    }
    // What no window covers shows the device's black background.
    Region bare{Intersect(area, IntRect{0, 0, ws.screen.width, ws.screen.height})};
    for (const WindowRecord* t : ws.topLevels) {
        if (t->alive && (t->style & WS_VISIBLE) != 0)
            SubtractRect(bare, WindowRectScreen(t));
    }
    std::lock_guard<std::mutex> hold(ws.screenLock);
    for (const IntRect& r : bare) {
        for (int y = r.top; y < r.bottom; ++y) {
            std::uint16_t* row = ws.screen.pixels.data() + static_cast<size_t>(y) * ws.screen.width;
            std::fill(row + r.left, row + r.right, std::uint16_t{0});
        }
    }
    AddDamageLocked(area);
}

// Calls a copy because replacing idleHook during the call would destroy the function being run.
bool RunIdleHook() {
    WindowSystem& ws = TheWindowSystem();
    if (!ws.idleHook)
        return false;
    // A copy: the hook may set another.
    std::function<bool()> hook = ws.idleHook;
    if (!hook()) {
        ws.idleHook = nullptr;
        return false;
    }
    return true;
}

std::optional<DialogAnswer> TakeDialogAnswer(DialogKind kind) {
    // Indexing creates an empty queue for a kind not used before, so that case yields no answer.
    // Answers leave in the order they were queued, each used once.
    auto& q = TheWindowSystem().dialogAnswers[kind];
    if (q.empty())
        return std::nullopt;
    DialogAnswer a = std::move(q.front());
    q.pop_front();
    return a;
}

}  // namespace plat
