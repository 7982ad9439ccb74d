/*
 * Checks the wide and narrow string classes: formatting, trimming, searching, slicing, comparing,
 * replacing, raw buffer access and conversion between the two. Each case builds its own strings;
 * the device locale override is the one piece of shared state, and the case that sets it clears it
 * again.
 */
#include "platform/base/cstring.h"

#include <gtest/gtest.h>

#include "platform/base/device_locale.h"

namespace {

TEST(CStringTest, WideFormatTakesWideStrings) {
    CStringW s;
    s.Format(L"%s%d", L"lan", 2);
    EXPECT_EQ(s.str(), L"lan2");
    s.Format(L"%s:%s", L"\u4e2d", L"80");
    EXPECT_EQ(s.str(), L"\u4e2d:80");
    // 2.25 is exact in binary, so the tie rounds to the even digit and gives 2.2, padded to five
    // places.
    s.Format(L"%hs|%c|%5.1f|%%|%02d", "narrow", L'w', 2.25, 7);
    EXPECT_EQ(s.str(), L"narrow|w|  2.2|%|07");
    s.Format(L"CH=%d,FPS=%d,Size=%d*%d,Rate=%dkb", 1, 25, 352, 288, 512);
    EXPECT_EQ(s.str(), L"CH=1,FPS=25,Size=352*288,Rate=512kb");
}

TEST(CStringTest, NarrowFormatAndEditing) {
    CStringA a;
    a.Format("%d KB", 12);
    EXPECT_EQ(a.str(), "12 KB");
    CStringA t("  \t x y \r\n");
    t.Trim();
    EXPECT_EQ(t.str(), "x y");
    CStringA p("dir/sub/file.cod");
    EXPECT_EQ(p.ReverseFind('/'), 7);
    EXPECT_EQ(p.Left(7).str(), "dir/sub");
    EXPECT_EQ(p.Mid(8).str(), "file.cod");
    EXPECT_EQ(p.Right(3).str(), "cod");
    EXPECT_EQ(p.Left(100).str(), p.str());
    EXPECT_EQ(p.Find("sub"), 4);
    EXPECT_EQ(p.Find('z'), -1);
    EXPECT_EQ(CStringA("ABC").CompareNoCase("abd"), -1);
    EXPECT_EQ(CStringA("abc").CompareNoCase("ABC"), 0);
    CStringA r("a-b-c");
    // The result counts replacements, and the inserted dashes are not searched again.
    EXPECT_EQ(r.Replace("-", "--"), 2);
    EXPECT_EQ(r.str(), "a--b--c");
}

TEST(CStringTest, BufferAccessAndConversion) {
    CStringW s;
    wchar_t* buf = s.GetBuffer(10);
    buf[0] = L'h';
    buf[1] = L'i';
    buf[2] = 0;
    // The new length is taken from the terminator, so buf[2] must be zero by now.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 2);
    // The override picks the encoding in which the two bytes D6 D0 are the single character
    // U+4E2D.
    plat::SetDeviceLocaleOverride(0x0804);
    CStringW w("\xd6\xd0");
    EXPECT_EQ(w.str(), L"\u4e2d");
    CStringA back(w.GetString());
    EXPECT_EQ(back.str(), "\xd6\xd0");
    plat::SetDeviceLocaleOverride(std::nullopt);
}

}  // namespace
