// The viewer's connection to one video server at the level of messages.
//
// The link owns its TCP client, sends the login, PTZ and channel requests,
// reassembles the bytes the client's receive thread delivers into whole
// messages and reports their records to the listener, judged in the login
// mode of the moment. The owner's order of calls: construct, Connect, Login
// when Connect returned TRUE, any number of SendPtzCommand and (old mode)
// SendChannelCommand, Disconnect, delete. After Disconnect returns no report
// of this link arrives any more.
//
// Threads: the constructor, Connect, the requests, Disconnect and the
// destructor run on the user-interface thread; OnReceive, ParseMessage, the
// handlers and every report on the receive thread. The receive buffer and
// its positions belong to the receive thread; m_nMode is the one field both
// touch, hence atomic.
#pragma once

#include <atomic>
#include <cstddef>

#include "platform/base/cstring.h"
#include "platform/base/win_types.h"
#include "serverlink/server_notify.h"
#include "serverlink/server_protocol.h"

class CTCPClient_CE;

class CServerLink {
public:
    static constexpr int kRecvBufSize = 200000;
    static constexpr int kSendBufSize = 40000;
    // The largest count a message may announce and still fit the buffer.
    static constexpr DWORD kMaxMessageCount = kRecvBufSize - 4;

    explicit CServerLink(CServerNotify* notify);
    ~CServerLink();
    CServerLink(const CServerLink&) = delete;
    CServerLink& operator=(const CServerLink&) = delete;

    BOOL Connect(const CStringW& address, int port);
    void Login(const CStringW& user, const CStringW& password, int channel, int mode);
    void SendPtzCommand(int channel, int command);
    void SendChannelCommand(int currentChannel, int newChannel);
    void Disconnect();

    // Receive thread: appends one chunk and dispatches every complete message.
    void OnReceive(const char* data, int length);
    // Dispatches the first buffered message when it is complete; FALSE when
    // there is nothing (more) to do until further bytes arrive.
    BOOL ParseMessage();

    void HandleLoginAnswer(const BYTE* payload, unsigned length);
    void HandleDeviceInfo(const BYTE* payload, unsigned length);
    void HandleStreamFormat(const BYTE* payload, unsigned length);

    // For tests and benchmarks: where the undispatched bytes lie.
    std::ptrdiff_t RecvPosOffset() const { return m_pRecvPos - m_recvBuf; }
    std::ptrdiff_t RecvEndOffset() const { return m_pRecvEnd - m_recvBuf; }
    int Mode() const { return m_nMode.load(); }

private:
    void DispatchRecord(WORD type, const BYTE* payload, unsigned length);
    void VersionTest(WORD major);
    void SendRequest(int length);

    DWORD m_nSequence = 0;
    std::atomic<int> m_nMode{LOGIN_MODE_V5};
    BYTE m_recvBuf[kRecvBufSize];
    BYTE* m_pRecvEnd = m_recvBuf;
    BYTE* m_pRecvPos = m_recvBuf;
    BYTE m_sendBuf[kSendBufSize];
    CServerNotify* m_pNotify = nullptr;
    CTCPClient_CE* m_pClient = nullptr;
    // Bytes of a message too large for the buffer that are still to come;
    // they are dropped as they arrive, and the message behind it is read.
    DWORD m_nSkip = 0;
};
