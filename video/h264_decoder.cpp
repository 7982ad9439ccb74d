#include "video/h264_decoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

static_assert(H264_INPUT_PADDING == AV_INPUT_BUFFER_PADDING_SIZE);

namespace {

H264Decoder g_decoder;

enum NalType { kNalSlice = 1, kNalIdrSlice = 5, kNalSps = 7, kNalPps = 8 };

// Calls fn(nal, size) for each NAL unit behind a 00 00 01 start code; a
// unit ends where the next start code (three or four bytes) begins.
template <typename Fn>
void ForEachNal(const BYTE* data, int size, Fn fn) {
    const BYTE* end = data + size;
    const BYTE* nal = nullptr;
    const BYTE* p = data;
    while (end - p >= 3) {
        if (p[0] == 0 && p[1] == 0 && p[2] == 1) {
            if (nal != nullptr) {
                const BYTE* stop = p;
                if (stop > nal && stop[-1] == 0) {
                    --stop;  // the first byte of a four-byte start code
                }
                fn(nal, static_cast<int>(stop - nal));
            }
            p += 3;
            nal = p;
        } else {
            ++p;
        }
    }
    if (nal != nullptr && end > nal) {
        fn(nal, static_cast<int>(end - nal));
    }
}

// Reads the Exp-Golomb numbers at the start of a slice header, skipping the
// emulation-prevention bytes (00 00 03) of the NAL payload.
class BitReader {
public:
    BitReader(const BYTE* data, int size) : m_data(data), m_size(size) {}

    bool ReadBit(int* bit) {
        if (m_bit == 0) {
            if (m_pos >= m_size) {
                return false;
            }
            if (m_zeros >= 2 && m_data[m_pos] == 3) {
                m_zeros = 0;
                if (++m_pos >= m_size) {
                    return false;
                }
            }
            m_byte = m_data[m_pos++];
            m_zeros = m_byte == 0 ? m_zeros + 1 : 0;
            m_bit = 8;
        }
        --m_bit;
        *bit = (m_byte >> m_bit) & 1;
        return true;
    }

    bool ReadUe(unsigned* value) {
        int zeros = 0;
        int bit = 0;
        while (true) {
            if (!ReadBit(&bit)) {
                return false;
            }
            if (bit) {
                break;
            }
            if (++zeros > 31) {
                return false;
            }
        }
        unsigned long long v = 0;
        for (int i = 0; i < zeros; ++i) {
            if (!ReadBit(&bit)) {
                return false;
            }
            v = (v << 1) | static_cast<unsigned>(bit);
        }
        *value = static_cast<unsigned>((1ULL << zeros) - 1 + v);
        return true;
    }

private:
    const BYTE* m_data;
    int m_size;
    int m_pos = 0;
    int m_bit = 0;
    int m_zeros = 0;
    BYTE m_byte = 0;
};

bool IsIntraSlice(const BYTE* nal, int size) {
    const int type = nal[0] & 0x1F;
    if (type == kNalIdrSlice) {
        return true;  // an IDR picture holds intra slices only
    }
    if (type != kNalSlice) {
        return false;
    }
    BitReader bits(nal + 1, size - 1);
    unsigned firstMb = 0;
    unsigned sliceType = 0;
    if (!bits.ReadUe(&firstMb) || !bits.ReadUe(&sliceType)) {
        return false;
    }
    return sliceType % 5 == 2 || sliceType % 5 == 4;  // I or SI
}

void Release(AVCodecContext** context, AVFrame** picture, AVFrame** received, AVPacket** packet) {
    av_packet_free(packet);
    av_frame_free(received);
    av_frame_free(picture);
    avcodec_free_context(context);  // closes it first when it was opened
}

// Takes in every picture the library has ready; the newest one becomes the
// held picture. Returns whether any arrived.
bool ReceivePictures(H264Decoder* d) {
    bool got = false;
    while (avcodec_receive_frame(d->m_pContext, d->m_pReceived) == 0) {
        av_frame_unref(d->m_pPicture);
        av_frame_move_ref(d->m_pPicture, d->m_pReceived);
        got = true;
    }
    return got;
}

bool Send(H264Decoder* d, const BYTE* data, int size) {
    d->m_pPacket->data = const_cast<uint8_t*>(data);
    d->m_pPacket->size = size;
    const int result = avcodec_send_packet(d->m_pContext, d->m_pPacket);
    d->m_pPacket->data = nullptr;
    d->m_pPacket->size = 0;
    return result >= 0;
}

// A frame refused under the first-I rule still carries parameter sets that
// later frames need: those alone go to the library. The cost of a copy is
// paid only by frames ahead of the first I slice.
void SendParameterSets(H264Decoder* d, const BYTE* data, int size) {
    BYTE* sets = static_cast<BYTE*>(av_malloc(static_cast<size_t>(size) + H264_INPUT_PADDING));
    if (sets == nullptr) {
        return;
    }
    int length = 0;
    ForEachNal(data, size, [&](const BYTE* nal, int nalSize) {
        const int type = nal[0] & 0x1F;
        if (nalSize > 0 && (type == kNalSps || type == kNalPps)) {
            sets[length++] = 0;
            sets[length++] = 0;
            sets[length++] = 1;
            std::memcpy(sets + length, nal, static_cast<size_t>(nalSize));
            length += nalSize;
        }
    });
    std::memset(sets + length, 0, H264_INPUT_PADDING);
    if (length > 0 && Send(d, sets, length)) {
        // Parameter sets make no picture; anything that came would be built
        // on nothing and is not kept.
        while (avcodec_receive_frame(d->m_pContext, d->m_pReceived) == 0) {
            av_frame_unref(d->m_pReceived);
        }
    }
    av_free(sets);
}

void CopyPlane(BYTE* out, const uint8_t* plane, int lineSize, int width, int height) {
    for (int row = 0; row < height; ++row) {
        std::memcpy(out, plane + static_cast<ptrdiff_t>(row) * lineSize,
                    static_cast<size_t>(width));
        out += width;
    }
}

}  // namespace

