// The list view's rows, columns, check marks and sort, through its
// messages and the class library's members.
#include <map>

#include "platform/app/dialog.h"
#include "platform/base/code_page.h"
#include "platform/controls/tests/list_view_fixture.h"
#include "platform/resources/resources.h"
#include "platform/testing/modal_script.h"

namespace {

using list_test::ListViewTest;

TEST_F(ListViewTest, TextsAndDataPerRowAndColumn) {
    MakeList();
    AddRows(3);
    // Into the middle: the rows after it move down with their texts.
    ASSERT_EQ(list.InsertItem(1, "inserted"), 1);
    ASSERT_TRUE(list.SetItemText(1, 2, "\xE9t\xE9"));  // CP1252 bytes
    ASSERT_TRUE(list.SetItemData(1, 77));
    // A row past the end goes to the end.
    ASSERT_EQ(list.InsertItem(99, L"last"), 4);

    struct Case {
        int row;
        int column;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, 0, L"row 0"},
        {0, 1, L"0"},
        {1, 0, L"inserted"},
        {1, 1, L""},
        {1, 2, L"été"},
        {2, 0, L"row 1"},
        {2, 1, L"10"},
        {3, 1, L"20"},
        {4, 0, L"last"},
        {4, 2, L""},
        {9, 0, L""} /* no such row */,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        EXPECT_EQ(list.GetItemText<wchar_t>(c.row, c.column).str(), c.text);
        EXPECT_EQ(list.GetItemText<char>(c.row, c.column).str(), plat::WideToAnsi(c.text));
    }
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetItemData(1), 77u);
    EXPECT_EQ(list.GetItemData(2), 1u);
    // A column the list does not have takes no text.
    EXPECT_FALSE(list.SetItemText(0, 3, L"x"));
    EXPECT_FALSE(list.SetItemText(7, 0, L"x"));

    // A buffer too small gets the start of the text, terminated.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(list.GetItemText(0, 0, small, 4), 3);
    EXPECT_STREQ(small, "row");
    // The record's buffer is only written: what it held before, even
    // without a terminator, is never read.
    char unterminated[4] = {'x', 'x', 'x', 'x'};
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = 1;
    item.pszText = unterminated;
    item.cchTextMax = 4;
    ASSERT_TRUE(list.GetItem(&item));
    EXPECT_STREQ(unterminated, "ins");
    EXPECT_EQ(item.lParam, 77);
}

TEST_F(ListViewTest, ColumnsAnswerThroughTheListAndItsHeader) {
    MakeList();
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 3);
    const auto header =
        reinterpret_cast<HWND>(::SendMessage(list.GetSafeHwnd(), LVM_GETHEADER, 0, 0));
    EXPECT_EQ(::SendMessage(header, HDM_GETITEMCOUNT, 0, 0), 3);
    struct Case {
        int column;
        const char* heading;
        int format;
        int width;
    };
    const Case cases[] = {{0, "Name", LVCFMT_LEFT, 90},
                          {1, "Size", LVCFMT_RIGHT, 60},
                          {2, "State", LVCFMT_CENTER, 50}};
    for (const Case& c : cases) {
        char buffer[260] = {};
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
        column.pszText = buffer;
        column.cchTextMax = sizeof buffer;
        ASSERT_TRUE(::SendMessage(list.GetSafeHwnd(), LVM_GETCOLUMNA, c.column,
                                  reinterpret_cast<LPARAM>(&column)));
        EXPECT_STREQ(buffer, c.heading);
        EXPECT_EQ(column.fmt, c.format);
        EXPECT_EQ(column.cx, c.width);
    }
    LVCOLUMNA missing{};
    missing.mask = LVCF_WIDTH;
    EXPECT_FALSE(list.GetColumn(3, &missing));
    // The first column is always aligned left; a width not given is the
    // heading's.
    CListCtrl other;
    ASSERT_TRUE(
        other.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 220, 200, 300), &host, 2));
    other.InsertColumn(0, L"Right", LVCFMT_RIGHT);
    LVCOLUMNW first{};
    first.mask = LVCF_FMT | LVCF_WIDTH;
    ASSERT_TRUE(other.GetColumn(0, &first));
    EXPECT_EQ(first.fmt, LVCFMT_LEFT);
    EXPECT_GT(first.cx, 12);
}

