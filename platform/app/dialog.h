// Dialogs: the class library's CDialog, its modal loop and data exchange.
//
// DoModal makes the window from the dialog template (resources.h: caption,
// styles, position and size in dialog units of the template's font, the
// items), sends WM_INITDIALOG (OnInitDialog) before the dialog is first
// shown, disables the owner and runs a nested loop on the user-interface
// thread until EndDialog. The nested loop goes on dispatching every
// window's posted messages, timers and paints, the owner's included; only
// input to the disabled owner is held back. When the loop ends the owner is
// enabled again and activated, and the dialog's window (with its children)
// is destroyed; the object lives on until its owner deletes it.
//
// Keys: CDialog::PreTranslateMessage turns Enter into IDOK and Escape into
// IDCANCEL, and Tab moves the focus to the next WS_TABSTOP control (in
// z-order, which is creation order), unless the focused control keeps the
// key (WM_GETDLGCODE DLGC_WANTALLKEYS, or DLGC_WANTTAB for Tab). The
// caption's OK button (WS_EX_CAPTIONOKBTN, shown by the shell's task bar)
// sends IDOK; the close command (WM_CLOSE) sends IDCANCEL. IDOK and
// IDCANCEL with no map entry reach OnOK and OnCancel.
//
// Captions live outside the window, as on the device: a dialog has no
// non-client area, so its client area is its whole window.
#pragma once

#include "platform/window/wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

// Binds the member object to the template's control of that id (once).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog();
    CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // IDOK, IDCANCEL or what EndDialog was given; -1 when the window could
    // not be made.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL OnCmdMsg(UINT nID, int nCode, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnPaint() { CWnd::OnPaint(); }
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
        return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
    }
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    bool CreateFromTemplate(HWND owner);
    void NextTabStop(HWND from);
    bool m_bModalRunning = false;
    bool m_bEnded = false;
    int m_nModalResult = -1;
    HFONT m_hDialogFont = nullptr;
};

namespace plat {
// Pixels of a dialog unit for the dialog font: x = units * average
// character width / 4, y = units * line height / 8.
void DialogUnitsToPixels(HFONT font, RECT& rect);
}  // namespace plat
