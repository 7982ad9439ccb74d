// The video server protocol: messages of type-length-value records over TCP.
//
// A message is a MsgHeader (count big-endian: the bytes after the count
// field; sequence number little-endian) followed by records, each a
// TlvHeader (type and payload length, little-endian) and its payload, with
// no gaps. Every multi-byte field except the message count is little-endian.
// The records below are the payloads as they travel; the structures are
// packed so that they can be copied to and from the wire as they are.
//
// The three requests the viewer builds (login, PTZ, channel) are assembled by
// the Build* functions into a caller's buffer; their layout is fixed byte for
// byte, see server_protocol.cpp.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/win_types.h"

static_assert(std::endian::native == std::endian::little,
              "the records are copied to and from the wire as they are");

// Record types.
enum : WORD {
    TLV_T_VERSION_REQUEST = 39,
    TLV_T_VERSION_ANSWER = 40,
    TLV_T_LOGIN_REQUEST = 41,
    TLV_T_LOGIN_ANSWER = 42,
    TLV_T_CONTROL_REQUEST = 51,
    TLV_T_CONTROL_ANSWER = 52,
    TLV_T_CHANNLE_REQUEST = 64,
    TLV_T_CHANNLE_ANSWER = 65,
    TLV_T_DVS_INFO_REQUEST = 70,
    TLV_T_DVS_INFO_ANSWER = 71,
    TLV_T_PHONE_INFO_ANSWER = 73,
    TLV_T_VIDEO_KEY_FRAME = 100,
    TLV_T_VIDEO_FRAME_INFO_EX = 101,
    TLV_T_VIDEO_FRAME = 102,
    TLV_T_VIDEO_KEY_FRAME_EX = 104,
    TLV_T_VIDEO_FRAME_EX = 112,
    // The stream-format record comes under four type numbers.
    TLV_T_STREAM_FORMAT_INFO = 200,
    TLV_T_STREAM_FORMAT_INFO_199 = 199,
    TLV_T_STREAM_FORMAT_INFO_201 = 201,
    TLV_T_STREAM_FORMAT_INFO_203 = 203,
};

// Login modes: which of the two protocol generations a login speaks.
enum : int {
    LOGIN_MODE_V5 = 0,   // version 5.0 login, channel as a bit mask
    LOGIN_MODE_V37 = 1,  // version 3.7 login, for servers whose major version is below 5
};

// Status codes reported through CServerNotify::OnStatus.
enum : int {
    STATUS_LOGIN_SUCCEED = 4,
    STATUS_LOGIN_FAIL = 5,
    STATUS_OLD_PROTOCOL = 9,
    STATUS_NEW_PROTOCOL = 10,
};

// PTZ command codes (the command byte of a PTZ request).
enum : int {
    PTZ_STOP = 0,
    PTZ_ZOOM_OUT = 5,
    PTZ_ZOOM_IN = 6,
    PTZ_FOCUS_ADD = 7,
    PTZ_FOCUS_SUB = 8,
    PTZ_UP = 9,
    PTZ_DOWN = 10,
    PTZ_LEFT = 11,
    PTZ_RIGHT = 12,
    PTZ_IRIS_ADD = 13,
    PTZ_IRIS_SUB = 14,
};

#pragma pack(push, 1)

struct MsgHeader {
    BYTE count[4];  // big-endian
    DWORD sequence;
};
static_assert(sizeof(MsgHeader) == 8);

struct TlvHeader {
    WORD type;
    WORD length;  // payload bytes, the header not counted
};
static_assert(sizeof(TlvHeader) == 4);

struct VersionInfo {
    WORD major;
    WORD minor;
};
static_assert(sizeof(VersionInfo) == 4);

struct LoginAnswer {
    WORD result;  // 1: accepted, anything else: refused
    WORD reserved;
};
static_assert(sizeof(LoginAnswer) == 4);

struct LoginInfo {
    BYTE reserved0;
    BYTE userName[32];  // ANSI bytes, zero-filled, no terminator of its own
    BYTE password[16];
    BYTE reserved1[3];
    DWORD reserved2;
    DWORD reserved3;
    DWORD channelMask;  // bit number channel; 0 for a channel outside 0..31
    BYTE one;           // always 1
    BYTE reserved4;
    WORD reserved5;
};
static_assert(sizeof(LoginInfo) == 68);

struct LoginInfoOld {
    BYTE userName[32];
    BYTE password[16];
    DWORD one;  // always 1
    BYTE reserved0;
    BYTE channel;  // 0-based
    WORD reserved1;
};
static_assert(sizeof(LoginInfoOld) == 56);

struct ControlRequest {  // payload of the PTZ request
    DWORD one;           // always 1
    BYTE channel;        // channel + 1 in LOGIN_MODE_V5, 0-based in LOGIN_MODE_V37
    BYTE command;        // PTZ command code
    WORD reserved;
};
static_assert(sizeof(ControlRequest) == 8);

struct ChannelRequest {
    DWORD reserved0;
    BYTE currentChannel;  // 0-based
    BYTE newChannel;      // 0-based
    WORD reserved1;
};
static_assert(sizeof(ChannelRequest) == 8);

// The server's device information, passed on as received.
struct DeviceInfo {
    BYTE reserved0[68];
    BYTE channelCount;  // number of channels of the server
    BYTE reserved1[3];
};
static_assert(sizeof(DeviceInfo) == 72);

// The format of the stream that follows, passed on as received.
struct StreamFormatInfo {
    BYTE reserved0[8];
    DWORD bitRate;  // bits per second
    WORD width;     // pixels
    WORD height;
    BYTE frameRate;  // frames per second
    BYTE reserved1[23];
};
static_assert(sizeof(StreamFormatInfo) == 40);

#pragma pack(pop)

// Message sizes of the requests.
constexpr int kLoginMessageSizeV5 = 88;
constexpr int kLoginMessageSizeV37 = 76;
constexpr int kRequestMessageSize = 20;
constexpr int kMaxRequestSize = 88;

// Big-endian count and little-endian fields of a message, byte by byte.
inline DWORD ReadCount(const BYTE* p) {
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}
inline void WriteCount(BYTE* p, DWORD n) {
    p[0] = BYTE(n >> 24);
    p[1] = BYTE(n >> 16);
    p[2] = BYTE(n >> 8);
    p[3] = BYTE(n);
}
inline WORD ReadLe16(const BYTE* p) {
    return WORD(p[0] | (p[1] << 8));
}
inline DWORD ReadLe32(const BYTE* p) {
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

// Assemble one request into out (at least kMaxRequestSize bytes) and return
// its length. userAnsi and passwordAnsi are already in the ANSI code page;
// they are cut to their field widths. channel numbers are 0-based.
int BuildLoginMessage(BYTE* out, DWORD sequence, int mode, std::string_view userAnsi,
                      std::string_view passwordAnsi, int channel);
int BuildPtzRequest(BYTE* out, DWORD sequence, int mode, int channel, int command);
int BuildChannelRequest(BYTE* out, DWORD sequence, int currentChannel, int newChannel);
