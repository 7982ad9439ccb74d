/*
 * Builds dialogs from resource templates and runs them modally in a message loop of their own.
 * DoModal disables the owner, lets CreateFromTemplate make the window and its controls, sends
 * WM_INITDIALOG and then handles messages until EndDialog has set the end flag and the result,
 * which both share. The Return and Escape keys and closing the window are turned into the same
 * WM_COMMAND that the OK and Cancel buttons send. UpdateData carries values between controls and
 * members through DoDataExchange, which a derived dialog overrides.
 */
#include "platform/app/dialog.h"

#include <algorithm>
#include <vector>

#include "platform/app/win_app.h"
#include "platform/resources/resources.h"
#include "platform/text/text_render.h"
#include "platform/window/detail/window_system.h"

namespace plat {

// Converts the rectangle in place. A horizontal unit is a quarter of the average character width,
// a vertical one an eighth of the height: with cx 6 and cy 13, 40 by 16 units become 60 by 26
// pixels.
void DialogUnitsToPixels(HFONT font, RECT& rect) {
    int cx = 4, cy = 8;  // one pixel per unit without a font
    if (font != nullptr) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE s{};
        // The average width of the alphabet, as dialog units are measured.
        static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        GetTextExtentPoint32W(dc, kAlphabet, 52, &s);
        // The old font goes back in before the device context is deleted, so that the caller's
        // font is no longer selected anywhere.
        SelectObject(dc, old);
        DeleteDC(dc);
        // The width of 52 letters over 26 is twice the average, and adding 1 before halving rounds
        // it: 338 / 26 = 13 gives 7 for an average of 6.5. The lower bound of 1 keeps sizes from
        // collapsing to 0.
        cx = std::max<int>(1, static_cast<int>((s.cx / 26 + 1) / 2));
        cy = std::max<int>(1, static_cast<int>(s.cy));
    }
    rect.left = MulDiv(rect.left, cx, 4);
    rect.right = MulDiv(rect.right, cx, 4);
    rect.top = MulDiv(rect.top, cy, 8);
    rect.bottom = MulDiv(rect.bottom, cy, 8);
}

}  // namespace plat

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    if (m_hWnd != nullptr && plat::OnUiThread())
        ::DestroyWindow(m_hWnd);
    // The font goes after the window, because the dialog and its controls were handed it by
    // WM_SETFONT.
    if (m_hDialogFont != nullptr)
        DeleteObject(m_hDialogFont);
}

bool CDialog::CreateFromTemplate(HWND owner) {
    const plat::DialogTemplate* t = plat::FindDialogTemplate(static_cast<int>(m_nIDTemplate));
    if (t == nullptr)
        return false;
    if ((t->style & DS_SETFONT) != 0 && !t->fontFace.empty()) {
        LOGFONTW lf{};
        // Turns points into pixels. The negative sign asks for the character height without the
        // internal leading: 8 points at 96 dpi give -11.
        lf.lfHeight = -MulDiv(t->pointSize > 0 ? t->pointSize : 8, plat::ScreenDpi(), 72);
        lf.lfWeight = FW_NORMAL;
        // Leaves room for the closing zero, which the zeroed structure already holds.
        const std::wstring face = t->fontFace.substr(0, LF_FACESIZE - 1);
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        m_hDialogFont = CreateFontIndirectW(&lf);
    } else {
        m_hDialogFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    RECT r{t->x, t->y, t->x + t->cx, t->y + t->cy};
    // The size of a unit depends on the font, so the font must be made before a rectangle is
    // converted.
    plat::DialogUnitsToPixels(m_hDialogFont, r);
    // The dialog appears once it is initialised; the caption is the
    // shell's, not part of the window.
    const DWORD style = (t->style & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    HWND h =
        plat::CreateWindowFor(this, t->exStyle, L"#32770", t->caption.c_str(), style, r, owner, 0);
    if (h == nullptr)
        return false;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hDialogFont), FALSE);
    for (const plat::DialogItemTemplate& item : t->items) {
        RECT ir{item.x, item.y, item.x + item.cx, item.y + item.cy};
        plat::DialogUnitsToPixels(m_hDialogFont, ir);
        plat::ControlFactory make = plat::FindControlClass(item.className);
        // A class without a registered factory gets a plain CWnd.
        CWnd* obj = make != nullptr ? make() : new CWnd();
        HWND c = plat::CreateWindowFor(obj, item.exStyle, item.className.c_str(), item.text.c_str(),
                                       item.style | WS_CHILD, ir, h, static_cast<UINT>(item.id));
        // A control that cannot be created is left out and the dialog still opens. No window has
        // taken the object over, so it is deleted here.
        if (c == nullptr) {
            delete obj;
            continue;
        }
        // From here on the object belongs to the window's record and not to this function.
        if (plat::WindowRecord* w = plat::Lookup(c))
            w->ownsObject = true;
        ::SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(m_hDialogFont), FALSE);
    }
    m_nIDHelp = m_nIDTemplate;
    (void)t;
    return true;
}

