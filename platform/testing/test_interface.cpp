/*
 * Turns a test's calls into input events for the headless presenter, pumps the message loop by
 * hand and reads the 5-6-5 screen back as pixels or image files. Input calls only queue events;
 * windows see them when a loop runs, here through RunUntilIdle, which also presents what was
 * damaged. Time is the virtual clock's, moved on by AdvanceClock and RunFor. All of it works on
 * the one WindowSystem, so StartHeadless comes first.
 */
#include "platform/testing/test_interface.h"

#include <cstdio>

#include "platform/window/detail/window_system.h"
#include "platform/window/wnd.h"

namespace plat {

namespace {

// Without a headless presenter the event is dropped silently.
void Queue(InputEvent e) {
    if (HeadlessPresenter* h = Headless())
        h->Queue(e);
}

void Queue(InputEvent::Kind kind, int x, int y, int key = 0, std::wstring text = {},
           InputEvent::Button button = InputEvent::Button::Left) {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.key = key;
    e.text = std::move(text);
    e.button = button;
    Queue(std::move(e));
}

// The CRC-32 that PNG chunks carry. Each table entry is the result of eight shift steps for one
// byte value, so an input byte costs a single lookup. The table is filled on the first call
// without a lock, which relies on one thread using it.
std::uint32_t Crc32(const std::uint8_t* p, size_t n, std::uint32_t crc = 0) {
    static std::uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// PNG wants big-endian numbers and BMP little-endian ones: 0x01020304 goes out as 01 02 03 04 when
// big, else as 04 03 02 01.
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x, bool big) {
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<std::uint8_t>(big ? x >> (24 - 8 * i) : x >> (8 * i)));
}

// Copying the high bits into the low ones makes full intensity come out full: a red of 31 gives
// 248 | 7 = 255, where a plain shift would stop at 248. A red of 16 gives 128 | 4 = 132.
void Rgb(std::uint16_t v, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
    const int r5 = (v >> 11) & 0x1F, g6 = (v >> 5) & 0x3F, b5 = v & 0x1F;
    r = static_cast<std::uint8_t>(r5 << 3 | r5 >> 2);
    g = static_cast<std::uint8_t>(g6 << 2 | g6 >> 4);
    b = static_cast<std::uint8_t>(b5 << 3 | b5 >> 2);
}

std::vector<std::uint8_t> Bmp(const std::uint16_t* px, int w, int h) {
    // BMP rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and takes 12,
    // while 240 needs 720 and takes just that.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header; the pixels start right after
    // them.
    Put32(out, static_cast<std::uint32_t>(54 + stride * h), false);
    Put32(out, 0, false);
    Put32(out, 54, false);
    Put32(out, 40, false);
    Put32(out, static_cast<std::uint32_t>(w), false);
    Put32(out, static_cast<std::uint32_t>(h), false);
    // Two 16-bit fields, low byte first: one plane, 24 bits per pixel.
    out.push_back(1);
    out.push_back(0);
    out.push_back(24);
    out.push_back(0);
    // The last six header fields; only the second, the size of the pixel data, is filled in.
    for (int i = 0; i < 6; ++i)
        Put32(out, i == 1 ? static_cast<std::uint32_t>(stride * h) : 0, false);
    // A positive height means the bottom row is stored first, and each pixel is blue, green, red.
    for (int y = h - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < w; ++x) {
            std::uint8_t r, g, b;
            Rgb(px[static_cast<size_t>(y) * w + x], r, g, b);
            out.push_back(b);
            out.push_back(g);
            out.push_back(r);
        }
        while (out.size() - start < static_cast<size_t>(stride))
            out.push_back(0);
    }
    return out;
}

// A PNG with the image data in stored (uncompressed) deflate blocks: no
// compression library needed, and every viewer reads it.
std::vector<std::uint8_t> Png(const std::uint16_t* px, int w, int h) {
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<size_t>(h) * (1 + 3 * w));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < w; ++x) {
            std::uint8_t r, g, b;
            Rgb(px[static_cast<size_t>(y) * w + x], r, g, b);
            raw.push_back(r);
            raw.push_back(g);
            raw.push_back(b);
        }
    }
    // The zlib header. Its two bytes read as one big-endian number must divide by 31: 0x7801 is
    // 30721, or 31 * 991.
    std::vector<std::uint8_t> z{0x78, 0x01};
    size_t pos = 0;
    // A stored block has a 16-bit length, so the data is cut into pieces of at most 65535 bytes,
    // and only the last has its final bit set. A 480 x 640 screen gives 640 * 1441 = 922240 bytes,
    // hence 15 blocks.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n & 0xFF));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        // The length is repeated with its bits inverted; decoders check the two against each
        // other.
        z.push_back(static_cast<std::uint8_t>(~n & 0xFF));
        z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the raw bytes, not the block headers, closes the zlib stream.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a, true);

    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length counts the data alone, but the checksum covers the type as well, so start is
    // taken after the length is written.
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        Put32(out, static_cast<std::uint32_t>(data.size()), true);
        const size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        Put32(out, Crc32(out.data() + start, out.size() - start), true);
    };
    std::vector<std::uint8_t> ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(w), true);
    Put32(ihdr, static_cast<std::uint32_t>(h), true);
    // Eight bits per channel, colour type 2 (RGB), then the standard compression and filter
    // methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

}  // namespace

