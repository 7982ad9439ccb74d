/*
 * Exercises text layout and drawing through DrawTextLayout: alignment, measuring, line breaking,
 * clipping, prefixes, fallback faces and fonts shared between threads. The drawing tests put white
 * text on a Picture filled with one paper colour and look at which pixels changed, so no stored
 * images are needed. Expected sizes come mostly from the font's own metrics. The results depend on
 * the installed fonts: fontconfig has to answer with the Liberation faces, and some face must hold
 * the Chinese characters.
 */
#include "platform/text/text_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// These repeat the values of the constants private to text_render.cpp and must stay equal to them.
// kLeft and kTop are 0, so they merely spell out the default placement in the tables.
constexpr unsigned kLeft = 0x0, kTop = 0x0, kCenter = 0x1, kRight = 0x2, kVCenter = 0x4,
                   kBottom = 0x8, kWordBreak = 0x10, kSingleLine = 0x20, kExpandTabs = 0x40,
                   kNoClip = 0x100, kCalcRect = 0x400, kNoPrefix = 0x800;

constexpr std::uint16_t kPaper = 0x1234;  // not a colour text could blend to from white
constexpr std::uint16_t kInk = 0xFFFF;

struct Picture {
    int width, height;
    std::vector<std::uint16_t> pixels;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, kPaper) {}
    // The target points into pixels, so the Picture must outlive it. The stride is counted in
    // pixels, not bytes.
    plat::PixelTarget Target() { return plat::PixelTarget{pixels.data(), width, height, width}; }
    std::uint16_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The smallest rectangle holding every changed pixel (empty if none).
    plat::IntRect Ink() const {
        // Starts inside out so that the first changed pixel sets all four sides; a lone pixel at
        // (5, 7) gives {5, 7, 6, 8}. Very faint coverage does not register: at 2 of 255 the green
        // step is (46 * 2 + 127) / 255 = 0, while at 3 it is 1.
        plat::IntRect r{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != kPaper) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
    bool InkOutside(const plat::IntRect& keep) const {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != kPaper &&
                    !(x >= keep.left && x < keep.right && y >= keep.top && y < keep.bottom))
                    return true;
        return false;
    }
};

std::shared_ptr<plat::Font> SansFont() {
    return plat::CreateFontByName(L"Tahoma", 13, 400, false);
}

// Takes rect by value because DrawTextLayout wants a reference it may write to. An empty clip list
// stands for the whole picture here, unlike in DrawTextLayout, where it means that nothing is
// visible.
int Draw(Picture& pic, const plat::Font& font, std::wstring_view text, plat::IntRect rect,
         unsigned flags, std::vector<plat::IntRect> clip = {}) {
    if (clip.empty())
        clip.push_back(plat::IntRect{0, 0, pic.width, pic.height});
    return plat::DrawTextLayout(pic.Target(), clip, font, text, rect, flags, kInk);
}

TEST(TextRenderTest, FacesResolveToMetricFriendlyFiles) {
    const struct {
        const wchar_t* face;
        int weight;
        const char* file;
    } cases[] = {
        {L"Times New Roman", 400, "LiberationSerif-Regular"},
        {L"Times New Roman", 700, "LiberationSerif-Bold"},
        {L"Arial", 400, "LiberationSans-Regular"},
        {L"MS Sans Serif", 400, "LiberationSans-Regular"},
        {L"Tahoma", 400, "LiberationSans-Regular"},
        {L"", 400, "LiberationSans-Regular"},
    };
    for (const auto& c : cases) {
        const std::string path = plat::ResolveFontFile(c.face, c.weight, false);
        // Searching for part of the path leaves the font directory and the file extension open.
        EXPECT_NE(path.find(c.file), std::string::npos)
            << "face " << std::string(c.face, c.face + wcslen(c.face)) << " -> " << path;
    }
    // An unknown face still gives a usable font.
    auto font = plat::CreateFontByName(L"No Such Face 123", 13, 400, false);
    ASSERT_NE(font, nullptr);
    // A font whose file could not be opened is still a non-null pointer but has zero advances, so
    // the width is what shows that a face was loaded.
    EXPECT_GT(font->MeasureWidth(L"abc"), 0);
}

