#include "tools/h264enc/camera_scene.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace h264enc {

namespace {

// Seven-segment masks, bit 0 = top, 1 = upper right, 2 = lower right,
// 3 = bottom, 4 = lower left, 5 = upper left, 6 = middle.
constexpr std::uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Noise values to draw rows from: far more than any row, so that the rows of
// one picture and of the next read unrelated stretches of it.
constexpr int kNoiseValues = 1 << 16;

// splitmix64: a well-mixed number from any key, the same on every machine.
std::uint64_t Mix(std::uint64_t key) {
    std::uint64_t z = key + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t Key(std::uint64_t a, std::uint64_t b) {
    return Mix(a * 0x100000001B3ULL ^ Mix(b));
}

void FillRect(std::uint8_t* plane, int stride, int width, int height, int x0, int y0, int w, int h,
              std::uint8_t value) {
    const int x1 = std::min(width, x0 + w);
    const int y1 = std::min(height, y0 + h);
    const int xs = std::max(0, x0);
    if (x1 <= xs)
        return;
    for (int yy = std::max(0, y0); yy < y1; ++yy)
        std::memset(plane + static_cast<std::ptrdiff_t>(yy) * stride + xs, value,
                    static_cast<size_t>(x1 - xs));
}

void DrawDigit(std::uint8_t* plane, int stride, int width, int height, int x, int y, int w, int h,
               int digit, std::uint8_t value) {
    const int t = std::max(2, w / 5);
    const int half = h / 2;
    const std::uint8_t m = kSegments[digit];
    if (m & 0x01)
        FillRect(plane, stride, width, height, x, y, w, t, value);
    if (m & 0x02)
        FillRect(plane, stride, width, height, x + w - t, y, t, half, value);
    if (m & 0x04)
        FillRect(plane, stride, width, height, x + w - t, y + half, t, h - half, value);
    if (m & 0x08)
        FillRect(plane, stride, width, height, x, y + h - t, w, t, value);
    if (m & 0x10)
        FillRect(plane, stride, width, height, x, y + half, t, h - half, value);
    if (m & 0x20)
        FillRect(plane, stride, width, height, x, y, t, half, value);
    if (m & 0x40)
        FillRect(plane, stride, width, height, x, y + half - t / 2, w, t, value);
}

// One octave of value noise that wraps around at the tile's edges: random
// values on a grid of about `cell` pixels, blended bilinearly, scaled to
// +-amplitude and added to *tile.
void AddOctave(std::vector<int>* tile, int width, int height, int cell, int amplitude,
               std::uint64_t seed) {
    const int gx = std::max(1, width / cell);
    const int gy = std::max(1, height / cell);
    std::vector<int> grid(static_cast<size_t>(gx) * gy);
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = static_cast<int>(Key(seed, i) % 256) - 128;
    // Where each column falls on the grid, in 1/256 steps.
    std::vector<int> col0(static_cast<size_t>(width)), col1(col0.size()), colW(col0.size());
    for (int x = 0; x < width; ++x) {
        const long long fx = static_cast<long long>(x) * gx * 256 / width;
        col0[static_cast<size_t>(x)] = static_cast<int>(fx / 256) % gx;
        col1[static_cast<size_t>(x)] = (col0[static_cast<size_t>(x)] + 1) % gx;
        colW[static_cast<size_t>(x)] = static_cast<int>(fx % 256);
    }
    for (int y = 0; y < height; ++y) {
        const long long fy = static_cast<long long>(y) * gy * 256 / height;
        const int* g0 = grid.data() + (fy / 256) % gy * gx;
        const int* g1 = grid.data() + ((fy / 256) + 1) % gy * gx;
        const int wy = static_cast<int>(fy % 256);
        int* out = tile->data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const size_t c = static_cast<size_t>(x);
            const int wx = colW[c];
            const int top = g0[col0[c]] * (256 - wx) + g0[col1[c]] * wx;
            const int bottom = g1[col0[c]] * (256 - wx) + g1[col1[c]] * wx;
            // top and bottom are at most 2^15 x 2^8: the blend fits 32 bits.
            const int v = (top >> 8) * (256 - wy) + (bottom >> 8) * wy;
            out[x] += v / 128 * amplitude / 256;
        }
    }
}

struct Octave {
    int cell;
    int amplitude;
};

std::vector<int> Texture(int width, int height, std::initializer_list<Octave> octaves,
                         std::uint64_t seed) {
    std::vector<int> tile(static_cast<size_t>(width) * height, 0);
    for (const Octave& o : octaves)
        AddOctave(&tile, width, height, o.cell, o.amplitude, seed++);
    return tile;
}

// Adds one row of noise, values scaled down by `shift` bits, clipped to bytes.
void AddNoise(std::uint8_t* row, const std::int8_t* noise, int count, int shift) {
    for (int x = 0; x < count; ++x) {
        const int v = row[x] + (noise[x] >> shift);
        row[x] = static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

// Copies one row of a wrapping tile, starting at column `from`.
template <typename T>
void CopyWrapped(T* out, const T* tileRow, int width, int from) {
    std::memcpy(out, tileRow + from, static_cast<size_t>(width - from) * sizeof(T));
    std::memcpy(out + (width - from), tileRow, static_cast<size_t>(from) * sizeof(T));
}

}  // namespace

CameraScene::CameraScene(int width, int height)
    : m_width(std::max(2, width & ~1)), m_height(std::max(2, height & ~1)) {
    const std::vector<int> luma =
        Texture(m_width, m_height, {{96, 56}, {32, 30}, {8, 16}, {3, 10}}, 1);
    m_luma.resize(luma.size());
    for (size_t i = 0; i < luma.size(); ++i)
        m_luma[i] = static_cast<std::uint8_t>(std::clamp(128 + luma[i], 24, 232));

    const int cw = m_width / 2;
    const int ch = m_height / 2;
    for (auto [plane, seed] : {std::pair{&m_chromaU, 11}, std::pair{&m_chromaV, 21}}) {
        const std::vector<int> t = Texture(cw, ch, {{48, 8}, {12, 4}}, std::uint64_t(seed));
        plane->resize(t.size());
        for (size_t i = 0; i < t.size(); ++i)
            (*plane)[i] = static_cast<std::int8_t>(std::clamp(t[i], -12, 12));
    }

    // Near-Gaussian noise: the sum of four uniform values from -3 to 3 has a
    // variance of 4 x 4 = 16, so a standard deviation of kLumaNoise = 4.
    m_noise.resize(kNoiseValues + m_width);
    for (size_t i = 0; i < m_noise.size(); ++i) {
        const std::uint64_t r = Mix(i ^ 0x5EED);
        int sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += static_cast<int>((r >> (16 * k)) % 7) - 3;
        m_noise[i] = static_cast<std::int8_t>(sum);
    }
}

void CameraScene::PaintLuma(std::int64_t frameIndex, std::uint8_t* y, int yStride) const {
    const int w = m_width;
    const int h = m_height;
    // The scene drifts one pixel to the left per picture and one up every
    // second picture: whole pixels, as a slow pan would.
    const int panX = static_cast<int>(frameIndex % w);
    const int panY = static_cast<int>((frameIndex / 2) % h);
    for (int r = 0; r < h; ++r)
        CopyWrapped(y + static_cast<std::ptrdiff_t>(r) * yStride,
                    m_luma.data() + static_cast<size_t>((r + panY) % h) * w, w, panX);

    // A bright bar sweeps across the scene.
    const int barW = std::max(4, w / 16);
    const int barX = static_cast<int>((frameIndex * 4) % (w + barW)) - barW;
    FillRect(y, yStride, w, h, barX, 0, barW, h, 235);
}

void CameraScene::PaintChroma(int channel, std::int64_t frameIndex, std::uint8_t* u,
                              std::uint8_t* v, int uvStride) const {
    const int cw = m_width / 2;
    const int ch = m_height / 2;
    const int panX = static_cast<int>((frameIndex / 2) % cw);
    const int panY = static_cast<int>((frameIndex / 4) % ch);
    // A tint per channel, so that even a glance at the colours tells
    // channels apart; the scene's own colour varies only a little around it.
    const int tint[2] = {128 + ((channel * 37) % 64) - 32, 128 + ((channel * 53) % 64) - 32};
    std::uint8_t* planes[2] = {u, v};
    const std::vector<std::int8_t>* tiles[2] = {&m_chromaU, &m_chromaV};
    std::vector<std::int8_t> row(static_cast<size_t>(cw));
    for (int p = 0; p < 2; ++p) {
        for (int r = 0; r < ch; ++r) {
            CopyWrapped(row.data(), tiles[p]->data() + static_cast<size_t>((r + panY) % ch) * cw,
                        cw, panX);
            std::uint8_t* out = planes[p] + static_cast<std::ptrdiff_t>(r) * uvStride;
            for (int x = 0; x < cw; ++x)
                out[x] = static_cast<std::uint8_t>(tint[p] + row[static_cast<size_t>(x)]);
        }
    }
}

void CameraScene::Paint(int channel, std::int64_t frameIndex, std::uint8_t* y, int yStride,
                        std::uint8_t* u, std::uint8_t* v, int uvStride) const {
    const int w = m_width;
    const int h = m_height;
    PaintLuma(frameIndex, y, yStride);

    // The channel number as shown to the user (channel + 1), in dark digits
    // on a light panel in the middle of the picture.
    const std::string text = std::to_string(channel + 1);
    const int n = static_cast<int>(text.size());
    const int dh = h / 2;
    const int dw = std::max(4, std::min(dh / 2, (w * 3 / 4) / n - dh / 8));
    const int gap = dw / 4;
    const int totalW = n * dw + (n - 1) * gap;
    const int px = (w - totalW) / 2;
    const int py = (h - dh) / 2;
    FillRect(y, yStride, w, h, px - gap, py - gap, totalW + 2 * gap, dh + 2 * gap, 220);
    for (int i = 0; i < n; ++i)
        DrawDigit(y, yStride, w, h, px + i * (dw + gap), py, dw, dh, text[i] - '0', 16);

    PaintChroma(channel, frameIndex, u, v, uvStride);

    // Sensor noise over everything, new in every picture: each row of each
    // plane reads the noise from a place of its own.
    const int limit = kNoiseValues;
    std::uint8_t* planes[3] = {y, u, v};
    const int strides[3] = {yStride, uvStride, uvStride};
    for (int p = 0; p < 3; ++p) {
        const int rows = p == 0 ? h : h / 2;
        const int cols = p == 0 ? w : w / 2;
        for (int r = 0; r < rows; ++r) {
            const std::uint64_t at =
                Key(static_cast<std::uint64_t>(frameIndex) * 3 + p, static_cast<std::uint64_t>(r)) %
                static_cast<std::uint64_t>(limit);
            // Chroma noise at half the strength of the luma's.
            AddNoise(planes[p] + static_cast<std::ptrdiff_t>(r) * strides[p], m_noise.data() + at,
                     cols, p == 0 ? 0 : 1);
        }
    }
}

}  // namespace h264enc
