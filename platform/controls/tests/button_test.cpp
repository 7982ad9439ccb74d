// Buttons on the headless screen: clicks as the parent sees them, the
// owner-draw request, and a bitmap resource stretched over a button.
#include "platform/controls/button.h"

#include "platform/controls/tests/control_test_parent.h"
#include "platform/gdi/load_image.h"
#include "platform/resources/resources.h"

// A header sees only the macros defined before it is included, so this line has to stay above the
// next include.
#define RESOURCE_LIST "platform/controls/tests/test_resources.def"
#include "platform/resources/resource_names.h"

namespace {

using control_test::ControlTest;
using control_test::Note;
using control_test::OnScreen;

// An owner-drawn button that keeps the requests it gets and, like the
// viewer's skin buttons, stretches a bitmap resource over its whole area.
class BitmapButton : public CButton {
public:
    UINT bitmapId = IDB_QUADRANTS;
    // Each entry is a copy made during the call, so its itemState can be compared later; the hDC
    // in it is for drawing only while that DrawItem runs.
    std::vector<DRAWITEMSTRUCT> requests;
    // Tells of the latest load only, and is also false before the first DrawItem, so a test that
    // expects false needs a pixel check to show that drawing took place.
    bool loaded = false;

    void DrawItem(LPDRAWITEMSTRUCT item) override {
        requests.push_back(*item);
        const CRect r(item->rcItem);
        HBITMAP bitmap = LoadBitmap(nullptr, MAKEINTRESOURCE(bitmapId));
        loaded = bitmap != nullptr;
        // Filled before the null check: a loaded picture covers the black completely, a failed
        // load leaves it visible.
        plat::FillColour(item->hDC, r, RGB(0, 0, 0));
        if (bitmap == nullptr) {
            return;
        }
        BITMAP info{};
        ::GetObject(bitmap, sizeof info, &info);
        HDC memory = ::CreateCompatibleDC(item->hDC);
        // A bitmap can't be deleted while a device context holds it, so the old object is kept and
        // selected back before the context and the bitmap are deleted.
        HGDIOBJ previous = ::SelectObject(memory, bitmap);
        ::StretchBlt(item->hDC, r.left, r.top, r.Width(), r.Height(), memory, 0, 0, info.bmWidth,
                     info.bmHeight, SRCCOPY);
        ::SelectObject(memory, previous);
        ::DeleteDC(memory);
        ::DeleteObject(bitmap);
    }
};

TEST_F(ControlTest, TapsReleasedInsideClickOnce) {
    CButton plain;
    BitmapButton drawn;
    // The parent starts at 0,0, so these rectangles are screen positions too: the plain button
    // takes x 10 to 89 and y 10 to 39, the drawn one x 100 to 179 and y 10 to 89. The points
    // 200,200 and 5,300 hit neither.
    ASSERT_TRUE(plain.Create(L"OK", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 40), &parent, 244));
    ASSERT_TRUE(drawn.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(100, 10, 180, 90),
                             &parent, 203));
    plat::RunUntilIdle();

    struct Step {
        const char* what;
        // A plain function pointer accepts only lambdas without captures, so the steps work with
        // fixed screen points.
        void (*act)();
        std::vector<Note> notes;
    };
    const Step steps[] = {
        {"plain tap", [] { plat::Tap(50, 25); }, {{244, BN_CLICKED}}},
        {"owner-drawn tap", [] { plat::Tap(140, 50); }, {{203, BN_CLICKED}}},
        {"two taps, two clicks",
         [] {
             plat::Tap(50, 25);
             plat::Tap(50, 25);
         },
         {{244, BN_CLICKED}, {244, BN_CLICKED}}},
        {"released outside",
         [] {
             plat::TapDown(50, 25);
             plat::TapMove(200, 200);
             plat::TapUp(200, 200);
         },
         {}},
        {"out and back in",
         [] {
             plat::TapDown(140, 50);
             plat::TapMove(5, 300);
             plat::TapMove(150, 60);
             plat::TapUp(150, 60);
         },
         {{203, BN_CLICKED}}},
        {"pressed elsewhere, released on it",
         [] {
             plat::TapDown(200, 200);
             plat::TapUp(50, 25);
         },
         {}},
    };
    for (const Step& step : steps) {
        // The steps share one parent, so its notes are emptied before each; the comparison covers
        // number and order, and an empty list means that no notification may arrive.
        parent.notes.clear();
        step.act();
        plat::RunUntilIdle();
        EXPECT_EQ(parent.notes, step.notes) << step.what;
    }
}

