// The window component (platform/window): windows and the window
// functions, CWnd, messages and message maps, the queue and the loop,
// input, the default window procedure, timers, the cursor, the clipboard
// (clipboard.h), and PaintedWindow, the base of windows that draw
// themselves (painted_window.h). The window system's own record (the
// screen, the windows, focus, the presenter, the shell's bars, the
// application's hold) is in detail/, for the layer's sources only. Stands
// on gdi (painting), shell (the bars it makes when it starts), present,
// text, threads and base.
//
// Windows: the class library's CWnd and the window functions of the
// platform's programming interface.
//
// Threading: one user-interface thread (the first that makes a window or
// runs the loop; never one made by CreateThread) owns every window.
// Everything here is for that thread, except PostMessage, GetDC/ReleaseDC
// with drawing into the context, and the read-only queries IsWindow,
// IsWindowVisible, GetClientRect and GetWindowRect, which any thread may
// call. Another thread reaches its window through the CWnd members of
// those (GetDC, GetClientRect, IsWindowVisible, PostMessage ...) or a
// CClientDC, which read m_hWnd under the screen lock; reading m_hWnd
// itself from another thread races with the window's destruction, which
// clears it.
//
// A CWnd object and its window are separate: the object is bound to a
// window by Create (or SubclassWindow) and unbound when the window is
// destroyed (m_hWnd becomes NULL). Deleting an object whose window is gone
// is harmless; deleting one whose window exists destroys the window first.
// Destroying a window destroys its children first; a handler may destroy
// its own window, the dispatcher only drops its reference afterwards.
//
// Extension points for controls and dialogs:
// - A control derives from plat::PaintedWindow (painted_window.h), which
//   opens and closes its paint context and leaves it only its Paint and its
//   own handling of messages (or it is a CWnd subclass with a message map:
//   ON_WM_PAINT, ON_WM_LBUTTONDOWN, ON_WM_KEYDOWN, ON_WM_CHAR ...). It tells
//   its parent what happened with WM_COMMAND (id and code) or WM_NOTIFY,
//   which the parent routes through its map.
// - OnChildNotify: the parent first offers WM_COMMAND, WM_NOTIFY,
//   WM_DRAWITEM and WM_CTLCOLOR* messages to the child that sent them; a
//   child that handles one there (an owner-drawn button calling its
//   DrawItem) returns TRUE and the parent's map never sees it.
// - DefWindowProc: what a window does with a message no map entry takes;
//   a control class overrides it for its built-in behaviour.
// - PreSubclassWindow: called when an object is bound to an existing window
//   (DDX_Control on a template's control), to pick up the window's state.
// - WM_GETDLGCODE: a control that keeps Enter, Escape or Tab from the
//   dialog answers DLGC_WANTALLKEYS (or DLGC_WANTTAB).
// - plat::RegisterControlClass: how a dialog template's items of a window
//   class ("BUTTON", "EDIT" ...) get their objects.
//
// Texts: every function that takes or gives a text comes for wide and for
// 8-bit (ANSI code page) strings, so both builds of the programs link
// against one layer.
#pragma once

#include <functional>
#include <string>

#include "platform/base/cstring.h"
#include "platform/gdi/gdi.h"
#include "platform/window/message_map.h"
#include "platform/window/messages.h"

class CWnd;

namespace plat {
struct WindowAccess;
// Makes the object for a dialog template's item of a window class; the
// window system owns it and deletes it when its window is destroyed.
using ControlFactory = CWnd* (*)();
void RegisterControlClass(const wchar_t* className, ControlFactory factory);
ControlFactory FindControlClass(const std::wstring& className);
// Creates a window for obj (the common part of every Create).
HWND CreateWindowFor(CWnd* obj, DWORD exStyle, const wchar_t* className, const wchar_t* text,
                     DWORD style, const RECT& rect, HWND parent, UINT id);
// For the message map entries of WM_CTLCOLOR*.
inline LRESULT CtlColorResult(HBRUSH brush) {
    return reinterpret_cast<LRESULT>(brush);
}
UINT CurrentCtlColorKind();
// What a window does with a message nobody handles.
LRESULT DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
}  // namespace plat

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)

