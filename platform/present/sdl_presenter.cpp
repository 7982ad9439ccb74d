#include "platform/present/sdl_presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>
// Xlib's None would clash with CursorKind::None.
#undef None
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/base/code_page.h"

namespace plat {

namespace {

// SDL's drivers that make windows nobody sees.
bool DriverShowsWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
           std::strcmp(driver, "dummy") != 0;
}

bool VideoDriverNamed() {
    const char* named = SDL_getenv("SDL_VIDEODRIVER");
    return named != nullptr && *named != '\0';
}

// Virtual-key codes the programs look for.
constexpr int kVkBack = 8, kVkTab = 9, kVkReturn = 13, kVkShift = 16, kVkControl = 17,
              kVkEscape = 27, kVkSpace = 32, kVkPrior = 33, kVkNext = 34, kVkEnd = 35, kVkHome = 36,
              kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkDelete = 46;

// The key that turns the device.
constexpr SDL_Keycode kRotateKey = SDLK_F9;

// One notch of the wheel, as the window messages count it.
constexpr int kWheelDelta = 120;

// The buttons the programs know; the middle one means nothing to them.
std::optional<InputEvent::Button> TapButton(Uint8 sdlButton) {
    if (sdlButton == SDL_BUTTON_LEFT)
        return InputEvent::Button::Left;
    if (sdlButton == SDL_BUTTON_RIGHT)
        return InputEvent::Button::Right;
    return std::nullopt;
}

unsigned Bit(InputEvent::Button button) {
    return button == InputEvent::Button::Left ? 1u : 2u;
}

// 0 when the key means nothing to the programs.
int VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return kVkReturn;
        case SDLK_ESCAPE:
            return kVkEscape;
        case SDLK_BACKSPACE:
            return kVkBack;
        case SDLK_DELETE:
            return kVkDelete;
        case SDLK_TAB:
            return kVkTab;
        case SDLK_SPACE:
            return kVkSpace;
        case SDLK_LEFT:
            return kVkLeft;
        case SDLK_UP:
            return kVkUp;
        case SDLK_RIGHT:
            return kVkRight;
        case SDLK_DOWN:
            return kVkDown;
        case SDLK_HOME:
            return kVkHome;
        case SDLK_END:
            return kVkEnd;
        case SDLK_PAGEUP:
            return kVkPrior;
        case SDLK_PAGEDOWN:
            return kVkNext;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return kVkShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return kVkControl;
        default:
            return 0;
    }
}

// 5-6-5 to 8-8-8 by bit replication (full intensity stays full, black
// stays black). Done here rather than by the renderer, whose conversion
// differs between renderers; so the window shows the same bytes whichever
// renderer runs.
std::uint32_t Expand565(std::uint16_t p) {
    const std::uint32_t r = p >> 11, g = (p >> 5) & 0x3f, b = p & 0x1f;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

bool StdoutIsPipe() {
    struct stat st {};
    return fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode);
}

class SdlPresenter final : public Presenter {
public:
    explicit SdlPresenter(int zoom) : m_zoom(std::max(1, zoom)) {}
    ~SdlPresenter() override;

    bool Open(int width, int height, const std::string& title) override;
    void Present(const std::uint16_t* pixels, int width, int height, int stride,
                 const std::vector<IntRect>& damage) override;
    void WaitEvents(int timeoutMs, std::vector<InputEvent>& out) override;
    void Wake() override;
    void SetCursor(CursorKind cursor) override;
    void SetTitle(const std::wstring& title) override;
    bool SetClipboardText(const std::string& utf8) override;

private:
    void Close();
    void Translate(const SDL_Event& e, std::vector<InputEvent>& out);
    void Tap(InputEvent::Kind kind, int windowX, int windowY, std::vector<InputEvent>& out,
             InputEvent::Button button) const;
    void Upload(const IntRect& r);
    void Show();
    void AnnounceWindow();

    const int m_zoom;
    int m_width = 0;
    int m_height = 0;
    bool m_videoStarted = false;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    // The screen as last presented, to upload again when the renderer
    // loses its textures.
    std::vector<std::uint16_t> m_screen;
    SDL_Cursor* m_arrow = nullptr;
    SDL_Cursor* m_wait = nullptr;
    unsigned m_pressed = 0;  // the buttons held, by Bit()
    bool m_announced = false;
    bool m_dropping = false;
    std::vector<std::string> m_dropped;
    // Set before Open (or by any thread) so a Wake is never lost.
    std::atomic<bool> m_wakePending{false};
    std::atomic<Uint32> m_wakeEvent{static_cast<Uint32>(-1)};
};

SdlPresenter::~SdlPresenter() {
    Close();
}

