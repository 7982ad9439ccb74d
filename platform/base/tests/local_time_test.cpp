/*
 * Checks that the local time has a plausible year, month and second.
 */
#include "platform/base/local_time.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalTimeTest, LocalTimeIsPlausible) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    EXPECT_GE(st.wYear, 2024);
    EXPECT_GE(st.wMonth, 1);
    EXPECT_LE(st.wMonth, 12);
    // 60 leaves room for a leap second.
    EXPECT_LE(st.wSecond, 60);
}

}  // namespace
