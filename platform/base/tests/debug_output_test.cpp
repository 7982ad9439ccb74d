/*
 * Checks that debug text reaches the capture callback only while output is enabled, and then
 * unchanged, with wide text arriving as UTF-8.
 */
#include "platform/base/debug_output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void Capture(std::string_view text, void* context) {
    static_cast<std::string*>(context)->append(text);
}

TEST(DebugOutputTest, SilentUntilEnabledThenExact) {
    std::string got;
    plat::SetDebugCapture(&Capture, &got);
    plat::SetDebugOutputEnabled(false);
    OutputDebugStringW(L"Socket error\n");
    plat::DebugPrintfA("%d\n", 5);
    EXPECT_EQ(got, "");

    plat::SetDebugOutputEnabled(true);
    OutputDebugStringW(L"Socket error\n");
    OutputDebugStringA("Drop frame\n");
    plat::DebugPrintfW(L"CH=%d,%d--%d", 1, 0, 4096);
    plat::DebugPrintfW(L"%s", L"\u4e2d");
    EXPECT_EQ(got, "Socket error\nDrop frame\nCH=1,0--4096\xe4\xb8\xad");
    // The capture holds a pointer to the local string, so it is dropped before the string goes
    // away.
    plat::SetDebugCapture(nullptr, nullptr);
    plat::SetDebugOutputEnabled(false);
}

}  // namespace