public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    // The special places of SetWindowPos (&wndNoTopMost ...).
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // The object bound to the window, or null (also for a window that is
    // gone).
    static CWnd* FromHandle(HWND hWnd);
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }

    // className NULL: the layer's plain window class. pParentWnd NULL
    // with WS_CHILD fails.
    virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL DestroyWindow();

    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void Invalidate(BOOL bErase = TRUE) { InvalidateRect(nullptr, bErase); }
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();

    void SetWindowText(LPCWSTR lpszString);
    void SetWindowText(LPCSTR lpszString);
    int GetWindowText(CStringW& rString) const;
    int GetWindowText(CStringA& rString) const;
    int GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const;
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
    int GetWindowTextLength() const;

    CWnd* GetParent() const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetActiveWindow();
    BOOL SetForegroundWindow();
    void DragAcceptFiles(BOOL bAccept = TRUE);

    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The same under the names the wide platform gives them.
    LRESULT SendMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessage(message, wParam, lParam);
    }
    BOOL PostMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return PostMessage(message, wParam, lParam);
    }

    // A context for drawing into the client area outside WM_PAINT (any
    // thread). NULL for a window that is gone or hidden.
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);

    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;

    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual void PreSubclassWindow();
    // After the window is gone (its last message); the object may delete
    // itself here.
    virtual void PostNcDestroy();

    // The current message's default processing (DefWindowProc).
    LRESULT Default();

    // Default handlers, for derived classes to call as their base's.
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnSettingChange(UINT uFlags, LPCWSTR lpszSection);
    void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnSize(UINT nType, int cx, int cy);
    void OnTimer(UINT_PTR nIDEvent);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnDestroy();
    void OnClose();
    HCURSOR OnQueryDragIcon();

protected:
    DECLARE_MESSAGE_MAP()

private:
    friend struct plat::WindowAccess;
    explicit CWnd(HWND special);
};

#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// The window functions. WM_SETTEXT and WM_GETTEXT carry wide texts.
BOOL IsWindow(HWND hWnd);
BOOL DestroyWindow(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL UpdateWindow(HWND hWnd);
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
inline BOOL SetWindowText(HWND hWnd, LPCWSTR s) {
    return SetWindowTextW(hWnd, s);
}
inline BOOL SetWindowText(HWND hWnd, LPCSTR s) {
    return SetWindowTextA(hWnd, s);
}
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLengthW(HWND hWnd);
// A top-level window by class name and/or window name (NULL: any).
HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
BOOL IsIconic(HWND hWnd);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();
HWND WindowFromPoint(POINT point);

#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_ID (-12)
LONG GetWindowLongW(HWND hWnd, int nIndex);
LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);

// Messages. PostMessage works from any thread and never waits; it fails
// (FALSE) for a window that is gone. SendMessage is for the user-interface
// thread (from another thread it does nothing and gives 0).
LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessageW(HWND h, UINT m, WPARAM w, LPARAM l) {
    return SendMessage(h, m, w, l);
}
inline LRESULT SendMessageA(HWND h, UINT m, WPARAM w, LPARAM l) {
    return SendMessage(h, m, w, l);
}
inline BOOL PostMessageW(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PostMessage(h, m, w, l);
}
inline BOOL PostMessageA(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PostMessage(h, m, w, l);
}
void PostQuitMessage(int nExitCode);
// The loop: GetMessage waits; FALSE for WM_QUIT. PeekMessage with
// PM_REMOVE takes a message when one is there.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
inline BOOL GetMessage(LPMSG m, HWND h, UINT a, UINT b) {
    return GetMessageW(m, h, a, b);
}
inline BOOL PeekMessage(LPMSG m, HWND h, UINT a, UINT b, UINT r) {
    return PeekMessageW(m, h, a, b, r);
}
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessageW(const MSG* lpMsg);
inline LRESULT DispatchMessage(const MSG* m) {
    return DispatchMessageW(m);
}
LRESULT DefWindowProcW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Timers: per window and id. Setting an armed id restarts its period;
// killing one that is not armed is harmless. WM_TIMER comes only when no
// posted message waits.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, void* lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// Cursors: the arrow and the wait cursor, shown by the presenter;
// SetCursor(NULL) removes the wait cursor again.
#define IDC_ARROW_NUMBER 32512
#define IDC_WAIT_NUMBER 32514
#ifdef _MBCS
#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(IDC_ARROW_NUMBER)))
#define IDC_WAIT (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(IDC_WAIT_NUMBER)))
#else
#define IDC_ARROW (reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(IDC_ARROW_NUMBER)))
#define IDC_WAIT (reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(IDC_WAIT_NUMBER)))
#endif
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
inline HCURSOR LoadCursor(HINSTANCE h, LPCWSTR n) {
    return LoadCursorW(h, n);
}
inline HCURSOR LoadCursor(HINSTANCE h, LPCSTR n) {
    return LoadCursorA(h, n);
}
HCURSOR SetCursor(HCURSOR hCursor);
// Where the pointer was last seen, in screen coordinates (held or not).
BOOL GetCursorPos(LPPOINT lpPoint);
// The high bit (0x8000) set while the key is held.
SHORT GetKeyState(int nVirtKey);
