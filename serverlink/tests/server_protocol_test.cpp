/*
 * Compares the request messages written by the protocol builders with expected bytes spelled out
 * by hand, without any connection. Login() runs the login builder on a pre-filled buffer and
 * returns just the message, and Slice() cuts single fields out of it. Positions count from the
 * start of the message: 8 header bytes, an 8-byte version record and a 4-byte record header put
 * the login payload at 20. The PTZ and channel requests go through two local lambdas and are
 * compared whole.
 */
#include "serverlink/server_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

Bytes Login(int mode, const std::string& user, const std::string& password, int channel,
            DWORD seq = 0) {
    // The 0xEE fill makes stray writes visible, and the 8 spare bytes leave room to detect them
    // even behind a message of the maximum size.
    Bytes b(kMaxRequestSize + 8, 0xEE);
    const int n = BuildLoginMessage(b.data(), seq, mode, user, password, channel);
    // Nothing is written behind the message.
    for (size_t i = static_cast<size_t>(n); i < b.size(); ++i)
        EXPECT_EQ(b[i], 0xEE);
    b.resize(static_cast<size_t>(n));
    return b;
}

Bytes Slice(const Bytes& b, size_t from, size_t count) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                 b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

TEST(ServerProtocol, LoginMessageV5HoldsByteForByte) {
    // The leading count leaves out its own 4 bytes: 0x54 is 84, for a message of 88. The login
    // record's length 0x44 is 68, which is 88 - 20.
    const Bytes m = Login(LOGIN_MODE_V5, "admin", "", 0);
    ASSERT_EQ(m.size(), 88u);
    Bytes expected(88, 0);
    const BYTE head[] = {0x00, 0x00, 0x00, 0x54, 0,    0,    0,    0,    0x28, 0x00,
                         0x04, 0x00, 0x05, 0x00, 0x00, 0x00, 0x29, 0x00, 0x44, 0x00};
    std::copy(std::begin(head), std::end(head), expected.begin());
    const std::string user = "admin";
    // In this layout the name starts one byte into the payload; in the V37 layout it starts at the
    // first byte.
    std::copy(user.begin(), user.end(), expected.begin() + 20 + 1);
    expected[20 + 60] = 0x01;  // mask of channel 0
    expected[20 + 64] = 0x01;
    EXPECT_EQ(m, expected);
}

TEST(ServerProtocol, LoginMessageV37HoldsByteForByte) {
    const Bytes m = Login(LOGIN_MODE_V37, "admin", "", 0);
    ASSERT_EQ(m.size(), 76u);
    Bytes expected(76, 0);
    const BYTE head[] = {0x00, 0x00, 0x00, 0x48, 0,    0,    0,    0,    0x28, 0x00,
                         0x04, 0x00, 0x03, 0x00, 0x07, 0x00, 0x29, 0x00, 0x38, 0x00};
    std::copy(std::begin(head), std::end(head), expected.begin());
    const std::string user = "admin";
    std::copy(user.begin(), user.end(), expected.begin() + 20);
    expected[20 + 48] = 0x01;
    expected[20 + 53] = 0x00;
    EXPECT_EQ(m, expected);
    // The channel byte carries the 0-based number.
    EXPECT_EQ(Login(LOGIN_MODE_V37, "admin", "", 7)[20 + 53], 7);
    // The channel is a single byte here, so 300 is sent as its low 8 bits, 44.
    EXPECT_EQ(Login(LOGIN_MODE_V37, "admin", "", 300)[20 + 53], 300 & 0xFF);
}

