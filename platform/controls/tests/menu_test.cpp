// Menus: made from a template, check marks by command, and a popup
// tracked at the pointer that gives the picked command or 0, sends
// nothing itself, and is drawn with its marks and separators.
#include <functional>

#include "platform/controls/menu.h"
#include "platform/controls/tests/list_view_fixture.h"
#include "platform/resources/resources.h"
#include "platform/testing/modal_script.h"

namespace {

using control_test::ControlTest;
using control_test::OnScreen;

// The registration below stores the template under this number and SetUp loads it by the same
// number. The first test also asks for 9130 and expects no menu, so no template may take that
// number.
constexpr int kMenu = 9129;
// None of these is 0, because a tracked popup answers 0 when nothing was picked and the separators
// carry 0 as their id.
constexpr UINT kShowInstalled = 32771, kShowUninstalled = 32772, kShowSystem = 32776,
               kCheckAll = 32773, kGrayed = 32790, kCopy = 32780;

// The lambda runs while the program's statics are set up, so the template is in place before a
// test loads it. After text and id, the flags stand for separator, checked and grayed, in that
// order. The tests rely on the positions: 2 is a separator, 5 is Check All and 6 is the grayed
// item, so a new item belongs at the end unless those numbers change with it.
const plat::MenuTemplateRegistration kRegistration(kMenu, [] {
    plat::MenuTemplate t;
    plat::MenuItemTemplate popup;
    popup.text = L"Popup";
    popup.items = {
        {L"Show Installed", kShowInstalled, false, true},
        {L"Show Uninstalled", kShowUninstalled, false, true},
        {L"", 0, true},
        {L"Show System Module", kShowSystem},
        {L"", 0, true},
        {L"Check All", kCheckAll},
        {L"Not Now", kGrayed, false, false, true},
        {L"Copy All Content", kCopy},
    };
    // The menu itself gets this single entry; the eight items hang one level below, which is why
    // the fixture fetches the submenu at position 0.
    t.items.push_back(popup);
    return t;
}());

// The menu's owner: writes down the commands it gets and its timer's ticks.
class Owner : public CWnd {
public:
    std::vector<UINT> commands;
    int ticks = 0;

protected:
    // The low word of wParam is the command id. Returning TRUE marks the command as handled, so it
    // goes no further.
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    // Ticks are counted here and end here; other messages take the usual way through CWnd.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMER) {
            ++ticks;
            return 0;
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
};

class MenuTest : public ControlTest {
protected:
    // The base goes first because the owner is created as a child of its parent window. A failed
    // assertion here leaves the function at once and the test body is skipped, while TearDown
    // still runs.
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(
            owner.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 320), &parent, 1));
        menu = LoadMenuA(nullptr, MAKEINTRESOURCEA(kMenu));
        ASSERT_NE(menu, nullptr);
        popup = GetSubMenu(menu, 0);
        ASSERT_NE(popup, nullptr);
    }
    // Destroying the menu takes its submenu along, so popup needs no call of its own.
    void TearDown() override {
        DestroyMenu(menu);
        ControlTest::TearDown();
    }
    // Works while a popup is open, so call it from within a script step and not while the steps
    // are being put together. ids and items run in parallel, one entry per menu position. An id
    // that is not found records a failure and gives an empty rectangle, whose centre is 0,0.
    // Separators share the id 0, so they have to be reached by index instead.
    static RECT ItemRect(UINT id) {
        plat::PopupMenuInfo info;
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value.
        EXPECT_TRUE(plat::ActivePopupMenu(&info));
        for (std::size_t i = 0; i < info.ids.size(); ++i) {
            if (info.ids[i] == id) {
                return info.items[i];
            }
        }
        ADD_FAILURE() << "no item " << id;
        return RECT{};
    }
    static POINT Centre(const RECT& r) {
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    Owner owner;
    HMENU menu = nullptr;
    HMENU popup = nullptr;
};

