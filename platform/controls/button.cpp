/*
 * Turns taps into click notifications and paints the button, either plainly or through its owner.
 * Mouse messages drive two flags, one for a tap held since it went down on the button and one for
 * its being inside now, and painting reads the second. An owner-drawn paint goes to the parent as
 * WM_DRAWITEM and reaches DrawItem when it is handed back through OnChildNotify. Notifying the
 * parent comes last in a handler, because the object may be gone afterwards.
 */
#include "platform/controls/button.h"

#include "platform/app/win_app.h"
#include "platform/controls/control_paint.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)

namespace {

// The type is a number in the low four bits, not a flag: testing only the bits of 0xB would also
// match a type of 0xF.
bool IsOwnerDraw(DWORD style) {
    return (style & BS_TYPEMASK) == BS_OWNERDRAW;
}

}  // namespace

CButton::~CButton() = default;

BOOL CButton::Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CWnd::Create(L"BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

UINT CButton::GetState() const {
    UINT state = m_pressed ? BST_PUSHED : 0;
    // Without the null check a button that has no window would count as focused whenever no window
    // has the focus.
    if (m_hWnd != nullptr && ::GetFocus() == m_hWnd) {
        state |= BST_FOCUS;
    }
    return state;
}

void CButton::SetState(BOOL bHighlight) {
    SetPressed(bHighlight != FALSE);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_DRAWITEM) {
        auto* request = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        // Only a request for this very window is drawn here; the rest goes on to the base class.
        if (request != nullptr && request->hwndItem == m_hWnd) {
            DrawItem(request);
            if (pResult != nullptr) {
                *pResult = TRUE;
            }
            return TRUE;
        }
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CButton::SetPressed(bool pressed) {
    // A tap moving about inside the button calls this for each WM_MOUSEMOVE, and the early return
    // saves those repaints.
    if (pressed == m_pressed) {
        return;
    }
    m_pressed = pressed;
    Invalidate(FALSE);
}

std::optional<LRESULT> CButton::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            m_tracking = true;
            SetPressed(true);
            return 0;
        case WM_MOUSEMOVE:
            // While the tap is held, sliding out lifts the button and sliding back in presses it
            // again. Moves without a tap are ignored.
            if (m_tracking) {
                CRect client;
                GetClientRect(&client);
                // Coordinates are signed 16-bit halves: a point five pixels left of the button
                // arrives as 0xFFFB, and the SHORT cast makes it -5.
                SetPressed(client.PtInRect(CPoint(static_cast<SHORT>(LOWORD(lParam)),
                                                  static_cast<SHORT>(HIWORD(lParam)))));
            }
            return 0;
        case WM_LBUTTONUP: {
            if (!m_tracking) {
                return 0;
            }
            // The tap ends before the parent is told, so a WM_CAPTURECHANGED that follows finds
            // nothing left to undo.
            m_tracking = false;
            CRect client;
            GetClientRect(&client);
            const bool inside = client.PtInRect(
                CPoint(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))));
            SetPressed(false);
            // The parent may destroy this button in its handler: nothing of
            // the object is touched after the notification.
            if (inside) {
                NotifyParent(BN_CLICKED);
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Losing the capture gives up the tap without a click; a later WM_LBUTTONUP then
            // returns early.
            m_tracking = false;
            SetPressed(false);
            return 0;
        case BM_CLICK:
            // A click by message leaves both flags alone, so the button is not shown pressed for
            // it.
            NotifyParent(BN_CLICKED);
            return 0;
        case BM_GETSTATE:
            return static_cast<LRESULT>(GetState());
        case BM_SETSTATE:
            SetPressed(wParam != 0);
            return 0;
        case WM_SETTEXT: {
            // The base class takes the new caption first, so that the repaint finds it.
            const LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
            Invalidate(TRUE);
            return result;
        }
        case WM_GETDLGCODE:
            return DLGC_BUTTON;
        default:
            return std::nullopt;
    }
}

BOOL CButton::EraseBackground(CDC& dc, const CRect& client) {
    plat::FillControlBackground(this, dc, client, WM_CTLCOLORBTN, plat::kControlFace);
    return TRUE;
}

void CButton::Paint(CPaintDC& dc, const CRect& client) {
    if (IsOwnerDraw(GetStyle())) {
        DRAWITEMSTRUCT request{};
        request.CtlType = ODT_BUTTON;
        request.CtlID = static_cast<UINT>(GetDlgCtrlID());
        request.itemID = 0;
        request.itemAction = ODA_DRAWENTIRE;
        request.itemState =
            (m_pressed ? ODS_SELECTED : 0) | (::GetFocus() == m_hWnd ? ODS_FOCUS : 0);
        request.hwndItem = m_hWnd;
        request.hDC = dc;
        request.rcItem = client;
        // The owner may destroy this button in its handler: nothing of the
        // object is touched after the request.
        if (CWnd* parent = GetParent()) {
            ::SendMessage(parent->GetSafeHwnd(), WM_DRAWITEM, request.CtlID,
                          reinterpret_cast<LPARAM>(&request));
        }
        return;
    }
    PaintPlain(dc, client);
}

// Paints from back to front: face, then frame or edge, then caption. The context belongs to the
// caller, so the font selected before is put back at the end.
void CButton::PaintPlain(HDC dc, const RECT& rect) {
    // Plain buttons keep the platform's colours whatever the parent answers.
    plat::AskControlColour(this, dc, WM_CTLCOLORBTN);
    // The desktop's buttons stand out in 3-D and sink in while pressed;
    // the default one has a dark frame more. The device's are flat.
    const bool desktop = plat::DesktopProgram();
    RECT face = rect;
    if (desktop) {
        plat::FillColour(dc, rect, plat::kControlFace);
        if ((GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            plat::DrawFrame(dc, rect, plat::kControlFrame);
            // The edge goes inside the dark frame: on a 60 by 20 button it is drawn around 58 by
            // 18.
            face = RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
        }
        plat::DrawButtonEdge(dc, face, m_pressed);
    } else {
        plat::FillColour(dc, rect, m_pressed ? plat::kControlPressed : plat::kControlFace);
        plat::DrawFrame(dc, rect, plat::kControlFrame);
    }
    CStringW caption;
    GetWindowText(caption);
    // Leaving here is possible because no font has been selected yet that would have to be put
    // back.
    if (caption.IsEmpty()) {
        return;
    }
    HGDIOBJ previous = ::SelectObject(dc, plat::ControlFont(this));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, m_pressed && !desktop ? plat::kSelectionText : plat::kFieldText);
    // A pressed desktop button's caption moves with it.
    const int shift = desktop && m_pressed ? 1 : 0;
    // Shifting all four sides moves the centred caption one pixel right and down and leaves its
    // room unchanged.
    RECT textRect{rect.left + shift, rect.top + shift, rect.right + shift, rect.bottom + shift};
    ::DrawTextW(dc, caption, caption.GetLength(), &textRect,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, previous);
}
