// The list's own commands through the dialog: column sorts by clicks on
// the headings, the check commands, the right-click menu with its filter
// marks, and the copy to the clipboard.
#include <cstring>

#include "modmanager/tests/brantel_fixture.h"
#include "modmanager/tests/brantel_points.h"
#include "platform/controls/menu.h"

namespace {

using brantel_test::BrantelTest;
using brantel_test::Row;

// A click in the middle of a column's heading.
void ClickHeading(CBrantelDlg& dlg, int column) {
    // Returns after a failure, so a missing header or column is reported once and no tap lands at
    // a point that means nothing.
    CHeaderCtrl* header = dlg.m_listModules.GetHeaderCtrl();
    RECT r{};
    if (header == nullptr || !header->GetItemRect(column, &r)) {
        ADD_FAILURE() << "no heading " << column;
        return;
    }
    // The heading's rectangle is in the header control's own client coordinates, so the header and
    // not the list has to convert it to the screen.
    const POINT p = brantel_test::ScreenCentre(*header, r);
    plat::Tap(p.x, p.y);
}

// The centre of a row's first cell, in screen coordinates.
POINT RowCentre(CBrantelDlg& dlg, int row) {
    RECT r{};
    // A missing row marks the test as failed but does not end it; the caller still gets a point
    // back.
    if (!dlg.m_listModules.GetItemRect(row, &r, LVIR_LABEL))
        ADD_FAILURE() << "no row " << row;
    return brantel_test::ScreenCentre(dlg.m_listModules, r);
}

// What the desktop's clipboard holds (the headless presenter keeps it).
std::string ClipboardText() {
    return plat::Headless()->Clipboard();
}

// Adds helpers that set up the list without running the tool and read it back from the control.
// Column and Checks go from the top row down, so their vectors carry the order on display, not the
// order of the records.
class ListCommands : public BrantelTest {
protected:
    // Rows of a dialog filled straight from records, in record order.
    static void Fill(CBrantelDlg& dlg, const std::vector<ModuleInfo>& records) {
        for (const ModuleInfo& r : records)
            InsertListingModule(dlg.m_modules, r);
        // The insertion above touches only the record array; the rows appear in the control when
        // the list is rebuilt from it.
        dlg.RefreshModuleList();
    }
    static std::vector<std::string> Column(const CBrantelDlg& dlg, int column) {
        std::vector<std::string> texts;
        for (int i = 0; i < dlg.m_listModules.GetItemCount(); ++i)
            texts.push_back(dlg.m_listModules.GetItemText<char>(i, column).str());
        return texts;
    }
    static std::vector<bool> Checks(const CBrantelDlg& dlg) {
        std::vector<bool> checks;
        for (const Row& r : Rows(dlg))
            checks.push_back(r.checked);
        return checks;
    }
};

// Each case: the records, the column clicked twice, and that column's texts
// after the first click (ascending) and after the second (descending).
TEST_F(ListCommands, AClickOnAHeadingSortsAndASecondOneTurnsTheOrder) {
    // The click is made at the end of one step and judged at the start of the next, so the dialog
    // can handle the tap in between.
    struct Case {
        std::vector<ModuleInfo> records;
        int column;
        std::vector<std::string> ascending, descending;
    };
    // The values separate the possible orders. Sizes go by number: 9, 10, 100, where text order
    // would give 10, 100, 9. Version 1.10 comes before 1.9, so the part behind the point is not
    // compared as the whole numbers 10 and 9. The name 2abc comes before 10abc although the
    // character 1 is below 2. The name abc comes before ABD, so case is ignored; by bytes the
    // capitals would come first.
    const Case cases[] = {
        {{{"a", "1", 100, TRUE, ""}, {"b", "1", 9, TRUE, ""}, {"c", "1", 10, TRUE, ""}},
         2,
         {"9", "10", "100"},
         {"100", "10", "9"}},
        {{{"a", "1.9", 1, TRUE, ""}, {"b", "1.10", 1, TRUE, ""}},
         1,
         {"1.10", "1.9"},
         {"1.9", "1.10"}},
        {{{"10abc", "", 1, TRUE, ""}, {"2abc", "", 1, TRUE, ""}},
         0,
         {"2abc", "10abc"},
         {"10abc", "2abc"}},
        {{{"ABD", "", 1, TRUE, ""}, {"abc", "", 1, TRUE, ""}}, 0, {"abc", "ABD"}, {"ABD", "abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ascending.front());
        // The sort column and direction live in the dialog, so each case needs a new one. With a
        // column left over from the case before, a first click could count as a second and sort
        // descending.
        CBrantelDlg dlg;
        plat::ModalScript script;
        script
            .Then("fill, click the heading",
                  [&] {
                      Fill(dlg, c.records);
                      ClickHeading(dlg, c.column);
                  })
            .Then("ascending, click again",
                  [&] {
                      EXPECT_EQ(Column(dlg, c.column), c.ascending);
                      EXPECT_EQ(dlg.m_nSortColumn, c.column);
                      EXPECT_TRUE(dlg.m_bSortAscending);
                      ClickHeading(dlg, c.column);
                  })
            .Then("descending", [&] {
                EXPECT_EQ(Column(dlg, c.column), c.descending);
                EXPECT_FALSE(dlg.m_bSortAscending);
            });
        Run(dlg, script);
    }
}

// Follows ticks through several sorts into the command line of an uninstall. A tick has to stay
// with its module and not with its row number, or the wrong modules would be erased.
TEST_F(ListCommands, MarksMoveWithTheirRowsAndOperationsTakeTheSortedOrder) {
    // The sizes make the order by size (beta, gamma, alpha) differ from the order by name (alpha,
    // beta, gamma). The erase of gamma before alpha can therefore only come from the rows as
    // displayed.
    WriteHandheld({"alpha 1.0 300", "beta 1.0 100", "gamma 1.0 200"});
    CBrantelDlg dlg;
    plat::ModalScript script;
    script.Then("no warning this run", [] { g_bPasswordWarned = TRUE; })
        .TapItem(IDC_SYNCHRONIZE)
        .Then("mark two, sort by size",
              [&] {
                  Mark(dlg, {"alpha", "gamma"});
                  ClickHeading(dlg, 2);
              })
        .Then("sorted by size, the marks with their rows; click Version",
              [&] {
                  // The last field of a Row is its tick and is left out for an unticked one. Beta
                  // moved to the top with size 100 and did not pick up the tick that alpha had
                  // there.
                  EXPECT_EQ(Rows(dlg), (std::vector<Row>{{"beta", "1.0", "100", "Yes"},
                                                         {"gamma", "1.0", "200", "Yes", true},
                                                         {"alpha", "1.0", "300", "Yes", true}}));
                  // The versions are all 1.0, so this click says nothing about row order; the next
                  // step looks at the sort state instead.
                  ClickHeading(dlg, 1);
              })
        .Then("a click on Version after Size sorts it ascending; back to Size",
              [&] {
                  EXPECT_EQ(dlg.m_nSortColumn, 1);
                  EXPECT_TRUE(dlg.m_bSortAscending);
                  // Size was sorted ascending before, but Version came in between, so this counts
                  // as a first click again. A direction remembered for each column would now turn
                  // to descending.
                  ClickHeading(dlg, 2);
              })
        .Then("Size ascending again",
              [&] {
                  EXPECT_EQ(Names(dlg), (std::vector<std::string>{"beta", "gamma", "alpha"}));
              })
        .TapItem(IDC_UNINSTALL)
        .Answer(IDYES)
        .Then("erased in the sorted order; the rebuild is in name order again", [&] {
            // Only the ticked modules are named, in displayed order: gamma with 200, then alpha
            // with 300. Beta was not ticked and is the one row left.
            EXPECT_EQ(Calls().back(), "[-u] [erase] [-f] [gamma] [alpha]");
            EXPECT_EQ(Names(dlg), (std::vector<std::string>{"beta"}));
            // A column of -1 stands for no sort by heading. The rebuild after the erase goes back
            // to it and to ascending, so the next click on a heading starts afresh.
            EXPECT_EQ(dlg.m_nSortColumn, -1);
            EXPECT_TRUE(dlg.m_bSortAscending);
        });
    Run(dlg, script);
}

TEST_F(ListCommands, CheckCommandsSetClearAndInvertAllOrSelectedRows) {
    struct Case {
        UINT command;
        std::vector<bool> before;
        std::vector<int> selected;
        std::vector<bool> after;
    };
    // Ticks and selection are separate states. ID_CHECK_ALL ticks all three rows although only row
    // 1 is selected, and ID_CHECK_SELECTION with nothing selected changes nothing. Inverting the
    // selected rows 0 and 1 of {true, false, false} gives {false, true, false}; row 2 is left
    // alone.
    const Case cases[] = {
        {ID_INVERT_CHECK_ALL, {true, false, true}, {}, {false, true, false}},
        {ID_CHECK_ALL, {true, false, false}, {1}, {true, true, true}},
        {ID_UNCHECK_ALL, {true, false, true}, {}, {false, false, false}},
        {ID_CHECK_SELECTION, {false, false, true}, {}, {false, false, true}},
        {ID_CHECK_SELECTION, {false, false, false}, {0, 2}, {true, false, true}},
        {ID_UNCHECK_SELECTION, {true, true, true}, {1}, {true, false, true}},
        {ID_INVERT_CHECK_SELECTION, {true, false, false}, {0, 1}, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CBrantelDlg dlg;
        plat::ModalScript script;
        script.Then("set up, run the command", [&] {
            Fill(dlg, {{"a", "", 1, TRUE, ""}, {"b", "", 2, TRUE, ""}, {"c", "", 3, TRUE, ""}});
            for (int i = 0; i < 3; ++i)
                dlg.m_listModules.SetCheck(i, c.before[static_cast<size_t>(i)] ? TRUE : FALSE);
            // The mask names the selected bit alone, so selecting a row cannot disturb the tick
            // set just before.
            for (int i : c.selected)
                dlg.m_listModules.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
            // SendMessage returns after the command has been handled, so the result can be checked
            // in the same step.
            dlg.SendMessage(WM_COMMAND, c.command, 0);
            EXPECT_EQ(Checks(dlg), c.after);
            // The commands change ticks only; as many rows are selected afterwards as before.
            EXPECT_EQ(dlg.m_listModules.GetSelectedCount(), c.selected.size());
        });
        Run(dlg, script);
    }
}

// The show commands are toggles, and sending one rebuilds the list at once. The copy writes the
// rows on display, not the records, so hiding every row leaves the heading line.
TEST_F(ListCommands, FiltersRebuildTheListAndTheCopyWithBothOffIsTheHeadingLine) {
    CBrantelDlg dlg;
    plat::ModalScript script;
    script
        .Then("a waiting and an installed row, both filters off",
              [&] {
                  Fill(dlg, {{"a", "1.0", 1, TRUE, ""}, {"net_rim_x", "1.0", 2, TRUE, ""}});
                  // A module added from a file is not installed yet. It has size 5 and no version,
                  // which shows up later as the line w,,5,No.
                  AddCodFile(dlg.m_modules, MakeCod("w.cod", 5).c_str());
                  dlg.RefreshModuleList();
                  // The name net_rim_x is missing here although its record is installed: system
                  // modules stay hidden until their own filter is turned on.
                  EXPECT_EQ(Names(dlg), (std::vector<std::string>{"a", "w"}));
                  dlg.SendMessage(WM_COMMAND, ID_SHOW_INSTALLED, 0);
                  EXPECT_EQ(Names(dlg), (std::vector<std::string>{"w"}));
                  dlg.SendMessage(WM_COMMAND, ID_SHOW_UNINSTALLED, 0);
                  EXPECT_TRUE(Names(dlg).empty());
              })
        .Then("copy", [&] { dlg.PostMessage(WM_COMMAND, ID_COPY_ALL_CONTENT, 0); })
        .ExpectMessageBox(
            L"Copy all content to clipboard successfully, you can paste as CSV file and open it.")
        .Then("the information icon",
              [] {
                  plat::MessageBoxInfo box;
                  ASSERT_TRUE(plat::ActiveMessageBox(&box));
                  // The type also holds the button bits, so the mask takes out the icon before the
                  // comparison.
                  EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
              })
        .Answer(IDOK)
        .Then("the heading line alone; then every row shown",
              [&] {
                  EXPECT_EQ(ClipboardText(), "Module Name,Version,Size,Installed");
                  // The first two commands turn both filters back on and the third turns on the
                  // system filter, which was off from the start. All three records are then in
                  // view.
                  dlg.SendMessage(WM_COMMAND, ID_SHOW_INSTALLED, 0);
                  dlg.SendMessage(WM_COMMAND, ID_SHOW_UNINSTALLED, 0);
                  dlg.SendMessage(WM_COMMAND, ID_SHOW_SYSTEM_MODULE, 0);
                  Mark(dlg, {"a"});
                  // Posted, not sent: the copy opens a message box with a loop of its own, and a
                  // sent command would hold this step until the box was closed, before the script
                  // could answer it.
                  dlg.PostMessage(WM_COMMAND, ID_COPY_ALL_CONTENT, 0);
              })
        .Answer(IDOK)
        .Then("no marks in the text", [&] {
            // Lines are parted by CR LF with none behind the last one. The tick on row a leaves no
            // trace, and an empty version is an empty field between two commas.
            EXPECT_EQ(ClipboardText(),
                      "Module Name,Version,Size,Installed\r\na,1.0,1,Yes\r\nnet_rim_x,1.0,2,Yes"
                      "\r\nw,,5,No");
        });
    Run(dlg, script);
}

// A dialog that tells which commands reach it.
class CommandLog : public CBrantelDlg {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The low word of wParam is the command; the high word holds a notification code. The
        // command is noted before the base class runs it, so the log keeps the order of arrival
        // even if a handler sends another.
        m_commands.push_back(LOWORD(wParam));
        return CBrantelDlg::OnCommand(wParam, lParam);
    }
    std::vector<UINT> m_commands;
};

TEST_F(ListCommands, TheRightClickMenuShowsTheFiltersAndRunsThePickOnceItHasClosed) {
    // The zeros are separators. The whole vector is compared, so a moved, missing or additional
    // entry fails the test.
    const std::vector<UINT> items = {ID_SHOW_INSTALLED,
                                     ID_SHOW_UNINSTALLED,
                                     0,
                                     ID_SHOW_SYSTEM_MODULE,
                                     0,
                                     ID_CHECK_ALL,
                                     ID_UNCHECK_ALL,
                                     ID_INVERT_CHECK_ALL,
                                     0,
                                     ID_CHECK_SELECTION,
                                     ID_UNCHECK_SELECTION,
                                     ID_INVERT_CHECK_SELECTION,
                                     0,
                                     ID_COPY_ALL_CONTENT};
    // The marks of the three filter items, in the order installed,
    // waiting, system.
    auto marks = [] {
        // Without an open menu the result is an empty vector, which cannot equal the three
        // expected marks, and the script still goes on.
        plat::PopupMenuInfo menu;
        if (!plat::ActivePopupMenu(&menu)) {
            ADD_FAILURE() << "no menu is open";
            return std::vector<bool>();
        }
        return brantel_test::FilterMarks(menu);
    };
    CommandLog dlg;
    std::vector<Row> before;
    plat::ModalScript script;
    script
        .Then("rows; the system filter on by its command; a right click on a row",
              [&] {
                  Fill(dlg, {{"a", "1.0", 1, TRUE, ""}, {"net_rim_x", "1.0", 2, TRUE, ""}});
                  // Without the system filter net_rim_x would be hidden, and there would be no row
                  // 1 to click below.
                  dlg.SendMessage(WM_COMMAND, ID_SHOW_SYSTEM_MODULE, 0);
                  // Drops the filter command sent above, so that the log holds only what the menu
                  // causes.
                  dlg.m_commands.clear();
                  const POINT p = RowCentre(dlg, 1);
                  plat::RightClick(p.x, p.y);
              })
        .Then("the menu's items and marks",
              [&] {
                  plat::PopupMenuInfo menu;
                  ASSERT_TRUE(plat::ActivePopupMenu(&menu));
                  EXPECT_EQ(menu.ids, items);
                  EXPECT_EQ(marks(), (std::vector<bool>{true, true, true}));
              })
        .PickMenuItem(ID_SHOW_INSTALLED)
        .Then("the pick ran through the map after the menu; open it again",
              [&] {
                  plat::PopupMenuInfo menu;
                  EXPECT_FALSE(plat::ActivePopupMenu(&menu));
                  // One entry shows that the pick passed through OnCommand exactly once, by the
                  // same way as a command from elsewhere.
                  EXPECT_EQ(dlg.m_commands, (std::vector<UINT>{ID_SHOW_INSTALLED}));
                  EXPECT_FALSE(dlg.m_bShowInstalled);
                  // Both records are installed, so turning off the installed filter empties the
                  // list.
                  EXPECT_TRUE(Rows(dlg).empty());
                  // A right click below the rows counts too.
                  CRect list;
                  // The window rectangle is already in screen coordinates and needs no conversion.
                  // The list has no rows now, so a point 20 above its bottom edge hits none.
                  dlg.m_listModules.GetWindowRect(&list);
                  plat::RightClick(list.CenterPoint().x, list.bottom - 20);
              })
        .Then("installed unmarked now",
              [&] {
                  EXPECT_EQ(marks(), (std::vector<bool>{false, true, true}));
              })
        .Press(VK_ESCAPE)
        .Then("a dismissed menu ran nothing", [&] {
            plat::PopupMenuInfo menu;
            EXPECT_FALSE(plat::ActivePopupMenu(&menu));
            // Still the single entry of the first pick: Escape closes the menu without sending a
            // command.
            EXPECT_EQ(dlg.m_commands, (std::vector<UINT>{ID_SHOW_INSTALLED}));
            EXPECT_FALSE(dlg.m_bShowInstalled);
        });
    Run(dlg, script);
}

}  // namespace
