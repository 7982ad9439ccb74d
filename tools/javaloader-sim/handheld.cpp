/*
 * Keeps the simulated handheld's module list in memory and mirrors it to a text file in the state
 * folder. Load has to come first, because Save writes whatever the list holds and would store an
 * empty one otherwise. Changes made through Modules() or the pointer from Find reach the disk only
 * with the next Save. Password and Fault do not use the list; they look up their source on every
 * call.
 */
#include "handheld.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/base/settings.h"
#include "platform/base/device_folders.h"

namespace jlsim {

namespace fs = std::filesystem;

namespace {

const Module kStartingModules[] = {
    {"net_rim_os", "4.2.1.110", 1048576},
    {"net_rim_bb_browser", "4.2.1.110", 262144},
    {"net_rim_bb_phone", "4.2.1.110", 131072},
    {"net_rim_bb_clock", "4.2.1.110", 16384},
    {"worldclock", "1.2.0", 40960},
    {"sudoku", "2.0.1", 81920},
};

// One line of the modules file: the name, then the version and the size as
// its last two words. A name may hold blanks (a .cod file's name does), so
// it is all that stands before the version, not only the first word.
bool ParseModuleLine(std::string line, Module& m) {
    const char* blanks = " \t\r";
    auto end = line.find_last_not_of(blanks);
    if (end == std::string::npos) {
        return false;
    }
    line.erase(end + 1);
    // The line is cut from its end. In "My App 1.2.0 40960", sizeAt is 12, versionEnd 11,
    // versionAt 6 and nameEnd 5, which leaves "My App" as the name.
    auto sizeAt = line.find_last_of(blanks);
    if (sizeAt == std::string::npos) {
        return false;
    }
    std::string size = line.substr(sizeAt + 1);
    auto versionEnd = line.find_last_not_of(blanks, sizeAt);
    auto versionAt =
        versionEnd == std::string::npos ? std::string::npos : line.find_last_of(blanks, versionEnd);
    if (versionAt == std::string::npos) {
        return false;
    }
    auto nameEnd = line.find_last_not_of(blanks, versionAt);
    auto nameAt = line.find_first_not_of(blanks);
    if (nameEnd == std::string::npos || nameAt > nameEnd) {
        return false;
    }
    // strtoull would accept a sign and wrap "-1" to a huge value, so only digits get through to
    // it.
    if (size.empty() || size.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // strtoull sets errno on overflow but does not clear it on success, so an old error would look
    // like a new one.
    errno = 0;
    unsigned long long bytes = std::strtoull(size.c_str(), nullptr, 10);
    if (errno != 0 || bytes > 0xFFFFFFFFull) {
        return false;
    }
    m.name = line.substr(nameAt, nameEnd - nameAt + 1);
    m.version = line.substr(versionAt + 1, versionEnd - versionAt);
    m.size = static_cast<std::uint32_t>(bytes);
    return true;
}

}  // namespace

fs::path StateFolder() {
    if (auto dir = plat::Setting("JAVALOADER_SIM_DIR")) {
        return *dir;
    }
    return plat::DeviceFolder() / "javaloader-sim";
}

Handheld::Handheld(fs::path folder) : m_folder(std::move(folder)) {}

bool Handheld::Load() {
    std::error_code ec;
    fs::create_directories(m_folder / "cod", ec);
    if (ec) {
        return false;
    }
    std::ifstream in(m_folder / "modules");
    if (!in) {
        m_modules.assign(std::begin(kStartingModules), std::end(kStartingModules));
        return Save();
    }
    m_modules.clear();
    std::string line;
    while (std::getline(in, line)) {
        Module m;
        // A line that does not parse is skipped, and the next Save will not write it back.
        if (ParseModuleLine(line, m)) {
            m_modules.push_back(m);
        }
    }
    return true;
}

bool Handheld::Save() const {
    // The list goes to a second file that then replaces the old one by rename, so a failed write
    // leaves the old list whole. The inner block closes the stream before the rename.
    fs::path tmp = m_folder / "modules.new";
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (const auto& m : m_modules) {
            out << m.name << ' ' << m.version << ' ' << m.size << '\n';
        }
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, m_folder / "modules", ec);
    return !ec;
}

// The pointer leads into the vector, so adding or erasing modules can invalidate it.
Module* Handheld::Find(const std::string& name) {
    for (auto& m : m_modules) {
        if (m.name == name) {
            return &m;
        }
    }
    return nullptr;
}

fs::path Handheld::CodFile(const std::string& name) const {
    return m_folder / "cod" / (name + ".cod");
}

// A missing or empty file gives nullopt, while a blank first line gives an empty string.
std::optional<std::string> Handheld::FirstLine(const char* file) const {
    std::ifstream in(m_folder / file);
    std::string line;
    if (!in || !std::getline(in, line)) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

std::optional<std::string> Handheld::Password() const {
    return FirstLine("password");
}

std::string Handheld::Fault() const {
    if (auto fault = plat::Setting("JAVALOADER_SIM_FAULT")) {
        return *fault;
    }
    // Without a fault file the stream is empty and word stays empty, which means no fault.
    std::istringstream words(FirstLine("fault").value_or(""));
    std::string word;
    words >> word;
    return word;
}

}  // namespace jlsim