TEST_F(MenuTest, ATemplateBecomesAMenuWithItsMarks) {
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(-1));  // a popup
    EXPECT_EQ(GetMenuItemCount(popup), 8);
    struct Case {
        int position;
        UINT id;
        UINT state;
    };
    // The states are compared whole, not masked, so an item with one flag too many fails as well.
    const Case cases[] = {
        {0, kShowInstalled, MF_CHECKED},
        {1, kShowUninstalled, MF_CHECKED},
        {2, 0, MF_SEPARATOR},
        {3, kShowSystem, MF_UNCHECKED},
        {6, kGrayed, MF_GRAYED},
        {7, kCopy, MF_UNCHECKED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetMenuItemID(popup, c.position), c.id);
        EXPECT_EQ(GetMenuState(popup, static_cast<UINT>(c.position), MF_BYPOSITION), c.state);
    }
    // Position 0 of the popup is a plain command and opens nothing.
    EXPECT_EQ(GetSubMenu(popup, 0), nullptr);
    EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCEA(9130)), nullptr);
    // The submenu goes with its menu.
    HMENU other = LoadMenuW(nullptr, MAKEINTRESOURCEW(kMenu));
    // This handle is kept past the destruction of its menu to show that it has gone stale: the
    // count and the check mark call both answer -1. The fixture's own menu was loaded separately
    // and is untouched.
    HMENU otherPopup = GetSubMenu(other, 0);
    EXPECT_TRUE(DestroyMenu(other));
    EXPECT_FALSE(DestroyMenu(other));
    EXPECT_EQ(GetMenuItemCount(otherPopup), -1);
    EXPECT_EQ(CheckMenuItem(otherPopup, kCopy, MF_CHECKED), static_cast<DWORD>(-1));
}

