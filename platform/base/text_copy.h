// A text handed out into a caller's buffer, as the functions and messages
// that read texts and paths do it.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

namespace plat {

// Copies text into buffer of size units, cut to fit and terminated; the
// units copied, without the terminator. Nothing for no buffer.
template <typename Ch, typename Size>
Size CopyTextOut(const std::basic_string<Ch>& text, Ch* buffer, Size size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n * sizeof(Ch));
    buffer[n] = 0;
    return static_cast<Size>(n);
}

}  // namespace plat