TEST_F(ListViewTest, CheckMarksAreStateImages) {
    MakeList();
    AddRows(2);
    // Rows without check boxes have no state image.
    EXPECT_EQ(list.GetCheck(0), -1);
    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    AddRows(2);
    EXPECT_EQ(Checked(), std::vector<int>{});
    struct Case {
        int row;
        BOOL check;
        std::vector<int> checked;
    };
    const Case cases[] = {
        {1, TRUE, {1}}, {3, TRUE, {1, 3}}, {1, FALSE, {3}}, {0, TRUE, {0, 3}}, {3, TRUE, {0, 3}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(list.SetCheck(c.row, c.check));
        EXPECT_EQ(Checked(), c.checked);
    }
    EXPECT_EQ(list.GetItemState(0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(list.GetItemState(1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
    EXPECT_FALSE(list.SetCheck(4, TRUE));
    EXPECT_EQ(list.GetCheck(4), -1);
    // Each change told the parent, with the row's new state.
    ASSERT_FALSE(host.changes.empty());
    EXPECT_EQ(host.changes.back().item, 0);
    // Without check boxes the marks go.
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.GetCheck(0), -1);
}

TEST_F(ListViewTest, NextItemWalksTheSelectionAndDeletingClearsIt) {
    MakeList();
    AddRows(6);
    for (int row : {1, 3, 4}) {
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(list.GetSelectedCount(), 3u);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_ALL), 0);
    EXPECT_EQ(list.GetNextItem(5, LVNI_ALL), -1);
    // Deleting a row moves those after it up with their states.
    ASSERT_TRUE(list.DeleteItem(2));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Column(0),
              (std::vector<std::wstring>{L"row 0", L"row 1", L"row 3", L"row 4", L"row 5"}));
    ASSERT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_FALSE(list.DeleteItem(0));
    AddRows(2);
    EXPECT_EQ(Selected(), std::vector<int>{});
}

// The sort's context: texts by row number, taken before the sort.
struct TextOrder {
    std::vector<std::wstring> texts;
    bool descending = false;
    int calls = 0;
    CListCtrl* list = nullptr;
    std::vector<std::wstring> seenFirstColumn;  // what the list held during the sort
};

int CompareTexts(LPARAM first, LPARAM second, LPARAM context) {
    auto* order = reinterpret_cast<TextOrder*>(context);
    if (order->calls++ == 0 && order->list != nullptr) {
        for (int i = 0; i < order->list->GetItemCount(); ++i) {
            order->seenFirstColumn.push_back(order->list->GetItemText<wchar_t>(i, 0).str());
        }
    }
    const std::wstring& a = order->texts[static_cast<std::size_t>(first)];
    const std::wstring& b = order->texts[static_cast<std::size_t>(second)];
    const int c = a < b ? -1 : (a > b ? 1 : 0);
    return order->descending ? -c : c;
}

TEST_F(ListViewTest, SortingMovesMarksSelectionAndFocusWithTheirRows) {
    MakeList(LVS_REPORT | LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES);
    const std::vector<std::wstring> names{L"d", L"b", L"a", L"c", L"b"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        list.InsertItem(static_cast<int>(i), names[i].c_str());
        list.SetItemText(static_cast<int>(i), 1, std::to_wstring(i).c_str());
        list.SetItemData(static_cast<int>(i), i);
    }
    list.SetCheck(0, TRUE);  // d
    list.SetCheck(4, TRUE);  // the second b
    list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);  // c

    struct Case {
        bool descending;
        std::vector<std::wstring> names;
        std::vector<std::wstring> rowNumbers;  // column 1: where each row came from
        std::vector<int> checked;
        int selected;
    };
    const Case cases[] = {
        // Equal names keep their order: the b of row 1 before the b of row 4.
        {false, {L"a", L"b", L"b", L"c", L"d"}, {L"2", L"1", L"4", L"3", L"0"}, {2, 4}, 3},
        {true, {L"d", L"c", L"b", L"b", L"a"}, {L"0", L"3", L"1", L"4", L"2"}, {0, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descending ? "descending" : "ascending");
        // The data names each row by its place before this sort.
        TextOrder order;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            list.SetItemData(i, static_cast<DWORD_PTR>(i));
            order.texts.push_back(list.GetItemText<wchar_t>(i, 0).str());
        }
        const std::vector<std::wstring> before = Column(0);
        order.descending = c.descending;
        order.list = &list;
        ASSERT_TRUE(list.SortItems(&CompareTexts, reinterpret_cast<DWORD_PTR>(&order)));
        EXPECT_EQ(order.seenFirstColumn, before);
        EXPECT_EQ(Column(0), c.names);
        EXPECT_EQ(Column(1), c.rowNumbers);
        EXPECT_EQ(Checked(), c.checked);
        EXPECT_EQ(Selected(), std::vector<int>{c.selected});
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), c.selected);
    }
    EXPECT_FALSE(list.SortItems(nullptr, 0));
}

// A dialog template's "SysListView32" item is a list view with a header,
// and a member bound to it keeps that header.
constexpr int kTemplate = 9810;
const plat::DialogTemplateRegistration kRegistration(kTemplate, [] {
    plat::DialogTemplate t;
    t.caption = L"list";
    t.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
    t.cx = 150;
    t.cy = 120;
    t.fontFace = L"MS Sans Serif";
    t.pointSize = 8;
    t.items = {{L"SysListView32", L"List1",
                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0,
                7, 7, 136, 100, 1000}};
    return t;
}());

class ListDialog : public CDialog {
public:
    ListDialog() : CDialog(kTemplate, nullptr) {}
    CListCtrl m_list;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1000, m_list); }
};

TEST_F(ListViewTest, ATemplateItemBecomesAListWithItsHeader) {
    ListDialog dialog;
    std::string kind;
    int columns = -1;
    std::wstring text;
    plat::ModalScript script;
    script.Then("the bound list takes columns and rows", [&] {
        CWnd* item = dialog.GetDlgItem(1000);
        kind = item != nullptr ? item->GetRuntimeClass()->m_lpszClassName : "?";
        dialog.m_list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                                  LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        dialog.m_list.InsertColumn(0, L"Module Name", LVCFMT_LEFT, 120);
        dialog.m_list.InsertColumn(1, L"Size", LVCFMT_RIGHT, 60);
        dialog.m_list.InsertItem(0, L"net_rim_app");
        columns = dialog.m_list.GetHeaderCtrl() != nullptr
                      ? dialog.m_list.GetHeaderCtrl()->GetItemCount()
                      : -1;
        text = dialog.m_list.GetItemText<wchar_t>(0, 0).str();
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(kind, "CListCtrl");
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(text, L"net_rim_app");
}

}  // namespace
