// The resources of this test program come from its resource list,
// tests/test_resources.def, rasterised from the SVG files in tests/images
// at build time; the names below are read from the same list.
#include "platform/resources/resources.h"

// Must stand before the include, which stops the build without a list. The IDB_ and IDI_ constants
// used below come from it.
#define RESOURCE_LIST "platform/resources/tests/test_resources.def"
#include "platform/resources/resource_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// In the 0x00RRGGBB form that RgbAt returns.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kBlack = 0x000000;

TEST(ResourceLookupTest, RasterisedBitmapsHaveTheirExactSizes) {
    struct Case {
        int id, width, height, stride;
    };
    // The strides cover rows with and without padding: 40 and 8 pixels take 120 and 24 bytes
    // exactly, while 7 pixels take 21 and are padded to 24.
    for (const Case& c : {Case{IDB_QUADRANTS, 40, 30, 120}, Case{IDB_QUADRANTS_SMALL, 7, 5, 24},
                          Case{IDB_HALF_CLEAR, 8, 8, 24}}) {
        const plat::BitmapResource* bitmap = plat::FindBitmapResource(c.id);
        ASSERT_NE(bitmap, nullptr) << c.id;
        EXPECT_EQ(bitmap->width, c.width) << c.id;
        EXPECT_EQ(bitmap->height, c.height) << c.id;
        EXPECT_EQ(bitmap->stride, c.stride) << c.id;
    }
}

TEST(ResourceLookupTest, PixelsKeepTheirPlaceAndColour) {
    struct Case {
        int id, x, y;
        std::uint32_t rgb;
    };
    const Case cases[] = {
        // Corners tell a picture upside down or mirrored from the right one.
        {9001, 0, 0, kRed},    {9001, 39, 0, kGreen},  {9001, 0, 29, kBlue}, {9001, 39, 29, kWhite},
        {9001, 19, 14, kRed},  {9001, 20, 15, kWhite},  // the quarters meet exactly in the middle
        {9002, 0, 0, kRed},    {9002, 6, 0, kGreen},   {9002, 0, 4, kBlue},  {9002, 6, 4, kWhite},
        {9003, 0, 0, kYellow}, {9003, 3, 7, kYellow},  // transparent parts lie over black
        {9003, 4, 0, kBlack},  {9003, 7, 7, kBlack},
    };
    // RgbAt counts y from the top, so the expected colours hold whichever way the rows are stored.
    for (const Case& c : cases) {
        const plat::BitmapResource* bitmap = plat::FindBitmapResource(c.id);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->RgbAt(c.x, c.y), c.rgb) << c.id << " at " << c.x << "," << c.y;
    }
}

TEST(ResourceLookupTest, MissingNumbersFindNothing) {
    // -1 is what ResourceNumber returns for a real string, so looking up such a name must find
    // nothing. 9100 is in use, but as an icon.
    for (int id : {0, -1, 158, 9004, 9100}) {
        EXPECT_EQ(plat::FindBitmapResource(id), nullptr) << id;
    }
    // 9001 is taken in the bitmap table only.
    EXPECT_EQ(plat::FindIconResource(9001), nullptr);
    EXPECT_EQ(plat::FindDialogTemplate(9001), nullptr);
}

TEST(ResourceLookupTest, BitmapsAndIconsAreNumberedApart) {
    // The test means something only while the two share a number, so a list that changes this
    // stops the build.
    static_assert(IDI_SHARED_NUMBER == IDB_HALF_CLEAR);
    const plat::IconResource* icon = plat::FindIconResource(IDI_SHARED_NUMBER);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->ImageFor(32)->width, 32);
    EXPECT_EQ(plat::FindBitmapResource(IDB_HALF_CLEAR)->width, 8);
}

