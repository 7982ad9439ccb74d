#include "tools/h264enc/h264_encoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

namespace h264enc {

namespace {

// Seven-segment masks, bit 0 = top, 1 = upper right, 2 = lower right,
// 3 = bottom, 4 = lower left, 5 = upper left, 6 = middle.
constexpr std::uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void FillRect(std::uint8_t* plane, int stride, int width, int height, int x0, int y0, int w, int h,
              std::uint8_t value) {
    const int x1 = std::min(width, x0 + w);
    const int y1 = std::min(height, y0 + h);
    for (int yy = std::max(0, y0); yy < y1; ++yy) {
        std::uint8_t* row = plane + static_cast<std::ptrdiff_t>(yy) * stride;
        for (int xx = std::max(0, x0); xx < x1; ++xx)
            row[xx] = value;
    }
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

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

}  // namespace

void PaintPicture(int channel, std::int64_t frameIndex, int width, int height, std::uint8_t* y,
                  int yStride, std::uint8_t* u, std::uint8_t* v, int uvStride) {
    const int shift = static_cast<int>(frameIndex % 256);
    for (int yy = 0; yy < height; ++yy) {
        std::uint8_t* row = y + static_cast<std::ptrdiff_t>(yy) * yStride;
        for (int xx = 0; xx < width; ++xx)
            row[xx] = static_cast<std::uint8_t>(48 + ((xx + shift * 2) * 96 / width + yy / 8) % 96);
    }
    // A bright bar sweeps across the picture so that consecutive frames differ.
    const int barW = std::max(4, width / 16);
    const int barX = static_cast<int>((frameIndex * 4) % (width + barW)) - barW;
    FillRect(y, yStride, width, height, barX, 0, barW, height, 235);

    // The channel number as shown to the user (channel + 1), in dark digits
    // on a light panel in the middle of the picture.
    const std::string text = std::to_string(channel + 1);
    const int n = static_cast<int>(text.size());
    const int dh = height / 2;
    const int dw = std::max(4, std::min(dh / 2, (width * 3 / 4) / n - dh / 8));
    const int gap = dw / 4;
    const int totalW = n * dw + (n - 1) * gap;
    const int px = (width - totalW) / 2;
    const int py = (height - dh) / 2;
    FillRect(y, yStride, width, height, px - gap, py - gap, totalW + 2 * gap, dh + 2 * gap, 220);
    for (int i = 0; i < n; ++i)
        DrawDigit(y, yStride, width, height, px + i * (dw + gap), py, dw, dh, text[i] - '0', 16);

    // A tint per channel, so that even a glance at the colours tells channels apart.
    const std::uint8_t cu = static_cast<std::uint8_t>(128 + ((channel * 37) % 64) - 32);
    const std::uint8_t cv = static_cast<std::uint8_t>(128 + ((channel * 53) % 64) - 32);
    for (int yy = 0; yy < height / 2; ++yy) {
        std::memset(u + static_cast<std::ptrdiff_t>(yy) * uvStride, cu, width / 2);
        std::memset(v + static_cast<std::ptrdiff_t>(yy) * uvStride, cv, width / 2);
    }
}

struct H264Encoder::Codec {
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Codec() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
    }
};

H264Encoder::H264Encoder() = default;
H264Encoder::~H264Encoder() {
    Close();
}

bool H264Encoder::IsOpen() const {
    return m_codec != nullptr;
}

void H264Encoder::Close() {
    m_codec.reset();
    m_frameCount = 0;
    m_forceKey = false;
}

bool H264Encoder::Open(const EncoderOptions& options) {
    Close();
    if (!InRange(options.width, 16, 4096) || !InRange(options.height, 16, 4096) ||
        options.width % 2 != 0 || options.height % 2 != 0 || !InRange(options.fps, 1, 120) ||
        !InRange(options.bitrate, 1000, 100000000) || !InRange(options.gop, 1, 1000))
        return false;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr)
        return false;

    auto c = std::make_unique<Codec>();
    c->ctx = avcodec_alloc_context3(codec);
    c->frame = av_frame_alloc();
    c->packet = av_packet_alloc();
    if (c->ctx == nullptr || c->frame == nullptr || c->packet == nullptr)
        return false;

    AVCodecContext* ctx = c->ctx;
    ctx->width = options.width;
    ctx->height = options.height;
    ctx->time_base = AVRational{1, options.fps};
    ctx->framerate = AVRational{options.fps, 1};
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->bit_rate = options.bitrate;
    ctx->gop_size = options.gop;
    ctx->keyint_min = options.gop;
    ctx->max_b_frames = options.bFrames ? 2 : 0;
    ctx->thread_count = 1;
    // No global header: the parameter sets then stay in band, in front of
    // every key frame, which is what a receiver that joins late needs.
    av_opt_set(ctx->priv_data, "preset", "veryfast", 0);
    if (!options.bFrames)
        av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    av_opt_set(ctx->priv_data, "forced-idr", "1", 0);
    std::string params = "repeat-headers=1:annexb=1:scenecut=0";
    if (options.bFrames)
        params += ":bframes=2:b-adapt=0:b-pyramid=none";
    av_opt_set(ctx->priv_data, "x264-params", params.c_str(), 0);

    if (avcodec_open2(ctx, codec, nullptr) < 0)
        return false;

    c->frame->format = ctx->pix_fmt;
    c->frame->width = ctx->width;
    c->frame->height = ctx->height;
    if (av_frame_get_buffer(c->frame, 0) < 0)
        return false;

    m_options = options;
    m_codec = std::move(c);
    m_frameCount = 0;
    m_forceKey = false;
    return true;
}

namespace {

bool Drain(AVCodecContext* ctx, AVPacket* packet, std::vector<EncodedFrame>* out) {
    for (;;) {
        const int r = avcodec_receive_packet(ctx, packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        EncodedFrame f;
        f.data.assign(packet->data, packet->data + packet->size);
        f.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        f.pts = packet->pts;
        out->push_back(std::move(f));
        av_packet_unref(packet);
    }
}

}  // namespace

bool H264Encoder::EncodeNext(int channel, std::vector<EncodedFrame>* out) {
    if (!m_codec || out == nullptr)
        return false;
    AVFrame* frame = m_codec->frame;
    if (av_frame_make_writable(frame) < 0)
        return false;
    PaintPicture(channel, m_frameCount, m_options.width, m_options.height, frame->data[0],
                 frame->linesize[0], frame->data[1], frame->data[2], frame->linesize[1]);
    frame->pts = m_frameCount;
    frame->pict_type = m_forceKey ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    m_forceKey = false;
    ++m_frameCount;
    if (avcodec_send_frame(m_codec->ctx, frame) < 0)
        return false;
    return Drain(m_codec->ctx, m_codec->packet, out);
}

bool H264Encoder::Flush(std::vector<EncodedFrame>* out) {
    if (!m_codec || out == nullptr)
        return false;
    bool ok =
        avcodec_send_frame(m_codec->ctx, nullptr) >= 0 && Drain(m_codec->ctx, m_codec->packet, out);
    Close();
    return ok;
}

}  // namespace h264enc
