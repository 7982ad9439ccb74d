// The skin controls on the headless screen, read back pixel by pixel. The
// caption band and the label's text offset follow the screen's height, so
// this program runs once per screen (PLAT_SCREEN: 320x240, 240x320,
// 480x640) and takes its expectations from the table for that height.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell/shell.h"
#include "platform/testing/headless_screen.h"
#include "viewer/skin_button.h"
#include "viewer/skin_static.h"

namespace {

constexpr int kTwoBands = 9001;  // green upper half, blue lower half
constexpr int kMissing = 9999;   // no bitmap has this number

const std::uint16_t kGreen = wtest::Rgb565(RGB(0, 255, 0));
const std::uint16_t kBlue = wtest::Rgb565(RGB(0, 0, 255));
const std::uint16_t kRed = wtest::Rgb565(RGB(255, 0, 0));
constexpr std::uint16_t kBlack = 0;

struct ScreenCase {
    int height;
    int band;        // the caption band: 6 % of the screen height
    int textOffset;  // label text below the label's top: height x 0.625 %
};
constexpr ScreenCase kScreens[] = {{240, 14, 1}, {320, 19, 2}, {640, 38, 4}};

const ScreenCase& ThisScreen() {
    const int height = GetSystemMetrics(SM_CYSCREEN);
    for (const ScreenCase& s : kScreens) {
        if (s.height == height) {
            return s;
        }
    }
    ADD_FAILURE() << "no expectations for a screen " << height << " pixels high";
    return kScreens[0];
}

// The pixels of a screen rectangle, and the box around those that differ
// from every colour given (the ink).
struct Area {
    CRect rect;
    std::vector<std::uint16_t> pixels;

    explicit Area(const CRect& r) : rect(r) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                pixels.push_back(plat::ReadPixel(x, y));
            }
        }
    }
    std::uint16_t At(int x, int y) const {
        return pixels[static_cast<size_t>((y - rect.top) * rect.Width() + (x - rect.left))];
    }
    // Empty when every pixel has one of the colours.
    CRect Ink(std::vector<std::uint16_t> background) const {
        CRect box;
        bool any = false;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                const std::uint16_t p = At(x, y);
                if (std::find(background.begin(), background.end(), p) != background.end()) {
                    continue;
                }
                if (!any) {
                    box = CRect(x, y, x + 1, y + 1);
                    any = true;
                }
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
        return box;
    }
    // Every pixel of the rows [top, bottom) has colour c.
    bool RowsAre(int top, int bottom, std::uint16_t c) const {
        for (int y = top; y < bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                if (At(x, y) != c) {
                    return false;
                }
            }
        }
        return true;
    }
    // The first row from top at which column x is blue.
    int FirstBlueRow(int x) const {
        for (int y = rect.top; y < rect.bottom; ++y) {
            if (At(x, y) == kBlue) {
                return y;
            }
        }
        return -1;
    }
};

// Paints itself red under the controls and, for comparison, draws a text as
// a label should: 10-point "Times New Roman", black, from a given top.
class Parent : public CWnd {
public:
    CRect textRect;
    std::wstring text;
    UINT format = 0;

protected:
    void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        CBrush red(RGB(255, 0, 0));
        dc.FillRect(&client, &red);
        if (text.empty()) {
            return;
        }
        CFont font;
        font.CreatePointFont(100, L"Times New Roman");
        HGDIOBJ previous = dc.SelectObject(static_cast<HGDIOBJ>(font));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        CRect r = textRect;
        dc.DrawText(text.c_str(), -1, &r, format);
        dc.SelectObject(previous);
    }
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Parent, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class SkinControls : public wtest::HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        ASSERT_TRUE(parent.CreateEx(
            0, nullptr, L"parent", WS_POPUP | WS_VISIBLE,
            CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), nullptr, 0));
        plat::RunUntilIdle();
    }
    void TearDown() override {
        parent.DestroyWindow();
        HeadlessScreen::TearDown();
    }
    Parent parent;
    // Fits the smallest screen, 320 x 240 or 240 x 320.
    const CRect buttonRect{10, 10, 210, 110};
    const CRect labelRect{10, 140, 210, 180};
    const CRect referenceRect{10, 190, 210, 230};
};

