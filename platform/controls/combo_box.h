// The combo box (window class "COMBOBOX"): a field with a list that drops
// down under it.
//
// CBS_DROPDOWN has an editable field (typed text, as in an edit field
// without automatic scrolling unless CBS_AUTOHSCROLL); CBS_DROPDOWNLIST
// shows the selected item's text, or what SetWindowText put there. The
// height given to Create and MoveWindow is the height with the list open:
// the window itself keeps the field's height, and the open list takes the
// rest, as much of it as its items need (with a scroll bar when they need
// more and WS_VSCROLL is set). A tap on the field's button (anywhere on a
// drop-down list's field) opens the list; a tap on an item picks it,
// closes the list and sends the parent CBN_SELCHANGE; a tap anywhere else
// closes it and picks nothing. Items keep the order they were added in.
//
// The window text is the field's text: for a drop-down list the selected
// item's text ("" when none is selected) or what SetWindowText set last.
// Messages that select (CB_SETCURSEL) notify nobody.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/edit_text.h"
#include "platform/window/painted_window.h"
#include "platform/window/wnd.h"

#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_TYPEMASK 0x0003L
#define CBS_AUTOHSCROLL 0x0040L

#define CB_ERR (-1)
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDSTATE 0x0157

#define CBN_SELCHANGE 1
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8

#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)

namespace plat {
class ComboList;
}

class CComboBox : public plat::PaintedWindow<> {
    DECLARE_DYNAMIC(CComboBox)

public:
    CComboBox();
    ~CComboBox() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int AddString(LPCWSTR lpszString);
    int AddString(LPCSTR lpszString);
    int DeleteString(UINT nIndex);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int GetLBText(int nIndex, LPWSTR lpszText) const;
    void GetLBText(int nIndex, CStringW& rString) const;
    void GetLBText(int nIndex, CStringA& rString) const;
    int GetLBTextLen(int nIndex) const;
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    void ResetContent();
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;

    // Pixels of the field's text margin and of its drop-down button.
    static constexpr int kTextMargin = 2;
    static int ButtonWidth(int fieldHeight) { return fieldHeight; }

protected:
    std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(CPaintDC& dc, const CRect& client) override;
    BOOL EraseBackground(CDC& dc, const CRect& client) override;
    void PreSubclassWindow() override;

private:
    friend class plat::ComboList;
    struct Item {
        std::wstring text;
        DWORD_PTR data = 0;
    };

    bool IsDropDownList() const;
    int FieldHeight() const;
    void KeepFieldHeight(bool fontChanged = false);
    plat::EditText& Field();
    void SetShownText(const std::wstring& text);
    void Select(int index);
    void OpenList();
    void CloseList();
    void Picked(int index);
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);

    std::vector<Item> m_items;
    int m_selected = CB_ERR;
    int m_droppedHeight = 0;  // the window's height with the list open
    bool m_sizing = false;
    bool m_ready = false;
    plat::EditText m_field;
    std::unique_ptr<plat::ComboList> m_list;
};
