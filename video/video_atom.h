// The video window: a child window of the main dialog that shows the live
// picture, and the owner of everything that turns compressed frames into
// pictures: the frame queue, the decoder, three picture buffers, the colour
// converter and the decode thread.
//
// The main dialog creates the window once (class library's default class,
// text "Video", WS_CHILD | WS_VISIBLE | WS_BORDER, id 236), starts it with
// every stream format, hands it every frame (AddFrame, on the link's receive
// thread), stops it on a disconnection or a change of channel, asks it for
// snapshots and sets m_bFullScreen when its full-screen view starts and ends.
//
// Threads. Everything here runs on the user-interface thread except AddFrame
// (receive thread) and the decode thread's own work (DecodeThreadProc and
// what it calls: the queue's TakeFrame, the decoder, the converter, the
// snapshot, the drawing). The decoder, the buffers, the tables, m_streamInfo
// and m_bReady are written only while no decode thread runs: StartVideo and
// StopVideo end the thread, waiting for it, before they touch them. The
// three flags the decode thread reads while the user-interface thread writes
// them are atomics. The decode thread draws through its own device context
// and never waits for the user-interface thread, so the user-interface
// thread may wait for it.
//
// States: created (no decoder, no thread; frames may queue already);
// running (decoder, buffers, thread); running but not ready (the decoder or
// a buffer could not be had: every frame is a failed decode); without thread
// (frames pile up untrimmed until the next start or stop); stopped (no
// thread, no decoder, no buffers, empty queue).
#pragma once

#include <atomic>
#include <memory>

#include "platform/window/wnd.h"
#include "serverlink/server_protocol.h"
#include "video/color_converter.h"
#include "video/frame_queue.h"
#include "video/h264_decoder.h"

class CKalvonDlg;

class CVideoAtom : public CWnd {
    DECLARE_DYNAMIC(CVideoAtom)

public:
    // Creates no window, decoder or thread; the queue is empty.
    explicit CVideoAtom(CKalvonDlg* pOwner);
    // Ends the decode thread, releases the decoder and the buffers and
    // deletes every queued frame.
    ~CVideoAtom() override;

    DECLARE_MESSAGE_MAP()

public:
    // A tap on the window goes no further: in the owner's full-screen view
    // it ends that view, in the normal view it does nothing.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // (Re)starts decoding for the announced stream: ends the decode thread,
    // opens a new decoder with buffers for the announced size and starts a
    // new thread. Queued frames stay and go to the new decoder.
    void StartVideo(StreamFormatInfo info);
    // Receive thread: queues a copy of one compressed frame.
    void AddFrame(int nParam1, const BYTE* pData, int nSize, int nParam4, int nParam5,
                  BOOL bKeyFrame);
    // Ends the decode thread, releases the decoder and the buffers and
    // deletes every queued frame. A pending snapshot stays pending.
    void StopVideo();
    // The next picture decoded is written to a snapshot file.
    void RequestSnapshot();

protected:
    void OnPaint();

    void InitCodec(const StreamFormatInfo& info);
    void ReleaseCodec();
    void StartDecodeThread();
    // Asks the decode thread to stop and waits until it has; never called
    // with m_frameLock held.
    void EndDecodeThread();

    static DWORD DecodeThreadProc(LPVOID pParam);
    // One frame of the decode thread's turn: the decode, the conversion
    // (the 24-bit picture too when a snapshot is asked for), the snapshot
    // and the drawing. TRUE when a picture was drawn.
    BOOL DecodeFrame(const CFrame& frame);
    // Puts one picture of 5-6-5 values, rows bottom-up, on the screen: over
    // the client area, or turned a quarter turn clockwise over the whole
    // screen in the full-screen view. Turns the rows top-down in place and
    // copies them into a bitmap (turned into m_pRotateBuf first).
    void DrawFrame(int nWidth, int nHeight, WORD* pValues);
    // DrawFrame's pixels on the screen from a picture already top-down, as
    // the decode thread's turn makes it: nothing flipped, turned or copied,
    // the picture is read where it lies, and only where the stretch samples.
    // No buffer of the window is needed, so it draws in both views.
    void DrawTopDown(int nWidth, int nHeight, const WORD* pValues);
    // Stretches the bitmap (its whole W x H) over the client area, or over
    // the screen in the full-screen view, and deletes it; null draws nothing.
    void StretchOver(HBITMAP hBitmap, int nSourceWidth, int nSourceHeight, BOOL bFullScreen);

    BOOL m_bReady = FALSE;     // decoder open, three buffers, tables built
    CFrameQueue m_frameQueue;  // m_frames and m_frameLock
    HANDLE m_hDecodeThread = nullptr;
    std::atomic<BOOL> m_bStopDecode{FALSE};
    H264Decoder* m_pDecoder = nullptr;
    // Each 4 bytes per announced pixel. m_pYuvBuf takes the 5-6-5 picture
    // drawn, top row first (the decoded planes are read where the decoder
    // keeps them); m_pRgbBuf the bottom-up 24-bit picture when a snapshot is
    // due, the snapshot's source; m_pRotateBuf the turned picture of
    // DrawFrame (the turn's drawing reads the picture turned in place).
    std::unique_ptr<BYTE[]> m_pYuvBuf;
    std::unique_ptr<BYTE[]> m_pRgbBuf;
    std::unique_ptr<BYTE[]> m_pRotateBuf;
    CColorConverter m_conv;
    StreamFormatInfo m_streamInfo{};  // of the last StartVideo
    std::atomic<BOOL> m_bSnapshot{FALSE};
    CKalvonDlg* m_pOwner;

public:
    // Written by the owner when its full-screen view starts (1) and ends
    // (0); the drawing reads it once per picture.
    std::atomic<BOOL> m_bFullScreen{FALSE};
};
