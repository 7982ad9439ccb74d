// The viewer's TCP connection to one video server.
//
// One client serves one connection attempt: Create (opens the socket and
// starts the receive thread), Connect (blocking; then the socket turns
// non-blocking), any number of Send, Close, delete. The receive thread hands
// every chunk it reads (at most 10240 bytes) to the owning link's OnReceive,
// on its own thread, and ends silently when the server closes. It reads
// nothing until Connect has succeeded: an unconnected socket looks readable
// on this platform. Close, on the user-interface thread only, asks the
// thread to end, waits for it (at most about a second plus a running
// OnReceive) and closes the socket once.
#pragma once

#include <atomic>

#include "platform/base/cstring.h"
#include "platform/base/win_types.h"

class CServerLink;

class CTCPClient_CE {
public:
    CTCPClient_CE();
    virtual ~CTCPClient_CE();
    CTCPClient_CE(const CTCPClient_CE&) = delete;
    CTCPClient_CE& operator=(const CTCPClient_CE&) = delete;

    BOOL Create(CServerLink* link, const CStringW& host, int port);
    BOOL Connect();
    // Sends all bytes; a socket error (would-block included) writes
    // "Socket error\n", closes the client and returns FALSE.
    BOOL Send(const char* data, int length);
    // TRUE when an open socket was closed without error.
    BOOL Close();

    static DWORD ReceiveThreadProc(LPVOID client);

    static constexpr int kReceiveChunk = 10240;

private:
    CStringW m_strHost;
    int m_nPort = 0;
    int m_socket = -1;
    HANDLE m_hStopEvent = nullptr;
    HANDLE m_hThread = nullptr;
    CServerLink* m_pLink = nullptr;
    // Set once Connect has succeeded; until then the receive thread only
    // watches the stop event.
    std::atomic<bool> m_bConnected{false};
};
