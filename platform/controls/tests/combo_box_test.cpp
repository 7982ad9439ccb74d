// Combo boxes: their messages, the open list, and what the parent hears.
#include "platform/controls/combo_box.h"

#include "platform/controls/tests/control_test_parent.h"

namespace {

using control_test::ControlTest;
using control_test::Note;
using control_test::OnScreen;

CStringW TextOf(CWnd& w) {
    CStringW text;
    w.GetWindowText(text);
    return text;
}

class ComboTest : public ControlTest {
protected:
    void Make(DWORD kind, int items, int height = 100) {
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | kind,
                                 CRect(20, 30, 200, 30 + height), &parent, 237));
        for (int i = 1; i <= items; ++i) {
            CStringW item;
            item.Format(L"%d", i);
            combo.AddString(item);
        }
        plat::RunUntilIdle();
    }
    CRect Field() { return ScreenRect(combo); }
    void OpenByTap() {
        const CRect f = Field();
        plat::Tap(f.right - 3, f.CenterPoint().y);
        plat::RunUntilIdle();
    }

    CComboBox combo;
};

TEST_F(ComboTest, MessagesAsTheSettingsDialogUsesThem) {
    Make(CBS_DROPDOWNLIST, 0);
    // Added in order, never sorted; empty and repeated items are items.
    for (const wchar_t* item : {L"b:80", L"a:80", L"", L"b:80"}) {
        combo.AddString(item);
    }
    EXPECT_EQ(combo.GetCount(), 4);
    const wchar_t* expected[] = {L"b:80", L"a:80", L"", L"b:80"};
    for (int i = 0; i < 4; ++i) {
        CStringW text;
        combo.GetLBText(i, text);
        EXPECT_EQ(text, expected[i]) << i;
    }
    wchar_t buffer[16] = L"x";
    EXPECT_EQ(combo.GetLBText(4, buffer), CB_ERR);
    EXPECT_EQ(combo.GetLBTextLen(1), 4);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(TextOf(combo), L"");

    struct Case {
        int select, result, selected;
        const wchar_t* text;
    };
    for (const Case& c :
         {Case{1, 1, 1, L"a:80"}, Case{-1, CB_ERR, CB_ERR, L""}, Case{3, 3, 3, L"b:80"},
          Case{4, CB_ERR, CB_ERR, L""}, Case{0, 0, 0, L"b:80"}, Case{99, CB_ERR, CB_ERR, L""}}) {
        EXPECT_EQ(combo.SetCurSel(c.select), c.result) << c.select;
        EXPECT_EQ(combo.GetCurSel(), c.selected) << c.select;
        EXPECT_EQ(TextOf(combo), c.text) << c.select;
    }
    EXPECT_TRUE(parent.notes.empty());  // selecting from code tells nobody

    // Deleting before the selection keeps the same item selected; deleting
    // the selected one leaves none, and the list shows nothing.
    combo.SetCurSel(2);
    EXPECT_EQ(combo.DeleteString(0), 3);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.DeleteString(1), 2);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(TextOf(combo), L"");
    EXPECT_EQ(combo.DeleteString(7), CB_ERR);
    EXPECT_EQ(combo.GetCount(), 2);

    // A drop-down list shows what SetWindowText gives it.
    combo.SetCurSel(0);
    combo.SetWindowText(L"");
    EXPECT_EQ(TextOf(combo), L"");
    EXPECT_EQ(combo.GetCurSel(), 0);

    EXPECT_EQ(combo.SetItemData(1, 42), 0);
    EXPECT_EQ(combo.GetItemData(1), 42u);
}

TEST_F(ComboTest, WindowKeepsTheFieldHeight) {
    Make(CBS_DROPDOWNLIST, 3);
    const CRect f = Field();
    EXPECT_LT(f.Height(), 100);
    EXPECT_GT(f.Height(), 8);
    // A tap under the field, inside the height given, reaches the parent.
    plat::Tap(100, f.bottom + 20);
    plat::RunUntilIdle();
    EXPECT_FALSE(combo.GetDroppedState());
    combo.MoveWindow(20, 60, 180, 100);
    EXPECT_EQ(ScreenRect(combo).Height(), f.Height());
    EXPECT_EQ(ScreenRect(combo).top, 60);
}

