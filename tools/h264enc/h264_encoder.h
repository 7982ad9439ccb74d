// A small live H.264 encoder for the test peers and for video fixtures.
//
// It paints a camera-like picture that shows a channel number in big digits
// (CameraScene) and encodes it through libavcodec's libx264 encoder. Every
// call of EncodeNext takes one picture; the output is Annex B byte stream
// with the parameter sets repeated in front of every key frame, one access
// unit per packet, so that each packet can travel as one frame record.
//
// Rate control is that of a camera set to a bit rate: the average follows
// the rate asked for, and the encoder's buffer model (VBV) keeps every
// frame, key frames included, below maxFrameBytes, the most one frame
// record of the server protocol can carry.
//
// Without B-frames (the default) every picture yields exactly one packet at
// once. With B-frames the encoder holds pictures back: a call may yield no
// packet, and Flush hands out the rest at the end.
//
//   h264enc::EncoderOptions opt;
//   opt.width = 352; opt.height = 288;
//   h264enc::H264Encoder enc;
//   if (!enc.Open(opt)) ...
//   std::vector<h264enc::EncodedFrame> out;
//   enc.EncodeNext(/*channel=*/0, &out);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tools/h264enc/camera_scene.h"

namespace h264enc {

struct EncoderOptions {
    int width = 352;       // even, 16..4096
    int height = 288;      // even, 16..4096
    int fps = 25;          // 1..120
    int bitrate = 256000;  // bits per second, 1000..100000000
    int gop = 25;          // pictures from one key frame to the next, 1..1000
    bool bFrames = false;  // allow B-frames (two at most between references)
    // The largest frame wanted, in bytes; 0: no bound but the bit rate's.
    // The default is a frame record's payload limit (16-bit length field).
    int maxFrameBytes = 65535;
};

// The bit rate that frames of at most maxFrameBytes can carry at the frame
// rate, with the margin the encoder's buffer model needs (see Open).
long long MaxCarriedBitrate(const EncoderOptions& options);

struct EncodedFrame {
    std::vector<std::uint8_t> data;  // Annex B, start codes included
    bool key = false;                // an IDR picture (parameter sets in front)
    std::int64_t pts = 0;            // picture number in display order
};

class H264Encoder {
public:
    H264Encoder();
    ~H264Encoder();
    H264Encoder(const H264Encoder&) = delete;
    H264Encoder& operator=(const H264Encoder&) = delete;

    // Opens the encoder; false when the options are out of range or the
    // library has no libx264 encoder. An open encoder is closed first.
    bool Open(const EncoderOptions& options);
    void Close();
    bool IsOpen() const;
    const EncoderOptions& Options() const { return m_options; }

    // Makes the next picture handed to EncodeNext a key frame.
    void ForceKeyFrame() { m_forceKey = true; }

    // Paints picture number FrameCount() for the channel (0-based; the
    // digits show channel + 1) and encodes it. Appends what the encoder
    // hands out to *out. False on an encoder error or when not open.
    bool EncodeNext(int channel, std::vector<EncodedFrame>* out);

    // Drains the pictures the encoder still holds (B-frames only) and
    // leaves the encoder closed.
    bool Flush(std::vector<EncodedFrame>* out);

    std::int64_t FrameCount() const { return m_frameCount; }

private:
    struct Codec;
    std::unique_ptr<Codec> m_codec;
    std::unique_ptr<CameraScene> m_scene;
    EncoderOptions m_options;
    std::int64_t m_frameCount = 0;
    bool m_forceKey = false;
};

}  // namespace h264enc
