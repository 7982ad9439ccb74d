/*
 * Finds the running executable through its /proc link and hands out the path, its folder, or a
 * copy as wide or ANSI text in a caller's buffer.
 */
#include "platform/base/module_path.h"

#include "platform/base/code_page.h"
#include "platform/base/text_copy.h"

namespace plat {

std::filesystem::path ExecutablePath() {
    // With an error code the lookup reports failure instead of throwing; the resulting empty path
    // becomes a length of 0 in CopyPath.
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path ExecutableFolder() {
    return ExecutablePath().parent_path();
}

}  // namespace plat

namespace {

// Nothing for a path that could not be read.
template <typename Ch>
DWORD CopyPath(const std::basic_string<Ch>& path, Ch* buffer, DWORD size) {
    return path.empty() ? 0 : plat::CopyTextOut(path, buffer, size);
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
    return CopyPath(plat::Utf8ToWide(plat::ExecutablePath().string()), buffer, size);
}

DWORD GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size) {
    return CopyPath(plat::PathToAnsi(plat::ExecutablePath()), buffer, size);
}