TEST(TextRenderTest, MetricsFollowThePixelHeight) {
    auto small = plat::CreateFontByName(L"Times New Roman", 13, 400, false);
    auto large = plat::CreateFontByName(L"Times New Roman", 26, 400, false);
    EXPECT_GE(small->LineHeight(), 13);
    EXPECT_LE(small->LineHeight(), 17);
    EXPECT_EQ(small->LineHeight(), small->Ascent() + small->Descent());
    // Advances are rounded to whole pixels at both sizes, so the larger width is just roughly
    // double; the slack of 6 is shared by seven letters.
    EXPECT_NEAR(large->MeasureWidth(L"Channel"), 2 * small->MeasureWidth(L"Channel"), 6);
    EXPECT_GT(small->AverageCharWidth(), 3);
    EXPECT_LT(small->AverageCharWidth(), 9);
    auto bold = plat::CreateFontByName(L"Times New Roman", 13, 700, false);
    EXPECT_GT(bold->MeasureWidth(L"Channel"), small->MeasureWidth(L"Channel"));
}

TEST(TextRenderTest, EachAlignmentPutsInkWhereItBelongs) {
    auto font = SansFont();
    const plat::IntRect rect{10, 5, 190, 55};
    const int lh = font->LineHeight();
    enum H { L, C, R };
    enum V { T, M, B };
    const struct {
        unsigned flags;
        H h;
        V v;
    } cases[] = {
        {kSingleLine | kLeft | kTop, L, T},
        {kSingleLine | kCenter | kTop, C, T},
        {kSingleLine | kRight | kTop, R, T},
        {kSingleLine | kLeft | kVCenter, L, M},
        {kSingleLine | kCenter | kVCenter, C, M},
        {kSingleLine | kRight | kVCenter, R, M},
        {kSingleLine | kLeft | kBottom, L, B},
        {kSingleLine | kCenter | kBottom, C, B},
        {kSingleLine | kRight | kBottom, R, B},
        // Vertical placement applies to single-line text only.
        {kBottom, L, T},
        {kVCenter | kWordBreak | kCenter, C, T},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        Picture pic(200, 60);
        // "Hg" has ink both above and below the baseline, so the vertical checks see a letter top
        // and a descender.
        const int height = Draw(pic, *font, L"Hg", rect, c.flags);
        const plat::IntRect ink = pic.Ink();
        ASSERT_FALSE(ink.Empty());
        switch (c.h) {
            case L:
                EXPECT_GE(ink.left, rect.left);
                // The slack covers the small gap a glyph leaves between the pen position and its
                // ink.
                EXPECT_LE(ink.left, rect.left + 2);
                break;
            case C:
                EXPECT_NEAR((ink.left + ink.right) / 2.0, (rect.left + rect.right) / 2.0, 2.0);
                break;
            case R:
                EXPECT_LE(ink.right, rect.right);
                EXPECT_GE(ink.right, rect.right - 2);
                break;
        }
        switch (c.v) {
            case T:
                EXPECT_GE(ink.top, rect.top);
                EXPECT_LE(ink.bottom, rect.top + lh);
                EXPECT_EQ(height, lh);
                break;
            case M:
                EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (rect.top + rect.bottom) / 2.0, 3.0);
                // The return value runs from the rectangle's top to the bottom of the placed line.
                // The rectangle is 50 high, so a line height of 16 would give (50 - 16) / 2 + 16 =
                // 33.
                EXPECT_EQ(height, (rect.Height() - lh) / 2 + lh);
                break;
            case B:
                EXPECT_GE(ink.top, rect.bottom - lh);
                EXPECT_LE(ink.bottom, rect.bottom);
                EXPECT_EQ(height, rect.Height());
                break;
        }
    }
}

