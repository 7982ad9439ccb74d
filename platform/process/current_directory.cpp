/*
 * Changes and reports the process's working directory through chdir and getcwd, taking system
 * paths as UTF-8. The A and W forms differ only in conversion: a name is converted before Enter,
 * and the result of Current before CopyOut measures it, so lengths count the caller's own
 * character type.
 */
#include "platform/process/current_directory.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/base/code_page.h"
#include "platform/process/process.h"

namespace {

BOOL Enter(const std::filesystem::path& path) {
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::chdir(path.c_str()) == 0) {
        return TRUE;
    }
    const int err = errno;
    SetLastError(err == ENOENT    ? ERROR_FILE_NOT_FOUND
                 : err == ENOTDIR ? ERROR_DIRECTORY
                 : err == EACCES  ? ERROR_ACCESS_DENIED
                                  : ERROR_PATH_NOT_FOUND);
    return FALSE;
}

std::string Current() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

template <typename Ch>
DWORD CopyOut(const std::basic_string<Ch>& text, DWORD size, Ch* buffer) {
    // The terminator needs room too: for "/tmp", a size of 4 returns 5 and writes nothing, while 5
    // copies it and returns 4.
    if (buffer == nullptr || size <= text.size()) {
        return static_cast<DWORD>(text.size() + 1);
    }
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(Ch));
    return static_cast<DWORD>(text.size());
}

}  // namespace

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) {
    // A null name becomes an empty path, which Enter refuses.
    return Enter(plat::AnsiToPath(lpPathName != nullptr ? lpPathName : ""));
}

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName) {
    return Enter(std::filesystem::path(plat::WideToUtf8(lpPathName != nullptr ? lpPathName : L"")));
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    return CopyOut(plat::PathToAnsi(Current()), nBufferLength, lpBuffer);
}

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
    return CopyOut(plat::Utf8ToWide(Current()), nBufferLength, lpBuffer);
}
