#include "video/frame.h"

#include <cstdlib>
#include <cstring>

#include "video/h264_decoder.h"

CFrame::~CFrame() {
    std::free(m_pData);
}

void CFrame::Clear() {
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    m_bKeyFrame = 0;
    m_nParam4 = 0;
    m_nParam5 = 0;
    m_nParam1 = 0;
}

void CFrame::SetData(const BYTE* pData, int nSize) {
    std::free(m_pData);
    m_pData = nullptr;
    // A size must describe the payload the record holds, so a copy that
    // cannot be made leaves 0 behind rather than a length without bytes.
    m_nSize = 0;
    if (nSize < 0 || (nSize > 0 && pData == nullptr)) {
        return;
    }
    const size_t total = static_cast<size_t>(nSize) + H264_INPUT_PADDING;
    BYTE* copy = static_cast<BYTE*>(std::malloc(total));
    if (copy == nullptr) {
        return;
    }
    if (nSize > 0) {
        std::memcpy(copy, pData, static_cast<size_t>(nSize));
    }
    std::memset(copy + nSize, 0, H264_INPUT_PADDING);
    m_pData = copy;
    m_nSize = nSize;
}