// Can be called again by every test: once started, it only reports whether the presenter is the
// headless one. The presenter is set before EnsureStarted so that the system comes up on it.
bool StartHeadless() {
    WindowSystem& ws = TheWindowSystem();
    UseVirtualClock(true);
    if (ws.started)
        return dynamic_cast<HeadlessPresenter*>(ws.presenter.get()) != nullptr;
    ws.presenter = std::make_unique<HeadlessPresenter>();
    EnsureStarted();
    return true;
}

HeadlessPresenter* Headless() {
    return dynamic_cast<HeadlessPresenter*>(TheWindowSystem().presenter.get());
}

void Tap(int x, int y) {
    TapDown(x, y);
    TapUp(x, y);
}
void TapDown(int x, int y) {
    Queue(InputEvent::Kind::TapDown, x, y);
}
void TapMove(int x, int y) {
    Queue(InputEvent::Kind::TapMove, x, y);
}
void TapUp(int x, int y) {
    Queue(InputEvent::Kind::TapUp, x, y);
}
void RightClick(int x, int y) {
    Queue(InputEvent::Kind::TapDown, x, y, 0, {}, InputEvent::Button::Right);
    Queue(InputEvent::Kind::TapUp, x, y, 0, {}, InputEvent::Button::Right);
}
void MovePointer(int x, int y) {
    Queue(InputEvent::Kind::PointerMove, x, y);
}
void TurnWheel(int x, int y, int delta) {
    InputEvent e;
    e.kind = InputEvent::Kind::Wheel;
    e.x = x;
    e.y = y;
    e.delta = delta;
    Queue(std::move(e));
}
void PressKey(int vk) {
    Queue(InputEvent::Kind::KeyDown, 0, 0, vk);
    Queue(InputEvent::Kind::KeyUp, 0, 0, vk);
}
void HoldKey(int vk) {
    Queue(InputEvent::Kind::KeyDown, 0, 0, vk);
}
void ReleaseKey(int vk) {
    Queue(InputEvent::Kind::KeyUp, 0, 0, vk);
}
void DropFiles(int x, int y, std::vector<std::string> paths) {
    InputEvent e;
    e.kind = InputEvent::Kind::DropFiles;
    e.x = x;
    e.y = y;
    e.files = std::move(paths);
    Queue(std::move(e));
}
void TypeText(const std::wstring& text) {
    Queue(InputEvent::Kind::Text, 0, 0, 0, text);
}
void RotateFromOutside() {
    Queue(InputEvent::Kind::Rotate, 0, 0);
}

// The limit stops a window that keeps posting to itself from holding the test forever; a result
// equal to maxMessages may mean that work is left.
int RunUntilIdle(int maxMessages) {
    int n = 0;
    MSG msg;
    while (n < maxMessages && NextMessage(msg, false)) {
        ProcessMessage(msg);
        ++n;
    }
    PresentIfDamaged();
    return n;
}

void AdvanceClock(std::uint64_t ms) {
    AdvanceVirtualClock(ms);
}

// Runs the loop before time moves, so that messages already waiting are handled at the old time.
// The last step is cut to fit: 25 ms in steps of 10 advances 10, 10 and 5. stepMs must be above
// zero, or t never grows.
void RunFor(std::uint64_t ms, std::uint64_t stepMs) {
    RunUntilIdle();
    for (std::uint64_t t = 0; t < ms; t += stepMs) {
        AdvanceVirtualClock(std::min(stepMs, ms - t));
        RunUntilIdle();
    }
}

void SetIdleHook(std::function<bool()> hook) {
    TheWindowSystem().idleHook = std::move(hook);
}

// A point off the screen reads as 0, the same as a black pixel.
std::uint16_t ReadPixel(int x, int y) {
    WindowSystem& ws = TheWindowSystem();
    std::lock_guard<std::mutex> hold(ws.screenLock);
    if (x < 0 || y < 0 || x >= ws.screen.width || y >= ws.screen.height)
        return 0;
    return ws.screen.pixels[static_cast<size_t>(y) * ws.screen.width + x];
}

COLORREF ReadPixelRgb(int x, int y) {
    std::uint8_t r, g, b;
    Rgb(ReadPixel(x, y), r, g, b);
    return RGB(r, g, b);
}

// Size and pixels are taken under one lock, so they belong together; the caller gets its own copy.
std::vector<std::uint16_t> ReadScreen(int* width, int* height) {
    WindowSystem& ws = TheWindowSystem();
    std::lock_guard<std::mutex> hold(ws.screenLock);
    if (width != nullptr)
        *width = ws.screen.width;
    if (height != nullptr)
        *height = ws.screen.height;
    return ws.screen.pixels;
}

bool WriteImageFile(const std::string& path, const std::uint16_t* pixels, int width, int height) {
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    // Only .png and .PNG select PNG; any other name, even one ending in .Png, gets a BMP.
    const bool png = path.size() >= 4 && (path.compare(path.size() - 4, 4, ".png") == 0 ||
                                          path.compare(path.size() - 4, 4, ".PNG") == 0);
    const std::vector<std::uint8_t> data =
        png ? Png(pixels, width, height) : Bmp(pixels, width, height);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first in the test so that the file is closed even after a short write; it can
    // also report buffered data that failed to reach the disk.
    return std::fclose(f) == 0 && ok;
}

bool SaveScreenImage(const std::string& path) {
    int w = 0, h = 0;
    std::vector<std::uint16_t> px = ReadScreen(&w, &h);
    return WriteImageFile(path, px.data(), w, h);
}

// Answers are kept per kind and appended, so several can be lined up before the code under test
// runs.
void AnswerNextDialog(DialogKind kind, DialogAnswer answer) {
    TheWindowSystem().dialogAnswers[kind].push_back(std::move(answer));
}

}  // namespace plat
