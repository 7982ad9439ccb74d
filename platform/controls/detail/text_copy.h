// Inside the controls: a text handed out into a caller's buffer, as the
// messages that read texts do it.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

namespace plat {

// Copies text into buffer of size units, cut to fit and terminated; the
// units copied, without the terminator. Nothing for no buffer.
template <typename Ch>
int CopyTextOut(const std::basic_string<Ch>& text, Ch* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n * sizeof(Ch));
    buffer[n] = 0;
    return static_cast<int>(n);
}

}  // namespace plat
