// One compressed video frame as it waits in the video window's queue.
//
// The record owns its own copy of the payload, followed by the decoder's
// input padding in zero bytes, so that the decoder can read the copy in
// place (see h264_decoder.h). Whoever removes a record from the queue owns
// it and deletes it when done.
#pragma once

#include "platform/base/win_types.h"

class CFrame {
public:
    CFrame() = default;
    ~CFrame();
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    // Frees the payload and zeroes every field.
    void Clear();
    // Replaces the payload with a padded copy of nSize bytes. When the copy
    // cannot be made the record holds no payload and a size of 0.
    void SetData(const BYTE* pData, int nSize);

    BYTE* m_pData = nullptr;  // nSize bytes, then the padding; null when none
    int m_nSize = 0;          // payload length, padding not counted
    BYTE m_bKeyFrame = 0;     // 1 for a key frame
    // What the link passed alongside the frame; kept, never read.
    int m_nParam4 = 0;
    int m_nParam5 = 0;
    int m_nParam1 = 0;
};
