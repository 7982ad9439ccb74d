#include "platform/base/module_path.h"

#include <cstring>

#include "platform/base/code_page.h"

namespace plat {

std::filesystem::path ExecutablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path ExecutableFolder() {
    return ExecutablePath().parent_path();
}

}  // namespace plat

namespace {

template <typename Ch>
DWORD CopyPath(const std::basic_string<Ch>& path, Ch* buffer, DWORD size) {
    if (buffer == nullptr || size == 0 || path.empty()) {
        return 0;
    }
    size_t n = std::min<size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n * sizeof(Ch));
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
    return CopyPath(plat::Utf8ToWide(plat::ExecutablePath().string()), buffer, size);
}

DWORD GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size) {
    return CopyPath(plat::PathToAnsi(plat::ExecutablePath()), buffer, size);
}