TEST(ResourceLookupTest, ToRgb565KeepsTheHighBitsTopDown) {
    // This picture is 7 by 5, so its rows carry 3 bytes of padding. If the conversion ran over
    // them, the pixels of later rows would be out of place.
    const plat::BitmapResource* bitmap = plat::FindBitmapResource(9002);
    ASSERT_NE(bitmap, nullptr);
    const std::vector<std::uint16_t> pixels = bitmap->ToRgb565();
    ASSERT_EQ(pixels.size(), 35u);
    EXPECT_EQ(pixels[0], 0xF800);      // red, top left
    EXPECT_EQ(pixels[6], 0x07E0);      // green, top right
    EXPECT_EQ(pixels[4 * 7], 0x001F);  // blue, bottom left
    EXPECT_EQ(pixels[4 * 7 + 6], 0xFFFF);
}

// A hand-made DIB: 40-byte header and rows, to check what registration takes.
std::vector<std::uint8_t> MakeDib(int width, int height, int bitCount, int compression,
                                  int rowsGiven) {
    // The vector starts zeroed, so just the fields that ParseDib looks at are filled in.
    std::vector<std::uint8_t> dib(40);
    // Stores the low byte first, as ReadLe32 expects. A height of -2 becomes the bytes FE FF FF
    // FF.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            dib[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    put32(0, 40);
    put32(4, static_cast<std::uint32_t>(width));
    put32(8, static_cast<std::uint32_t>(height));
    dib[12] = 1;
    dib[14] = static_cast<std::uint8_t>(bitCount);
    put32(16, static_cast<std::uint32_t>(compression));
    const int stride = (width * 3 + 3) / 4 * 4;
    // The number of rows is given apart from the height, so a picture can be made too short: 4 by
    // 4 with 3 rows has 36 bytes where 48 are needed. The stride assumes 3 bytes a pixel whatever
    // bitCount says.
    dib.resize(40 + static_cast<std::size_t>(stride) * rowsGiven);
    return dib;
}

TEST(ResourceLookupTest, RegistrationRefusesWhatIsNotA24BitBitmap) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> dib;
    };
    std::vector<Case> cases;
    cases.push_back({"8-bit", MakeDib(4, 4, 8, 0, 4)});
    cases.push_back({"compressed", MakeDib(4, 4, 24, 1, 4)});
    cases.push_back({"rows cut short", MakeDib(4, 4, 24, 0, 3)});
    cases.push_back({"no width", MakeDib(0, 4, 24, 0, 4)});
    cases.push_back({"no height", MakeDib(4, 0, 24, 0, 4)});
    std::vector<std::uint8_t> shortHeader = MakeDib(4, 4, 24, 0, 4);
    // Only the header's own size field changes. The buffer still has all 88 bytes, so the refusal
    // must come from that field.
    shortHeader[0] = 12;
    cases.push_back({"old header", shortHeader});
    // Shorter than a header, so it has to be refused before any field is read.
    cases.push_back({"header only", std::vector<std::uint8_t>(20)});
    // A separate number for each case, so that a bitmap wrongly accepted could not make the next
    // one fail as already taken.
    int id = 9500;
    for (const Case& c : cases) {
        EXPECT_FALSE(plat::RegisterBitmapResource(id, c.dib.data(), c.dib.size())) << c.what;
        EXPECT_EQ(plat::FindBitmapResource(id), nullptr) << c.what;
        ++id;
    }
}

TEST(ResourceLookupTest, TopDownBitmapsAndTakenNumbers) {
    // Two rows of one pixel, top-down (negative height): red above blue.
    static std::vector<std::uint8_t> topDown = MakeDib(1, -2, 24, 0, 2);
    // Each row is one pixel in blue, green, red order and one byte of padding: 0, 0, 255 is red
    // and 255, 0, 0 is blue.
    const std::uint8_t rows[] = {0, 0, 255, 0, 255, 0, 0, 0};
    std::memcpy(topDown.data() + 40, rows, sizeof rows);
    ASSERT_TRUE(plat::RegisterBitmapResource(9600, topDown.data(), topDown.size()));
    const plat::BitmapResource* bitmap = plat::FindBitmapResource(9600);
    ASSERT_NE(bitmap, nullptr);
    // The stored height is positive; the sign lives on in topDown.
    EXPECT_EQ(bitmap->height, 2);
    EXPECT_EQ(bitmap->RgbAt(0, 0), kRed);
    EXPECT_EQ(bitmap->RgbAt(0, 1), kBlue);

    // A number already given keeps its first bitmap.
    static std::vector<std::uint8_t> other = MakeDib(3, 3, 24, 0, 3);
    // This bitmap is well formed, so the taken number is the only ground for refusing it.
    EXPECT_FALSE(plat::RegisterBitmapResource(9001, other.data(), other.size()));
    EXPECT_EQ(plat::FindBitmapResource(9001)->width, 40);
}

