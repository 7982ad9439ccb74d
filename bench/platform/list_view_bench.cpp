// The list view with 10,000 rows as the module manager fills it: all rows
// removed and inserted again with their four columns' texts; the list
// painted (header, the rows in view, grid lines, check boxes and the
// scroll bar); and a sort of every row by a comparison of texts taken
// before the sort, in turn ascending and descending.
//
// Run: list_view_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls/list_view.h"
#include "platform/testing/test_interface.h"

namespace {

constexpr int kRows = 10000;

struct Dialog {
    CWnd back;
    CListCtrl list;
    Dialog() {
        // The module manager's dialog, 476 x 317 dialog units.
        setenv("PLAT_SCREEN", "714x515", 1);
        plat::StartHeadless();
        back.CreateEx(0, nullptr, L"back", WS_POPUP | WS_VISIBLE, CRect(0, 0, 714, 515), nullptr,
                      0);
        list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS,
                    CRect(10, 10, 703, 472), &back, 1000);
        list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        list.InsertColumn(0, "Module Name", LVCFMT_LEFT, 420);
        list.InsertColumn(1, "Version", LVCFMT_LEFT, 80);
        list.InsertColumn(2, "Size", LVCFMT_RIGHT, 80);
        list.InsertColumn(3, "Installed", LVCFMT_CENTER, 80);
        plat::RunUntilIdle();
    }
    void Fill() {
        list.DeleteAllItems();
        for (int i = 0; i < kRows; ++i) {
            const std::string name = "net_rim_module_" + std::to_string((i * 7919) % kRows);
            const int at = list.InsertItem(i, name.c_str());
            list.SetItemText(at, 1, "4.2.1.76");
            list.SetItemText(at, 2, std::to_string(1000 + (i * 31) % 90000).c_str());
            list.SetItemText(at, 3, (i % 3) != 0 ? "Yes" : "No");
        }
    }
};

Dialog& TheDialog() {
    static Dialog d;
    return d;
}

void BM_InsertRows(benchmark::State& state) {
    Dialog& d = TheDialog();
    for (auto _ : state) {
        d.Fill();
        benchmark::DoNotOptimize(d.list.GetItemCount());
    }
    plat::RunUntilIdle();
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertRows)->Unit(benchmark::kMillisecond);

void BM_PaintList(benchmark::State& state) {
    Dialog& d = TheDialog();
    d.Fill();
    for (int i = 0; i < kRows; i += 2) {
        d.list.SetCheck(i, TRUE);
    }
    d.list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    plat::RunUntilIdle();
    for (auto _ : state) {
        d.list.Invalidate(TRUE);
        d.list.GetHeaderCtrl()->Invalidate(TRUE);
        plat::RunUntilIdle();
    }
}
BENCHMARK(BM_PaintList)->Unit(benchmark::kMicrosecond);

struct SortTexts {
    std::vector<std::string> texts;
    bool ascending = true;
};

int CompareTexts(LPARAM first, LPARAM second, LPARAM context) {
    const auto* s = reinterpret_cast<const SortTexts*>(context);
    const int c = s->texts[static_cast<std::size_t>(first)].compare(
        s->texts[static_cast<std::size_t>(second)]);
    return s->ascending ? c : -c;
}

void BM_SortRows(benchmark::State& state) {
    Dialog& d = TheDialog();
    d.Fill();
    SortTexts sort;
    for (auto _ : state) {
        // As the module manager sorts: each row's place as its data, the
        // column's texts taken first.
        sort.texts.clear();
        for (int i = 0; i < kRows; ++i) {
            d.list.SetItemData(i, static_cast<DWORD_PTR>(i));
            sort.texts.push_back(d.list.GetItemText<char>(i, 0).str());
        }
        d.list.SortItems(&CompareTexts, reinterpret_cast<DWORD_PTR>(&sort));
        sort.ascending = !sort.ascending;
    }
    plat::RunUntilIdle();
}
BENCHMARK(BM_SortRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
