/*
 * Makes one uniquely named scratch directory at the first request, returns the same path from then
 * on and deletes the tree at normal process exit.
 */
#include "viewer/fuzz/fuzz_folder.h"

#include <unistd.h>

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
    // mkdtemp writes the unique name over the six X's in place, so pattern holds the real path
    // afterwards.
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    return pattern;
}

// The folder and its removal at the end of the run.
struct Scratch {
    const std::string path = MakeFolder();
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::string& ScratchFolder() {
    static const Scratch scratch;
    return scratch.path;
}

}  // namespace fuzzsupport
