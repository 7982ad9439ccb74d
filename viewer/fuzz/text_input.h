// How the viewer's fuzz targets turn input bytes into the wide texts of the
// user interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/cstring.h"

namespace fuzzsupport {

// Each byte one character (0 to 255): separators and Base64 digits are
// easy to reach this way.
inline CString ByteText(const uint8_t* data, size_t size) {
    return CString(std::wstring(data, data + size));
}

// The input cut at every zero byte into texts.
inline std::vector<CString> ByteTexts(const uint8_t* data, size_t size) {
    std::vector<CString> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<wchar_t>(data[i]);
    }
    return parts;
}

}  // namespace fuzzsupport
