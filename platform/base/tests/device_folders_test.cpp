/*
 * Checks that the device and documents folders follow their environment settings and exist as
 * directories after the call.
 */
#include "platform/base/device_folders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(DeviceFoldersTest, DeviceFolderFollowsItsSetting) {
    // The process id keeps test runs at the same time out of each other's directory.
    auto tmp = std::filesystem::temp_directory_path() / ("devdir-" + std::to_string(::getpid()));
    ::setenv("PLAT_DEVICE_DIR", (tmp / "device").c_str(), 1);
    ::setenv("PLAT_DOCUMENTS_DIR", (tmp / "docs").c_str(), 1);
    EXPECT_EQ(plat::DeviceFolder(), tmp / "device");
    // Nothing in the test creates this directory, so the call above must have.
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "device"));
    EXPECT_EQ(plat::DocumentsFolder(), tmp / "docs");
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "docs"));
    ::unsetenv("PLAT_DEVICE_DIR");
    ::unsetenv("PLAT_DOCUMENTS_DIR");
    std::filesystem::remove_all(tmp);
}

}  // namespace
