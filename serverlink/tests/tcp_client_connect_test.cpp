// A connect interrupted by a signal: the handshake goes on without the
// caller, and Connect must end with its outcome, not with a second
// connect's complaint that one is already in progress.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "serverlink/server_link.h"
#include "serverlink/tcp_client_ce.h"
#include "serverlink/tests/link_test_support.h"

namespace {

std::atomic<int> g_signals{0};

void CountSignal(int) {
    g_signals.fetch_add(1);
}

// A handler without SA_RESTART for the life of the object.
class InterruptingSignal {
public:
    InterruptingSignal() {
        struct sigaction sa {};
        sa.sa_handler = &CountSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(SIGUSR1, &sa, &m_old);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &m_old, nullptr); }

private:
    struct sigaction m_old {};
};

TEST(TcpClientConnect, ASignalDuringTheHandshakeDoesNotFailTheConnect) {
    // A listener whose queue is full drops the next handshake's first
    // packet; the client's connect then waits for the system to send it
    // again (after about a second), and the signal comes meanwhile.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof addr;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    InterruptingSignal signal;
    g_signals = 0;
    linktest::RecordingNotify notify;
    CServerLink link(&notify);
    CTCPClient_CE client;
    ASSERT_TRUE(client.Create(&link, L"127.0.0.1", ntohs(addr.sin_port)));
    std::atomic<int> connected{-1};
    const auto start = std::chrono::steady_clock::now();
    std::thread connecting([&] { connected = client.Connect(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(connected.load(), -1) << "the connect did not wait for the handshake";
    pthread_kill(connecting.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Room in the queue: the packet sent again gets through.
    const int first = ::accept(listener, nullptr, nullptr);
    connecting.join();
    EXPECT_EQ(g_signals.load(), 1);
    EXPECT_EQ(connected.load(), TRUE);
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    // The connection is the client's: what it sends arrives.
    const int second = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(second, 0);
    EXPECT_TRUE(client.Send("ping", 4));
    char got[4] = {};
    EXPECT_EQ(::recv(second, got, sizeof got, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(got, 4), "ping");
    EXPECT_TRUE(client.Close());
    for (int fd : {second, first, filler, listener})
        ::close(fd);
}

}  // namespace
