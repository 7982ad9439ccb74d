#include "video/video_atom.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <new>

#include "platform/base/debug_output.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/shell.h"
#include "platform/threads/kernel_object.h"
#include "video/picture_ops.h"
#include "video/snapshot_file.h"
#include "video/video_owner.h"

IMPLEMENT_DYNAMIC(CVideoAtom, CWnd)

BEGIN_MESSAGE_MAP(CVideoAtom, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CVideoAtom::CVideoAtom(CKalvonDlg* pOwner) : m_pOwner(pOwner) {}

CVideoAtom::~CVideoAtom() {
    EndDecodeThread();
    ReleaseCodec();
    m_frameQueue.RemoveAllFrames();
}

void CVideoAtom::StartVideo(StreamFormatInfo info) {
    EndDecodeThread();
    m_streamInfo = info;
    InitCodec(info);
    StartDecodeThread();
}

void CVideoAtom::AddFrame(int nParam1, const BYTE* pData, int nSize, int nParam4, int nParam5,
                          BOOL bKeyFrame) {
    m_frameQueue.AddFrame(nParam1, pData, nSize, nParam4, nParam5, bKeyFrame);
}

void CVideoAtom::StopVideo() {
    EndDecodeThread();
    ReleaseCodec();
    m_frameQueue.RemoveAllFrames();
}

void CVideoAtom::RequestSnapshot() {
    m_bSnapshot = TRUE;
}

void CVideoAtom::InitCodec(const StreamFormatInfo& info) {
    if (m_pDecoder != nullptr) {
        ReleaseCodec();
    }
    m_pDecoder = H264DecoderOpen();
    if (m_pDecoder == nullptr) {
        OutputDebugStringW(L"Init codec failed\n");
        return;
    }
    // 4 x 65535 x 65535 bytes still fit a size; what the allocator cannot
    // give counts as a failed allocation.
    static_assert(sizeof(size_t) >= 8);
    const size_t nBytes = size_t{4} * info.width * info.height;
    for (std::unique_ptr<BYTE[]>* pBuffer : {&m_pYuvBuf, &m_pRgbBuf, &m_pRotateBuf}) {
        pBuffer->reset(new (std::nothrow) BYTE[nBytes]);
        if (*pBuffer == nullptr) {
            return;  // not ready; what was had stays until ReleaseCodec
        }
    }
    m_conv.InitTables();
    m_bReady = TRUE;
}

void CVideoAtom::ReleaseCodec() {
    m_bReady = FALSE;
    if (m_pDecoder != nullptr) {
        H264DecoderClose(m_pDecoder);
        m_pDecoder = nullptr;
    }
    m_pYuvBuf.reset();
    m_pRgbBuf.reset();
    m_pRotateBuf.reset();
}

void CVideoAtom::StartDecodeThread() {
    EndDecodeThread();
    m_bStopDecode = FALSE;
    m_hDecodeThread = CreateThread(nullptr, 0, &CVideoAtom::DecodeThreadProc, this, 0, nullptr);
    if (m_hDecodeThread == nullptr) {
        OutputDebugStringW(L"Create decode thread failed\n");
    }
}

void CVideoAtom::EndDecodeThread() {
    if (m_hDecodeThread == nullptr) {
        return;
    }
    // The thread looks at the flag at the top of every turn, so this waits
    // for one turn at most.
    m_bStopDecode = TRUE;
    WaitForSingleObject(m_hDecodeThread, INFINITE);
    CloseHandle(m_hDecodeThread);
    m_hDecodeThread = nullptr;
}

DWORD CVideoAtom::DecodeThreadProc(LPVOID pParam) {
    CVideoAtom* pThis = static_cast<CVideoAtom*>(pParam);
    while (!pThis->m_bStopDecode) {
        CFrame* pFrame = pThis->m_frameQueue.TakeFrame();
        if (pFrame == nullptr) {
            Sleep(1);
            continue;
        }
        // The pause after a picture is the only pacing: the stream's frame
        // rate plays no part, and a frame without a picture is followed by
        // the next at once.
        if (pThis->DecodeFrame(*pFrame)) {
            Sleep(10);
        }
        delete pFrame;
    }
    return 0;
}

BOOL CVideoAtom::DecodeFrame(const CFrame& frame) {
    int nConsumed = 0;
    H264Picture pic{};
    BOOL bPicture = FALSE;
    if (m_bReady) {
        // The buffers hold 4 bytes per announced pixel, so no picture of
        // more pixels than announced may be converted into them.
        const long long nPixels = static_cast<long long>(m_streamInfo.width) * m_streamInfo.height;
        const int nMaxPixels = static_cast<int>(std::min<long long>(nPixels, INT_MAX));
        bPicture = H264DecoderDecodePicture(m_pDecoder, frame.m_pData, frame.m_nSize, nMaxPixels,
                                            &nConsumed, &pic) == 1 &&
                   pic.nWidth % 2 == 0 && pic.nHeight % 2 == 0;
    }
    if (!bPicture) {
        OutputDebugStringW(L"Decode failed\n");
        return FALSE;
    }
    OutputDebugStringW(L"Decode succeed\n");

    // Straight from the decoder's planes: the 5-6-5 picture top row first,
    // ready to draw, and the bottom-up 24-bit picture only for a snapshot,
    // its one reader. Read once, the request decides both steps.
    const BOOL bSnapshot = m_bSnapshot;
    WORD* pValues = reinterpret_cast<WORD*>(m_pYuvBuf.get());
    m_conv.I420ToBGR24AndRGB565(pic.pY, pic.nYStride, pic.pU, pic.nUStride, pic.pV, pic.nVStride,
                                bSnapshot ? m_pRgbBuf.get() : nullptr, pValues, pic.nWidth,
                                pic.nHeight, CColorConverter::Rows::TopDown);
    if (bSnapshot) {
        SaveSnapshot(pic.nWidth, pic.nHeight, m_pRgbBuf.get());
        // Cleared only now, so that a request made while the file was being
        // written is answered by that file.
        m_bSnapshot = FALSE;
    }
    DrawTopDown(pic.nWidth, pic.nHeight, pValues);
    return TRUE;
}

void CVideoAtom::DrawFrame(int nWidth, int nHeight, WORD* pValues) {
    // One view for the whole picture, whatever the owner does meanwhile.
    const BOOL bFullScreen = m_bFullScreen;
    if (bFullScreen && m_pRotateBuf == nullptr) {
        return;
    }
    FlipRows(pValues, nWidth, nHeight);

    // The bitmap is W x H in the normal view and H x W turned.
    int nSourceWidth = nWidth;
    int nSourceHeight = nHeight;
    const WORD* pBits = pValues;
    if (bFullScreen) {
        WORD* pRotated = reinterpret_cast<WORD*>(m_pRotateBuf.get());
        RotateClockwise(pValues, pRotated, nWidth, nHeight);
        pBits = pRotated;
        nSourceWidth = nHeight;
        nSourceHeight = nWidth;
    }
    StretchOver(CreateBitmap(nSourceWidth, nSourceHeight, 1, 16, pBits), nSourceWidth,
                nSourceHeight, bFullScreen);
}

void CVideoAtom::DrawTopDown(int nWidth, int nHeight, const WORD* pValues) {
    // One view for the whole picture, as in DrawFrame.
    const BOOL bFullScreen = m_bFullScreen;
    // The bitmap reads the picture where it lies, and the stretch only the
    // pixels it samples. Turned a quarter turn clockwise, the bitmap's
    // pixel (x, y) is the picture's pixel (y, H - 1 - x): each bitmap row is
    // a column of the picture read from its bottom row up.
    if (bFullScreen) {
        StretchOver(plat::CreateBitmapOver(nHeight, nWidth,
                                           pValues + static_cast<ptrdiff_t>(nHeight - 1) * nWidth,
                                           1, -static_cast<ptrdiff_t>(nWidth)),
                    nHeight, nWidth, bFullScreen);
    } else {
        StretchOver(plat::CreateBitmapOver(nWidth, nHeight, pValues, nWidth, 1), nWidth, nHeight,
                    bFullScreen);
    }
}

void CVideoAtom::StretchOver(HBITMAP hBitmap, int nSourceWidth, int nSourceHeight,
                             BOOL bFullScreen) {
    if (hBitmap == nullptr) {
        return;
    }

    // In the full-screen view the owner has moved the window over the whole
    // screen; the picture is stretched to the screen's size.
    CRect rcDest;
    if (bFullScreen) {
        rcDest = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    } else {
        GetClientRect(&rcDest);
    }

    // No context while the window is hidden or gone: nothing is drawn.
    if (CDC* pDC = GetDC()) {
        if (HDC hMemDC = CreateCompatibleDC(pDC->m_hDC)) {
            HGDIOBJ hReplaced = SelectObject(hMemDC, hBitmap);
            StretchBlt(pDC->m_hDC, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), hMemDC,
                       0, 0, nSourceWidth, nSourceHeight, SRCCOPY);
            SelectObject(hMemDC, hReplaced);
            DeleteDC(hMemDC);
        }
        ReleaseDC(pDC);
    }
    DeleteObject(hBitmap);
}

BOOL CVideoAtom::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_LBUTTONDOWN && pMsg->hwnd == m_hWnd) {
        // In the full-screen view a tap is the way back; in the normal view
        // the picture takes no taps, and neither does the dialog behind it.
        if (m_pOwner != nullptr && VideoOwnerIsFullScreen(m_pOwner)) {
            VideoOwnerOnFullscreen(m_pOwner);
        }
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CVideoAtom::OnPaint() {
    // The picture is not kept: the window shows black until the decode
    // thread draws the next one.
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CBrush black(RGB(0, 0, 0));
    dc.FillRect(&rcClient, &black);
}
