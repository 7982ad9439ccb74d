/*
 * Reads a whole file into memory and cuts its byte stream into frames in two passes. The first
 * notes where each start code and the NAL unit behind it begin; the second gathers NAL units until
 * one arrives that opens a new frame after a slice.
 */
#include "annexb.h"

#include <fstream>
#include <iterator>

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Bytes> SplitAccessUnits(const Bytes& stream) {
    // Offsets of each start code (its first zero byte) and of its NAL unit.
    std::vector<std::pair<size_t, size_t>> nals;
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            // A zero before 00 00 01 belongs to a four-byte start code; left out, it would end up
            // at the tail of the previous NAL unit.
            const size_t begin = (i > 0 && stream[i - 1] == 0) ? i - 1 : i;
            nals.emplace_back(begin, i + 3);
            i += 2;
        }
    }
    std::vector<Bytes> units;
    Bytes current;
    bool hasSlice = false;
    for (size_t n = 0; n < nals.size(); ++n) {
        const size_t begin = nals[n].first;
        const size_t end = n + 1 < nals.size() ? nals[n + 1].first : stream.size();
        const size_t nal = nals[n].second;
        // A start code at the very end has no NAL header byte to read.
        if (nal >= stream.size()) {
            break;
        }
        const int type = stream[nal] & 0x1F;
        const bool slice = type == 1 || type == 5;
        // The slice header begins with the first macroblock's number in Exp-Golomb code, where 0
        // is the single bit 1, so a set top bit means macroblock 0.
        const bool startsPicture = slice && nal + 1 < stream.size() && (stream[nal + 1] & 0x80);
        const bool startsUnit = type == 6 || type == 7 || type == 8 || type == 9 || startsPicture;
        if (hasSlice && startsUnit) {
            units.push_back(current);
            current.clear();
            hasSlice = false;
        }
        current.insert(current.end(), stream.begin() + static_cast<long>(begin),
                       stream.begin() + static_cast<long>(end));
        hasSlice = hasSlice || slice;
    }
    if (!current.empty()) {
        units.push_back(current);
    }
    return units;
}

std::vector<Bytes> LoadFixture(const std::string& name) {
    return SplitAccessUnits(ReadFileBytes(std::string(VIDEO_FIXTURE_DIR) + "/" + name + ".h264"));
}