TEST_F(MenuTest, CheckMarksSetByCommandOrPosition) {
    struct Case {
        HMENU in;
        UINT item;
        UINT flags;
        DWORD before;
        UINT stateAfter;  // of the item found by command in the popup
        UINT command;
    };
    // The cases run in order on one popup and build on each other. The first finds Show Installed
    // checked and clears it, so the second, with the same call, gets MF_UNCHECKED as the state
    // before.
    const Case cases[] = {
        {popup, kShowInstalled, MF_BYCOMMAND | MF_UNCHECKED, MF_CHECKED, MF_UNCHECKED,
         kShowInstalled},
        {popup, kShowInstalled, MF_BYCOMMAND | MF_UNCHECKED, MF_UNCHECKED, MF_UNCHECKED,
         kShowInstalled},
        {popup, kShowSystem, MF_BYCOMMAND | MF_CHECKED, MF_UNCHECKED, MF_CHECKED, kShowSystem},
        // By command the menu bar finds the item in its popup.
        {menu, kCopy, MF_BYCOMMAND | MF_CHECKED, MF_UNCHECKED, MF_CHECKED, kCopy},
        {popup, 1, MF_BYPOSITION | MF_UNCHECKED, MF_CHECKED, MF_UNCHECKED, kShowUninstalled},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckMenuItem(c.in, c.item, c.flags), c.before);
        // Looked up by c.command, because c.item may be a position, as in the last case, where 1
        // means Show Uninstalled.
        EXPECT_EQ(GetMenuState(popup, c.command, MF_BYCOMMAND), c.stateAfter);
    }
    EXPECT_EQ(CheckMenuItem(popup, 999, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    // The separator exists, so the answer is its former state and not the -1 of an item that was
    // not found.
    EXPECT_EQ(CheckMenuItem(popup, 2, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);  // a separator
}

TEST_F(MenuTest, APopupGivesThePickOrZeroAndSendsNothing) {
    constexpr UINT kFlags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON;
    // With TPM_RETURNCMD the result holds the picked id or 0; without it, it is TRUE for a pick
    // and a dismissal alike, and the commands tell the two apart.
    struct Case {
        const char* what;
        UINT flags;
        std::function<void(plat::ModalScript&)> steps;
        BOOL result;
        std::vector<UINT> commands;  // what reached the owner afterwards
    };
    // Only the id is captured. The rectangle is looked up when the step runs, since no menu is
    // open yet while the table of cases is built.
    const auto tapItem = [](UINT id) {
        return [id] {
            const POINT p = Centre(ItemRect(id));
            plat::Tap(p.x, p.y);
        };
    };
    const Case cases[] = {
        {"a tap on an item",
         kFlags,
         [](plat::ModalScript& s) { s.PickMenuItem(kShowSystem); },
         kShowSystem,
         {}},
        {"the right button with TPM_RIGHTBUTTON",
         kFlags,
         [](plat::ModalScript& s) {
             s.Then("right click", [] {
                 const POINT p = Centre(ItemRect(kCopy));
                 plat::RightClick(p.x, p.y);
             });
         },
         kCopy,
         {}},
        {"the right button without it picks nothing",
         TPM_RETURNCMD,
         [&](plat::ModalScript& s) {
             // The click must leave the menu open, so Escape has to follow; otherwise the tracking
             // call would not return.
             s.Then("right click",
                    [] {
                        const POINT p = Centre(ItemRect(kCopy));
                        plat::RightClick(p.x, p.y);
                    })
                 .Then("still open", [] { EXPECT_TRUE(plat::ActivePopupMenu(nullptr)); })
                 .Press(VK_ESCAPE);
         },
         0,
         {}},
        {"a tap outside dismisses", kFlags, [](plat::ModalScript& s) { s.Tap(2, 300); }, 0, {}},
        {"Escape dismisses", kFlags, [](plat::ModalScript& s) { s.Press(VK_ESCAPE); }, 0, {}},
        {"a separator and a grayed item take no tap",
         kFlags,
         [&](plat::ModalScript& s) {
             s.Then("tap the grayed item", tapItem(kGrayed))
                 .Then("tap a separator",
                       [] {
                           plat::PopupMenuInfo info;
                           plat::ActivePopupMenu(&info);
                           // Taken by index because both separators have the id 0.
                           const POINT p = Centre(info.items[2]);
                           plat::Tap(p.x, p.y);
                       })
                 .Then("still open", [] { EXPECT_TRUE(plat::ActivePopupMenu(nullptr)); })
                 .Press(VK_ESCAPE);
         },
         0,
         {}},
        {"the keys walk over what can be picked",
         kFlags,
         [](plat::ModalScript& s) {
             // Down from nothing: the first item, the second, then past
             // the separator to the third.
             s.Press(VK_DOWN).Press(VK_DOWN).Press(VK_DOWN).Press(VK_RETURN);
         },
         kShowSystem,
         {}},
        // Up from nothing: the last item, then past the grayed one.
        {"... up from the end",
         kFlags,
         [](plat::ModalScript& s) { s.Press(VK_UP).Press(VK_UP).Press(VK_RETURN); },
         kCheckAll,
         {}},
        {"without TPM_RETURNCMD the pick is posted to the owner",
         TPM_RIGHTBUTTON,
         [](plat::ModalScript& s) { s.PickMenuItem(kCheckAll); },
         TRUE,
         {kCheckAll}},
        {"... and a dismissal posts nothing",
         TPM_RIGHTBUTTON,
         [](plat::ModalScript& s) { s.Press(VK_ESCAPE); },
         TRUE,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.commands.clear();
        // No case expects -1, so a result that was never set can't pass for an answer.
        BOOL result = -1;
        {
            // The steps are queued before the call, because TrackPopupMenuEx does not return until
            // the menu has closed.
            plat::ModalScript script;
            c.steps(script);
            result = TrackPopupMenuEx(popup, c.flags, 20, 20, owner.GetSafeHwnd(), nullptr);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(owner.commands.empty());  // nothing while the call ran
        // A posted command waits in the queue until this point. The check above sees none, and the
        // one below sees what was delivered.
        plat::RunUntilIdle();
        EXPECT_EQ(owner.commands, c.commands);
        EXPECT_FALSE(plat::ActivePopupMenu(nullptr));
    }
    // Without an owner window the call fails straight away, so no script is needed to close a
    // menu.
    EXPECT_FALSE(TrackPopupMenuEx(popup, kFlags, 20, 20, nullptr, nullptr));
}

TEST_F(MenuTest, TheOwnersTimersGoOnWhileTheMenuIsOpen) {
    owner.SetTimer(5, 100);
    plat::ModalScript script;
    // 350 ms span three periods of the 100 ms timer but bring one tick, since timer messages that
    // are due do not pile up. The next 100 ms bring the second.
    script.Then("time passes", [] { plat::AdvanceClock(350); })
        .Then("the ticks came", [&] { EXPECT_EQ(owner.ticks, 1); })
        .Then("more time", [] { plat::AdvanceClock(100); })
        .Then("and more ticks", [&] { EXPECT_EQ(owner.ticks, 2); })
        .Press(VK_ESCAPE);
    EXPECT_EQ(TrackPopupMenuEx(popup, TPM_RETURNCMD, 20, 20, owner.GetSafeHwnd(), nullptr), 0);
    owner.KillTimer(5);
}

TEST_F(MenuTest, MarksSeparatorsAndTheHoveredItemAreDrawn) {
    // Together with the two items the template checks, positions 0, 1 and 3 now carry a mark.
    CheckMenuItem(popup, kShowSystem, MF_BYCOMMAND | MF_CHECKED);
    // Filled in by the script, as the menu's window is gone once the tracking call returns.
    RECT window{};
    plat::ModalScript script;
    script
        .Then("look at the menu",
              [&] {
                  plat::PopupMenuInfo info;
                  ASSERT_TRUE(plat::ActivePopupMenu(&info));
                  ::GetWindowRect(info.window, &window);
                  // A tick in the mark column of each checked item only.
                  for (std::size_t i = 0; i < info.ids.size(); ++i) {
                      const RECT& r = info.items[i];
                      // The strip is 18 pixels wide and leaves out the rest of the item, so that
                      // black text to its right is not counted as a mark.
                      const RECT marks{r.left, r.top, r.left + 18, r.bottom};
                      const int ink = CountColour(marks, RGB(0, 0, 0));
                      if (info.checked[i]) {
                          EXPECT_GE(ink, 15) << "item " << i;
                      } else {
                          EXPECT_EQ(ink, 0) << "item " << i;
                      }
                  }
                  // A separator is an etched line.
                  const RECT& separator = info.items[2];
                  // The line is made of a shadow and a light part, and both colours must show up
                  // in more than 50 pixels.
                  EXPECT_GT(CountColour(separator, OnScreen(plat::kEdgeShadow)), 50);
                  EXPECT_GT(CountColour(separator, RGB(0xFF, 0xFF, 0xFF)), 50);
                  // Checked before the pointer moves, so the highlight found in the next step
                  // comes from the move.
                  EXPECT_EQ(CountColour(info.items[5], OnScreen(GetSysColor(COLOR_HIGHLIGHT))), 0);
                  const POINT p = Centre(info.items[5]);
                  plat::MovePointer(p.x, p.y);
              })
        .Then("the item under the pointer is highlighted",
              [] {
                  plat::PopupMenuInfo info;
                  ASSERT_TRUE(plat::ActivePopupMenu(&info));
                  const RECT& r = info.items[5];
                  const int area = (r.right - r.left) * (r.bottom - r.top);
                  // More than half and not the full area, because the text covers part of the
                  // highlight.
                  EXPECT_GT(CountColour(r, OnScreen(GetSysColor(COLOR_HIGHLIGHT))), area / 2);
              })
        .Press(VK_ESCAPE);
    TrackPopupMenuEx(popup, TPM_RETURNCMD, 30, 40, owner.GetSafeHwnd(), nullptr);
    EXPECT_EQ(window.left, 30);
    EXPECT_EQ(window.top, 40);
}

TEST_F(MenuTest, AMenuNearTheEdgeOpensToTheOtherSideOfThePoint) {
    SIZE size{};
    plat::ModalScript script;
    script.Then("measure", [&] {
        plat::PopupMenuInfo info;
        ASSERT_TRUE(plat::ActivePopupMenu(&info));
        RECT r{};
        ::GetWindowRect(info.window, &r);
        size = SIZE{r.right - r.left, r.bottom - r.top};
        // The point given to the call, 235,315, becomes the lower right corner of the menu instead
        // of its upper left.
        EXPECT_EQ(r.right, 235);
        EXPECT_EQ(r.bottom, 315);
        plat::PressKey(VK_ESCAPE);
    });
    TrackPopupMenuEx(popup, TPM_RETURNCMD, 235, 315, owner.GetSafeHwnd(), nullptr);
    // The size stays 0 if the step never ran, so this also proves that the menu was measured.
    EXPECT_GT(size.cx, 50);
}

// As the module manager's list asks for its menu: on NM_RCLICK, at the
// pointer, the pick posted back as a command.
class MenuHost : public list_test::ListHost {
public:
    HMENU popup = nullptr;
    // Stays at -1,-1 until a right click is reported.
    POINT openedAt{-1, -1};
    std::vector<UINT> commands;

protected:
    // The menu is tracked inside the notification, so this does not return before the menu has
    // closed. The pointer position is in screen coordinates, as the tracking call expects, and
    // needs no conversion. The pick is posted, not sent, so OnCommand runs after the notification
    // is finished; an id of 0 is a dismissal and posts nothing. Other notifications go on to
    // ListHost.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        const auto* n = reinterpret_cast<const NMHDR*>(lParam);
        if (n->code == NM_RCLICK) {
            GetCursorPos(&openedAt);
            const UINT id = static_cast<UINT>(
                TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, openedAt.x,
                                 openedAt.y, m_hWnd, nullptr));
            if (id != 0) {
                PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
            }
            *pResult = 0;
            return TRUE;
        }
        return ListHost::OnNotify(wParam, lParam, pResult);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

TEST_F(MenuTest, ARightClickOnAListOpensTheMenuAtThePointer) {
    owner.DestroyWindow();  // the list's host takes its place
    MenuHost host;
    // Borrowed from the fixture, which destroys it in TearDown.
    host.popup = popup;
    ASSERT_TRUE(
        host.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 320), &parent, 2));
    CListCtrl list;
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 230, 200), &host, 1000));
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
    list.InsertItem(0, L"a");
    plat::RunUntilIdle();
    RECT menuWindow{};
    plat::ModalScript script;
    script
        .Then("the menu is open where the pointer is",
              [&] {
                  plat::PopupMenuInfo info;
                  ASSERT_TRUE(plat::ActivePopupMenu(&info));
                  ::GetWindowRect(info.window, &menuWindow);
              })
        .PickMenuItem(kShowUninstalled);
    // The script is already queued here, because the click leads into the tracking loop, which
    // needs the steps to pick an item and end.
    plat::RightClick(60, 120);
    plat::RunUntilIdle();
    // Shows that the steps ran to the end, so menuWindow was really filled in.
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(host.openedAt.x, 60);
    EXPECT_EQ(host.openedAt.y, 120);
    EXPECT_EQ(menuWindow.left, 60);
    EXPECT_EQ(menuWindow.top, 120);
    // Exactly one entry: the pick arrives through the host's own post, and TPM_RETURNCMD keeps the
    // menu from posting a second.
    EXPECT_EQ(host.commands, std::vector<UINT>{kShowUninstalled});
}

}  // namespace
