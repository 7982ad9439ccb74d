// The desktop controls on a real display (the SDL presenter), for
// desktop_xvfb_test.sh: a window that accepts files, with a list view of
// four columns, check boxes and grid lines, and a right-click menu.
//
// It says where its header items, rows and check boxes are; what the user
// did ("columnclick N", "check ROW 0|1", "drop FILE..."); where the menu's
// items are once the menu is open ("menu ID X Y") and what was picked
// ("picked ID"); "copied" once the Copy command put the list on the
// clipboard. Key S saves the layer's own surface into the file given
// ("saved"), and the open menu saves it beside (SURFACE-menu.png); Escape
// ends it.
//
//   desktop_xvfb_probe SURFACE.png
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/app/win_app.h"
#include "platform/controls/list_view.h"
#include "platform/controls/menu.h"
#include "platform/resources/resources.h"
#include "platform/shell/drop_files.h"
#include "platform/testing/test_interface.h"
#include "platform/window/clipboard.h"

namespace {

constexpr int kMenu = 129;
constexpr UINT kShowInstalled = 32771, kCheckAll = 32773, kCopy = 32780;
constexpr UINT_PTR kMenuOpenTimer = 7;

// A namespace-scope object, so the template is registered before main loads the menu by the same
// number. The single top item only holds the popup, which GetSubMenu(menu, 0) takes out of it.
const plat::MenuTemplateRegistration kMenuRegistration(kMenu, [] {
    plat::MenuTemplate t;
    plat::MenuItemTemplate popup;
    popup.text = L"Popup";
    popup.items = {
        {L"Show Installed", kShowInstalled, false, true},
        {L"", 0, true},
        {L"Check All", kCheckAll},
        {L"", 0, true},
        {L"Copy All Content", kCopy},
    };
    t.items.push_back(popup);
    return t;
}());

// Flushed line by line, because output to a pipe is otherwise held back and a waiting script would
// not see it in time.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Point(POINT p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

class ProbeWnd : public CWnd {
public:
    CListCtrl list;
    // Loaded and destroyed by main; the window only uses it.
    HMENU menu = nullptr;
    std::string surface;  // where S saves the layer's surface

    // Joins cells with commas and puts a line break before each row, so the text doesn't end in
    // one. An empty cell keeps its comma: the third sample row becomes "Helper,,10,No".
    void CopyAll() {
        // As the module manager builds its text: headings, then the rows.
        std::string text;
        const int columns = list.GetHeaderCtrl()->GetItemCount();
        for (int c = 0; c < columns; ++c) {
            char heading[260] = {};
            LVCOLUMNA column{};
            column.mask = LVCF_TEXT;
            column.pszText = heading;
            column.cchTextMax = sizeof heading;
            list.SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(c),
                             reinterpret_cast<LPARAM>(&column));
            if (c > 0) {
                text += ',';
            }
            text += heading;
        }
        for (int row = 0; row < list.GetItemCount(); ++row) {
            text += "\r\n";
            for (int c = 0; c < columns; ++c) {
                if (c > 0) {
                    text += ',';
                }
                text += list.GetItemText<char>(row, c).str();
            }
        }
        // Without the clipboard nothing is printed, so "copied" appears only after the steps below
        // have run.
        if (!OpenClipboard(nullptr)) {
            return;
        }
        EmptyClipboard();
        // One byte more than the text, for the terminating zero that marks the end of CF_TEXT
        // data.
        HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, text.size() + 1);
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        // From here on the block belongs to the clipboard, so it isn't freed here.
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
        Say("copied");
    }

protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
        const auto* n = reinterpret_cast<const NMLISTVIEW*>(lParam);
        *pResult = 0;
        if (n->hdr.code == LVN_COLUMNCLICK) {
            Say("columnclick " + std::to_string(n->iSubItem));
        } else if (n->hdr.code == LVN_ITEMCHANGED &&
                   ((n->uOldState ^ n->uNewState) & LVIS_STATEIMAGEMASK) != 0) {
            // The exclusive-or keeps the bits that changed, and the mask limits them to the check
            // box image. Going from image 1 to 2 is 0x1000 to 0x2000, which leaves 0x3000; a mere
            // change of selection leaves 0 and prints nothing.
            Say("check " + std::to_string(n->iItem) + " " +
                std::to_string(list.GetCheck(n->iItem)));
        } else if (n->hdr.code == NM_RCLICK) {
            POINT at{};
            GetCursorPos(&at);
            Say("rclick " + Point(at));
            // The menu's loop runs this window's timers: the first tells
            // where the items are.
            SetTimer(kMenuOpenTimer, 1);
            // Doesn't return until the menu is closed. TPM_RETURNCMD makes the result the picked
            // id, or 0 for none.
            const UINT id = static_cast<UINT>(TrackPopupMenuEx(
                GetSubMenu(menu, 0), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y,
                m_hWnd, nullptr));
            Say("picked " + std::to_string(id));
            if (id != 0) {
                // TPM_NONOTIFY keeps the menu from sending the command itself. Posting it lets
                // this notification return first; OnCommand then gets the id from the low word.
                PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
            }
        }
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        if (LOWORD(wParam) == kCopy) {
            CopyAll();
        }
        return TRUE;
    }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMER && wParam == kMenuOpenTimer) {
            // A timer repeats until it is killed, and the positions are wanted once per opened
            // menu.
            KillTimer(kMenuOpenTimer);
            plat::PopupMenuInfo info;
            if (plat::ActivePopupMenu(&info)) {
                for (std::size_t i = 0; i < info.ids.size(); ++i) {
                    const RECT& r = info.items[i];
                    // The separators have id 0 and can't be picked, so they get no line.
                    if (info.ids[i] != 0) {
                        Say("menu " + std::to_string(info.ids[i]) + " " +
                            Point(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
                    }
                }
                // Painted before any timer runs: the surface shows the menu.
                const std::string file = surface.substr(0, surface.size() - 4) + "-menu.png";
                // The last four characters of the surface's name are replaced, so out.png gives
                // out-menu.png; the argument is expected to end in a four-character extension.
                Say(plat::SaveScreenImage(file) ? "menu open" : "menu not saved");
            }
            return 0;
        }
        if (message == WM_DROPFILES) {
            auto drop = reinterpret_cast<HDROP>(wParam);
            std::string line = "drop";
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                char path[MAX_PATH] = {};
                DragQueryFileA(drop, i, path, MAX_PATH);
                line += std::string(" ") + path;
            }
            // Releases the drop handle, so it has to come after the last name is read.
            DragFinish(drop);
            Say(line);
            return 0;
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
};

}  // namespace

// Returns 2 for a wrong command line, 1 if a window can't be created, and 0 after Escape or a quit
// message.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SURFACE.png\n", argv[0]);
        return 2;
    }
    ProbeWnd w;
    if (!w.CreateEx(WS_EX_APPWINDOW | WS_EX_ACCEPTFILES, nullptr, L"desktop controls",
                    WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 400), nullptr, 0)) {
        return 1;
    }
    w.menu = LoadMenuA(nullptr, MAKEINTRESOURCEA(kMenu));
    if (!w.list.Create(
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS,
            CRect(10, 10, 630, 390), &w, 1000)) {
        return 1;
    }
    // A mask of 0 applies all the styles given. The check box style has to be on before SetCheck
    // is used below.
    w.list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                       LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    w.list.InsertColumn(0, "Module Name", LVCFMT_LEFT, 300);
    w.list.InsertColumn(1, "Version", LVCFMT_LEFT, 80);
    w.list.InsertColumn(2, "Size", LVCFMT_RIGHT, 80);
    w.list.InsertColumn(3, "Installed", LVCFMT_CENTER, 80);
    const char* rows[][4] = {
        {"net_rim_bb_browser", "4.2.1.76", "1048576", "Yes"},
        {"MyTool", "1.10", "2048", "Yes"},
        {"Helper", "", "10", "No"},
    };
    // InsertItem sets the text of column 0, so the inner loop starts at 1.
    for (int i = 0; i < 3; ++i) {
        w.list.InsertItem(i, rows[i][0]);
        for (int c = 1; c < 4; ++c) {
            w.list.SetItemText(i, c, rows[i][c]);
        }
    }
    w.list.SetCheck(0, TRUE);
    w.list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    w.surface = argv[1];
    // Pending messages are handled first, so that the positions printed below are those of the
    // finished layout.
    plat::RunUntilIdle();
    MSG msg;
    for (int c = 0; c < 4; ++c) {
        RECT r{};
        w.list.GetHeaderCtrl()->GetItemRect(c, &r);
        w.list.GetHeaderCtrl()->ClientToScreen(&r);
        Say("heading " + std::to_string(c) + " " +
            Point(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    }
    for (int row = 0; row < 3; ++row) {
        // Both rectangles are relative to the list and are turned into screen positions, because
        // the script clicks on the screen.
        RECT box = plat::ListViewCheckBoxRect(w.list, row);
        w.list.ClientToScreen(&box);
        RECT cell{};
        w.list.GetItemRect(row, &cell, LVIR_BOUNDS);
        w.list.ClientToScreen(&cell);
        Say("row " + std::to_string(row) + " " +
            Point(POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}) + " box " +
            Point(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2}));
    }
    // Printed last: whoever reads this line already has all the positions.
    Say("ready");

    while (GetMessageW(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            break;
        }
        // The key code of a letter is its capital, with or without Shift. Escape and S are taken
        // here before dispatch, so the list never sees them.
        if (msg.message == WM_KEYDOWN && msg.wParam == 'S') {
            // Outstanding painting is finished before the surface is saved.
            plat::RunUntilIdle();
            Say(plat::SaveScreenImage(w.surface) ? "saved" : "not saved");
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The menu was never attached to the window, so destroying the window would not free it.
    DestroyMenu(w.menu);
    w.DestroyWindow();
    return 0;
}
