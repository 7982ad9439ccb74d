// The picture the test peers send: what a camera would show, with the
// channel number painted into it.
//
// A textured scene that drifts slowly (the camera pans), a bright bar that
// sweeps across it (something passing), the channel number as big dark
// digits on a light panel in the middle, a tint per channel, and sensor
// noise over everything that changes from picture to picture. The noise is
// what makes the stream cost what a camera's costs: a flat synthetic picture
// compresses to a fraction of any bit rate a camera server is set to.
//
// The scene precomputes its texture and a table of noise for one size, so
// that painting a picture costs a few passes of additions; the result
// depends only on the channel, the picture number and the size.
//
//   h264enc::CameraScene scene(704, 576);
//   scene.Paint(channel, frameIndex, y, yStride, u, v, uvStride);
#pragma once

#include <cstdint>
#include <vector>

namespace h264enc {

class CameraScene {
public:
    // width and height even and at least 2.
    CameraScene(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Paints picture number frameIndex of the channel (0-based; the digits
    // show channel + 1) into 8-bit planes: Y of width x height, U and V of
    // half the width and height.
    void Paint(int channel, std::int64_t frameIndex, std::uint8_t* y, int yStride, std::uint8_t* u,
               std::uint8_t* v, int uvStride) const;

    // Standard deviation of the luma noise, in 8-bit levels.
    static constexpr int kLumaNoise = 4;

private:
    void PaintLuma(std::int64_t frameIndex, std::uint8_t* y, int yStride) const;
    void PaintChroma(int channel, std::int64_t frameIndex, std::uint8_t* u, std::uint8_t* v,
                     int uvStride) const;

    int m_width;
    int m_height;
    // Texture tiles that wrap around at their edges, so that the drift never
    // runs out of scene: luma at full size, chroma offsets at half size.
    std::vector<std::uint8_t> m_luma;
    std::vector<std::int8_t> m_chromaU;
    std::vector<std::int8_t> m_chromaV;
    // Noise values; each row of a picture reads them from its own place.
    std::vector<std::int8_t> m_noise;
};

}  // namespace h264enc
