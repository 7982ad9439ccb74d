// Labels and edit fields on the headless screen.
#include "platform/controls/edit.h"
#include "platform/controls/static_ctrl.h"
#include "platform/controls/tests/control_test_parent.h"

namespace {

using control_test::ControlTest;
using control_test::kParentColour;
using control_test::OnScreen;

// Leftmost and rightmost columns of a rectangle that hold a pixel of colour.
std::pair<int, int> InkColumns(const RECT& r, COLORREF colour) {
    // Both stay -1 when no pixel matches, so callers must test first before using the pair. Both
    // ends are inclusive: ink in columns 12 to 40 gives {12, 40}.
    int first = -1, last = -1;
    for (int x = r.left; x < r.right; ++x) {
        for (int y = r.top; y < r.bottom; ++y) {
            if (plat::ReadPixelRgb(x, y) == colour) {
                first = first < 0 ? x : first;
                last = x;
                // One matching pixel settles a column, so the rest of it need not be read.
                break;
            }
        }
    }
    return {first, last};
}

// A label that paints its own way and leaves parts unpainted (a text
// over no background) shows what lies beneath there: the label erases
// nothing, its own painting fills its background.
class TextOnlyLabel : public CStatic {
protected:
    void OnPaint() {
        CPaintDC dc(this);
        // With a transparent background mode DrawText sets only the glyphs and leaves the pixels
        // around them as they were.
        dc.SetBkMode(TRANSPARENT);
        CRect client;
        GetClientRect(&client);
        dc.DrawText(L"Pelmora", -1, &client, DT_LEFT);
    }
    DECLARE_MESSAGE_MAP()
};

// OnPaint is not virtual here; this map is what routes WM_PAINT to it instead of to the handler of
// CStatic.
BEGIN_MESSAGE_MAP(TextOnlyLabel, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(ControlTest, ALabelErasesNothing) {
    const CRect area(10, 10, 230, 40);
    TextOnlyLabel label;
    ASSERT_TRUE(label.Create(L"", WS_CHILD | WS_VISIBLE, area, &parent, 300));
    plat::RunUntilIdle();
    // TRUE asks for the background to be erased as well, which is the request the label must leave
    // without effect.
    label.Invalidate(TRUE);
    plat::RunUntilIdle();
    // The right and bottom of a rectangle are exclusive, so the last pixel of the area is (229,
    // 39). Both corners tested lie away from the text at the top left.
    EXPECT_EQ(plat::ReadPixelRgb(area.right - 1, area.bottom - 1), OnScreen(kParentColour));
    EXPECT_EQ(plat::ReadPixelRgb(area.left, area.bottom - 1), OnScreen(kParentColour));
    // A plain label still paints its whole background.
    CStatic plain;
    ASSERT_TRUE(plain.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 50, 230, 80), &parent, 301));
    plat::RunUntilIdle();
    // (229, 79) is the last pixel inside the plain label's rectangle. It has no text, so a colour
    // other than the parent's can only come from its background.
    EXPECT_NE(plat::ReadPixelRgb(229, 79), OnScreen(kParentColour));
}

