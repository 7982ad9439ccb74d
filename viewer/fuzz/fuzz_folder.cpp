#include "viewer/fuzz/fuzz_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tools/fuzz-replay/fuzz_check.h"

namespace fuzzsupport {
namespace {

std::string MakeFolder() {
    std::error_code ec;
    std::string base =
        std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
            ? "/dev/shm"
            : std::filesystem::temp_directory_path(ec).string();
    std::string pattern = base + "/kalvon-fuzz-XXXXXX";
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    return pattern;
}

}  // namespace

const std::string& ScratchFolder() {
    static const std::string folder = MakeFolder();
    static const bool removed = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return true;
    }();
    (void)removed;
    return folder;
}

}  // namespace fuzzsupport