TEST_F(ControlTest, OwnerDrawnButtonStretchesItsBitmap) {
    BitmapButton drawn;
    ASSERT_TRUE(drawn.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 30, 100, 90),
                             &parent, 203));
    plat::RunUntilIdle();
    ASSERT_FALSE(drawn.requests.empty());
    // This reference points into the vector and may dangle once another request is stored, so it
    // isn't used after the press below, where back() is called afresh.
    const DRAWITEMSTRUCT& request = drawn.requests.back();
    EXPECT_EQ(request.CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(request.CtlID, 203u);
    EXPECT_EQ(request.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(request.hwndItem, drawn.GetSafeHwnd());
    EXPECT_NE(request.hDC, nullptr);
    EXPECT_TRUE(CRect(request.rcItem) == CRect(0, 0, 80, 60));
    EXPECT_TRUE(drawn.loaded);

    // The 40 x 30 four-quarter picture over 80 x 60 pixels at 20, 30.
    struct Case {
        int x, y;
        COLORREF colour;
    };
    // Each source pixel covers two on screen. At 59,59 the offset 39,29 halves to source pixel
    // 19,14, the last of the red quarter; 60,60 gives 20,15, the first of the white one. The
    // points at x 19 and x 100 lie one pixel outside the button.
    for (const Case& c :
         {Case{20, 30, RGB(255, 0, 0)}, Case{99, 30, RGB(0, 255, 0)}, Case{20, 89, RGB(0, 0, 255)},
          Case{99, 89, RGB(255, 255, 255)}, Case{59, 59, RGB(255, 0, 0)},
          Case{60, 60, RGB(255, 255, 255)}, Case{19, 30, control_test::kParentColour},
          Case{100, 89, control_test::kParentColour}}) {
        EXPECT_EQ(Pixel(c.x, c.y), OnScreen(c.colour)) << c.x << "," << c.y;
    }

    // Pressing changes nothing the button draws but the state it is told.
    plat::TapDown(50, 50);
    plat::RunUntilIdle();
    EXPECT_NE(drawn.requests.back().itemState & ODS_SELECTED, 0u);
    EXPECT_EQ(Pixel(20, 30), OnScreen(RGB(255, 0, 0)));
    plat::TapUp(50, 50);
    plat::RunUntilIdle();
    EXPECT_EQ(drawn.requests.back().itemState & ODS_SELECTED, 0u);
}

TEST_F(ControlTest, MissingBitmapNumberLoadsNothing) {
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(158)), nullptr);
    EXPECT_EQ(LoadBitmap(nullptr, L"IDB_TITLE"), nullptr);
    EXPECT_EQ(LoadImage(nullptr, MAKEINTRESOURCE(158), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR),
              nullptr);

    BitmapButton drawn;
    // Set before Create, so that no drawing can happen with the default picture.
    drawn.bitmapId = 158;
    ASSERT_TRUE(drawn.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 30, 100, 90),
                             &parent, 203));
    plat::RunUntilIdle();
    EXPECT_FALSE(drawn.loaded);
    // The parent is green, so black here proves that DrawItem ran and got past its fill.
    EXPECT_EQ(Pixel(20, 30), OnScreen(RGB(0, 0, 0)));  // black only
    EXPECT_EQ(Pixel(99, 89), OnScreen(RGB(0, 0, 0)));
}

TEST_F(ControlTest, LoadImageGivesTheSizeAskedFor) {
    struct Case {
        int cx, cy, width, height;
    };
    // A size of 0 x 0 asks for the picture's own 40 x 30; the other two sizes stretch and shrink
    // it.
    for (const Case& c : {Case{0, 0, 40, 30}, Case{80, 60, 80, 60}, Case{7, 5, 7, 5}}) {
        auto bitmap = reinterpret_cast<HBITMAP>(LoadImage(
            nullptr, MAKEINTRESOURCE(IDB_QUADRANTS), IMAGE_BITMAP, c.cx, c.cy, LR_DEFAULTCOLOR));
        ASSERT_NE(bitmap, nullptr);
        int width = 0, height = 0;
        const std::uint16_t* pixels = plat::BitmapPixels(bitmap, &width, &height);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(pixels[0], 0xF800);                                             // red top left
        // Rows follow each other without gaps, so the last pixel of the 7 x 5 picture has index
        // 34.
        EXPECT_EQ(pixels[static_cast<std::size_t>(width) * height - 1], 0xFFFF);  // white
        ::DeleteObject(bitmap);
    }
}

TEST_F(ControlTest, PlainButtonDrawsItsCaption) {
    CButton withCaption, empty;
    ASSERT_TRUE(
        withCaption.Create(L"Add", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 40), &parent, 245));
    ASSERT_TRUE(empty.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 50, 90, 80), &parent, 246));
    plat::RunUntilIdle();
    // Inside the frame, whatever is not the face is the caption's ink.
    const COLORREF face = OnScreen(plat::kControlFace);
    // The rectangles counted below leave out 2 pixels on every side of the 80 x 30 buttons, which
    // keeps the frame out of the count.
    const int inside = 76 * 26;
    // Passes only if at least 11 pixels differ from the face colour.
    EXPECT_LT(CountColour(CRect(12, 12, 88, 38), face), inside - 10);
    EXPECT_EQ(CountColour(CRect(12, 52, 88, 78), face), inside);
    withCaption.SetWindowText(L"");
    plat::RunUntilIdle();
    EXPECT_EQ(CountColour(CRect(12, 12, 88, 38), face), inside);  // a new text repaints it
}

}  // namespace
