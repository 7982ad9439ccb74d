// The module manager's three costs that grow with the handheld: reading a
// listing of 10,000 modules into records, rebuilding the module list from
// 10,000 records, and sorting 10,000 rows by a column (the names as texts,
// the sizes as numbers). The list view runs headless, inside the dialog's
// own modal loop.
//
//   modmanager_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "modmanager/brantel_app.h"
#include "modmanager/brantel_dlg.h"
#include "modmanager/dir_output.h"
#include "platform/testing/test_interface.h"

namespace {

constexpr int kModules = 10000;

// A listing as the tool prints it: a header, a dash line, one row per
// module, a closing dash line. Names and sizes are scattered, so that
// neither the records nor a sort meet them in order.
std::string Listing() {
    std::string text = "Connected\nName Version Size\n";
    text += std::string(60, '-') + "\n";
    unsigned x = 12345;
    for (int i = 0; i < kModules; ++i) {
        x = x * 1103515245u + 12345u;
        char row[128];
        std::snprintf(row, sizeof row, "%s_module_%05u %d.%d.%d %u\r\n",
                      (i % 7 == 0) ? "net_rim" : "app", x % 100000, i % 5, i % 11, i % 3,
                      (x >> 8) % 500000);
        text += row;
    }
    text += std::string(60, '-') + "\n";
    return text;
}

void BM_ParseDirOutput(benchmark::State& state) {
    const std::string text = Listing();
    ModuleArray modules;
    DWORD total = 0;
    for (auto _ : state) {
        ParseDirOutput(text.c_str(), modules, total);
        benchmark::DoNotOptimize(modules.data());
    }
    state.SetItemsProcessed(state.iterations() * kModules);
}
BENCHMARK(BM_ParseDirOutput)->Unit(benchmark::kMillisecond);

// Runs body inside the dialog's modal loop, with its records read from the
// listing and every module shown.
template <typename Body>
void WithDialog(Body body) {
    CBrantelDlg dlg;
    AfxGetApp()->m_pMainWnd = &dlg;
    ParseDirOutput(Listing().c_str(), dlg.m_modules, dlg.m_dwInstalledSize);
    dlg.m_bShowSystem = TRUE;
    bool ran = false;
    plat::SetIdleHook([&] {
        if (!ran) {
            ran = true;
            body(dlg);
            dlg.EndDialog(IDCANCEL);
        }
        return false;
    });
    dlg.DoModal();
    AfxGetApp()->m_pMainWnd = nullptr;
}

void BM_RefreshModuleList(benchmark::State& state) {
    WithDialog([&](CBrantelDlg& dlg) {
        for (auto _ : state) {
            dlg.RefreshModuleList();
        }
        state.SetItemsProcessed(state.iterations() * dlg.m_listModules.GetItemCount());
    });
}
BENCHMARK(BM_RefreshModuleList)->Unit(benchmark::kMillisecond);

// Column 0 sorts the names as texts, column 2 the sizes as numbers; the
// direction alternates, so every sort moves every row.
void BM_ColumnSort(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    WithDialog([&](CBrantelDlg& dlg) {
        dlg.RefreshModuleList();
        BOOL ascending = TRUE;
        for (auto _ : state) {
            SortListCtrl(dlg.m_listModules, column, ascending, column == 2);
            ascending = !ascending;
        }
        state.SetItemsProcessed(state.iterations() * dlg.m_listModules.GetItemCount());
    });
}
BENCHMARK(BM_ColumnSort)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

CBrantelApp benchApp;

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!plat::StartHeadless()) {
        std::fprintf(stderr, "no headless window system\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
