// Controls on the real display (the SDL presenter), for
// control_xvfb_test.sh: a combo box and an edit field on a full-screen
// window. It says where the combo's field and list rows are, when the list
// opens and closes, what the user picked, and (on Enter) the edit's text;
// Escape ends it.
#include <cstdio>

#include "platform/base/code_page.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/shell/shell.h"
#include "platform/window/wnd.h"

namespace {

class ProbeWnd : public CWnd {
public:
    CComboBox combo;
    CEdit edit;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        if (LOWORD(wParam) == 237 && HIWORD(wParam) == CBN_SELCHANGE) {
            CStringW text;
            combo.GetWindowText(text);
            std::printf("selchange %d %s\n", combo.GetCurSel(),
                        plat::WideToUtf8(text.str()).c_str());
            std::fflush(stdout);
        }
        return TRUE;
    }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            CPaintDC dc(this);
            CRect rc;
            GetClientRect(&rc);
            dc.FillSolidRect(&rc, RGB(0xE0, 0xE8, 0xF0));
            return 0;
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
};

}  // namespace

int main() {
    ProbeWnd w;
    SHFullScreen(nullptr, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
    if (!w.CreateEx(0, nullptr, L"controls", WS_POPUP | WS_VISIBLE,
                    CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)),
                    nullptr, 0)) {
        return 1;
    }
    if (HWND menuBar = SHFindMenuBar(w.GetSafeHwnd())) {
        ShowWindow(menuBar, SW_HIDE);
    }
    if (!w.combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                        CRect(20, 40, 200, 140), &w, 237) ||
        !w.edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(20, 200, 200, 224), &w, 241)) {
        return 1;
    }
    for (const wchar_t* item : {L"Channel 1", L"Channel 2", L"Channel 3", L"Channel 4"}) {
        w.combo.AddString(item);
    }
    CRect field;
    w.combo.GetWindowRect(&field);
    // The list's rows are the font's line and 2 pixels, the field the line
    // and 6; the list starts under the field's bottom, inside a 1-pixel
    // border.
    std::printf("combo %ld %ld row %ld top %ld\n", static_cast<long>(field.right - 5),
                static_cast<long>(field.CenterPoint().y), static_cast<long>(field.Height() - 4),
                static_cast<long>(field.bottom + 1));
    CRect editRect;
    w.edit.GetWindowRect(&editRect);
    std::printf("edit %ld %ld\n", static_cast<long>(editRect.CenterPoint().x),
                static_cast<long>(editRect.CenterPoint().y));
    std::printf("ready\n");
    std::fflush(stdout);

    bool dropped = false;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
            CStringW text;
            w.edit.GetWindowText(text);
            std::printf("edit %s\n", plat::WideToUtf8(text.str()).c_str());
            std::fflush(stdout);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (w.combo.GetDroppedState() != (dropped ? TRUE : FALSE)) {
            dropped = !dropped;
            std::printf("dropped %d\n", dropped ? 1 : 0);
            std::fflush(stdout);
        }
    }
    w.DestroyWindow();
    return 0;
}
