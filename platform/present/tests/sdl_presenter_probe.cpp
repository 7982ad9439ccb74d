// A program for the display test: opens the SDL presenter on a fixed test
// pattern and reports on standard output what it receives, one line each:
//
//   window 0x...        (printed by the presenter)
//   ready               the pattern is shown, and written to PATTERN.ppm
//   tap down X Y / tap move X Y / tap up X Y   (device coordinates)
//   key N / keyup N     (virtual-key codes)
//   text UTF8 / rotate / drop PATH... / quit
//
//   sdl_presenter_test_probe ZOOM PATTERN.ppm
//
// The key C puts a two-line text on the clipboard ("clipboard" once done),
// T sets a new title ("title"). It ends on Escape, on closing the window,
// or after a minute.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/present/sdl_presenter.h"
#include "platform/text/text_render.h"

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 80;

std::uint16_t Rgb565(int r5, int g6, int b5) {
    return static_cast<std::uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

// Gradients in each channel, a one-pixel checkerboard (every device pixel
// must land on its own zoom x zoom block) and a line of text.
void DrawPattern(std::vector<std::uint16_t>& px) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            px[y * kWidth + x] =
                Rgb565(x * 31 / (kWidth - 1), y * 63 / (kHeight - 1), (x + y) & 31);
    for (int y = 4; y < 24; ++y)
        for (int x = 4; x < 24; ++x)
            px[y * kWidth + x] = ((x + y) & 1) ? 0xFFFF : 0x0000;
    auto font = plat::CreateFontByName(L"Liberation Sans", 13, 400, false);
    plat::IntRect rect{2, 60, kWidth - 2, kHeight};
    plat::DrawTextLayout(plat::PixelTarget{px.data(), kWidth, kHeight, kWidth},
                         {plat::IntRect{0, 0, kWidth, kHeight}}, *font, L"Kalvon \u4e2d\u6587",
                         rect, 0x20, 0xFFFF);
}

// The second present changes only this block, and says so in its damage.
constexpr plat::IntRect kBlock{70, 20, 100, 45};

void DrawBlock(std::vector<std::uint16_t>& px) {
    for (int y = kBlock.top; y < kBlock.bottom; ++y)
        for (int x = kBlock.left; x < kBlock.right; ++x)
            px[y * kWidth + x] = x < 85 ? Rgb565(31, 0, 0) : Rgb565(0, 0, 31);
}

// Bit replication, as the display widens 5 and 6 bits to 8.
bool WritePattern(const std::vector<std::uint16_t>& px, const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (std::uint16_t p : px) {
        const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        const unsigned char rgb[3] = {static_cast<unsigned char>((r << 3) | (r >> 2)),
                                      static_cast<unsigned char>((g << 2) | (g >> 4)),
                                      static_cast<unsigned char>((b << 3) | (b >> 2))};
        std::fwrite(rgb, 1, 3, f);
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ZOOM PATTERN.ppm\n", argv[0]);
        return 2;
    }
    const int zoom = std::atoi(argv[1]);
    auto presenter = plat::CreateSdlPresenter(zoom);
    if (!presenter->Open(kWidth, kHeight, "presenter probe")) {
        std::fprintf(stderr, "cannot open the presenter\n");
        return 1;
    }
    std::vector<std::uint16_t> px(kWidth * kHeight);
    DrawPattern(px);
    presenter->Present(px.data(), kWidth, kHeight, kWidth, {plat::IntRect{0, 0, kWidth, kHeight}});
    DrawBlock(px);
    presenter->Present(px.data(), kWidth, kHeight, kWidth, {kBlock});
    if (!WritePattern(px, argv[2]))
        return 1;
    std::vector<plat::InputEvent> events;
    presenter->WaitEvents(0, events);
    std::printf("ready\n");
    std::fflush(stdout);

    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::minutes(1);
    bool done = false;
    while (!done && Clock::now() < end) {
        events.clear();
        presenter->WaitEvents(200, events);
        for (const auto& e : events) {
            using K = plat::InputEvent::Kind;
            switch (e.kind) {
                case K::TapDown:
                case K::TapMove:
                case K::TapUp:
                    std::printf("%s %s %d %d\n",
                                e.button == plat::InputEvent::Button::Right ? "right" : "tap",
                                e.kind == K::TapDown ? "down"
                                : e.kind == K::TapUp ? "up"
                                                     : "move",
                                e.x, e.y);
                    break;
                case K::PointerMove:
                    std::printf("pointer %d %d\n", e.x, e.y);
                    break;
                case K::Wheel:
                    std::printf("wheel %d %d %d\n", e.x, e.y, e.delta);
                    break;
                case K::Minimized:
                    std::printf("minimized\n");
                    break;
                case K::Restored:
                    std::printf("restored\n");
                    break;
                case K::KeyDown:
                    std::printf("key %d\n", e.key);
                    done = done || e.key == 27;
                    if (e.key == 'C' && presenter->SetClipboardText("first line\r\nsecond"))
                        std::printf("clipboard\n");
                    if (e.key == 'T') {
                        presenter->SetTitle(L"Brantel \u4e2d");
                        std::printf("title\n");
                    }
                    break;
                case K::KeyUp:
                    std::printf("keyup %d\n", e.key);
                    break;
                case K::Text:
                    std::printf("text %s\n", plat::WideToUtf8(e.text).c_str());
                    break;
                case K::Rotate:
                    std::printf("rotate\n");
                    break;
                case K::DropFiles:
                    std::printf("drop");
                    for (const auto& f : e.files)
                        std::printf(" %s", f.c_str());
                    std::printf("\n");
                    break;
                case K::Quit:
                    std::printf("quit\n");
                    done = true;
                    break;
            }
        }
        std::fflush(stdout);
    }
    return 0;
}
