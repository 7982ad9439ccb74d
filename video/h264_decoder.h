// The one H.264 decoder of the viewer, over libavcodec.
//
// H264DecoderOpen opens a decoder with the library's default settings (one
// thread, no extradata: parameter sets arrive in band) and returns the one
// static H264Decoder record; at most one decoder is open at a time.
// H264DecoderDecode hands one whole compressed frame (Annex B) to the
// library in one call and copies the picture out as packed planar 4:2:0:
// W x H bytes of Y, then (W/2) x (H/2) of U, then (W/2) x (H/2) of V, no
// strides (H264PackedSize). Open and close never overlap a decode call;
// the wrapper is for one thread at a time.
#pragma once

#include "platform/base/win_types.h"

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// Zero bytes that must follow every input: the library reads ahead. Equal to
// the installed library's own constant (checked where the library is seen).
constexpr int H264_INPUT_PADDING = 64;

struct H264Decoder {
    const AVCodec* m_pCodec;
    AVCodecContext* m_pContext;
    AVFrame* m_pPicture;  // the last picture delivered since the open, held by reference
    // The wrapper's own state, cleared by every open.
    AVFrame* m_pReceived;  // where the library delivers before m_pPicture takes over
    AVPacket* m_pPacket;
    BOOL m_bPictureDelivered;  // m_pPicture holds a picture
    BOOL m_bIntraDecoded;      // an I slice was taken since the open
};

// Null when any step of the opening fails; nothing is left allocated then.
// The decoder opened before must have been closed.
H264Decoder* H264DecoderOpen();

// Returns 1 when a picture was copied into pOutput: *pConsumed receives the
// bytes the library used, *pWidth and *pHeight the picture's size. Returns 0
// otherwise with *pConsumed = 1, the size and pOutput untouched: for an
// empty input (never handed to the library), a library error, a frame ahead
// of the first I slice since the open, no picture delivered since the open,
// a picture of more than nMaxPixels pixels, or one that is not 8-bit 4:2:0.
// When the library takes input but delivers nothing (it holds pictures back
// for reordering) the last delivered picture is copied again.
int H264DecoderDecode(H264Decoder* pDecoder, const BYTE* pInput, BYTE* pOutput, int nInputSize,
                      int nMaxPixels, int* pConsumed, int* pWidth, int* pHeight);

// The decoded picture where the library keeps it: three 8-bit 4:2:0 planes
// with their line strides (bytes from one row to the next, at least the
// row's width). Chroma planes have nWidth / 2 columns and nHeight / 2 rows.
struct H264Picture {
    const BYTE* pY;
    const BYTE* pU;
    const BYTE* pV;
    int nYStride;
    int nUStride;
    int nVStride;
    int nWidth;
    int nHeight;
};

// H264DecoderDecode without the copy: the same picture under the same rules
// (and the same return value and *pConsumed), handed out by reference in
// *pPicture instead of copied into a buffer. The planes stay valid and
// unchanged until the next decode call or the close, and are only to be
// read. With 0, *pPicture is untouched.
int H264DecoderDecodePicture(H264Decoder* pDecoder, const BYTE* pInput, int nInputSize,
                             int nMaxPixels, int* pConsumed, H264Picture* pPicture);

void H264DecoderClose(H264Decoder* pDecoder);

// Bytes of a packed picture of nWidth x nHeight.
constexpr long long H264PackedSize(int nWidth, int nHeight) {
    return static_cast<long long>(nWidth) * nHeight +
           2LL * (nWidth / 2) * static_cast<long long>(nHeight / 2);
}

// Whether an Annex B frame holds an I (or SI) slice; the first-I rule reads
// this before a frame reaches the library.
bool H264HasIntraSlice(const BYTE* pData, int nSize);