// Channel c sets bit c % 8 of mask byte c / 8, so 8 gives 0x01 in the second byte and 31 gives
// 0x80 in the fourth. Outside 0 to 31 the mask stays empty; shifting a 32-bit value by such a
// number would be undefined.
TEST(ServerProtocol, ChannelMaskOfTheV5Login) {
    struct Case {
        int channel;
        Bytes mask;
    } cases[] = {
        {0, {0x01, 0, 0, 0}}, {1, {0x02, 0, 0, 0}}, {8, {0, 0x01, 0, 0}}, {31, {0, 0, 0, 0x80}},
        {32, {0, 0, 0, 0}},   {33, {0, 0, 0, 0}},   {-1, {0, 0, 0, 0}},   {1000, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Slice(Login(LOGIN_MODE_V5, "u", "p", c.channel), 20 + 60, 4), c.mask)
            << "channel " << c.channel;
}

// Names are cut at 32 characters and passwords at 16, and shorter ones are padded with zeros. A
// value that fills its field has no terminator.
TEST(ServerProtocol, NameAndPasswordAtAndOverTheirWidths) {
    struct Case {
        size_t userLen, passwordLen;
    } cases[] = {{0, 0}, {5, 3}, {31, 15}, {32, 16}, {33, 17}, {60, 40}};
    for (const Case& c : cases) {
        std::string user(c.userLen, 'u'), password(c.passwordLen, 'p');
        for (size_t i = 0; i < user.size(); ++i)
            user[i] = char('A' + i % 26);
        for (size_t i = 0; i < password.size(); ++i)
            password[i] = char('a' + i % 26);
        const size_t ul = std::min<size_t>(c.userLen, 32), pl = std::min<size_t>(c.passwordLen, 16);
        struct Layout {
            int mode;
            size_t userAt, passwordAt;
        } layouts[] = {{LOGIN_MODE_V5, 21, 53}, {LOGIN_MODE_V37, 20, 52}};
        for (const Layout& l : layouts) {
            const Bytes m = Login(l.mode, user, password, 0);
            Bytes u(32, 0), p(16, 0);
            std::copy(user.begin(), user.begin() + static_cast<std::ptrdiff_t>(ul), u.begin());
            std::copy(password.begin(), password.begin() + static_cast<std::ptrdiff_t>(pl),
                      p.begin());
            EXPECT_EQ(Slice(m, l.userAt, 32), u) << "mode " << l.mode << " user " << c.userLen;
            EXPECT_EQ(Slice(m, l.passwordAt, 16), p)
                << "mode " << l.mode << " password " << c.passwordLen;
            // The byte behind each field belongs to the next field.
            if (l.mode == LOGIN_MODE_V5) {
                // The V5 password occupies 53 to 68, so a 17th character or a misplaced terminator
                // would land around this byte at 69. In V37 the byte behind the password is 68 and
                // must hold 1.
                EXPECT_EQ(m[20 + 49], 0);
            } else {
                EXPECT_EQ(m[20 + 48], 1);
            }
        }
    }
}

TEST(ServerProtocol, PtzAndChannelRequestsHoldByteForByte) {
    struct Case {
        const char* what;
        Bytes message;
        Bytes expected;
    };
    // The V5 request sends the channel counted from 1 and V37 from 0, so channel 0 appears as 1 or
    // 0 at byte 16. The command follows as its low 8 bits: 0x1FE becomes 0xFE.
    auto ptz = [](DWORD seq, int mode, int channel, int command) {
        Bytes b(kMaxRequestSize, 0xEE);
        EXPECT_EQ(BuildPtzRequest(b.data(), seq, mode, channel, command), 20);
        b.resize(20);
        return b;
    };
    // Both channel numbers are sent counted from 0, the current one at byte 16 and the new one at
    // byte 17.
    auto chan = [](DWORD seq, int cur, int next) {
        Bytes b(kMaxRequestSize, 0xEE);
        EXPECT_EQ(BuildChannelRequest(b.data(), seq, cur, next), 20);
        b.resize(20);
        return b;
    };
    const Case cases[] = {
        {"ptz v5 ch0 up seq1",
         ptz(1, LOGIN_MODE_V5, 0, PTZ_UP),
         {0, 0, 0, 0x10, 1, 0, 0, 0, 0x33, 0, 8, 0, 1, 0, 0, 0, 1, 9, 0, 0}},
        {"ptz v37 ch0 up seq1",
         ptz(1, LOGIN_MODE_V37, 0, PTZ_UP),
         {0, 0, 0, 0x10, 1, 0, 0, 0, 0x33, 0, 8, 0, 1, 0, 0, 0, 0, 9, 0, 0}},
        {"ptz v5 ch3 stop",
         ptz(0x01020304, LOGIN_MODE_V5, 3, PTZ_STOP),
         {0, 0, 0, 0x10, 4, 3, 2, 1, 0x33, 0, 8, 0, 1, 0, 0, 0, 4, 0, 0, 0}},
        {"ptz code low 8 bits",
         ptz(2, LOGIN_MODE_V37, 255, 0x1FE),
         {0, 0, 0, 0x10, 2, 0, 0, 0, 0x33, 0, 8, 0, 1, 0, 0, 0, 0xFF, 0xFE, 0, 0}},
        {"channel 0 -> 3", chan(5, 0, 3), {0, 0, 0, 0x10, 5, 0, 0, 0, 0x40, 0,
                                           8, 0, 0, 0,    0, 0, 0, 3, 0,    0}},
        {"channel 15 -> 2",
         chan(0xFFFFFFFF, 15, 2),
         {0, 0, 0, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0, 8, 0, 0, 0, 0, 0, 15, 2, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, c.expected) << c.what;
}

// The sequence number has the opposite byte order to the count in front of it, which is sent with
// its highest byte first.
TEST(ServerProtocol, SequenceNumberIsLittleEndian) {
    EXPECT_EQ(Slice(Login(LOGIN_MODE_V5, "a", "b", 0, 0xA1B2C3D4), 4, 4),
              (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));
}

}  // namespace