bool H264HasIntraSlice(const BYTE* pData, int nSize) {
    bool intra = false;
    ForEachNal(pData, nSize, [&](const BYTE* nal, int size) {
        if (!intra && size > 0 && IsIntraSlice(nal, size)) {
            intra = true;
        }
    });
    return intra;
}

H264Decoder* H264DecoderOpen() {
    // The library's messages are of no use on the device.
    av_log_set_level(AV_LOG_QUIET);

    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (codec == nullptr) {
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVFrame* picture = nullptr;
    AVFrame* received = nullptr;
    AVPacket* packet = nullptr;
    if (context == nullptr || avcodec_open2(context, codec, nullptr) < 0 ||
        (picture = av_frame_alloc()) == nullptr || (received = av_frame_alloc()) == nullptr ||
        (packet = av_packet_alloc()) == nullptr) {
        Release(&context, &picture, &received, &packet);
        return nullptr;
    }
    g_decoder.m_pCodec = codec;
    g_decoder.m_pContext = context;
    g_decoder.m_pPicture = picture;
    g_decoder.m_pReceived = received;
    g_decoder.m_pPacket = packet;
    g_decoder.m_bPictureDelivered = FALSE;
    g_decoder.m_bIntraDecoded = FALSE;
    return &g_decoder;
}

int H264DecoderDecodePicture(H264Decoder* pDecoder, const BYTE* pInput, int nInputSize,
                             int nMaxPixels, int* pConsumed, H264Picture* pPicture) {
    *pConsumed = 1;
    // To the library an empty input means the end of the stream.
    if (pDecoder == nullptr || pInput == nullptr || nInputSize <= 0) {
        return 0;
    }
    const bool intra = H264HasIntraSlice(pInput, nInputSize);
    if (!pDecoder->m_bIntraDecoded && !intra) {
        // Ahead of the first I slice there is no reference to build on.
        SendParameterSets(pDecoder, pInput, nInputSize);
        return 0;
    }
    if (!Send(pDecoder, pInput, nInputSize)) {
        return 0;
    }
    if (intra) {
        pDecoder->m_bIntraDecoded = TRUE;
    }
    if (ReceivePictures(pDecoder)) {
        pDecoder->m_bPictureDelivered = TRUE;
    }
    if (!pDecoder->m_bPictureDelivered) {
        return 0;
    }

    const AVFrame* picture = pDecoder->m_pPicture;
    const int width = picture->width;
    const int height = picture->height;
    // The packed layout and the converter know 8-bit 4:2:0 only; a stream in
    // any other form (4:0:0 has no chroma planes at all) shows nothing.
    if (picture->format != AV_PIX_FMT_YUV420P && picture->format != AV_PIX_FMT_YUVJ420P) {
        return 0;
    }
    if (width <= 0 || height <= 0 ||
        static_cast<long long>(width) * height > static_cast<long long>(nMaxPixels)) {
        return 0;
    }
    *pPicture = {picture->data[0],
                 picture->data[1],
                 picture->data[2],
                 picture->linesize[0],
                 picture->linesize[1],
                 picture->linesize[2],
                 width,
                 height};
    *pConsumed = nInputSize;
    return 1;
}

int H264DecoderDecode(H264Decoder* pDecoder, const BYTE* pInput, BYTE* pOutput, int nInputSize,
                      int nMaxPixels, int* pConsumed, int* pWidth, int* pHeight) {
    H264Picture picture;
    if (!H264DecoderDecodePicture(pDecoder, pInput, nInputSize, nMaxPixels, pConsumed, &picture)) {
        return 0;
    }
    const int width = picture.nWidth;
    const int height = picture.nHeight;
    BYTE* out = pOutput;
    CopyPlane(out, picture.pY, picture.nYStride, width, height);
    out += static_cast<size_t>(width) * height;
    const int chromaWidth = width / 2;
    const int chromaHeight = height / 2;
    CopyPlane(out, picture.pU, picture.nUStride, chromaWidth, chromaHeight);
    out += static_cast<size_t>(chromaWidth) * chromaHeight;
    CopyPlane(out, picture.pV, picture.nVStride, chromaWidth, chromaHeight);

    *pWidth = width;
    *pHeight = height;
    return 1;
}

void H264DecoderClose(H264Decoder* pDecoder) {
    if (pDecoder == nullptr) {
        return;
    }
    Release(&pDecoder->m_pContext, &pDecoder->m_pPicture, &pDecoder->m_pReceived,
            &pDecoder->m_pPacket);
    pDecoder->m_bPictureDelivered = FALSE;
    pDecoder->m_bIntraDecoded = FALSE;
}