TEST_F(ControlTest, LabelAlignmentFollowsItsStyle) {
    const COLORREF ink = OnScreen(plat::kFieldText);
    struct Case {
        DWORD style;
        const char* what;
    };
    const CRect area(10, 10, 230, 40);
    // Ink width per style, in the order left, centre, right, compared after the loop.
    int widths[3] = {};
    int index = 0;
    for (const Case& c :
         {Case{SS_LEFT, "left"}, Case{SS_CENTER, "centre"}, Case{SS_RIGHT, "right"}}) {
        CStatic label;
        ASSERT_TRUE(label.Create(L"Pelmora", WS_CHILD | WS_VISIBLE | c.style, area, &parent, 300));
        plat::RunUntilIdle();
        const auto [first, last] = InkColumns(area, ink);
        // This must stop the test: with no ink first is -1, and the left gap of -1 - 10 = -11
        // would pass the check for at most 3.
        ASSERT_GE(first, 0) << c.what;
        const int leftGap = first - area.left;
        // The last column of the area is 229, so ink that reaches it gives a gap of 0.
        const int rightGap = area.right - 1 - last;
        widths[index++] = last - first;
        if (c.style == SS_LEFT) {
            EXPECT_LE(leftGap, 3) << c.what;
            EXPECT_GT(rightGap, 100) << c.what;
        } else if (c.style == SS_RIGHT) {
            EXPECT_LE(rightGap, 3) << c.what;
            EXPECT_GT(leftGap, 100) << c.what;
        } else {
            EXPECT_NEAR(leftGap, rightGap, 3) << c.what;
        }
        // Each round uses the same area and id, so the old label goes and the parent repaints
        // before the next one is measured.
        label.DestroyWindow();
        plat::RunUntilIdle();
    }
    // Equal widths show that the style only moves the text and does not cut any of it off.
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_EQ(widths[1], widths[2]);
}

TEST_F(ControlTest, LabelRepaintsWhenItsTextChanges) {
    const COLORREF ink = OnScreen(plat::kFieldText);
    CStatic label;
    const CRect area(10, 10, 230, 40);
    ASSERT_TRUE(label.Create(L"", WS_CHILD | WS_VISIBLE | SS_LEFT, area, &parent, 235));
    plat::RunUntilIdle();
    // With no text there must be no ink at all, so the pixels counted later come from the new
    // text.
    EXPECT_EQ(CountColour(area, ink), 0);
    label.SetWindowText(L"CH=1,FPS=25");
    plat::RunUntilIdle();
    EXPECT_GT(CountColour(area, ink), 10);
    CStringW text;
    label.GetWindowText(text);
    EXPECT_EQ(text, L"CH=1,FPS=25");
    label.SetWindowText(L"");
    plat::RunUntilIdle();
    // Clearing the text must also remove the old glyphs from the screen, not just the stored
    // string.
    EXPECT_EQ(CountColour(area, ink), 0);
}

// Taps the edit (focus) and types.
CStringW TypeInto(CEdit& edit, const CRect& r, const std::wstring& typed) {
    // The tap lands just inside the right edge, beyond a short text, so the caret goes behind what
    // is already there. The password test relies on this: "!" typed into "s3cret" must give
    // "s3cret!".
    plat::Tap(r.right - 2, r.top + r.Height() / 2);
    plat::TypeText(typed);
    plat::RunUntilIdle();
    CStringW text;
    edit.GetWindowText(text);
    return text;
}

TEST_F(ControlTest, EditWithoutAutoScrollStopsAtItsVisibleWidth) {
    const std::wstring typed = L"192.168.100.200.300.400";
    // Only ES_AUTOHSCROLL decides whether all the text is taken; the password style changes the
    // width that is measured, not the rule.
    struct Case {
        DWORD style;
        bool takesAll;
    };
    for (const Case& c : {Case{0, false}, Case{ES_AUTOHSCROLL, true}, Case{ES_PASSWORD, false},
                          Case{ES_PASSWORD | ES_AUTOHSCROLL, true}}) {
        CEdit edit;
        // At 60 pixels the field is too narrow for the 23 characters typed, so the cases without
        // scrolling have to stop early.
        const CRect r(20, 20, 80, 40);
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | c.style, r, &parent, 241));
        const CStringW text = TypeInto(edit, r, typed);
        if (c.takesAll) {
            EXPECT_EQ(text.str(), typed) << c.style;
        } else {
            // An edit that refused every key would pass the length check below, so at least one
            // character is required first.
            ASSERT_GT(text.GetLength(), 0) << c.style;
            EXPECT_LT(text.GetLength(), static_cast<int>(typed.size())) << c.style;
            // The kept text must be an unbroken start of what was typed: once a character is
            // refused, no later, narrower one may slip in.
            EXPECT_EQ(text.str(), typed.substr(0, static_cast<std::size_t>(text.GetLength())));
            // What was kept fits the field; one character more would not.
            CRect client;
            edit.GetClientRect(&client);
            // The margin is taken off on both sides, left and right.
            const int visible = client.Width() - 2 * CEdit::kTextMargin;
            HFONT font = plat::ControlFont(&edit);
            const bool masked = (c.style & ES_PASSWORD) != 0;
            // A password field is limited by the width of its masks, so n characters are measured
            // as n asterisks, not as the digits typed.
            auto shown = [&](std::size_t n) {
                return masked ? std::wstring(n, L'*') : typed.substr(0, n);
            };
            EXPECT_LE(plat::TextWidth(font, shown(text.GetLength())), visible);
            EXPECT_GT(plat::TextWidth(font, shown(text.GetLength() + 1)), visible);
        }
        edit.DestroyWindow();
        plat::RunUntilIdle();
    }
}