TEST(TextRenderTest, FullCoverageIsTheColourItselfAndEdgesBlend) {
    auto font = plat::CreateFontByName(L"Arial", 26, 400, false);
    Picture pic(100, 40);
    // At 26 pixels the stems are wide enough to contain fully covered pixels, which Blend turns
    // into exactly the ink colour.
    Draw(pic, *font, L"IO", plat::IntRect{0, 0, 100, 40}, kSingleLine);
    int solid = 0, blended = 0;
    for (std::uint16_t p : pic.pixels) {
        solid += p == kInk;
        blended += p != kInk && p != kPaper;
    }
    EXPECT_GT(solid, 20);
    EXPECT_GT(blended, 0);  // anti-aliased edges of the O
}

TEST(TextRenderTest, CalcRectMeasuresAndDrawsNothing) {
    auto font = SansFont();
    const int lh = font->LineHeight();
    // An exact fit: Wrap breaks when the pen passes maxWidth, not when it reaches it, and a blank
    // beyond the edge does not break. "one two three" therefore splits before "three".
    const int wide = font->MeasureWidth(L"one two");
    const struct {
        const wchar_t* text;
        unsigned flags;
        int width;  // the rectangle's width going in
        // A "\r\n" pair is one break, and a break at the very end starts no further line, so
        // "ab\r\ncdef\r\n" has 2 lines. Empty text has 0 lines.
        int lines;
        // The widest line decides, so the rows naming one line's text rely on the other line being
        // no wider. A tab runs to the next multiple of 8 average widths: with an average of 6 and
        // an 'a' of 7 it advances 41, and 'b' starts at 48.
        int right;  // expected width coming out
    } cases[] = {
        {L"Channel", kSingleLine, 200, 1, font->MeasureWidth(L"Channel")},
        {L"ab\ncd", 0, 200, 2, font->MeasureWidth(L"ab")},
        {L"ab\r\ncdef\r\n", 0, 200, 2, font->MeasureWidth(L"cdef")},
        {L"ab\ncd", kSingleLine, 200, 1, font->MeasureWidth(L"abcd")},
        {L"one two three", kWordBreak, wide, 2, wide},
        {L"one two three", 0, wide, 1, font->MeasureWidth(L"one two three")},
        {L"abcdefgh", kWordBreak, 10, 1, font->MeasureWidth(L"abcdefgh")},  // no break inside
        {L"\u4e2d\u6587\u5b57\u7b26", kWordBreak, font->MeasureWidth(L"\u4e2d\u6587"), 2,
         font->MeasureWidth(L"\u4e2d\u6587")},
        {L"&File", kSingleLine, 200, 1, font->MeasureWidth(L"File")},
        {L"a&&b", kSingleLine, 200, 1, font->MeasureWidth(L"a&b")},
        {L"&File", kSingleLine | kNoPrefix, 200, 1, font->MeasureWidth(L"&File")},
        {L"a\tb", kSingleLine | kExpandTabs, 200, 1,
         8 * font->AverageCharWidth() + font->MeasureWidth(L"b")},
        {L"", kSingleLine, 200, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case text length " << wcslen(c.text) << " flags 0x"
                                        << std::hex << c.flags);
        Picture pic(220, 80);
        plat::IntRect rect{5, 7, 5 + c.width, 20};
        // Called directly, since Draw works on a copy and the resized rectangle has to come back.
        // The offset origin shows that left and top stay put.
        const int height = plat::DrawTextLayout(pic.Target(), {plat::IntRect{0, 0, 220, 80}}, *font,
                                                c.text, rect, c.flags | kCalcRect, kInk);
        EXPECT_EQ(height, c.lines * lh);
        EXPECT_EQ(rect.left, 5);
        EXPECT_EQ(rect.top, 7);
        EXPECT_EQ(rect.right, 5 + c.right);
        EXPECT_EQ(rect.bottom, 7 + c.lines * lh);
        EXPECT_TRUE(pic.Ink().Empty());
    }
}

