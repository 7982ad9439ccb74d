// The list view and its user: selection by clicks with Ctrl and Shift,
// check boxes, notifications, the scroll bar and the wheel, and its look.
#include <functional>

#include "platform/controls/tests/list_view_fixture.h"

namespace {

using control_test::OnScreen;
using list_test::ListViewTest;
using list_test::Notice;

// Plays a user's clicks, keys, wheel turns and drags on the list view and checks the selection,
// the ticks, the notifications, the scroll position and single pixels. Most tests are tables. Some
// build a new list for each row and destroy it afterwards, since the fixture has a single list
// object to create again. Others run all their rows on one list, so that each expected value
// depends on the rows before it and the order must not change. After acting, the message queue is
// run until idle before results are read.
struct Click {
    int row;        // -1: under the rows
    UINT keys = 0;  // MK_CONTROL, MK_SHIFT
    bool right = false;
};

class ListViewInput : public ListViewTest {
protected:
    void Do(const Click& c) {
        // The middle of the Name column for a real row; a negative row means the empty area below
        // the last one, which needs a list short enough to have one.
        const POINT p = c.row >= 0 ? CellPoint(c.row, 0) : BelowRows();
        // The keys are held around the click as a user would hold them, and released afterwards so
        // that the next Click starts without them.
        if ((c.keys & MK_CONTROL) != 0) {
            plat::HoldKey(VK_CONTROL);
        }
        if ((c.keys & MK_SHIFT) != 0) {
            plat::HoldKey(VK_SHIFT);
        }
        if (c.right) {
            plat::RightClick(p.x, p.y);
        } else {
            plat::Tap(p.x, p.y);
        }
        if ((c.keys & MK_CONTROL) != 0) {
            plat::ReleaseKey(VK_CONTROL);
        }
        if ((c.keys & MK_SHIFT) != 0) {
            plat::ReleaseKey(VK_SHIFT);
        }
        plat::RunUntilIdle();
        // Clicks far apart in time: never a double click.
        plat::AdvanceClock(1000);
    }
};

TEST_F(ListViewInput, ClicksSelectAsOnTheDesktop) {
    struct Case {
        const char* what;
        DWORD style;
        std::vector<Click> clicks;
        std::vector<int> selected;
    };
    const DWORD multi = LVS_REPORT | LVS_SHOWSELALWAYS;
    // Shift ranges start from the last click made without Shift. In {2}, {4 Shift}, {0 Shift} the
    // start stays at 2, which gives 0 to 2. A Ctrl+click moves it: {0}, {3 Ctrl}, {5 Ctrl+Shift}
    // adds 3 to 5 and keeps 0.
    const Case cases[] = {
        {"a click selects its row alone", multi, {{1}, {3}}, {3}},
        {"Ctrl+click adds a row", multi, {{1}, {3, MK_CONTROL}}, {1, 3}},
        {"Ctrl+click removes a selected row", multi, {{1}, {3, MK_CONTROL}, {1, MK_CONTROL}}, {3}},
        {"Shift+click selects from the last click", multi, {{1}, {4, MK_SHIFT}}, {1, 2, 3, 4}},
        {"... upwards too", multi, {{4}, {1, MK_SHIFT}}, {1, 2, 3, 4}},
        {"... and again from the same start",
         multi,
         {{2}, {4, MK_SHIFT}, {0, MK_SHIFT}},
         {0, 1, 2}},
        {"Ctrl+Shift adds a range",
         multi,
         {{0}, {3, MK_CONTROL}, {5, MK_CONTROL | MK_SHIFT}},
         {0, 3, 4, 5}},
        {"a click under the rows clears", multi, {{1}, {3, MK_CONTROL}, {-1}}, {}},
        {"... but not with Ctrl", multi, {{1}, {-1, MK_CONTROL}}, {1}},
        {"one row at most with LVS_SINGLESEL",
         multi | LVS_SINGLESEL,
         {{1}, {3, MK_CONTROL}, {5, MK_SHIFT}},
         {5}},
        {"a right click selects an unselected row",
         multi,
         {{1}, {2, MK_CONTROL}, {4, 0, true}},
         {4}},
        {"... and keeps a selection it falls in",
         multi,
         {{1}, {2, MK_CONTROL}, {2, 0, true}},
         {1, 2}},
        {"... or under the rows", multi, {{1}, {-1, 0, true}}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeList(c.style, LVS_EX_FULLROWSELECT);
        // Rows 0 to 5: the cases click as far down as row 5, and there is still room below for the
        // clicks under the rows.
        AddRows(6);
        for (const Click& click : c.clicks) {
            Do(click);
        }
        EXPECT_EQ(Selected(), c.selected);
        list.DestroyWindow();
    }
}

TEST_F(ListViewInput, ACheckBoxTicksByAClickAndLeavesTheSelection) {
    MakeList(LVS_REPORT | LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    AddRows(4);
    // Selects row 1 and gives it the focus. The box clicks below must change neither.
    Do({1});
    struct Case {
        int row;
        std::vector<int> checked;
    };
    // The ticks add up from case to case: row 2 is ticked, then row 0 as well, and the second
    // click on row 2 clears it again.
    const Case cases[] = {{2, {2}}, {0, {0, 2}}, {2, {0}}};
    for (const Case& c : cases) {
        const POINT p = CheckBoxPoint(c.row);
        plat::Tap(p.x, p.y);
        plat::RunUntilIdle();
        plat::AdvanceClock(1000);
        EXPECT_EQ(Checked(), c.checked);
        EXPECT_EQ(Selected(), std::vector<int>{1});
    }
    // Space ticks the focused row.
    plat::PressKey(VK_SPACE);
    plat::RunUntilIdle();
    // Space ticked row 1, although rows 2 and 0 were the last ones clicked: a click on a box
    // leaves the focus where it was.
    EXPECT_EQ(Checked(), (std::vector<int>{0, 1}));
}

TEST_F(ListViewInput, KeysMoveTheFocusAndTheSelection) {
    MakeList();
    // More rows than fit, so that End has to scroll. With a page of 10, the last check would
    // expect row 20 on top and row 29 at the bottom.
    AddRows(30);
    Do({2});
    struct Case {
        int key;
        bool shift;
        std::vector<int> selected;
    };
    // Each key starts where the one before left off, from row 2. Shift+Down stretches the
    // selection to 3 and 4 with the focus on 4, so the plain Up after it lands on 3 alone.
    const Case cases[] = {
        {VK_DOWN, false, {3}}, {VK_DOWN, true, {3, 4}}, {VK_UP, false, {3}},
        {VK_HOME, false, {0}}, {VK_END, false, {29}},
    };
    for (const Case& c : cases) {
        if (c.shift) {
            plat::HoldKey(VK_SHIFT);
        }
        plat::PressKey(c.key);
        if (c.shift) {
            plat::ReleaseKey(VK_SHIFT);
        }
        plat::RunUntilIdle();
        EXPECT_EQ(Selected(), c.selected);
    }
    // The focused row is kept in view.
    EXPECT_EQ(list.GetTopIndex(), 30 - list.GetCountPerPage());
}

TEST_F(ListViewInput, NotificationsNameTheRowAndColumn) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<Notice> notices;
    };
    const Case cases[] = {
        {"a click", [this] { Do({2}); }, {{NM_CLICK, 2, 0}}},
        {"a click in the second column",
         [this] {
             // The middle of the Size column; the column comes back as the notice's subItem.
             const POINT p = CellPoint(1, 1);
             plat::Tap(p.x, p.y);
         },
         {{NM_CLICK, 1, 1}}},
        {"a right click",
         [this] {
             Do({3, 0, true});
         },
         {{NM_RCLICK, 3, 0}}},
        {"a right click under the rows",
         [this] {
             Do({-1, 0, true});
         },
         {{NM_RCLICK, -1, 0}}},
        {"a double click",
         [this] {
             const POINT p = CellPoint(1);
             plat::Tap(p.x, p.y);
             // Short enough for the two taps to pair up. The first is reported as a click, and the
             // second as a double click in place of another click.
             plat::AdvanceClock(100);
             plat::Tap(p.x, p.y);
         },
         {{NM_CLICK, 1, 0}, {NM_DBLCLK, 1, 0}}},
        {"a heading",
         [this] {
             RECT h{};
             // The rectangle is in the header's own coordinates, so the header and not the list
             // converts it to the screen. The notice carries the column in subItem, with -1 as its
             // row.
             list.GetHeaderCtrl()->GetItemRect(2, &h);
             POINT p{(h.left + h.right) / 2, (h.top + h.bottom) / 2};
             list.GetHeaderCtrl()->ClientToScreen(&p);
             plat::Tap(p.x, p.y);
         },
         {{LVN_COLUMNCLICK, -1, 2}}},
        {"a heading pressed and let go elsewhere",
         [this] {
             RECT h{};
             list.GetHeaderCtrl()->GetItemRect(0, &h);
             POINT p{(h.left + h.right) / 2, (h.top + h.bottom) / 2};
             list.GetHeaderCtrl()->ClientToScreen(&p);
             plat::TapDown(p.x, p.y);
             // Let go 60 pixels further down, over the rows: this must count neither as a click on
             // the heading nor as one on a row.
             plat::TapMove(p.x, p.y + 60);
             plat::TapUp(p.x, p.y + 60);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeList(LVS_REPORT, LVS_EX_FULLROWSELECT);
        AddRows(5);
        // Not all cases go through Do, so the clock is moved on here too; otherwise a tap could
        // pair with the last one of the case before.
        plat::AdvanceClock(1000);
        // Drops what filling the list may have reported. Changes of state are kept apart in
        // host.changes and never reach this comparison.
        host.notices.clear();
        c.act();
        plat::RunUntilIdle();
        EXPECT_EQ(host.notices, c.notices);
        list.DestroyWindow();
    }
}

TEST_F(ListViewInput, AScrollBarAppearsWhenTheRowsDoNotFit) {
    MakeList();
    AddRows(5);
    CRect client;
    // Taken while there is no bar yet. The points for the bar are measured from this right edge,
    // so the bar has to appear inside it.
    list.GetClientRect(&client);
    POINT barPoint{client.right - 4, client.bottom - 40};
    list.ClientToScreen(&barPoint);
    EXPECT_EQ(Pixel(barPoint.x, barPoint.y), OnScreen(plat::kFieldBackground));

    // Fifty rows in all now. The page size is asked of the list rather than written down, and the
    // bounds below make sure that there is something to scroll.
    AddRows(45);
    const int page = list.GetCountPerPage();
    ASSERT_GT(page, 3);
    ASSERT_LT(page, 50);
    EXPECT_NE(Pixel(barPoint.x, barPoint.y), OnScreen(plat::kFieldBackground));

    POINT down{client.right - 8, client.bottom - 8};
    list.ClientToScreen(&down);
    POINT up{client.right - 8, 8};
    list.ClientToScreen(&up);
    // Just above the down arrow, on the track below the thumb while the list is near its top.
    POINT track{client.right - 8, client.bottom - 30};
    list.ClientToScreen(&track);
    POINT middle{40, client.bottom / 2};
    list.ClientToScreen(&middle);
    struct Case {
        const char* what;
        std::function<void()> act;
        int top;
    };
    // One list is scrolled through all the cases, so each top row counts on from the last: 1, 6,
    // 5, 8, 8, 5, then a page further, the end, and 0. The half notch moves nothing by itself but
    // is remembered for the next one.
    const Case cases[] = {
        {"the down arrow", [&] { plat::Tap(down.x, down.y); }, 1},
        // The press, then again at 400 ms and every 50 ms after.
        {"held, it repeats",
         [&] {
             plat::TapDown(down.x, down.y);
             plat::RunUntilIdle();
             // Runs for 550 ms, which covers repeats at 400, 450, 500 and 550. With the row
             // already scrolled and the press itself, that makes 1 + 1 + 4 = 6.
             plat::RunFor(400 + 3 * 50);
             plat::TapUp(down.x, down.y);
         },
         1 + 1 + 4},
        {"the up arrow", [&] { plat::Tap(up.x, up.y); }, 5},
        {"the wheel, three rows a notch towards the user",
         [&] { plat::TurnWheel(middle.x, middle.y, -WHEEL_DELTA); }, 8},
        {"half a notch waits for the other half",
         [&] { plat::TurnWheel(middle.x, middle.y, WHEEL_DELTA / 2); }, 8},
        {"... which moves back", [&] { plat::TurnWheel(middle.x, middle.y, WHEEL_DELTA / 2); }, 5},
        {"the track under the thumb, a page", [&] { plat::Tap(track.x, track.y); }, 5 + page},
        {"the thumb dragged to the end",
         [&] {
             RECT thumb{};
             // Finds the thumb by its colour, going down the bar from below the up arrow to above
             // the down arrow; the first pixel in the face colour is its top edge.
             for (int y = up.y + 16; y < down.y - 16; ++y) {
                 if (Pixel(up.x, y) == OnScreen(plat::kControlFace)) {
                     thumb.top = y;
                     break;
                 }
             }
             plat::TapDown(up.x, thumb.top + 2);
             // Dragged well past the end of the track, so the position has to stop at the last
             // full page: with 50 rows and a page of 10, row 40 on top.
             plat::TapMove(up.x, down.y + 50);
             plat::TapUp(up.x, down.y + 50);
         },
         50 - page},
        {"the wheel stops at the top",
         [&] { plat::TurnWheel(middle.x, middle.y, 40 * WHEEL_DELTA); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        plat::RunUntilIdle();
        EXPECT_EQ(list.GetTopIndex(), c.top);
    }
    // A row out of view is brought into it.
    ASSERT_TRUE(list.EnsureVisible(30, FALSE));
    // Scrolled only as far as needed, so that row 30 becomes the last one in view: with a page of
    // 10, rows 21 to 30.
    EXPECT_EQ(list.GetTopIndex(), 31 - page);
    list.DeleteAllItems();
    plat::RunUntilIdle();
    EXPECT_EQ(list.GetTopIndex(), 0);
    EXPECT_EQ(Pixel(barPoint.x, barPoint.y), OnScreen(plat::kFieldBackground));
}

TEST_F(ListViewInput, TheSelectionShowsWithAndWithoutTheFocus) {
    struct Case {
        const char* what;
        DWORD style;
        DWORD exStyle;
        bool focused;
        int column;  // where the highlight is looked for
        COLORREF expected;
    };
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const DWORD always = LVS_REPORT | LVS_SHOWSELALWAYS;
    // Three cases look at the State column, where the highlight shows only if the whole row is
    // drawn selected; the last one turns full-row selection off and expects plain background
    // there.
    const Case cases[] = {
        {"focused, the whole row", always, LVS_EX_FULLROWSELECT, true, 2, highlight},
        {"without the focus, in the face colour", always, LVS_EX_FULLROWSELECT, false, 2,
         plat::kControlFace},
        {"without LVS_SHOWSELALWAYS, not at all", LVS_REPORT, LVS_EX_FULLROWSELECT, false, 2,
         plat::kFieldBackground},
        {"only the first column's text without full-row selection", always, 0, true, 2,
         plat::kFieldBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeList(c.style, c.exStyle);
        AddRows(3);
        list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        // The selection is set directly and not by a click, so the focus is decided here alone;
        // giving it to the host takes it from the list.
        if (c.focused) {
            list.SetFocus();
        } else {
            host.SetFocus();
        }
        plat::RunUntilIdle();
        // State is 50 pixels wide, so 20 left of its middle is still 5 pixels inside the column.
        const POINT p = CellPoint(1, c.column);
        // Left of the centred text, where no ink is.
        EXPECT_EQ(Pixel(p.x - 20, p.y - 3), OnScreen(c.expected));
        list.DestroyWindow();
    }
}

TEST_F(ListViewInput, GridLinesAndTickedBoxesAreDrawn) {
    MakeList(LVS_REPORT, LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    AddRows(2);
    list.SetCheck(0, TRUE);
    plat::RunUntilIdle();
    RECT box = plat::ListViewCheckBoxRect(list, 0);
    list.ClientToScreen(&box);
    RECT clearBox = plat::ListViewCheckBoxRect(list, 1);
    list.ClientToScreen(&clearBox);
    // Two pixels are taken off each side to leave the box's frame out of the count.
    const RECT inside{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    const RECT clearInside{clearBox.left + 2, clearBox.top + 2, clearBox.right - 2,
                           clearBox.bottom - 2};
    EXPECT_GE(CountColour(inside, RGB(0, 0, 0)), 15);
    EXPECT_EQ(CountColour(clearInside, RGB(0, 0, 0)), 0);
    // All of the inside is white: 9 by 9 pixels make 81, which is a box of 13 less 2 on either
    // side.
    EXPECT_EQ(CountColour(clearInside, RGB(0xFF, 0xFF, 0xFF)), 81);
    // A line at each column's right edge, from the rows down to the bottom,
    // also under the last row.
    RECT h{};
    list.GetHeaderCtrl()->GetItemRect(0, &h);
    // The last pixel of the Name column, at a height far below the two rows. Three pixels further
    // left has to be plain background again, so the line is a narrow one.
    POINT edge{h.right - 1, 180};
    list.ClientToScreen(&edge);
    EXPECT_EQ(Pixel(edge.x, edge.y), OnScreen(RGB(0xD4, 0xD0, 0xC8)));
    EXPECT_EQ(Pixel(edge.x - 3, edge.y), OnScreen(plat::kFieldBackground));
}

}  // namespace
