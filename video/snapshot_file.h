// Snapshot files: the current picture as an uncompressed 24-bit BMP.
//
// The picture comes as the converter leaves it: W x H pixels of B, G, R,
// rows of 3 x W bytes, the bottom row first, which is the order a BMP file
// stores. The file: a 14-byte file header and a 40-byte information header
// (54 bytes), then the rows, each padded with zero bytes to a multiple of 4.
#pragma once

#include <string>

#include "platform/base/win_types.h"

// "image_%04d%02d%02d-%02d%02d%02d.bmp" of the given local time.
std::string SnapshotFileName(const SYSTEMTIME& time);

// Writes the picture to pPath, replacing a file of that name. FALSE when
// the file cannot be opened or the size cannot be stored in the format; a
// failed write leaves what was written behind.
BOOL WriteSnapshotFile(const char* pPath, int nWidth, int nHeight, const BYTE* pPicture);

// The snapshot of the video window: the file named after the local time in
// the folder that stands for "\my documents". A second snapshot within the
// same second replaces the first. Failures are not reported.
void SaveSnapshot(int nWidth, int nHeight, const BYTE* pPicture);