TEST(TextRenderTest, LinesStackDownTheRectangle) {
    auto font = SansFont();
    const int lh = font->LineHeight();
    Picture pic(200, 100);
    Draw(pic, *font, L"H\nH\nH", plat::IntRect{0, 0, 200, 100}, 0);
    const plat::IntRect ink = pic.Ink();
    // Three lines: the ink spans two line steps plus one letter.
    EXPECT_GT(ink.Height(), 2 * lh);
    EXPECT_LE(ink.Height(), 3 * lh);
    Picture wrapped(200, 100);
    Draw(wrapped, *font, L"one two three", plat::IntRect{0, 0, font->MeasureWidth(L"one two"), 100},
         kWordBreak);
    // The rectangle clips the ink on the right as well, so it is the height beyond one line that
    // shows the wrap.
    EXPECT_GT(wrapped.Ink().Height(), lh);
    EXPECT_LE(wrapped.Ink().right, font->MeasureWidth(L"one two"));
}

TEST(TextRenderTest, ClippingLeavesOtherPixelsUntouched) {
    auto font = SansFont();
    const plat::IntRect rect{20, 10, 60, 30};
    const std::wstring text = L"A long caption that passes the edge";
    {
        Picture pic(200, 60);
        Draw(pic, *font, text, rect, kSingleLine);
        EXPECT_FALSE(pic.Ink().Empty());
        EXPECT_FALSE(pic.InkOutside(rect));
    }
    {
        Picture pic(200, 60);
        Draw(pic, *font, text, rect, kSingleLine | kNoClip);
        // kNoClip drops the clipping to rect, but the clip list and the target's bounds still
        // apply.
        EXPECT_TRUE(pic.InkOutside(rect));
    }
    {
        // Two clip rectangles, overlapping: only their union gets ink, and
        // the overlap is blended once (same pixels as drawing with one).
        Picture one(200, 60), two(200, 60);
        // The two share columns 30 to 39 and together cover the same 50 columns as the single
        // rectangle, so whole pictures can be compared. An edge pixel blended twice would come out
        // nearer to the ink.
        const plat::IntRect a{0, 0, 40, 60}, b{30, 0, 50, 60};
        Draw(one, *font, text, rect, kSingleLine | kNoClip, {plat::IntRect{0, 0, 50, 60}});
        Draw(two, *font, text, rect, kSingleLine | kNoClip, {a, b});
        EXPECT_FALSE(two.InkOutside(plat::IntRect{0, 0, 50, 60}));
        EXPECT_EQ(one.pixels, two.pixels);
    }
    {
        // Text running off the target's edges writes nothing out of bounds
        // (the address sanitizer run checks that).
        Picture pic(30, 10);
        // The text starts 15 columns left of the target and 5 rows above it, and is wider than its
        // 30 columns.
        Draw(pic, *font, text, plat::IntRect{-15, -5, 100, 20}, kSingleLine | kNoClip);
        EXPECT_FALSE(pic.Ink().Empty());
    }
    {
        // No visible region: nothing at all.
        Picture pic(200, 60);
        plat::IntRect r = rect;
        // Draw would replace the empty clip list with the whole picture, so the call is made
        // directly.
        plat::DrawTextLayout(pic.Target(), {}, *font, text, r, kSingleLine, kInk);
        EXPECT_TRUE(pic.Ink().Empty());
    }
}