TEST_F(SkinControls, ButtonCaptionStylesAndTheBand) {
    const int band = ThisScreen().band;
    const CRect& r = buttonRect;
    const int bandTop = r.bottom - band;
    enum Expect { kWhole, kLeft, kRight, kCentre, kCentreOnPicture, kBlackBand };
    struct Case {
        int style;
        const wchar_t* caption;
        Expect expect;
    };
    const Case cases[] = {
        // Without a caption the picture covers the button, whatever the style.
        {0, L"", kWhole},
        {2, L"", kWhole},
        {3, L"", kWhole},
        {0, L"Play", kLeft},
        {1, L"Play", kRight},
        {2, L"Play", kCentre},
        {3, L"Play", kCentreOnPicture},
        // A style outside 0 to 3 keeps the band and draws no caption.
        {4, L"Play", kBlackBand},
        {-1, L"Play", kBlackBand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "style " << c.style << " caption \"" << c.caption << "\"");
        CSkinButton button(kTwoBands, c.style);
        ASSERT_TRUE(
            button.Create(c.caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, &parent, 100));
        plat::RunUntilIdle();
        const Area area(r);
        const int middle = r.left + r.Width() / 2;
        if (c.expect == kWhole || c.expect == kCentreOnPicture) {
            // The picture's middle lies in the middle of the whole button.
            EXPECT_NEAR(area.FirstBlueRow(r.left), r.top + r.Height() / 2, 1);
            const CRect ink = area.Ink({kGreen, kBlue});
            if (c.expect == kWhole) {
                EXPECT_TRUE(ink.IsRectEmpty()) << ink.left << "," << ink.top;
            } else {
                // Centred across; a word-wrapped caption starts at the top
                // of its rectangle, as the device's text drawing has it.
                ASSERT_FALSE(ink.IsRectEmpty());
                EXPECT_NEAR(ink.left - r.left, r.right - ink.right, 2);
                EXPECT_LE(ink.top - r.top, 8);
            }
            continue;
        }
        // The picture is squeezed into the part above the band ...
        EXPECT_NEAR(area.FirstBlueRow(r.left), r.top + (r.Height() - band) / 2, 1);
        EXPECT_TRUE(area.Ink({kGreen, kBlue}).IsRectEmpty() ||
                    area.Ink({kGreen, kBlue}).top >= bandTop);
        EXPECT_EQ(area.At(middle, bandTop - 1), kBlue);
        // ... and the band is black but for the white caption.
        const CRect ink = area.Ink({kGreen, kBlue, kBlack});
        if (c.expect == kBlackBand) {
            EXPECT_TRUE(area.RowsAre(bandTop, r.bottom, kBlack));
            continue;
        }
        ASSERT_FALSE(ink.IsRectEmpty());
        EXPECT_GE(ink.top, bandTop);
        EXPECT_LE(ink.top, bandTop + 8);
        EXPECT_LE(ink.bottom, r.bottom);
        bool white = false;
        for (std::uint16_t p : area.pixels) {
            white = white || p == 0xFFFF;
        }
        EXPECT_TRUE(white) << "the caption is drawn in white";
        if (c.expect == kLeft) {
            EXPECT_LE(ink.left - r.left, 3);
        } else if (c.expect == kRight) {
            EXPECT_LE(r.right - ink.right, 3);
        } else {
            EXPECT_NEAR(ink.left - r.left, r.right - ink.right, 2);
        }
    }
}

TEST_F(SkinControls, ButtonLooksTheSamePressedFocusedAndBlackWithoutItsBitmap) {
    CSkinButton button(kTwoBands, 2);
    ASSERT_TRUE(
        button.Create(L"Play", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, buttonRect, &parent, 100));
    plat::RunUntilIdle();
    const Area before(buttonRect);
    const CPoint centre = buttonRect.CenterPoint();
    plat::TapDown(centre.x, centre.y);
    plat::RunUntilIdle();
    EXPECT_EQ(button.GetState() & BST_PUSHED, static_cast<UINT>(BST_PUSHED));
    EXPECT_EQ(Area(buttonRect).pixels, before.pixels) << "pressed";
    plat::TapMove(300, 230);
    plat::TapUp(300, 230);
    button.SetFocus();
    plat::RunUntilIdle();
    EXPECT_EQ(Area(buttonRect).pixels, before.pixels) << "focused";

    // A bitmap that cannot be loaded leaves a black button, caption or not;
    // SetBitmap shows from the next paint on.
    button.SetBitmap(kMissing);
    plat::RunUntilIdle();
    EXPECT_TRUE(Area(buttonRect).RowsAre(buttonRect.top, buttonRect.bottom, kBlack));
    button.SetBitmap(kTwoBands);
    plat::RunUntilIdle();
    EXPECT_EQ(Area(buttonRect).pixels, before.pixels);
}

