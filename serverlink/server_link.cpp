/*
 * Turns the bytes of one server connection into reports to the listener, and user commands into
 * requests. OnReceive stores each chunk in m_recvBuf and calls ParseMessage until no complete
 * message is left. ParseMessage walks the records of a message and passes them to DispatchRecord,
 * which reports to m_pNotify directly or through VersionTest and the Handle methods. Requests are
 * built in the single m_sendBuf, share the m_nSequence counter and leave through SendRequest. The
 * mode stored by Login also decides how incoming version and video records are judged.
 */
#include "serverlink/server_link.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/base/code_page.h"
#include "platform/base/debug_output.h"
#include "serverlink/tcp_client_ce.h"

CServerLink::CServerLink(CServerNotify* notify) : m_pNotify(notify) {}

CServerLink::~CServerLink() {
    // The owner disconnects first; this only keeps a forgotten client from
    // outliving its link with a thread that still calls into it.
    if (m_pClient != nullptr) {
        m_pClient->Close();
        delete m_pClient;
        m_pClient = nullptr;
    }
}

// An empty address returns before the old client is touched, so a running connection survives it.
// With any other address the old client is closed and deleted first, so the link holds at most
// one.
BOOL CServerLink::Connect(const CStringW& address, int port) {
    if (address.IsEmpty())
        return FALSE;
    if (m_pClient != nullptr) {
        m_pClient->Close();
        delete m_pClient;
        m_pClient = nullptr;
    }
    m_pClient = new (std::nothrow) CTCPClient_CE();
    if (m_pClient == nullptr)
        return FALSE;
    if (!m_pClient->Create(this, address, port))
        return FALSE;
    return m_pClient->Connect();
}

// Without a client the request is dropped silently, yet its sequence number is used up, because
// the callers increment m_nSequence while building the message.
void CServerLink::SendRequest(int length) {
    if (m_pClient != nullptr)
        m_pClient->Send(reinterpret_cast<const char*>(m_sendBuf), length);
}

void CServerLink::Login(const CStringW& user, const CStringW& password, int channel, int mode) {
    OutputDebugStringW(L"Login to server\n");
    // Stored before the message goes out, so that the receive thread already judges the server's
    // answers in the new mode.
    m_nMode.store(mode);
    const std::string userAnsi = plat::WideToAnsi(std::wstring_view(user.GetString()));
    std::string passwordAnsi = plat::WideToAnsi(std::wstring_view(password.GetString()));
    const int length = BuildLoginMessage(m_sendBuf, m_nSequence++, m_nMode.load(), userAnsi,
                                         passwordAnsi, channel);
    // The clear password is not left behind in memory longer than needed.
    std::fill(passwordAnsi.begin(), passwordAnsi.end(), '\0');
    SendRequest(length);
}

void CServerLink::SendPtzCommand(int channel, int command) {
    OutputDebugStringW(L"Send PTZ command to server\n");
    SendRequest(BuildPtzRequest(m_sendBuf, m_nSequence++, m_nMode.load(), channel, command));
}

void CServerLink::SendChannelCommand(int currentChannel, int newChannel) {
    OutputDebugStringW(L"Send channel command to server\n");
    SendRequest(BuildChannelRequest(m_sendBuf, m_nSequence++, currentChannel, newChannel));
}

void CServerLink::Disconnect() {
    if (m_pClient != nullptr) {
        m_pClient->Close();
        delete m_pClient;
        m_pClient = nullptr;
    }
    // Cleared only after the client is closed, because the receive thread reads this pointer
    // without a lock. Only the constructor sets it, so a link that has been disconnected once
    // reports nothing more.
    m_pNotify = nullptr;
}

