// The listener of a server link.
//
// Every call arrives on the link's receive thread, one at a time, in the
// order of the records. A call must return without waiting for the
// user-interface thread (which may be waiting in CServerLink::Disconnect for
// the receive thread to end) and must neither call into the link nor delete
// it. The frame bytes of OnVideoData are valid only until it returns.
#pragma once

#include "serverlink/server_protocol.h"

class CServerNotify {
public:
    virtual void OnStatus(int code) = 0;
    virtual void OnDeviceInfo(DeviceInfo info) = 0;
    virtual void OnStreamFormat(StreamFormatInfo info) = 0;
    // data/length: one Annex B frame inside the link's buffer; keyFrame is 1
    // for a key frame. The other three arguments are always 0 from the link.
    virtual void OnVideoData(int reserved0, const void* data, int length, int reserved1,
                             int reserved2, int keyFrame) = 0;

protected:
    // The listener is never deleted through this interface.
    ~CServerNotify() = default;
};
