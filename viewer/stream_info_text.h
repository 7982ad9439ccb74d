// The stream information the status strip shows: channel, frame rate,
// picture size and bit rate of the last stream format.
//
// The two forms differ only in the sign between width and height: 'x'
// when a stream format arrives, '*' when the text comes back after a
// camera command or a snapshot. The bit rate is shown in kilobits, divided
// by 1000 as an unsigned number with the fraction dropped.
#pragma once

#include "platform/base/cstring.h"
#include "serverlink/server_protocol.h"

enum class StreamInfoForm {
    kArrived,   // "CH=%d,FPS=%d,Size=%dx%d,Rate=%dkb"
    kRestored,  // "CH=%d,FPS=%d,Size=%d*%d,Rate=%dkb"
};

// nChannel: 0-based; the text shows it 1-based.
CString StreamInfoText(int nChannel, const StreamFormatInfo& info, StreamInfoForm form);
