// Fuzz target: the Base64 decoder of the stored passwords, on any text.
//
// It must take exactly the padded text of RFC 4648's standard alphabet
// whose unused bits are zero (the form the encoder writes), give the bytes
// that a plain reading of the digits gives, and refuse everything else.
// The input's bytes, encoded, must decode back to themselves.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/data_protection.h"
#include "tools/fuzz-replay/fuzz_check.h"

namespace {

int Digit(unsigned char c) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const size_t at = kAlphabet.find(static_cast<char>(c));
    return c != 0 && at != std::string::npos ? int(at) : -1;
}

bool PlainDecode(const std::string& text, std::vector<BYTE>& out) {
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i + padding < text.size(); ++i) {
        const int d = Digit(static_cast<unsigned char>(text[i]));
        if (d < 0)
            return false;
        bits = (bits << 6 | uint32_t(d)) & 0xFFFFFF;
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(BYTE(bits >> count));
        }
    }
    // What is left over of the last digit must be zero bits.
    return (bits & ((1u << count) - 1)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<BYTE> decoded, expected;
    const bool ok = plat::Base64Decode(text, decoded);
    const bool plain = PlainDecode(text, expected);
    FUZZ_CHECK(ok == plain);
    if (ok) {
        FUZZ_CHECK(decoded == expected);
        FUZZ_CHECK(plat::Base64Encode(decoded.data(), decoded.size()) == text);
    } else {
        FUZZ_CHECK(decoded.empty());
    }

    const std::string encoded = plat::Base64Encode(data, size);
    FUZZ_CHECK(encoded.size() == (size + 2) / 3 * 4);
    FUZZ_CHECK(plat::Base64Decode(encoded, decoded));
    FUZZ_CHECK(decoded == std::vector<BYTE>(data, data + size));
    return 0;
}
