/*
 * Paints a label in one pass, background first and window text over it. The background depends on
 * m_nBitmapID, where two reserved values stand for a black fill and for none. MakeSkinStatic
 * creates and shows the label and leaves its ownership to the caller.
 */
#include "viewer/skin_static.h"

#include <new>

#include "platform/shell/shell.h"
#include "viewer/skin_draw.h"
#include "viewer/skin_metrics.h"

IMPLEMENT_DYNAMIC(CSkinStatic, CStatic)

BEGIN_MESSAGE_MAP(CSkinStatic, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSkinStatic::CSkinStatic(int nBitmapID) : m_nBitmapID(nBitmapID) {}

CSkinStatic::~CSkinStatic() = default;

void CSkinStatic::OnPaint() {
    // Constructing the paint context validates the update region, so it comes before every early
    // return; otherwise WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (dc.m_hDC == nullptr) {
        return;
    }
    dc.SetBkMode(TRANSPARENT);
    CRect rect;
    GetClientRect(&rect);
    if (m_nBitmapID == kBlackBackground) {
        FillBlack(dc, rect);
    } else if (m_nBitmapID != kNoBackground) {
        // A label whose picture is missing shows nothing at all, not even
        // its text.
        if (!StretchBitmapResource(dc, m_nBitmapID, rect)) {
            return;
        }
    }
    CString text;
    GetWindowText(text);
    if (text.IsEmpty()) {
        return;
    }
    CFont font;
    if (!CreateSkinFont(font)) {
        return;
    }
    HGDIOBJ previous = dc.SelectObject(static_cast<HGDIOBJ>(font));
    dc.SetTextColor(RGB(0, 0, 0));
    rect.top += LabelTextOffset(GetSystemMetrics(SM_CYSCREEN));
    // SS_CENTER and SS_RIGHT have the same values as DT_CENTER and DT_RIGHT (1 and 2), so the
    // masked style serves directly as the format.
    dc.DrawText(text, text.GetLength(), &rect, GetStyle() & (SS_CENTER | SS_RIGHT));
    dc.SelectObject(previous);
}

CSkinStatic* MakeSkinStatic(CWnd* pParent, UINT nBitmapID, const CString& text, DWORD dwStyle,
                            const RECT& rect, UINT nID) {
    // The cast back to int lets kNoBackground through: passed as a UINT it is 0xFFFFFFFF and
    // becomes -1 again.
    auto* label = new (std::nothrow) CSkinStatic(static_cast<int>(nBitmapID));
    if (label != nullptr) {
        label->Create(text, dwStyle, rect, pParent, nID);
        label->ShowWindow(SW_SHOW);
    }
    return label;
}
