/*
 * Checks three answers about the running system: the path of the executable, the folders named by
 * environment settings, and the local time. The cases are independent of each other; the folder
 * case changes the process environment and removes its settings and directories at the end.
 */
#include "platform/base/system_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(SystemInfoTest, ModuleFileNameIsThisExecutable) {
    wchar_t wide[260];
    DWORD n = GetModuleFileNameW(nullptr, wide, 260);
    ASSERT_GT(n, 0u);
    std::wstring path(wide, n);
    EXPECT_NE(path.find(L"platform_base_tests"), std::wstring::npos);
    EXPECT_EQ(path[0], L'/');

    char narrow[8];
    // Eight bytes hold seven characters and the terminator, fewer than the executable's path
    // needs, so the call has to cut.
    n = GetModuleFileNameA(nullptr, narrow, sizeof narrow);
    EXPECT_EQ(n, 7u);  // truncated, terminated
    EXPECT_EQ(narrow[7], '\0');
}

TEST(SystemInfoTest, DeviceFolderFollowsItsSetting) {
    // The process id in the name separates runs that share the temporary directory.
    auto tmp = std::filesystem::temp_directory_path() / ("devdir-" + std::to_string(::getpid()));
    ::setenv("PLAT_DEVICE_DIR", (tmp / "device").c_str(), 1);
    ::setenv("PLAT_DOCUMENTS_DIR", (tmp / "docs").c_str(), 1);
    EXPECT_EQ(plat::DeviceFolder(), tmp / "device");
    // The folder call itself must have made the directory, as the test never does.
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "device"));
    EXPECT_EQ(plat::DocumentsFolder(), tmp / "docs");
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "docs"));
    ::unsetenv("PLAT_DEVICE_DIR");
    ::unsetenv("PLAT_DOCUMENTS_DIR");
    std::filesystem::remove_all(tmp);
}

TEST(SystemInfoTest, LocalTimeIsPlausible) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    EXPECT_GE(st.wYear, 2024);
    EXPECT_GE(st.wMonth, 1);
    EXPECT_LE(st.wMonth, 12);
    EXPECT_LE(st.wSecond, 60);
}

}  // namespace
