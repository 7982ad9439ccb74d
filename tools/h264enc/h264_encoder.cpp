#include "tools/h264enc/h264_encoder.h"

#include <algorithm>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

namespace h264enc {

namespace {

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// The buffer model bounds a frame by the buffer's size, but the encoder
// overshoots its estimate now and then by a few per cent, and the parameter
// sets and the encoder's SEI ride in the frame on top: the buffer gets this
// share of the bound.
constexpr double kBufferShare = 0.85;

// The buffer of the encoder's rate control, in bits: one second of the bit
// rate, as cameras use, unless frames must stay smaller than that allows.
long long BufferBits(const EncoderOptions& o) {
    const long long second = o.bitrate;
    if (o.maxFrameBytes <= 0)
        return second;
    return std::min(second, static_cast<long long>(o.maxFrameBytes * 8.0 * kBufferShare));
}

}  // namespace

long long MaxCarriedBitrate(const EncoderOptions& options) {
    EncoderOptions unbounded = options;
    unbounded.bitrate = 100000000;
    return BufferBits(unbounded) * options.fps;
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
        !InRange(options.bitrate, 1000, 100000000) || !InRange(options.gop, 1, 1000) ||
        options.maxFrameBytes < 0)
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
    // A camera's rate control: the average at the rate asked for, and no
    // frame beyond the buffer. With the peak rate at the average the
    // encoder stays 10 to 30 % below the average (it guards the buffer
    // against every estimate); half as much again reaches the average
    // within a few per cent.
    // The peak rate never fills more than the buffer per frame, or the
    // buffer would stay full and bound nothing.
    ctx->rc_max_rate = std::min(options.bitrate * 3LL / 2, BufferBits(options) * options.fps);
    ctx->rc_buffer_size = static_cast<int>(BufferBits(options));
    ctx->gop_size = options.gop;
    ctx->keyint_min = options.gop;
    ctx->max_b_frames = options.bFrames ? 2 : 0;
    ctx->thread_count = 1;
    // No global header: the parameter sets then stay in band, in front of
    // every key frame, which is what a receiver that joins late needs.
    // The quicker presets cost the simulator a third less time per frame
    // than veryfast at the same bit rate, and keep CABAC as cameras do.
    av_opt_set(ctx->priv_data, "preset", "superfast", 0);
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
    // The scene's texture takes a while to make at large sizes; a reopen at
    // the same size (a channel switch) keeps it.
    if (!m_scene || m_scene->Width() != options.width || m_scene->Height() != options.height)
        m_scene = std::make_unique<CameraScene>(options.width, options.height);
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
    m_scene->Paint(channel, m_frameCount, frame->data[0], frame->linesize[0], frame->data[1],
                   frame->data[2], frame->linesize[1]);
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