void SdlPresenter::Close() {
    m_wakeEvent = static_cast<Uint32>(-1);
    if (m_arrow)
        SDL_FreeCursor(m_arrow);
    if (m_wait)
        SDL_FreeCursor(m_wait);
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_arrow = m_wait = nullptr;
    m_texture = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
    if (m_videoStarted) {
        m_videoStarted = false;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last user of SDL also ends what video pulled in (the desktop
        // bus connection among it).
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }
}

bool SdlPresenter::Open(int width, int height, const std::string& title) {
    if (m_window || width <= 0 || height <= 0)
        return false;
    // A tap is never taken for the click that only focuses the window: SDL
    // drops a click that it handles within a few milliseconds of the focus
    // change, so a busy program would lose its first tap.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SIGINT and SIGTERM end the program as they end any other, rather than
    // becoming a quit event that no loop may be reading.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    m_videoStarted = true;
    // Without a display SDL falls back on a driver that shows nothing; a
    // window there counts as none, unless SDL_VIDEODRIVER asked for it.
    if (!DriverShowsWindows() && !VideoDriverNamed()) {
        Close();
        return false;
    }
    m_wakeEvent = SDL_RegisterEvents(1);
    m_width = width;
    m_height = height;
    m_screen.assign(static_cast<std::size_t>(width) * height, 0);
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width * m_zoom, height * m_zoom, SDL_WINDOW_SHOWN);
    // The renderer SDL_RENDER_DRIVER names, else the best there is.
    if (m_window)
        m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (m_renderer)
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, width * m_zoom, height * m_zoom);
    if (!m_texture) {
        Close();
        return false;
    }
    m_arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    m_wait = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    Upload(IntRect{0, 0, width, height});
    Show();
    return true;
}

// Prints the X window id for tests that drive the display; only once the
// window shows, and only to a pipe (a person at a terminal needs no id).
void SdlPresenter::AnnounceWindow() {
    if (m_announced || !StdoutIsPipe())
        return;
    m_announced = true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(m_window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    std::printf("window 0x%lx\n", static_cast<unsigned long>(info.info.x11.window));
    std::fflush(stdout);
}

void SdlPresenter::Upload(const IntRect& r) {
    const SDL_Rect area{r.left * m_zoom, r.top * m_zoom, r.Width() * m_zoom, r.Height() * m_zoom};
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(m_texture, &area, &locked, &pitch) != 0)
        return;
    auto* out = static_cast<std::uint8_t*>(locked);
    for (int y = r.top; y < r.bottom; ++y) {
        const std::uint16_t* src = m_screen.data() + static_cast<std::size_t>(y) * m_width;
        auto* first = reinterpret_cast<std::uint32_t*>(out);
        std::uint32_t* d = first;
        for (int x = r.left; x < r.right; ++x) {
            const std::uint32_t c = Expand565(src[x]);
            for (int k = 0; k < m_zoom; ++k)
                *d++ = c;
        }
        out += pitch;
        for (int k = 1; k < m_zoom; ++k, out += pitch)
            std::memcpy(out, first, static_cast<std::size_t>(area.w) * sizeof(std::uint32_t));
    }
    SDL_UnlockTexture(m_texture);
}

void SdlPresenter::Show() {
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
    AnnounceWindow();
}

void SdlPresenter::Present(const std::uint16_t* pixels, int width, int height, int stride,
                           const std::vector<IntRect>& damage) {
    if (!m_texture || !pixels || width != m_width || height != m_height)
        return;
    bool changed = false;
    for (const IntRect& d : damage) {
        const IntRect r{std::max(0, d.left), std::max(0, d.top), std::min(m_width, d.right),
                        std::min(m_height, d.bottom)};
        if (r.Empty())
            continue;
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(m_screen.data() + static_cast<std::size_t>(y) * m_width + r.left,
                        pixels + static_cast<std::size_t>(y) * stride + r.left,
                        static_cast<std::size_t>(r.Width()) * sizeof(std::uint16_t));
        Upload(r);
        changed = true;
    }
    if (changed)
        Show();
}

void SdlPresenter::Tap(InputEvent::Kind kind, int windowX, int windowY,
                       std::vector<InputEvent>& out, InputEvent::Button button) const {
    InputEvent e;
    e.kind = kind;
    e.button = button;
    e.x = std::clamp(windowX / m_zoom, 0, std::max(0, m_width - 1));
    e.y = std::clamp(windowY / m_zoom, 0, std::max(0, m_height - 1));
    out.push_back(std::move(e));
}

