// The header (window class "SysHeader32"): a row of column headings, as
// the list view shows above its report.
//
// Items keep their text, width in pixels, alignment (HDF_LEFT, HDF_RIGHT,
// HDF_CENTER) and item data, in the order inserted, laid out left to right
// from the header's left edge; what is left at the right is a blank face.
// With HDS_BUTTONS each item is a button: a click that goes down and comes
// up on the same item sends the parent HDN_ITEMCLICK (NMHEADER, the item
// and the button) and shows the item pushed in meanwhile. The header draws
// no sort marks.
#pragma once

#include "platform/window/painted_window.h"
#include "platform/window/wnd.h"

#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002

#define HDI_WIDTH 0x0001
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008

#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
#define HDF_JUSTIFYMASK 0x0003
#define HDF_STRING 0x4000

#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEMA (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_INSERTITEMW (HDM_FIRST + 10)
#define HDM_GETITEMW (HDM_FIRST + 11)
#define HDM_SETITEMW (HDM_FIRST + 12)

#define HDN_FIRST (0U - 300U)
#define HDN_ITEMCLICKA (HDN_FIRST - 2)
#define HDN_ITEMCLICKW (HDN_FIRST - 22)

struct HDITEMA {
    UINT mask;
    int cxy;  // the width
    LPSTR pszText;
    void* hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
};
struct HDITEMW {
    UINT mask;
    int cxy;
    LPWSTR pszText;
    void* hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
};
struct NMHEADERW {
    NMHDR hdr;
    int iItem;
    int iButton;  // 0: the left button
    HDITEMW* pitem;
};

#ifdef _MBCS
using HDITEM = HDITEMA;
#define HDM_INSERTITEM HDM_INSERTITEMA
#define HDM_GETITEM HDM_GETITEMA
#define HDM_SETITEM HDM_SETITEMA
#else
using HDITEM = HDITEMW;
#define HDM_INSERTITEM HDM_INSERTITEMW
#define HDM_GETITEM HDM_GETITEMW
#define HDM_SETITEM HDM_SETITEMW
#endif

class CHeaderCtrl : public plat::PaintedWindow<> {
    DECLARE_DYNAMIC(CHeaderCtrl)

public:
    CHeaderCtrl();
    ~CHeaderCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetItemCount() const;
    BOOL GetItem(int nPos, HDITEMA* pHeaderItem) const;
    BOOL GetItem(int nPos, HDITEMW* pHeaderItem) const;
    BOOL SetItem(int nPos, HDITEMA* pHeaderItem);
    BOOL SetItem(int nPos, HDITEMW* pHeaderItem);
    int InsertItem(int nPos, HDITEMA* phdi);
    int InsertItem(int nPos, HDITEMW* phdi);
    BOOL DeleteItem(int nPos);
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const;

    // The header's height for a font: its line and room above and below.
    static int HeightFor(HFONT font);

protected:
    std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(CPaintDC& dc, const CRect& client) override;
    BOOL EraseBackground(CDC& dc, const CRect& client) override;

private:
    struct Item {
        std::wstring text;
        int width = 0;
        int format = HDF_LEFT;
        LPARAM data = 0;
    };
    int ItemAt(int x) const;
    RECT ItemRect(int index) const;
    // What the record's mask names goes into the item; text, when given,
    // in place of the record's own.
    static void Apply(Item& to, const HDITEMW& item, const std::wstring* text);
    LRESULT Insert(int position, const HDITEMW& item, const std::wstring* text);
    BOOL Get(int position, HDITEMW& item, std::wstring* text) const;
    BOOL Set(int position, const HDITEMW& item, const std::wstring* text);

    std::vector<Item> m_items;
    int m_pressed = -1;  // the item a click went down on
    bool m_pressedInside = false;
};
