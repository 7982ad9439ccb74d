/*
 * Builds a BMP header in a byte array and writes it and the pixel rows through C stdio.
 * SaveSnapshot takes the local time, forms the path from it and hands the picture to
 * WriteSnapshotFile, whose result it drops.
 */
#include "video/snapshot_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/base/device_folders.h"
#include "platform/base/local_time.h"

namespace {

constexpr uint32_t kHeaderSize = 54;
constexpr uint32_t kInfoSize = 40;

// Stores the low byte first whatever the machine's own byte order, and needs no alignment of p, so
// a 32-bit field can sit at offset 2.
void Put16(BYTE* p, uint32_t v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

void Put32(BYTE* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

}  // namespace

std::string SnapshotFileName(const SYSTEMTIME& time) {
    char name[256];
    std::snprintf(name, sizeof name, "image_%04d%02d%02d-%02d%02d%02d.bmp", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond);
    return name;
}

BOOL WriteSnapshotFile(const char* pPath, int nWidth, int nHeight, const BYTE* pPicture) {
    if (nWidth <= 0 || nHeight <= 0) {
        return FALSE;
    }
    const uint64_t row = static_cast<uint64_t>(nWidth) * 3;
    // Rounds up to a multiple of 4: a width of 2 gives 6 bytes and a stride of 8, a width of 4
    // stays at 12.
    const uint64_t stride = (row + 3) & ~uint64_t{3};
    const uint64_t pixelBytes = stride * static_cast<uint64_t>(nHeight);
    // Tested in 64 bits and before the file is opened, so a refused size leaves an existing file
    // alone.
    if (kHeaderSize + pixelBytes > UINT32_MAX) {
        return FALSE;  // the headers could not hold the sizes
    }
    std::FILE* file = std::fopen(pPath, "wb");
    if (file == nullptr) {
        return FALSE;
    }
    BYTE header[kHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, static_cast<uint32_t>(kHeaderSize + pixelBytes));
    Put32(header + 10, kHeaderSize);
    Put32(header + 14, kInfoSize);
    Put32(header + 18, static_cast<uint32_t>(nWidth));
    Put32(header + 22, static_cast<uint32_t>(nHeight));  // positive: bottom-up rows
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, static_cast<uint32_t>(pixelBytes));
    // Compression, resolutions and colour counts stay 0.
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    if (stride == row) {
        ok = ok && std::fwrite(pPicture, 1, pixelBytes, file) == pixelBytes;
    } else {
        static const BYTE kPad[3] = {};
        const size_t pad = static_cast<size_t>(stride - row);
        for (int r = 0; ok && r < nHeight; ++r) {
            ok = std::fwrite(pPicture + r * row, 1, row, file) == row &&
                 std::fwrite(kPad, 1, pad, file) == pad;
        }
    }
    // fclose stands first so that it runs after a failed write too; it also flushes buffered data,
    // so its own failure counts.
    ok = std::fclose(file) == 0 && ok;
    return ok ? TRUE : FALSE;
}

void SaveSnapshot(int nWidth, int nHeight, const BYTE* pPicture) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::string path = (plat::DocumentsFolder() / SnapshotFileName(now)).string();
    WriteSnapshotFile(path.c_str(), nWidth, nHeight, pPicture);
}
