// The SDL presenter's translation of desktop input and its wake-up, on
// SDL's dummy video driver (no display needed). What it shows on a real
// display is checked by sdl_presenter_test_xvfb.sh.
#include "platform/present/sdl_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Kind = plat::InputEvent::Kind;
using Clock = std::chrono::steady_clock;

// Above one, so that window and device pixels differ and rounding shows: window column 22 is
// device column 7, and 119 is 39, the last column of a 40-pixel screen.
constexpr int kZoom = 3;

class SdlPresenterTest : public testing::Test {
protected:
    void SetUp() override {
        // Both must stand before Open starts SDL's video and makes the renderer. The last argument
        // overwrites values inherited from the caller's desktop.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        presenter = plat::CreateSdlPresenter(kZoom);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a presenter
        // without its window.
        ASSERT_TRUE(presenter->Open(40, 30, "test"));
        std::vector<plat::InputEvent> drained;
        presenter->WaitEvents(0, drained);  // window events of the opening
    }

    // Sends the events through SDL's own queue, in order, and returns what a single WaitEvents
    // without waiting makes of them. SDL_PushEvent copies each event, so the vector may go
    // afterwards.
    std::vector<plat::InputEvent> Deliver(std::vector<SDL_Event> events) {
        for (auto& e : events)
            EXPECT_EQ(SDL_PushEvent(&e), 1);
        std::vector<plat::InputEvent> out;
        presenter->WaitEvents(0, out);
        return out;
    }

    std::unique_ptr<plat::Presenter> presenter;
};

// The position is in window pixels. The window id stays 0, which names no window.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(int x, int y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Only the key code is filled in; scancode and modifiers stay 0, so the translation under test has
// to work from the key code alone.
SDL_Event Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

// In SDL2 the receiver of a drop event frees its file name with SDL_free, so the name must be an
// SDL_strdup copy and not the literal. The begin and complete events carry no name.
SDL_Event Drop(Uint32 type, const char* file) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.drop.file = file ? SDL_strdup(file) : nullptr;
    return e;
}

TEST_F(SdlPresenterTest, MouseBecomesStylusTapsInDeviceCoordinates) {
    // Eleven events go in and nine come out, as the two of the middle button vanish. At zoom 3 the
    // release at 119, 89 is device pixel 39, 29. The last press, at 500, -4, would be column 166
    // and is clamped to 39, 0.
    const auto got = Deliver({
        Motion(10, 10),  // not pressed: where the pointer is, no tap
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 22, 8), Motion(35, 29),
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 119, 89),
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5), Motion(9, 9),
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 5, 5),
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 5),  // means nothing to the programs
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 5, 5), Motion(50, 50),
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 500, -4),  // past the edge: clamped
    });
    using B = plat::InputEvent::Button;
    // The button is compared for plain moves too: it must read Left even for the move that follows
    // a right-button tap.
    const struct {
        Kind kind;
        B button;
        int x, y;
    } want[] = {
        {Kind::PointerMove, B::Left, 3, 3}, {Kind::TapDown, B::Left, 7, 2},
        {Kind::TapMove, B::Left, 11, 9},    {Kind::TapUp, B::Left, 39, 29},
        {Kind::TapDown, B::Right, 1, 1},    {Kind::TapMove, B::Right, 3, 3},
        {Kind::TapUp, B::Right, 1, 1},      {Kind::PointerMove, B::Left, 16, 16},
        {Kind::TapDown, B::Left, 39, 0},
    };
    // Fatal, because the loop below indexes both lists by the size of one.
    ASSERT_EQ(got.size(), std::size(want));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        EXPECT_EQ(got[i].button, want[i].button) << i;
        EXPECT_EQ(got[i].x, want[i].x) << i;
        EXPECT_EQ(got[i].y, want[i].y) << i;
    }
}