TEST(ResourceLookupTest, IconHoldsBothSizesAndPicksTheNearest) {
    const plat::IconResource* icon = plat::FindIconResource(IDI_QUADRANTS);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->images.size(), 2u);
    struct Case {
        int asked, got;
    };
    // 48 lies beyond both sizes and gets 32, 8 lies below both and gets 16. 20 is 4 away from 16
    // and 12 away from 32, while 24 is equally far from both and takes the larger.
    for (const Case& c :
         {Case{32, 32}, Case{16, 16}, Case{48, 32}, Case{20, 16}, Case{24, 32}, Case{8, 16}}) {
        const plat::IconImage* image = icon->ImageFor(c.asked);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.got) << "asked " << c.asked;
        EXPECT_EQ(image->height, c.got) << "asked " << c.asked;
    }
    // Top-left quarter red and opaque, bottom-right white, in both sizes.
    for (int side : {32, 16}) {
        const plat::IconImage* image = icon->ImageFor(side);
        const std::uint8_t* topLeft = image->rgba;
        EXPECT_EQ(std::vector<int>(topLeft, topLeft + 4), (std::vector<int>{255, 0, 0, 255}));
        // The last pixel starts 4 bytes before the end: at byte 1020 of 1024 for a side of 16.
        const std::uint8_t* bottomRight = image->rgba + 4 * (side * side - 1);
        EXPECT_EQ(std::vector<int>(bottomRight, bottomRight + 4),
                  (std::vector<int>{255, 255, 255, 255}));
    }
    static const std::uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(plat::RegisterIconImage(9100, 16, 16, pixel));  // that size is there
}

TEST(ResourceLookupTest, DialogTemplatesByNumber) {
    plat::DialogTemplate t;
    t.caption = L"Dialog";
    t.cx = 476;
    t.cy = 317;
    t.fontFace = L"MS Sans Serif";
    t.pointSize = 8;
    // The values follow the order of the fields in DialogItemTemplate: class, text, style,
    // exStyle, x, y, cx, cy, id.
    t.items.push_back({L"BUTTON", L"Install", 0, 0, 10, 296, 45, 14, 1010});
    // t is passed by value, so changing its caption afterwards cannot reach the stored template.
    // The lookup below must therefore still find "Dialog".
    ASSERT_TRUE(plat::RegisterDialogTemplate(9700, t));
    t.caption = L"Other";
    EXPECT_FALSE(plat::RegisterDialogTemplate(9700, t));

    const plat::DialogTemplate* found = plat::FindDialogTemplate(9700);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->caption, L"Dialog");
    ASSERT_EQ(found->items.size(), 1u);
    EXPECT_EQ(found->items[0].id, 1010);
    EXPECT_EQ(found->items[0].text, L"Install");
}

TEST(ResourceLookupTest, ResourceNumberReadsIntegerNamesOnly) {
    EXPECT_EQ(plat::ResourceNumber(MAKEINTRESOURCEW(129)), 129);
    // 0xFFFF is the largest number the macro can carry, since it casts to WORD.
    EXPECT_EQ(plat::ResourceNumber(MAKEINTRESOURCEA(0xFFFF)), 0xFFFF);
    // The address of a real string has bits set above the low 16, so digits or names in its text
    // play no part.
    EXPECT_EQ(plat::ResourceNumber(L"IDB_TITLE"), -1);
}

}  // namespace
