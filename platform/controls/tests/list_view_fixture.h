// What the list view tests share: a list of three columns in a host that
// writes down the list's notifications, and where its rows lie on the
// screen.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/list_view.h"
#include "platform/controls/tests/control_test_parent.h"

namespace list_test {

struct Notice {
    UINT code;
    int item;
    int subItem;
    bool operator==(const Notice& o) const {
        return code == o.code && item == o.item && subItem == o.subItem;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Notice& n) {
    const char* name = n.code == NM_CLICK          ? "NM_CLICK"
                       : n.code == NM_DBLCLK       ? "NM_DBLCLK"
                       : n.code == NM_RCLICK       ? "NM_RCLICK"
                       : n.code == LVN_COLUMNCLICK ? "LVN_COLUMNCLICK"
                       : n.code == LVN_ITEMCHANGED ? "LVN_ITEMCHANGED"
                                                   : "?";
    return out << name << "(" << n.item << "," << n.subItem << ")";
}

// Hosts the list and keeps what it reports, the changes of state apart.
class ListHost : public CWnd {
public:
    std::vector<Notice> notices;
    std::vector<Notice> changes;  // LVN_ITEMCHANGED: the row, and its new state in subItem

protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
        const auto* n = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (n->hdr.code == LVN_ITEMCHANGED) {
            changes.push_back(Notice{n->hdr.code, n->iItem, static_cast<int>(n->uNewState)});
        } else {
            notices.push_back(Notice{n->hdr.code, n->iItem, n->iSubItem});
        }
        *pResult = 0;
        return TRUE;
    }
};

class ListViewTest : public control_test::ControlTest {
protected:
    static constexpr UINT kListId = 1000;

    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(
            host.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 320), &parent, 1));
    }

    // A report list at 10,10 .. 230,210 with the columns Name (left, 90),
    // Size (right, 60) and State (centre, 50).
    void MakeList(DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS, DWORD exStyle = 0) {
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | style, CRect(10, 10, 230, 210),
                                &host, kListId));
        list.SetExtendedStyle(exStyle);
        ASSERT_EQ(list.InsertColumn(0, L"Name", LVCFMT_LEFT, 90), 0);
        ASSERT_EQ(list.InsertColumn(1, L"Size", LVCFMT_RIGHT, 60), 1);
        ASSERT_EQ(list.InsertColumn(2, L"State", LVCFMT_CENTER, 50), 2);
    }

    // Rows "row 0" ... with the size i * 10 and the row's number as data.
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            const int at =
                list.InsertItem(list.GetItemCount(), (L"row " + std::to_wstring(i)).c_str());
            list.SetItemText(at, 1, std::to_wstring(i * 10).c_str());
            list.SetItemData(at, static_cast<DWORD_PTR>(i));
        }
        plat::RunUntilIdle();
    }

    // The screen point in the middle of a row's column.
    POINT CellPoint(int row, int column = 0) {
        RECT r{};
        list.GetItemRect(row, &r, LVIR_BOUNDS);
        RECT h{};
        list.GetHeaderCtrl()->GetItemRect(column, &h);
        POINT p{(h.left + h.right) / 2, (r.top + r.bottom) / 2};
        list.ClientToScreen(&p);
        return p;
    }
    // A point of the list under its last row.
    POINT BelowRows() {
        POINT p{40, 190};
        list.ClientToScreen(&p);
        return p;
    }
    POINT CheckBoxPoint(int row) {
        const RECT box = plat::ListViewCheckBoxRect(list, row);
        POINT p{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        list.ClientToScreen(&p);
        return p;
    }

    std::vector<int> Selected() {
        std::vector<int> rows;
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1;
             i = list.GetNextItem(i, LVNI_SELECTED)) {
            rows.push_back(i);
        }
        return rows;
    }
    std::vector<int> Checked() {
        std::vector<int> rows;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (list.GetCheck(i) == TRUE) {
                rows.push_back(i);
            }
        }
        return rows;
    }
    std::vector<std::wstring> Column(int column) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            texts.push_back(list.GetItemText<wchar_t>(i, column).str());
        }
        return texts;
    }

    ListHost host;
    CListCtrl list;
};

}  // namespace list_test