// Each key is pressed and released and must give KeyDown and KeyUp with the same code. A code of 0
// in the table marks a key that must give no event. SDL's letter codes are lower case, the
// expected ones upper case: SDLK_a is 97, 'A' is 65.
TEST_F(SdlPresenterTest, KeysBecomeVirtualKeyCodes) {
    const struct {
        SDL_Keycode sdl;
        int vk;
    } cases[] = {
        {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}, {SDLK_BACKSPACE, 8},
        {SDLK_DELETE, 46}, {SDLK_LEFT, 37},     {SDLK_UP, 38},     {SDLK_RIGHT, 39},
        {SDLK_DOWN, 40},   {SDLK_TAB, 9},       {SDLK_a, 'A'},     {SDLK_z, 'Z'},
        {SDLK_0, '0'},     {SDLK_9, '9'},       {SDLK_SPACE, 32},  {SDLK_F5, 0},
    };
    for (const auto& c : cases) {
        const auto got = Deliver({Key(SDL_KEYDOWN, c.sdl), Key(SDL_KEYUP, c.sdl)});
        if (c.vk == 0) {
            EXPECT_TRUE(got.empty()) << c.sdl;
            continue;
        }
        ASSERT_EQ(got.size(), 2u) << c.sdl;
        EXPECT_EQ(got[0].kind, Kind::KeyDown);
        EXPECT_EQ(got[0].key, c.vk) << c.sdl;
        EXPECT_EQ(got[1].kind, Kind::KeyUp);
        EXPECT_EQ(got[1].key, c.vk) << c.sdl;
    }
    // F9 is taken by the presenter itself: press and release together give one Rotate and no key
    // events, so one stroke turns the device once.
    const auto turn = Deliver({Key(SDL_KEYDOWN, SDLK_F9), Key(SDL_KEYUP, SDLK_F9)});
    ASSERT_EQ(turn.size(), 1u);
    EXPECT_EQ(turn[0].kind, Kind::Rotate);
}

TEST_F(SdlPresenterTest, TextDropsAndClosing) {
    SDL_Event text;
    SDL_zero(text);
    text.type = SDL_TEXTINPUT;
    // The three bytes are the UTF-8 form of U+4E2D. The literal is split because a hex escape
    // takes in every hex digit that follows, and "a" is one.
    SDL_strlcpy(text.text.text,
                "\xe4\xb8\xad"
                "a",
                sizeof text.text.text);
    // Seven events become four: the files between begin and complete are gathered into one
    // DropFiles in their order, while the lone file makes one of its own.
    const auto got = Deliver({
        text,
        Drop(SDL_DROPBEGIN, nullptr),
        Drop(SDL_DROPFILE, "/tmp/a b.jad"),
        Drop(SDL_DROPFILE, "/tmp/c.cod"),
        Drop(SDL_DROPCOMPLETE, nullptr),
        Drop(SDL_DROPFILE, "/tmp/single.jad"),  // a drop without begin and end
        [] {
            SDL_Event q;
            SDL_zero(q);
            q.type = SDL_QUIT;
            return q;
        }(),
    });
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].kind, Kind::Text);
    EXPECT_EQ(got[0].text,
              L"\u4e2d"
              L"a");
    EXPECT_EQ(got[1].kind, Kind::DropFiles);
    EXPECT_EQ(got[1].files, (std::vector<std::string>{"/tmp/a b.jad", "/tmp/c.cod"}));
    EXPECT_EQ(got[2].kind, Kind::DropFiles);
    EXPECT_EQ(got[2].files, (std::vector<std::string>{"/tmp/single.jad"}));
    EXPECT_EQ(got[3].kind, Kind::Quit);
}

TEST_F(SdlPresenterTest, WakeFromAnotherThreadEndsTheWait) {
    // Generous bounds: the wait is 60 s, a wake must end it long before.
    std::vector<plat::InputEvent> out;
    // A wake that comes before the wait must be kept and end the next one, or a wake sent just
    // before WaitEvents would be lost.
    presenter->Wake();
    auto start = Clock::now();
    presenter->WaitEvents(60000, out);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));

    // The pause makes it likely that the main thread is already waiting when the wake arrives,
    // which is the other case to cover.
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        presenter->Wake();
    });
    start = Clock::now();
    presenter->WaitEvents(60000, out);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    // The thread uses the presenter by reference, so it has to end before the fixture lets the
    // presenter go.
    waker.join();
    // A wake ends the wait but is not itself reported as an event.
    EXPECT_TRUE(out.empty());
}

// What the window shows, read back from its renderer (the presenter's only
// window), as 0x00RRGGBB.
std::vector<std::uint32_t> Shown(int width, int height) {
    SDL_Window* window = nullptr;
    // The presenter hands out no window, so ids are tried from 1 upwards until one belongs to a
    // live window; the limit ends the search when there is none.
    for (Uint32 id = 1; id < 1000 && !window; ++id)
        window = SDL_GetWindowFromID(id);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
    // Not a fatal assertion, since those need a function returning void. The test is marked failed
    // and the caller still gets a vector of the full size.
    if (!renderer ||
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, out.data(), width * 4) != 0)
        ADD_FAILURE() << "cannot read the window back: " << SDL_GetError();
    // The top byte of this 32-bit format is unused, so it is cleared before pixels are compared.
    for (auto& p : out)
        p &= 0xFFFFFF;
    return out;
}

