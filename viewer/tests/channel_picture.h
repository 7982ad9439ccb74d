// How close a shown picture is to the simulator's picture of a channel.
//
// The simulator paints each channel's picture (its number in big digits,
// a tint of its own) with h264enc::CameraScene; a test that knows which
// frames may be on show asks how far what it reads lies from each channel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tools/h264enc/camera_scene.h"

namespace livetest {

// shown(px, py): the colour shown for the picture's pixel px, py (the
// caller maps it to the screen or the file). The result is the mean
// distance of red, green and blue (0 to 255) over a grid of pixels, for
// the closest of the frames first to last.
inline double DistanceToChannel(int channel, int first, int last, int width, int height,
                                const std::function<COLORREF(int, int)>& shown) {
    std::vector<std::uint8_t> y(size_t(width) * height), u(y.size() / 4), v(y.size() / 4);
    std::vector<COLORREF> seen;
    for (int gy = 1; gy < 24; ++gy) {
        for (int gx = 1; gx < 32; ++gx) {
            seen.push_back(shown(gx * width / 32, gy * height / 24));
        }
    }
    // One scene for every frame: building it is most of the painting's work.
    const h264enc::CameraScene scene(width, height);
    double best = std::numeric_limits<double>::max();
    for (int f = std::max(first, 0); f <= last; ++f) {
        scene.Paint(channel, f, y.data(), width, u.data(), v.data(), width / 2);
        double sum = 0;
        size_t i = 0;
        for (int gy = 1; gy < 24; ++gy) {
            for (int gx = 1; gx < 32; ++gx) {
                const int px = gx * width / 32, py = gy * height / 24;
                const double Y = 1.164 * (y[size_t(py) * width + px] - 16);
                const double U = u[size_t(py / 2) * (width / 2) + px / 2] - 128;
                const double V = v[size_t(py / 2) * (width / 2) + px / 2] - 128;
                const double r = std::clamp(Y + 1.596 * V, 0.0, 255.0);
                const double g = std::clamp(Y - 0.392 * U - 0.813 * V, 0.0, 255.0);
                const double b = std::clamp(Y + 2.017 * U, 0.0, 255.0);
                const COLORREF c = seen[i++];
                sum += std::abs(r - GetRValue(c)) + std::abs(g - GetGValue(c)) +
                       std::abs(b - GetBValue(c));
            }
        }
        best = std::min(best, sum / double(3 * seen.size()));
    }
    return best;
}

}  // namespace livetest