TEST(TextRenderTest, PrefixUnderlinesTheNextCharacter) {
    auto font = SansFont();
    Picture plain(100, 30), prefixed(100, 30);
    // No letter of "File" reaches below the baseline, so the underline falls on bare paper and
    // each of its pixels differs between the pictures. A descender could hide part of it.
    Draw(plain, *font, L"File", plat::IntRect{0, 0, 100, 30}, kSingleLine);
    Draw(prefixed, *font, L"&File", plat::IntRect{0, 0, 100, 30}, kSingleLine);
    // A line under the F, below the baseline, as wide as the F's advance.
    int changedRows = 0, widest = 0;
    for (int y = 0; y < 30; ++y) {
        int changed = 0;
        for (int x = 0; x < 100; ++x)
            changed += plain.At(x, y) != prefixed.At(x, y);
        if (changed > 0) {
            ++changedRows;
            // The text starts at row 0, which puts the baseline at Ascent(), and the underline
            // offset is at least 1.
            EXPECT_GT(y, font->Ascent()) << "row " << y;
            EXPECT_LE(y, font->Ascent() + font->Descent()) << "row " << y;
        }
        widest = std::max(widest, changed);
    }
    EXPECT_GE(changedRows, 1);
    EXPECT_EQ(widest, font->MeasureWidth(L"F"));
}

TEST(TextRenderTest, ChineseGetsInkFromTheFallbackFace) {
    auto font = plat::CreateFontByName(L"Times New Roman", 16, 400, false);
    auto glyphPixels = [&](const wchar_t* text) {
        Picture pic(40, 30);
        Draw(pic, *font, text, plat::IntRect{0, 0, 40, 30}, kSingleLine);
        return pic.pixels;
    };
    // The serif face lacks this character, so drawing it opens the Chinese face; the next
    // character can then be found among the open faces.
    const auto zhong = glyphPixels(L"\u4e2d");
    const auto wen = glyphPixels(L"\u6587");
    const auto missing = glyphPixels(L"\U000F0000");  // private use: nobody has it
    const auto count = [](const std::vector<std::uint16_t>& p) {
        return std::count_if(p.begin(), p.end(), [](std::uint16_t v) { return v != kPaper; });
    };
    EXPECT_GT(count(zhong), 15);
    EXPECT_GT(count(wen), 15);
    // Real glyphs, not the same missing-glyph box twice.
    EXPECT_NE(zhong, wen);
    EXPECT_NE(zhong, missing);
    // Chinese glyphs are usually a full em wide, 16 pixels here, so 14 leaves room for a narrower
    // face.
    EXPECT_GE(font->MeasureWidth(L"\u4e2d"), 14);
}

TEST(TextRenderTest, OneFontDrawsFromSeveralThreadsAlike) {
    std::wstring text;
    for (wchar_t c = L'!'; c < L'~'; ++c)
        text.push_back(c);
    // These make the threads meet in the fallback path as well, where faces are added to the
    // shared font.
    text += L"\u4e2d\u6587\u7e41\u9ad4";
    // Every thread asks for the font itself (the first request makes it,
    // while the others ask) and draws with it, its glyphs rendered as they go.
    auto render = [&](Picture& pic, const plat::Font** used) {
        // No other test here uses this size and slant, so the font is not cached yet. The cache
        // holds its own reference, so the raw address stays valid for comparison after this
        // shared_ptr is gone.
        auto font = plat::CreateFontByName(L"Arial", 15, 400, true);
        *used = font.get();
        // Repeated drawing on one picture pushes the blended edges towards the ink, so pictures
        // match only after the same number of rounds. Later rounds read glyphs that are already
        // cached.
        for (int i = 0; i < 20; ++i)
            Draw(pic, *font, text, plat::IntRect{0, 0, 1200, 60}, kWordBreak);
    };
    // Both vectors get their full size before a thread starts: the threads hold references to the
    // elements, and growth would move them.
    std::vector<Picture> pictures(4, Picture(1200, 60));
    std::vector<const plat::Font*> used(pictures.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        threads.emplace_back(render, std::ref(pictures[i]), &used[i]);
    // The pictures and addresses may be read only once the threads writing them have finished.
    for (auto& t : threads)
        t.join();
    Picture reference(1200, 60);
    const plat::Font* referenceFont = nullptr;
    // The reference goes through the same function, which gives it the same 20 rounds of blending.
    render(reference, &referenceFont);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i].pixels, reference.pixels);
        EXPECT_EQ(used[i], referenceFont);
    }
}

}  // namespace