void SdlPresenter::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (const auto button = TapButton(e.button.button)) {
                m_pressed |= Bit(*button);
                Tap(InputEvent::Kind::TapDown, e.button.x, e.button.y, out, *button);
            }
            break;
        case SDL_MOUSEMOTION:
            // A move while a button is held belongs to that button's tap;
            // any other move still tells where the pointer is.
            if ((m_pressed & Bit(InputEvent::Button::Left)) != 0)
                Tap(InputEvent::Kind::TapMove, e.motion.x, e.motion.y, out,
                    InputEvent::Button::Left);
            else if (m_pressed != 0)
                Tap(InputEvent::Kind::TapMove, e.motion.x, e.motion.y, out,
                    InputEvent::Button::Right);
            else
                Tap(InputEvent::Kind::PointerMove, e.motion.x, e.motion.y, out,
                    InputEvent::Button::Left);
            break;
        case SDL_MOUSEBUTTONUP:
            if (const auto button = TapButton(e.button.button);
                button && (m_pressed & Bit(*button)) != 0) {
                m_pressed &= ~Bit(*button);
                Tap(InputEvent::Kind::TapUp, e.button.x, e.button.y, out, *button);
            }
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            const int notches =
                e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (notches != 0) {
                Tap(InputEvent::Kind::Wheel, x, y, out, InputEvent::Button::Left);
                out.back().delta = notches * kWheelDelta;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.keysym.sym == kRotateKey) {
                if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                    InputEvent r;
                    r.kind = InputEvent::Kind::Rotate;
                    out.push_back(std::move(r));
                }
                break;
            }
            const int vk = VirtualKey(e.key.keysym.sym);
            if (vk == 0)
                break;
            InputEvent k;
            k.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            k.key = vk;
            out.push_back(std::move(k));
            break;
        }
        case SDL_TEXTINPUT: {
            InputEvent t;
            t.kind = InputEvent::Kind::Text;
            t.text = Utf8ToWide(e.text.text);
            if (!t.text.empty())
                out.push_back(std::move(t));
            break;
        }
        case SDL_DROPBEGIN:
            m_dropping = true;
            m_dropped.clear();
            break;
        case SDL_DROPFILE:
            if (e.drop.file) {
                m_dropped.emplace_back(e.drop.file);
                SDL_free(e.drop.file);
            }
            if (m_dropping)
                break;
            [[fallthrough]];  // a drop without begin and end carries one file
        case SDL_DROPCOMPLETE:
            m_dropping = false;
            if (!m_dropped.empty()) {
                // SDL does not say where the files were let go.
                InputEvent d;
                d.kind = InputEvent::Kind::DropFiles;
                d.x = d.y = -1;
                d.files = std::move(m_dropped);
                out.push_back(std::move(d));
            }
            m_dropped.clear();
            break;
        case SDL_DROPTEXT:
            SDL_free(e.drop.file);
            break;
        case SDL_QUIT: {
            InputEvent q;
            q.kind = InputEvent::Kind::Quit;
            out.push_back(std::move(q));
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED && m_texture) {
                Show();
            } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                       e.window.event == SDL_WINDOWEVENT_RESTORED) {
                InputEvent m;
                m.kind = e.window.event == SDL_WINDOWEVENT_MINIMIZED ? InputEvent::Kind::Minimized
                                                                     : InputEvent::Kind::Restored;
                out.push_back(std::move(m));
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            if (m_texture) {
                Upload(IntRect{0, 0, m_width, m_height});
                Show();
            }
            break;
        default:
            break;
    }
}

void SdlPresenter::WaitEvents(int timeoutMs, std::vector<InputEvent>& out) {
    if (m_wakePending.exchange(false) || !m_videoStarted) {
        if (m_videoStarted) {
            SDL_Event e;
            while (SDL_PollEvent(&e))
                if (e.type != m_wakeEvent)
                    Translate(e, out);
        }
        return;
    }
    SDL_Event e;
    int got = timeoutMs > 0 ? SDL_WaitEventTimeout(&e, timeoutMs)
                            : (timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_PollEvent(&e));
    while (got) {
        if (e.type == m_wakeEvent)
            m_wakePending = false;
        else
            Translate(e, out);
        got = SDL_PollEvent(&e);
    }
    m_wakePending = false;
}

void SdlPresenter::Wake() {
    m_wakePending = true;
    const Uint32 type = m_wakeEvent;
    if (type == static_cast<Uint32>(-1))
        return;
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    SDL_PushEvent(&e);
}

void SdlPresenter::SetCursor(CursorKind cursor) {
    if (!m_window)
        return;
    if (cursor == CursorKind::None) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor* c = cursor == CursorKind::Wait ? m_wait : m_arrow;
    if (c)
        SDL_SetCursor(c);
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlPresenter::SetTitle(const std::wstring& title) {
    if (m_window)
        SDL_SetWindowTitle(m_window, WideToUtf8(title).c_str());
}

bool SdlPresenter::SetClipboardText(const std::string& utf8) {
    return m_videoStarted && SDL_SetClipboardText(utf8.c_str()) == 0;
}

}  // namespace

std::unique_ptr<Presenter> CreateSdlPresenter(int zoom) {
    return std::make_unique<SdlPresenter>(zoom);
}

}  // namespace plat
