// Fuzz target: the slice-header reader of the first-I rule, on any bytes.
//
// The answer must be that of a plain reading: cut the bytes into NAL units
// at their start codes, take the payload of each slice without its
// emulation-prevention bytes, and read the first two Exp-Golomb numbers.

#include <cstdint>
#include <vector>

#include "tools/fuzz-replay/fuzz_check.h"
#include "video/h264_decoder.h"

namespace {

// The NAL units behind each 00 00 01, each ending where the next start code
// begins (a four-byte start code's leading zero not counted).
std::vector<std::vector<uint8_t>> NalUnits(const uint8_t* d, size_t n) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= n;) {
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 3;
        } else {
            ++i;
        }
    }
    std::vector<std::vector<uint8_t>> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = n;
        if (k + 1 < starts.size()) {
            end = starts[k + 1] - 3;
            if (end > starts[k] && d[end - 1] == 0)
                --end;
        }
        if (end > starts[k])
            units.emplace_back(d + starts[k], d + end);
    }
    return units;
}

// The unit's payload behind its header byte with every 03 of 00 00 03 taken
// out.
std::vector<uint8_t> Payload(const std::vector<uint8_t>& unit) {
    std::vector<uint8_t> out;
    int zeros = 0;
    for (size_t i = 1; i < unit.size(); ++i) {
        if (zeros >= 2 && unit[i] == 3) {
            zeros = 0;
            continue;
        }
        out.push_back(unit[i]);
        zeros = unit[i] == 0 ? zeros + 1 : 0;
    }
    return out;
}

bool ReadUe(const std::vector<uint8_t>& bits, size_t& at, uint64_t& value) {
    auto bit = [&](int& b) {
        if (at >= bits.size() * 8)
            return false;
        b = (bits[at / 8] >> (7 - at % 8)) & 1;
        ++at;
        return true;
    };
    int b = 0, zeros = 0;
    for (;;) {
        if (!bit(b))
            return false;
        if (b)
            break;
        if (++zeros == 32)
            return false;
    }
    uint64_t rest = 0;
    for (int i = 0; i < zeros; ++i) {
        if (!bit(b))
            return false;
        rest = rest << 1 | uint64_t(b);
    }
    value = (uint64_t(1) << zeros) - 1 + rest;
    return true;
}

bool PlainHasIntraSlice(const uint8_t* d, size_t n) {
    for (const auto& unit : NalUnits(d, n)) {
        const int type = unit[0] & 0x1F;
        if (type == 5)
            return true;
        if (type != 1)
            continue;
        const std::vector<uint8_t> bits = Payload(unit);
        size_t at = 0;
        uint64_t firstMb = 0, sliceType = 0;
        if (ReadUe(bits, at, firstMb) && ReadUe(bits, at, sliceType) &&
            (sliceType % 5 == 2 || sliceType % 5 == 4))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_CHECK(H264HasIntraSlice(data, int(size)) == PlainHasIntraSlice(data, size));
    return 0;
}
