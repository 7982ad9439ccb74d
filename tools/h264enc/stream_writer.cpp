// h264enc_stream: writes the camera-like stream of channel 1 as an Annex B
// file, for the benchmarks' streams.
//
//   h264enc_stream WxH BITRATE FRAMES FILE
#include <cstdio>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "tools/h264enc/h264_encoder.h"

int main(int argc, char** argv) {
    h264enc::EncoderOptions o;
    int frames = 0;
    // The argc test comes first, so argv[1] to argv[3] exist before sscanf reads them. 640x360
    // yields two conversions and passes; 640 alone yields one and ends in the usage text.
    if (argc != 5 || std::sscanf(argv[1], "%dx%d", &o.width, &o.height) != 2 ||
        std::sscanf(argv[2], "%d", &o.bitrate) != 1 || std::sscanf(argv[3], "%d", &frames) != 1 ||
        frames < 1) {
        std::fprintf(stderr, "usage: h264enc_stream WxH BITRATE FRAMES FILE\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    h264enc::H264Encoder encoder;
    if (!encoder.Open(o)) {
        std::fprintf(stderr, "h264enc_stream: cannot open the encoder for %s\n", argv[1]);
        return 1;
    }
    std::vector<h264enc::EncodedFrame> out;
    for (int i = 0; i < frames; ++i) {
        // Encoding is finished before the file is opened, so an encoder error leaves an existing
        // FILE untouched.
        if (!encoder.EncodeNext(0, &out)) {
            std::fprintf(stderr, "h264enc_stream: encoder error\n");
            return 1;
        }
    }
    std::FILE* file = std::fopen(argv[4], "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "h264enc_stream: cannot write %s\n", argv[4]);
        return 1;
    }
    bool ok = true;
    for (const h264enc::EncodedFrame& f : out)
        ok = ok && std::fwrite(f.data.data(), 1, f.data.size(), file) == f.data.size();
    // fclose stands first so that it runs even after a short write. Its result counts because
    // buffered bytes may only now fail to reach the disk.
    ok = std::fclose(file) == 0 && ok;
    return ok ? 0 : 1;
}
