/*
 * Formats the stream information line from a channel number and the stream format.
 */
#include "viewer/stream_info_text.h"

CString StreamInfoText(int nChannel, const StreamFormatInfo& info, StreamInfoForm form) {
    const wchar_t* format = form == StreamInfoForm::kArrived ? L"CH=%d,FPS=%d,Size=%dx%d,Rate=%dkb"
                                                             : L"CH=%d,FPS=%d,Size=%d*%d,Rate=%dkb";
    // 1999999 gives 1999. A rate with the top bit set counts as large, not negative: 2147483648
    // gives 2147483, which still fits the %d.
    const unsigned kilobits = static_cast<unsigned>(info.bitRate) / 1000u;
    CString text;
    text.Format(format, nChannel + 1, static_cast<int>(info.frameRate),
                static_cast<int>(info.width), static_cast<int>(info.height),
                static_cast<int>(kilobits));
    return text;
}
