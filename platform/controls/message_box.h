// Message boxes: MessageBox and AfxMessageBox.
//
// A box is a small modal dialog over its owner: its caption in a strip at
// its top, an icon when the type asks for one, the text word-wrapped, and
// the buttons of the type. It runs a nested loop until a button is tapped
// (or the keyboard answers it), and that loop goes on dispatching the
// timers and posted messages of every window, the owner's included; only
// the owner's input waits. Enter answers with the default button (the first,
// or the second with MB_DEFBUTTON2); Escape answers IDOK for MB_OK and is
// ignored by a Yes/No box, which can only be answered Yes or No.
//
// AfxMessageBox is the class library's form: owned by the program's main
// window, titled with the program's name, and with the exclamation icon
// when the type names no icon.
//
// Tests (and the layer's test interface) see the innermost open box through
// plat::ActiveMessageBox and answer it with plat::AnswerMessageBox, as if
// the user had tapped that button.
#pragma once

#include <string>

#include "platform/window/wnd.h"

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNO 0x00000004L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONMASK 0x000000F0L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

// IDOK, IDCANCEL, IDYES or IDNO; 0 when the box could not be shown.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
inline int MessageBox(HWND h, LPCWSTR t, LPCWSTR c, UINT u) {
    return MessageBoxW(h, t, c, u);
}
inline int MessageBox(HWND h, LPCSTR t, LPCSTR c, UINT u) {
    return MessageBoxA(h, t, c, u);
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

namespace plat {

struct MessageBoxInfo {
    HWND box = nullptr;
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
    int depth = 0;  // 1 for a box over no other box
};

// The innermost open box; false when none is open.
bool ActiveMessageBox(MessageBoxInfo* info);
// Ends the innermost open box with answer (IDOK, IDYES, IDNO) when it has
// that button; false otherwise.
bool AnswerMessageBox(int answer);

}  // namespace plat
