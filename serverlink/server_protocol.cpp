/*
 * Assembles the login, PTZ and channel requests in the caller's buffer. PutHeader and PutTlv
 * return the position behind what they wrote, so each builder works from front to back and then
 * copies in a payload structure. The buffer size is not checked here.
 */
#include "serverlink/server_protocol.h"

#include <algorithm>
#include <cstring>

namespace {

BYTE* PutHeader(BYTE* out, DWORD count, DWORD sequence) {
    WriteCount(out, count);
    std::memcpy(out + 4, &sequence, 4);
    return out + sizeof(MsgHeader);
}

BYTE* PutTlv(BYTE* p, WORD type, WORD length) {
    const TlvHeader h{type, length};
    std::memcpy(p, &h, sizeof h);
    return p + sizeof h;
}

// Cuts long text but adds no padding, so the field must be zeroed beforehand, as the info{}
// initialisers do.
void PutText(BYTE* field, size_t width, std::string_view text) {
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

}  // namespace

int BuildLoginMessage(BYTE* out, DWORD sequence, int mode, std::string_view userAnsi,
                      std::string_view passwordAnsi, int channel) {
    const bool old = mode == LOGIN_MODE_V37;
    const WORD payload = old ? sizeof(LoginInfoOld) : sizeof(LoginInfo);
    // Header 8, version record 4 + 4, login record 4 + 68 or 4 + 56: 88 or 76 bytes. The count
    // leaves out its own 4 bytes, giving 84 or 72.
    const int total = old ? kLoginMessageSizeV37 : kLoginMessageSizeV5;
    BYTE* p = PutHeader(out, DWORD(total - 4), sequence);
    p = PutTlv(p, TLV_T_VERSION_ANSWER, sizeof(VersionInfo));
    const VersionInfo version = old ? VersionInfo{3, 7} : VersionInfo{5, 0};
    std::memcpy(p, &version, sizeof version);
    p += sizeof version;
    p = PutTlv(p, TLV_T_LOGIN_REQUEST, payload);
    if (old) {
        LoginInfoOld info{};
        PutText(info.userName, sizeof info.userName, userAnsi);
        PutText(info.password, sizeof info.password, passwordAnsi);
        info.one = 1;
        info.channel = BYTE(channel);
        std::memcpy(p, &info, sizeof info);
    } else {
        LoginInfo info{};
        PutText(info.userName, sizeof info.userName, userAnsi);
        PutText(info.password, sizeof info.password, passwordAnsi);
        // Channel 3 gives 8. The range test also keeps the shift defined, which it is not for
        // negative numbers or 32 and above.
        info.channelMask = (channel >= 0 && channel <= 31) ? (DWORD(1) << channel) : 0;
        info.one = 1;
        std::memcpy(p, &info, sizeof info);
    }
    return total;
}

int BuildPtzRequest(BYTE* out, DWORD sequence, int mode, int channel, int command) {
    BYTE* p = PutHeader(out, kRequestMessageSize - 4, sequence);
    p = PutTlv(p, TLV_T_CONTROL_REQUEST, sizeof(ControlRequest));
    ControlRequest r{};
    r.one = 1;
    // Channel 3 travels as 4, or as 3 in the old mode; only the low eight bits are kept.
    r.channel = BYTE(mode == LOGIN_MODE_V37 ? channel : channel + 1);
    r.command = BYTE(command);
    std::memcpy(p, &r, sizeof r);
    return kRequestMessageSize;
}

int BuildChannelRequest(BYTE* out, DWORD sequence, int currentChannel, int newChannel) {
    BYTE* p = PutHeader(out, kRequestMessageSize - 4, sequence);
    p = PutTlv(p, TLV_T_CHANNLE_REQUEST, sizeof(ChannelRequest));
    ChannelRequest r{};
    r.currentChannel = BYTE(currentChannel);
    r.newChannel = BYTE(newChannel);
    std::memcpy(p, &r, sizeof r);
    return kRequestMessageSize;
}