void CServerLink::OnReceive(const char* data, int length) {
    if (length <= 0)
        return;
    const BYTE* in = reinterpret_cast<const BYTE*>(data);
    size_t left = static_cast<size_t>(length);
    BYTE* const bufEnd = m_recvBuf + kRecvBufSize;
    while (left > 0) {
        // While m_nSkip is above zero the buffer holds no pending bytes, so the dropped ones can
        // bypass it entirely.
        if (m_nSkip > 0) {
            const size_t drop = std::min<size_t>(left, m_nSkip);
            m_nSkip -= static_cast<DWORD>(drop);
            in += drop;
            left -= drop;
            continue;
        }
        // Moves the pending bytes to the front when the chunk does not fit behind them: with
        // 150000 pending at offset 45000, only 5000 bytes are free for a chunk of 10240.
        // Afterwards at least one byte is free, since ParseMessage never leaves a full buffer
        // pending, so the loop always advances.
        if (left > static_cast<size_t>(bufEnd - m_pRecvEnd)) {
            const size_t pending = static_cast<size_t>(m_pRecvEnd - m_pRecvPos);
            std::memmove(m_recvBuf, m_pRecvPos, pending);
            m_pRecvPos = m_recvBuf;
            m_pRecvEnd = m_recvBuf + pending;
        }
        const size_t take = std::min(left, static_cast<size_t>(bufEnd - m_pRecvEnd));
        std::memcpy(m_pRecvEnd, in, take);
        m_pRecvEnd += take;
        in += take;
        left -= take;
        while (ParseMessage()) {
        }
    }
}

BOOL CServerLink::ParseMessage() {
    const size_t buffered = static_cast<size_t>(m_pRecvEnd - m_pRecvPos);
    if (buffered < sizeof(MsgHeader))
        return FALSE;
    const DWORD n = ReadCount(m_pRecvPos);
    // Such a count has no room for the sequence number. The step is 4 to 7 bytes, within the 8
    // known to be buffered, and TRUE lets parsing go on behind it.
    if (n < 4) {
        m_pRecvPos += n + 4;
        return TRUE;
    }
    if (n > kMaxMessageCount) {
        // Never complete in this buffer: drop what has come of it and the
        // rest as it arrives, then go on with the message behind it.
        const size_t total = size_t(n) + 4;
        // A count of 300000 with 10240 bytes buffered leaves 300004 - 10240 = 289764 to skip. At
        // least 8 bytes are buffered here, so even the largest count gives a value that fits a
        // DWORD.
        m_nSkip = static_cast<DWORD>(total - buffered);
        m_pRecvPos = m_pRecvEnd;
        return FALSE;
    }
    if (buffered < size_t(n) + 4)
        return FALSE;

    const BYTE* p = m_pRecvPos + sizeof(MsgHeader);
    size_t rest = n - 4;
    while (rest >= sizeof(TlvHeader)) {
        const WORD type = ReadLe16(p);
        const WORD length = ReadLe16(p + 2);
        // A record that claims more than the message still holds ends the walk; the records before
        // it have already been dispatched.
        if (size_t(4) + length > rest)
            break;
        DispatchRecord(type, p + 4, length);
        p += 4 + length;
        rest -= 4 + size_t(length);
    }
    // Advances by the announced count, not by the records read, so a malformed record cannot shift
    // the start of the next message. It comes after the dispatch because the payload pointers lead
    // into these bytes.
    m_pRecvPos += size_t(n) + 4;
    return TRUE;
}

void CServerLink::VersionTest(WORD major) {
    const int mode = m_nMode.load();
    if (major < 5) {
        if (mode != LOGIN_MODE_V37 && m_pNotify != nullptr)
            m_pNotify->OnStatus(STATUS_OLD_PROTOCOL);
    } else {
        if (mode != LOGIN_MODE_V5 && m_pNotify != nullptr)
            m_pNotify->OnStatus(STATUS_NEW_PROTOCOL);
    }
}