TEST_F(SkinControls, LabelTextStartsBelowTheTopByTheScreensOffset) {
    const int offset = ThisScreen().textOffset;
    // The same text drawn by hand at the offset, beside a label with no
    // background: the two must be the same pixels.
    parent.text = L"Hg Pelmora";
    parent.textRect = referenceRect;
    parent.textRect.top += offset;
    parent.format = DT_LEFT;
    parent.Invalidate();
    CSkinStatic label(CSkinStatic::kNoBackground);
    ASSERT_TRUE(
        label.Create(L"Hg Pelmora", WS_CHILD | WS_VISIBLE | SS_LEFT, labelRect, &parent, 101));
    plat::RunUntilIdle();
    const Area drawn(labelRect);
    const Area reference(referenceRect);
    ASSERT_FALSE(drawn.Ink({kRed}).IsRectEmpty());
    EXPECT_EQ(drawn.pixels, reference.pixels);

    // Over a bitmap the text starts on the same row.
    CSkinStatic onPicture(kTwoBands);
    ASSERT_TRUE(onPicture.Create(L"Hg Pelmora", WS_CHILD | WS_VISIBLE | SS_LEFT, referenceRect,
                                 &parent, 102));
    plat::RunUntilIdle();
    const CRect ink = Area(referenceRect).Ink({kGreen, kBlue});
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_EQ(ink.top - referenceRect.top, drawn.Ink({kRed}).top - labelRect.top);
}

TEST_F(SkinControls, LabelAlignmentAndBackgrounds) {
    enum Expect { kLeftEdge, kRightEdge, kCentred, kAllBlack, kOnParent, kNothing, kOneLine };
    struct Case {
        const char* what;
        int bitmap;
        DWORD align;
        const wchar_t* text;
        Expect expect;
    };
    const Case cases[] = {
        {"left", kTwoBands, SS_LEFT, L"Server", kLeftEdge},
        {"right", kTwoBands, SS_RIGHT, L"Server", kRightEdge},
        {"centre", kTwoBands, SS_CENTER, L"Server", kCentred},
        // Black text on black: drawn, but nothing to see.
        {"bitmap 0", CSkinStatic::kBlackBackground, SS_LEFT, L"Server", kAllBlack},
        // Only the text, over whatever lies beneath.
        {"bitmap -1", CSkinStatic::kNoBackground, SS_RIGHT, L"Server", kOnParent},
        // Neither background nor text.
        {"missing bitmap", kMissing, SS_LEFT, L"Server", kNothing},
        {"no wrapping", kTwoBands, SS_LEFT, L"Hg Hg Hg Hg Hg Hg Hg Hg Hg Hg Hg Hg Hg", kOneLine},
    };
    const int offset = ThisScreen().textOffset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRect r = labelRect;
        if (c.expect == kOneLine) {
            r.right = r.left + 60;
        }
        CSkinStatic label(c.bitmap);
        ASSERT_TRUE(label.Create(c.text, WS_CHILD | WS_VISIBLE | c.align, r, &parent, 101));
        plat::RunUntilIdle();
        const Area area(r);
        const CRect ink = area.Ink({kGreen, kBlue});
        switch (c.expect) {
            case kLeftEdge:
                ASSERT_FALSE(ink.IsRectEmpty());
                EXPECT_LE(ink.left - r.left, 2);
                EXPECT_GE(ink.top - r.top, offset);
                break;
            case kRightEdge:
                ASSERT_FALSE(ink.IsRectEmpty());
                EXPECT_LE(r.right - ink.right, 2);
                EXPECT_GT(ink.left - r.left, r.Width() / 2);
                break;
            case kCentred:
                ASSERT_FALSE(ink.IsRectEmpty());
                EXPECT_NEAR(ink.left - r.left, r.right - ink.right, 2);
                break;
            case kAllBlack:
                EXPECT_TRUE(area.RowsAre(r.top, r.bottom, kBlack));
                break;
            case kOnParent: {
                const CRect text = area.Ink({kRed});
                ASSERT_FALSE(text.IsRectEmpty());
                EXPECT_LE(r.right - text.right, 2);
                // Red all round the text: the label painted no background.
                EXPECT_EQ(area.At(r.left, r.top), kRed);
                EXPECT_EQ(area.At(r.left, r.bottom - 1), kRed);
                break;
            }
            case kNothing:
                EXPECT_TRUE(area.RowsAre(r.top, r.bottom, kRed));
                break;
            case kOneLine:
                ASSERT_FALSE(ink.IsRectEmpty());
                // One line of 10-point text, clipped at the right edge.
                EXPECT_LT(ink.Height(), r.Height() / 2 + 8);
                EXPECT_EQ(ink.right, r.right);
                break;
        }
        // The parent paints the place anew before the next label comes.
        label.DestroyWindow();
        plat::RunUntilIdle();
    }
}

}  // namespace