TEST_F(ComboTest, PickingAnItemNotifiesOnce) {
    Make(CBS_DROPDOWNLIST, 3);
    OpenByTap();
    ASSERT_TRUE(combo.GetDroppedState());
    EXPECT_TRUE(parent.notes.empty());
    const CRect f = Field();
    const int row = f.Height() - 4;  // the list's rows are a little lower than the field
    // Tap the second item: the list's rows start right under the field.
    plat::Tap(f.left + 20, f.bottom + 1 + row + row / 2);
    plat::RunUntilIdle();
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(parent.notes, (std::vector<Note>{{237, CBN_SELCHANGE}}));
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(TextOf(combo), L"2");
}

TEST_F(ComboTest, TapOutsideTheOpenListPicksNothing) {
    Make(CBS_DROPDOWNLIST, 3);
    combo.SetCurSel(0);
    OpenByTap();
    ASSERT_TRUE(combo.GetDroppedState());
    plat::Tap(230, 310);  // on the parent, far from the list
    plat::RunUntilIdle();
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_TRUE(parent.notes.empty());
    EXPECT_EQ(combo.GetCurSel(), 0);
    // The tap that closed the list went nowhere else; the next one does.
    OpenByTap();
    OpenByTap();  // a tap on the field again closes it
    EXPECT_FALSE(combo.GetDroppedState());
}

TEST_F(ComboTest, OpenListIsAsHighAsTheWindowAllows) {
    Make(CBS_DROPDOWNLIST, 10, 100);
    OpenByTap();
    ASSERT_TRUE(combo.GetDroppedState());
    const CRect f = Field();
    const COLORREF parentColour = OnScreen(control_test::kParentColour);
    // The list covers the parent below the field, but not past the height
    // the combo was given.
    EXPECT_NE(Pixel(f.left + 5, f.bottom + 5), parentColour);
    EXPECT_NE(Pixel(f.left + 5, f.top + 100 - 8), parentColour);
    EXPECT_EQ(Pixel(f.left + 5, f.top + 100 + 2), parentColour);
    // With few items the list is only as high as they are.
    combo.ShowDropDown(FALSE);
    combo.ResetContent();
    combo.AddString(L"1");
    plat::RunUntilIdle();
    OpenByTap();
    ASSERT_TRUE(combo.GetDroppedState());
    EXPECT_EQ(Pixel(f.left + 5, f.bottom + f.Height() * 2), parentColour);
}

TEST_F(ComboTest, EditableComboTakesTypedTextAndPicks) {
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN,
                             CRect(20, 30, 120, 130), &parent, 238));
    combo.AddString(L"10.0.0.1");
    combo.SetWindowText(L"host");
    plat::RunUntilIdle();
    EXPECT_EQ(TextOf(combo), L"host");
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    const CRect f = Field();
    plat::Tap(f.left + 60, f.CenterPoint().y);  // on the text: caret, no list
    plat::TypeText(L"name.example.org.and.more.and.more");
    plat::RunUntilIdle();
    EXPECT_FALSE(combo.GetDroppedState());
    const CStringW typed = TextOf(combo);
    EXPECT_EQ(typed.Left(5), L"hostn");
    EXPECT_LT(typed.GetLength(), 30);  // stops at the visible width
    OpenByTap();
    plat::Tap(f.left + 20, f.bottom + f.Height() / 2);
    plat::RunUntilIdle();
    EXPECT_EQ(TextOf(combo), L"10.0.0.1");
    EXPECT_EQ(parent.notes, (std::vector<Note>{{238, CBN_SELCHANGE}}));
}

}  // namespace

namespace {

TEST_F(ComboTest, ScrollBarOfTheOpenList) {
    Make(CBS_DROPDOWNLIST, 10, 100);
    OpenByTap();
    ASSERT_TRUE(combo.GetDroppedState());
    const CRect f = Field();
    const int row = f.Height() - 4;
    const int rows = (100 - f.Height() - 2) / row;
    const int listBottom = f.bottom + 2 + rows * row;
    // The down arrow at the bottom of the bar moves the list by one item;
    // the list stays open.
    plat::Tap(f.right - row / 2, listBottom - 2 - row / 2);
    plat::RunUntilIdle();
    ASSERT_TRUE(combo.GetDroppedState());
    EXPECT_TRUE(parent.notes.empty());
    // Its top row is now the second item.
    plat::Tap(f.left + 20, f.bottom + 1 + row / 2);
    plat::RunUntilIdle();
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(TextOf(combo), L"2");
    EXPECT_EQ(parent.notes, (std::vector<Note>{{237, CBN_SELCHANGE}}));
}

}  // namespace