void CServerLink::DispatchRecord(WORD type, const BYTE* payload, unsigned length) {
    const int mode = m_nMode.load();
    auto video = [&](int key) {
        if (m_pNotify != nullptr)
            m_pNotify->OnVideoData(0, payload, static_cast<int>(length), 0, 0, key);
    };
    switch (type) {
        case TLV_T_VERSION_REQUEST:
        case TLV_T_VERSION_ANSWER:
            if (length >= 2)
                VersionTest(ReadLe16(payload));
            break;
        case TLV_T_LOGIN_ANSWER:
            OutputDebugStringW(L"TLV_T_LOGIN_ANSWER\n");
            HandleLoginAnswer(payload, length);
            break;
        case TLV_T_DVS_INFO_REQUEST:
            OutputDebugStringW(L"TLV_T_DVS_INFO_REQUEST\n");
            HandleDeviceInfo(payload, length);
            break;
        case TLV_T_DVS_INFO_ANSWER:
            HandleDeviceInfo(payload, length);
            break;
        case TLV_T_STREAM_FORMAT_INFO_199:
        case TLV_T_STREAM_FORMAT_INFO:
        case TLV_T_STREAM_FORMAT_INFO_201:
        case TLV_T_STREAM_FORMAT_INFO_203:
            plat::DebugPrintfW(L"TLV_T_STREAM_FORMAT_INFO:%d\n", int(type));
            HandleStreamFormat(payload, length);
            break;
        case TLV_T_VIDEO_KEY_FRAME:
        case TLV_T_VIDEO_KEY_FRAME_EX:
            video(1);
            break;
        case TLV_T_VIDEO_FRAME_EX:
            video(0);
            break;
        case TLV_T_VIDEO_FRAME_INFO_EX:
            // Type 101 is a frame except in the old mode, where it is only logged; type 102 is a
            // frame in the old mode alone and is otherwise ignored.
            if (mode == LOGIN_MODE_V37)
                OutputDebugStringW(L"TLV_T_VIDEO_FRAME_INFO_EX\n");
            else
                video(0);
            break;
        case TLV_T_VIDEO_FRAME:
            if (mode == LOGIN_MODE_V37)
                video(0);
            break;
        case TLV_T_CONTROL_ANSWER:
            OutputDebugStringW(L"TLV_T_CONTROL_ANSWER\n");
            break;
        case TLV_T_CHANNLE_ANSWER:
            OutputDebugStringW(L"TLV_T_CHANNLE_ANSWER\n");
            break;
        case TLV_T_PHONE_INFO_ANSWER:
            OutputDebugStringW(L"TLV_T_PHONE_INFO_ANSWER\n");
            break;
        case 97:
        case 98:
        case 99:
            break;
        default:
            plat::DebugPrintfW(L"Unknow command:%d\n", int(type));
            break;
    }
}

void CServerLink::HandleLoginAnswer(const BYTE* payload, unsigned length) {
    if (length < 4)
        return;
    if (ReadLe16(payload) == 1) {
        OutputDebugStringW(L"Login succeed\n");
        if (m_pNotify != nullptr)
            m_pNotify->OnStatus(STATUS_LOGIN_SUCCEED);
    } else {
        OutputDebugStringW(L"Login failed\n");
        if (m_pNotify != nullptr)
            m_pNotify->OnStatus(STATUS_LOGIN_FAIL);
    }
}

void CServerLink::HandleDeviceInfo(const BYTE* payload, unsigned length) {
    // A short payload is dropped without a report; of a longer one only the first 72 bytes are
    // used.
    if (length < sizeof(DeviceInfo))
        return;
    DeviceInfo info;
    std::memcpy(&info, payload, sizeof info);
    if (m_pNotify != nullptr)
        m_pNotify->OnDeviceInfo(info);
}

void CServerLink::HandleStreamFormat(const BYTE* payload, unsigned length) {
    if (length < sizeof(StreamFormatInfo))
        return;
    StreamFormatInfo info;
    std::memcpy(&info, payload, sizeof info);
    if (m_pNotify != nullptr) {
        // A stream format counts as proof of a successful login, so the listener can get this
        // status without a login answer, or more than once.
        m_pNotify->OnStatus(STATUS_LOGIN_SUCCEED);
        m_pNotify->OnStreamFormat(info);
    }
}