TEST_F(ControlTest, PasswordEditShowsMasksAndKeepsTheText) {
    CEdit password, plain;
    // Both rectangles are 180 by 24, so the fields can be compared pixel by pixel at the same
    // offsets.
    const CRect top(20, 20, 200, 44), bottom(20, 60, 200, 84);
    ASSERT_TRUE(
        password.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_PASSWORD, top, &parent, 241));
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, bottom, &parent, 242));
    password.SetWindowText(L"s3cret");
    // Six asterisks for the six characters of the password.
    plain.SetWindowText(L"******");
    plat::RunUntilIdle();
    CStringW text;
    password.GetWindowText(text);
    EXPECT_EQ(text, L"s3cret");
    // The password field looks exactly like a field holding the masks.
    for (int y = 0; y < top.Height(); ++y) {
        for (int x = 0; x < top.Width(); ++x) {
            // Stops at the first difference; otherwise one wrong glyph could report many of the
            // 4,320 pixels.
            ASSERT_EQ(Pixel(top.left + x, top.top + y), Pixel(bottom.left + x, bottom.top + y))
                << x << "," << y;
        }
    }
    // Typing goes in behind the masks too.
    EXPECT_EQ(TypeInto(password, top, L"!"), L"s3cret!");
}

TEST_F(ControlTest, EditKeysAndCaret) {
    CEdit edit;
    const CRect r(20, 20, 220, 44);
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, r, &parent, 241));
    EXPECT_EQ(TypeInto(edit, r, L"abcd"), L"abcd");
    // A step presses the key, then types if typed is not null; text is the whole content expected
    // afterwards.
    struct Step {
        int key;
        const wchar_t* typed;
        const wchar_t* text;
    };
    // The steps build on each other, starting from "abcd" with the caret at the end. Left puts the
    // caret between b and c, so Backspace removes b and Delete then removes c. The second Delete
    // at the end of the text and the last Backspace at its start must change nothing.
    const Step steps[] = {
        {VK_BACK, nullptr, L"abc"}, {VK_LEFT, nullptr, L"abc"}, {VK_BACK, nullptr, L"ac"},
        {VK_DELETE, nullptr, L"a"}, {VK_DELETE, nullptr, L"a"}, {VK_HOME, L"x", L"xa"},
        {VK_END, L"y", L"xay"},     {VK_HOME, nullptr, L"xay"}, {VK_BACK, nullptr, L"xay"},
    };
    for (const Step& step : steps) {
        plat::PressKey(step.key);
        if (step.typed != nullptr) {
            plat::TypeText(step.typed);
        }
        plat::RunUntilIdle();
        CStringW text;
        edit.GetWindowText(text);
        EXPECT_EQ(text, step.text) << "after key " << step.key;
    }
    // A tap at the far left puts the caret before the first character.
    plat::Tap(r.left + 2, r.top + 10);
    plat::TypeText(L"0");
    plat::RunUntilIdle();
    CStringW text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, L"0xay");
}

}  // namespace
