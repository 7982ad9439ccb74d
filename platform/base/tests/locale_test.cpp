/*
 * Checks how a locale identifier is chosen, first from POSIX names alone and then from the
 * environment and the override. The second case changes variables of the whole process, so the
 * order of its steps matters: each expectation depends on what the lines before it set or removed.
 */
#include "platform/base/device_locale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(LocaleTest, PosixNamesMapToIdentifiers) {
    struct Case {
        const char* name;
        LCID lcid;
    };
    // Encoding and modifier suffixes, letter case and a dash for the underscore make no
    // difference. An unknown region falls back to its language (es_XX gives 0x0C0A), an unknown
    // language to 0x0409.
    const Case cases[] = {
        {"zh_CN", 0x0804},
        {"zh_CN.UTF-8", 0x0804},
        {"zh_CN.GB18030", 0x0804},
        {"zh_HK.UTF-8", 0x0C04},
        {"zh_TW", 0x0404},
        {"zh_TW.Big5", 0x0404},
        {"zh-tw", 0x0404},
        {"zh_SG", 0x1004},
        {"zh", 0x0804},
        {"en_US.UTF-8", 0x0409},
        {"en_GB", 0x0809},
        {"de_DE@euro", 0x0407},
        {"de_AT.UTF-8", 0x0C07},
        {"fr_CA", 0x0C0C},
        {"ja_JP.eucJP", 0x0411},
        {"pt_BR", 0x0416},
        {"es_ES", 0x0C0A},
        {"es_XX", 0x0C0A},
        {"C", 0x0409},
        {"POSIX", 0x0409},
        {"C.UTF-8", 0x0409},
        {"xx_YY", 0x0409},
        {"", 0x0409},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::LcidFromPosixLocale(c.name), c.lcid) << c.name;
    }
}

TEST(LocaleTest, SettingAndEnvironmentDecide) {
    ::setenv("PLAT_LOCALE", "0x0C04", 1);
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0C04u);
    ::setenv("PLAT_LOCALE", "zh_TW.UTF-8", 1);
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0404u);
    ::unsetenv("PLAT_LOCALE");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "zh_CN.UTF-8", 1);
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0804u);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    // LANG still names zh_CN here, so LC_ALL has to win over it.
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0407u);
    ::unsetenv("LC_ALL");
    ::unsetenv("LANG");
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0409u);
    plat::SetDeviceLocaleOverride(0x0804);
    // With the locale variables removed, 0x0804 can come only from the override.
    EXPECT_EQ(GetUserDefaultLCID(), 0x0804u);
    plat::SetDeviceLocaleOverride(std::nullopt);
}

}  // namespace
