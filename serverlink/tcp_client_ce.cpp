#include "serverlink/tcp_client_ce.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/code_page.h"
#include "platform/base/debug_output.h"
#include "platform/threads/kernel_object.h"
#include "serverlink/server_link.h"

namespace {

// How often the thread looks at the stop event while the connection is not
// made yet; short, so that the first answer of the server is not held back.
constexpr DWORD kUnconnectedPollMs = 20;

// Connects the blocking socket; true once the connection is made. A signal
// that interrupts connect() does not stop the handshake, and a second
// connect() may fail at once (EALREADY, as POSIX has it) while the first
// goes on; so the wait goes on in poll until the socket is writable, and
// SO_ERROR tells how the handshake ended. No time-out of its own: the
// system's connect time-out ends a handshake that never completes.
bool ConnectSocket(int fd, const sockaddr_in& addr) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
        return true;
    }
    if (errno != EINTR) {
        return false;
    }
    pollfd pfd{fd, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&pfd, 1, -1);
    } while (ready < 0 && errno == EINTR);
    int error = 0;
    socklen_t length = sizeof error;
    return ready > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

}  // namespace

CTCPClient_CE::CTCPClient_CE() {
    m_hStopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

CTCPClient_CE::~CTCPClient_CE() {
    Close();
    if (m_hStopEvent != nullptr)
        CloseHandle(m_hStopEvent);
}

BOOL CTCPClient_CE::Create(CServerLink* link, const CStringW& host, int port) {
    m_pLink = link;
    m_strHost = host;
    m_nPort = port;
    ResetEvent(m_hStopEvent);
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_socket < 0) {
        m_socket = -1;
        return FALSE;
    }
    m_hThread = CreateThread(nullptr, 0, &CTCPClient_CE::ReceiveThreadProc, this, 0, nullptr);
    if (m_hThread == nullptr) {
        ::close(m_socket);
        m_socket = -1;
        return FALSE;
    }
    return TRUE;
}

BOOL CTCPClient_CE::Connect() {
    if (m_socket < 0)
        return FALSE;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(m_nPort & 0xFFFF));
    const std::string host = plat::WideToAnsi(std::wstring_view(m_strHost.GetString()));
    in_addr_t ip = inet_addr(host.c_str());
    if (ip == INADDR_NONE) {
        // The first IPv4 address of the name's lookup; getaddrinfo rather
        // than gethostbyname, which is not safe beside other threads.
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
            return FALSE;
        ip = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
        freeaddrinfo(found);
    }
    addr.sin_addr.s_addr = ip;
    if (!ConnectSocket(m_socket, addr))
        return FALSE;
    const int flags = fcntl(m_socket, F_GETFL, 0);
    fcntl(m_socket, F_SETFL, flags | O_NONBLOCK);
    m_bConnected.store(true, std::memory_order_release);
    return TRUE;
}

BOOL CTCPClient_CE::Send(const char* data, int length) {
    if (length <= 0)
        return TRUE;
    int sent = 0;
    for (;;) {
        const ssize_t n =
            ::send(m_socket, data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n < 0) {
            OutputDebugStringW(L"Socket error\n");
            Close();
            return FALSE;
        }
        sent += static_cast<int>(n);
        if (sent >= length)
            return TRUE;
        Sleep(1000);
    }
}

BOOL CTCPClient_CE::Close() {
    SetEvent(m_hStopEvent);
    if (m_hThread != nullptr) {
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    m_bConnected.store(false, std::memory_order_release);
    if (m_socket < 0)
        return FALSE;
    const int r = ::close(m_socket);
    m_socket = -1;
    return r == 0 ? TRUE : FALSE;
}

DWORD CTCPClient_CE::ReceiveThreadProc(LPVOID param) {
    auto* self = static_cast<CTCPClient_CE*>(param);
    char buffer[kReceiveChunk];
    if (WaitForSingleObject(self->m_hStopEvent, 0) == WAIT_OBJECT_0)
        return 0;
    for (;;) {
        if (!self->m_bConnected.load(std::memory_order_acquire)) {
            // Not connected (yet, or never): the socket's state means
            // nothing; only the stop event counts.
            if (WaitForSingleObject(self->m_hStopEvent, kUnconnectedPollMs) == WAIT_OBJECT_0)
                return 0;
            continue;
        }
        // poll rather than select: a descriptor number above FD_SETSIZE would
        // make select write outside its set.
        pollfd pfd{self->m_socket, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, 1000);
        if (ready < 0 && errno != EINTR) {
            OutputDebugStringW(L"Socket error\n");
            return 0;
        }
        if (ready > 0) {
            const ssize_t n = ::recv(self->m_socket, buffer, sizeof buffer, 0);
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    OutputDebugStringW(L"Socket error\n");
                    return 0;
                }
            } else if (n == 0) {
                return 0;
            } else if (self->m_pLink != nullptr) {
                self->m_pLink->OnReceive(buffer, static_cast<int>(n));
            }
        }
        if (WaitForSingleObject(self->m_hStopEvent, 0) == WAIT_OBJECT_0)
            return 0;
    }
}
