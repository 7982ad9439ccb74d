// The reports of the server link on their way from the link's receive
// thread to the user-interface thread.
//
// The receive thread must never wait for the user-interface thread, and a
// message posted to a window that is gone is dropped with whatever it
// carries. So the reports travel by value in this queue, which the main
// dialog owns, and the posted message that wakes the user-interface thread
// carries nothing: a report nobody handles is freed with the queue.
//
// Each report names the link that made it by the link's serial number, so
// that the dialog can tell reports of a link it has since closed or
// replaced from those of its current link, also when a new link was given
// the address of a deleted one.
//
// Threads: Push on the receive thread, Pop on the user-interface thread.
// The lock is held only to put a report in or take one out, never while
// one is handled, so a push waits for nothing but that.
#pragma once

#include <deque>
#include <mutex>

#include "serverlink/server_protocol.h"

struct LinkReport {
    enum class Kind { Status, DeviceInfo, StreamFormat, VideoFrame };

    Kind kind = Kind::Status;
    unsigned serial = 0;  // of the link that made it
    int code = 0;         // Status: the status code
    int keyFrame = 0;     // VideoFrame: the key-frame flag
    int length = 0;       // VideoFrame: the frame's length in bytes
    DeviceInfo device{};
    StreamFormatInfo format{};
};

class LinkReportQueue {
public:
    // Receive thread.
    void Push(const LinkReport& report);
    // The oldest report; false when none is waiting.
    bool Pop(LinkReport* report);

private:
    std::mutex m_lock;
    std::deque<LinkReport> m_reports;
};