INT_PTR CDialog::DoModal() {
    if (!plat::EnsureStarted() || m_hWnd != nullptr)
        return -1;
    // An ownerless dialog runs over the program's main window.
    HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (owner == nullptr) {
        CWnd* main = AfxGetMainWnd();
        if (main != nullptr && main != this)
            owner = main->GetSafeHwnd();
    }
    while (owner != nullptr && ::GetParent(owner) != nullptr &&
           (GetWindowLongW(owner, GWL_STYLE) & WS_CHILD) != 0)
        owner = ::GetParent(owner);
    // Remembers whether this call is the one that disables the owner: an owner that was disabled
    // before must stay so afterwards.
    const bool disableOwner = owner != nullptr && ::IsWindowEnabled(owner);
    if (disableOwner)
        ::EnableWindow(owner, FALSE);
    // Reset before the window exists, since a handler may call EndDialog as early as
    // WM_INITDIALOG. The loop below is then skipped and the result kept.
    m_bEnded = false;
    m_nModalResult = -1;
    if (!CreateFromTemplate(owner)) {
        if (disableOwner)
            ::EnableWindow(owner, TRUE);
        return -1;
    }
    // Kept apart from m_hWnd, because a handler may destroy the window while this function is
    // still running.
    const HWND self = m_hWnd;
    const plat::DialogTemplate* t = plat::FindDialogTemplate(static_cast<int>(m_nIDTemplate));
    const BOOL focusDefault = static_cast<BOOL>(::SendMessage(self, WM_INITDIALOG, 0, 0));
    if (!m_bEnded && ::IsWindow(self)) {
        if (t != nullptr && (t->style & WS_VISIBLE) != 0)
            ::ShowWindow(self, SW_SHOW);
        else
            ::SetActiveWindow(self);
        // TRUE from the handler asks for the default focus, the first visible and enabled tab stop
        // or else the dialog itself. FALSE leaves the focus where the handler put it.
        if (focusDefault && ::IsWindow(self)) {
            plat::WindowRecord* w = plat::Lookup(self);
            HWND first = nullptr;
            for (plat::WindowRecord* c : w->children) {
                if ((c->style & (WS_TABSTOP | WS_VISIBLE)) == (WS_TABSTOP | WS_VISIBLE) &&
                    (c->style & WS_DISABLED) == 0) {
                    first = c->handle;
                    break;
                }
            }
            ::SetFocus(first != nullptr ? first : self);
        }
    }
    // Set only now: until here EndDialog destroys the window itself, and from here on it leaves
    // that to the end of this function.
    m_bModalRunning = true;
    MSG msg;
    while (!m_bEnded && ::IsWindow(self)) {
        if (!plat::NextMessage(msg, true)) {
            // The program is quitting, so the loop ends without a call of EndDialog. Without a
            // quit the wait is simply repeated.
            if (plat::TheWindowSystem().quit)
                break;
            continue;
        }
        plat::ProcessMessage(msg);
    }
    m_bModalRunning = false;
    // The owner comes back before the dialog goes, so that it is the one
    // activated.
    if (disableOwner && ::IsWindow(owner))
        ::EnableWindow(owner, TRUE);
    if (::IsWindow(self)) {
        ::ShowWindow(self, SW_HIDE);
        if (owner != nullptr && ::IsWindow(owner))
            ::SetActiveWindow(owner);
        ::DestroyWindow(self);
    }
    if (AfxGetApp() != nullptr && AfxGetApp()->m_pMainWnd == this)
        AfxGetApp()->m_pMainWnd = nullptr;
    // A loop that ended by a quit or by the loss of its window has no result and counts as
    // cancelled.
    return m_bEnded ? m_nModalResult : IDCANCEL;
}

