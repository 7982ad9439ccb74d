/*
 * Checks that the module path is the absolute path of the running executable and is cut to fit a
 * small buffer.
 */
#include "platform/base/module_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ModulePathTest, ModuleFileNameIsThisExecutable) {
    wchar_t wide[260];
    DWORD n = GetModuleFileNameW(nullptr, wide, 260);
    ASSERT_GT(n, 0u);
    // n does not count the terminator, so it is the length of the path.
    std::wstring path(wide, n);
    EXPECT_NE(path.find(L"platform_base_tests"), std::wstring::npos);
    EXPECT_EQ(path[0], L'/');

    char narrow[8];
    n = GetModuleFileNameA(nullptr, narrow, sizeof narrow);
    EXPECT_EQ(n, 7u);  // truncated, terminated
    EXPECT_EQ(narrow[7], '\0');
}

}  // namespace
