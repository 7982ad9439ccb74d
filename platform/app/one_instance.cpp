// The one-instance rule: a second start of a handheld program raises the
// first instead of running.
#include "platform/app/one_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/window/detail/window_system.h"
#include "platform/window/wnd.h"

namespace plat {

namespace {

// 64-bit FNV-1a: the identity's name must fit a socket address.
std::uint64_t Fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

socklen_t InstanceAddress(const std::string& identity, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    char name[64];
    const int n = std::snprintf(name, sizeof name, "plat-instance-%016llx",
                                static_cast<unsigned long long>(Fnv1a(identity)));
    // Abstract namespace: the first byte of the path is 0.
    std::memcpy(addr.sun_path + 1, name, static_cast<size_t>(n));
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// The running instance's answer: 'Y' when it has a shown top-level window
// (then raised by its user-interface thread), 'N' otherwise.
void AnswerLoop(int listener) {
    const std::atomic<bool>& stop = TheWindowSystem().instance.stop;
    while (!stop) {
        const int c = accept(listener, nullptr, nullptr);
        if (c < 0) {
            if (stop)
                return;
            continue;
        }
        char request = 0;
        if (recv(c, &request, 1, 0) == 1) {
            bool found = false;
            {
                WindowSystem& ws = TheWindowSystem();
                std::lock_guard<std::mutex> hold(ws.screenLock);
                for (WindowRecord* t : ws.topLevels) {
                    if (t->alive && (t->style & WS_VISIBLE) != 0 && !t->topmost) {
                        found = true;
                        break;
                    }
                }
            }
            if (found)
                PostMessage(nullptr, kRaiseInstanceMessage, 0, 0);
            const char answer = found ? 'Y' : 'N';
            send(c, &answer, 1, MSG_NOSIGNAL);
        }
        close(c);
    }
}

}  // namespace

bool ClaimSingleInstance(const std::string& identity, int tries, int intervalMs) {
    sockaddr_un addr;
    const socklen_t len = InstanceAddress(identity, addr);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return true;  // no way to tell: run
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(s, 4) == 0) {
        WindowSystem::Instance& held = TheWindowSystem().instance;
        if (held.socket >= 0) {
            // A process holds one identity; a free one lets it run.
            close(s);
            return true;
        }
        held.socket = s;
        held.stop = false;
        held.answering = std::thread(AnswerLoop, s);
        return true;
    }
    close(s);
    for (int i = 0; i < tries; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
        const int c = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (c < 0)
            continue;
        char answer = 0;
        const char request = 'R';
        if (connect(c, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
            send(c, &request, 1, MSG_NOSIGNAL) == 1 && recv(c, &answer, 1, 0) == 1 &&
            answer == 'Y') {
            close(c);
            return false;
        }
        close(c);
    }
    return true;
}

void ReleaseSingleInstance() {
    WindowSystem::Instance& held = TheWindowSystem().instance;
    if (held.socket < 0)
        return;
    held.stop = true;
    shutdown(held.socket, SHUT_RDWR);
    if (held.answering.joinable())
        held.answering.join();
    close(held.socket);
    held.socket = -1;
}

}  // namespace plat