// While the modal loop runs, this only records the result and wakes the loop. DoModal then enables
// the owner and destroys the window, in that order.
void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_bEnded = true;
    // Wakes a loop that waits, so that it sees the end.
    ::PostMessage(nullptr, WM_NULL, 0, 0);
    if (!m_bModalRunning && m_hWnd != nullptr)
        ::DestroyWindow(m_hWnd);  // a modeless use ends at once
}

BOOL CDialog::OnInitDialog() {
    // FALSE fills the controls from the members. This first exchange is also where DDX_Control
    // ties members to their controls.
    UpdateData(FALSE);
    return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, WPARAM wParam, LPARAM lParam) {
    return CWnd::OnCmdMsg(nID, nCode, wParam, lParam);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        // Closing a dialog is its cancel command.
        ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// Turns Return, Escape and Tab into dialog actions. TRUE means that the key has been used up,
// FALSE lets the message take its normal way.
BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg == nullptr || pMsg->message != WM_KEYDOWN || m_hWnd == nullptr)
        return FALSE;
    if (pMsg->wParam != VK_RETURN && pMsg->wParam != VK_ESCAPE && pMsg->wParam != VK_TAB)
        return FALSE;
    // Only keys for this dialog or one of its controls.
    HWND h = pMsg->hwnd;
    // Climbs from the window that has the key through its parents, and stops at this dialog or at
    // the first window that is not a child.
    while (h != nullptr && h != m_hWnd && (GetWindowLongW(h, GWL_STYLE) & WS_CHILD) != 0)
        h = ::GetParent(h);
    if (h != m_hWnd)
        return FALSE;
    // The control itself is asked first: one that wants all keys keeps any of the three, one that
    // wants tabs keeps only Tab.
    if (pMsg->hwnd != m_hWnd) {
        const LRESULT code =
            ::SendMessage(pMsg->hwnd, WM_GETDLGCODE, pMsg->wParam, reinterpret_cast<LPARAM>(pMsg));
        if ((code & DLGC_WANTALLKEYS) != 0 ||
            (pMsg->wParam == VK_TAB && (code & DLGC_WANTTAB) != 0))
            return FALSE;
    }
    if (pMsg->wParam == VK_TAB) {
        NextTabStop(pMsg->hwnd);
        return TRUE;
    }
    const int id = pMsg->wParam == VK_RETURN ? IDOK : IDCANCEL;
    ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return TRUE;
}

void CDialog::NextTabStop(HWND from) {
    // The tab order is the z-order of the dialog's controls.
    plat::WindowRecord* w = plat::Lookup(m_hWnd);
    if (w == nullptr)
        return;
    std::vector<HWND> stops;
    // Hidden and disabled controls are left out, as they cannot take the focus.
    for (plat::WindowRecord* c : w->children)
        if ((c->style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE))
            stops.push_back(c->handle);
    if (stops.empty())
        return;
    // A window that is not a stop, such as the dialog itself, leads to the first one. The last
    // wraps round: with three stops, index 2 gives (2 + 1) % 3 = 0.
    auto it = std::find(stops.begin(), stops.end(), from);
    const size_t next =
        it == stops.end() ? 0 : (static_cast<size_t>(it - stops.begin()) + 1) % stops.size();
    ::SetFocus(stops[next]);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // Each UpdateData runs the exchange again, so a control that already has its window is passed
    // over and is tied only once.
    if (pDX == nullptr || pDX->m_pDlgWnd == nullptr || rControl.m_hWnd != nullptr)
        return;
    rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd);
}
