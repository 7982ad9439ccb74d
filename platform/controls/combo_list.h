// The open list of a combo box: a top-most pop-up of the box's items,
// made while the box is open.
#pragma once

#include "platform/controls/combo_box.h"

namespace plat {

// The open list of a combo box: a top-most pop-up under (or over) the
// field. While it is open it holds the taps, so that a tap anywhere else
// closes it without reaching the window under it.
class ComboList : public plat::PaintedWindow<> {
public:
    explicit ComboList(CComboBox* owner) : m_owner(owner) {}

    bool Open(const RECT& screenRect, int itemHeight, int first, bool scrollBar);
    int ItemHeight() const { return m_itemHeight; }
    // The item at a point of the list's client area, or -1.
    int ItemAt(POINT p) const;
    void HoldTaps();

protected:
    std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(CPaintDC& dc, const CRect& client) override;
    BOOL EraseBackground(CDC& dc, const CRect& client) override;

private:
    int Rows() const;
    int BarWidth() const { return m_scrollBar ? m_itemHeight : 0; }
    void ScrollTo(int first);
    void Tap(POINT p, bool up);

    CComboBox* m_owner;
    int m_itemHeight = 1;
    int m_first = 0;
    int m_hot = -1;
    bool m_scrollBar = false;
};

}  // namespace plat
