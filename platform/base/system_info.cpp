/*
 * Answers where the program and its folders are and what time it is locally. The folder functions
 * try their settings in order of precedence, fall back to a place under the home folder, and pass
 * the choice through Ensure to create it. Paths travel as UTF-8 bytes and are converted through
 * wide text to reach the ANSI code page and back.
 */
#include "platform/base/system_info.h"

#include <unistd.h>

#include <sys/time.h>
#include <cstring>
#include <ctime>

#include "platform/base/code_page.h"
#include "platform/base/settings.h"

namespace plat {
namespace {

std::filesystem::path HomeFolder() {
    if (auto home = Setting("HOME")) {
        return *home;
    }
    // Without HOME the folders land under the temporary directory.
    return std::filesystem::temp_directory_path();
}

// Creates missing parents as well. A failure is not reported: the path comes back either way, so a
// caller notices only when it uses the folder.
std::filesystem::path Ensure(std::filesystem::path p) {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p;
}

}  // namespace

std::filesystem::path ExecutablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An unreadable link gives an empty path, which GetModuleFileNameW and GetModuleFileNameA
    // report as 0.
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path ExecutableFolder() {
    return ExecutablePath().parent_path();
}

std::filesystem::path DeviceFolder() {
    // An explicit setting is used as it stands, with no subfolder added.
    if (auto dir = Setting("PLAT_DEVICE_DIR")) {
        return Ensure(*dir);
    }
    std::filesystem::path data =
        Setting("XDG_DATA_HOME").value_or((HomeFolder() / ".local" / "share").string());
    return Ensure(data / "kalvon-device");
}

std::filesystem::path DocumentsFolder() {
    if (auto dir = Setting("PLAT_DOCUMENTS_DIR")) {
        return Ensure(*dir);
    }
    if (auto dir = Setting("XDG_DOCUMENTS_DIR")) {
        return Ensure(*dir);
    }
    return Ensure(HomeFolder() / "Documents");
}

// File names on Linux are bytes, shown to the user as UTF-8; the programs
// see them in the ANSI code page.
std::string PathToAnsi(const std::filesystem::path& p) {
    // Characters the code page lacks become its default character, so such a path does not convert
    // back to the same file name.
    return WideToAnsi(Utf8ToWide(p.string()));
}

std::filesystem::path AnsiToPath(std::string_view ansi) {
    return std::filesystem::path(WideToUtf8(AnsiToWide(ansi)));
}

}  // namespace plat

namespace {

template <typename Ch>
DWORD CopyPath(const std::basic_string<Ch>& path, Ch* buffer, DWORD size) {
    if (buffer == nullptr || size == 0 || path.empty()) {
        return 0;
    }
    // One unit is kept for the terminating zero: a path of 10 units in a buffer of 5 copies 4 and
    // returns 4. A return of size - 1 can therefore mean a cut path or an exact fit.
    size_t n = std::min<size_t>(path.size(), size - 1);
    // memcpy counts bytes, so the unit count is scaled by the character size.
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

void GetLocalTime(SYSTEMTIME* st) {
    if (st == nullptr) {
        return;
    }
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    time_t secs = tv.tv_sec;
    localtime_r(&secs, &tm);
    st->wYear = static_cast<WORD>(tm.tm_year + 1900);
    st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st->wDay = static_cast<WORD>(tm.tm_mday);
    st->wHour = static_cast<WORD>(tm.tm_hour);
    st->wMinute = static_cast<WORD>(tm.tm_min);
    st->wSecond = static_cast<WORD>(tm.tm_sec);
    // Microseconds within the second, cut down to 0 to 999 without rounding, so they never carry
    // into wSecond.
    st->wMilliseconds = static_cast<WORD>(tv.tv_usec / 1000);
}
