/*
 * Finds the two folders by trying settings in order of preference, falling back to places under
 * the home folder, and creates the one chosen. Nothing is cached, so each call repeats the lookup.
 */
#include "platform/base/device_folders.h"

#include "platform/base/settings.h"

namespace plat {
namespace {

std::filesystem::path HomeFolder() {
    if (auto home = Setting("HOME")) {
        return *home;
    }
    return std::filesystem::temp_directory_path();
}

std::filesystem::path Ensure(std::filesystem::path p) {
    // With an error code a failed creation does not throw; the path is returned either way, and a
    // caller notices the failure on using it.
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p;
}

}  // namespace

std::filesystem::path DeviceFolder() {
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

}  // namespace plat