TEST_F(SdlPresenterTest, PresentShowsOnlyTheDamageScaledAndWidened) {
    constexpr int w = 40, h = 30;
    std::vector<std::uint16_t> screen(w * h);
    // The unsigned product wraps, and its upper half gives neighbouring pixels unlike values (0
    // for pixel 0, 0x9E37 for pixel 1), so a picture shifted by a pixel would not pass.
    for (int i = 0; i < w * h; ++i)
        screen[i] = static_cast<std::uint16_t>(i * 2654435761u >> 16);
    presenter->Present(screen.data(), w, h, w, {plat::IntRect{0, 0, w, h}});
    // Change everything, but report only two rectangles (one partly off the
    // screen) and two that show nothing.
    std::vector<std::uint16_t> next(w * h, 0xF81F);
    presenter->Present(next.data(), w, h, w,
                       {plat::IntRect{5, 4, 9, 10}, plat::IntRect{35, 25, 90, 90},
                        plat::IntRect{-10, -10, -1, -1}, plat::IntRect{3, 3, 3, 9}});
    // A picture of another size is not this screen's.
    presenter->Present(next.data(), 20, h, w, {plat::IntRect{0, 0, 20, h}});

    const auto shown = Shown(w * kZoom, h * kZoom);
    // The top bits are repeated below: a 5-bit 16 becomes 128 + 4 = 132, a 6-bit 32 becomes 128 +
    // 2 = 130.
    const auto widen = [](std::uint16_t p) {
        const std::uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    };
    int wrong = 0;
    for (int y = 0; y < h * kZoom; ++y)
        for (int x = 0; x < w * kZoom; ++x) {
            // Every 3 x 3 block of window pixels must show one device pixel.
            const int dx = x / kZoom, dy = y / kZoom;
            // The second rectangle needs no upper bounds here: it is cut off at the screen's edge,
            // where the loops end as well.
            const bool damaged =
                (dx >= 5 && dx < 9 && dy >= 4 && dy < 10) || (dx >= 35 && dy >= 25);
            const std::uint16_t want = damaged ? next[dy * w + dx] : screen[dy * w + dx];
            // Mismatches are counted, so that a broken picture gives one failure and not up to
            // 10800.
            wrong += shown[y * w * kZoom + x] != widen(want);
        }
    EXPECT_EQ(wrong, 0);
    // Checks the helper itself: shifting without repeating the bits would make white 0xF8FCF8.
    EXPECT_EQ(widen(0xFFFF), 0xFFFFFFu);
}

TEST_F(SdlPresenterTest, CursorsTitleAndReopening) {
    presenter->SetCursor(plat::CursorKind::Wait);
    presenter->SetCursor(plat::CursorKind::None);
    // SDL_QUERY reads the cursor's state without changing it. None must hide the cursor, and Arrow
    // must bring it back.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    presenter->SetCursor(plat::CursorKind::Arrow);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    presenter->SetTitle(L"Brantel \u4e2d");
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 1000 && !window; ++id)
        window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Brantel \xe4\xb8\xad");
    // One presenter, one window.
    EXPECT_FALSE(presenter->Open(40, 30, "again"));
    // Another presenter after this one has gone works as the first did.
    presenter.reset();
    presenter = plat::CreateSdlPresenter(1);
    EXPECT_TRUE(presenter->Open(10, 10, "second"));
}

// Where no display is reachable SDL falls back on its offscreen driver; a
// window there is seen by nobody, so it counts as no window (and the layer
// goes headless), unless SDL_VIDEODRIVER names that driver.
TEST(SdlPresenterOpen, AWindowNobodySeesCountsAsNone) {
#if defined(__SANITIZE_ADDRESS__)
    // The offscreen driver loads the graphics library, which keeps what it
    // allocates for the life of the process.
    __lsan_disable();
#endif
    // The fixture's settings last for the whole process, so they are removed here to let SDL
    // choose a driver for itself.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // Starts SDL's video only to learn which driver it falls back on, then stops it so that the
    // presenter starts it afresh.
    ASSERT_EQ(SDL_VideoInit(nullptr), 0);
    // Read before SDL_VideoQuit, after which there is no current driver to name.
    const std::string fallback = SDL_GetCurrentVideoDriver();
    SDL_VideoQuit();
    if (fallback != "offscreen" && fallback != "dummy")
        GTEST_SKIP() << "this machine has a display of its own: " << fallback;
    EXPECT_FALSE(plat::CreateSdlPresenter(1)->Open(40, 30, "test"));

    // The same driver, now asked for by name, must give a window; only the variable differs from
    // the attempt above.
    setenv("SDL_VIDEODRIVER", fallback.c_str(), 1);
    EXPECT_TRUE(plat::CreateSdlPresenter(1)->Open(40, 30, "test"));
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

}  // namespace
