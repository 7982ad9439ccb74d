// Files dropped on the screen: one WM_DROPFILES for the whole drop, to the
// window that accepts files under the point (or the active one), with the
// paths in both forms.
#include <string>
#include <vector>

#include "platform/base/device_locale.h"
#include "platform/shell/drop_files.h"
#include "platform/testing/headless_screen.h"

namespace {

using wtest::HeadlessScreen;

// Writes down each drop it gets: its paths in the 8-bit form and its point.
class DropWnd : public CWnd {
public:
    // Holds copies, because the handle answers nothing once the handler has called DragFinish.
    struct Drop {
        std::vector<std::string> files;
        POINT point;
        BOOL pointInside;
    };
    std::vector<Drop> drops;
    // Kept after DragFinish on purpose, so that a test can query a handle that is no longer live.
    // It must never be read through.
    HDROP last = nullptr;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_DROPFILES) {
            return CWnd::DefWindowProc(message, wParam, lParam);
        }
        auto drop = reinterpret_cast<HDROP>(wParam);
        Drop d{};
        const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // The first call gives the length without the terminator, so one is added for the
            // buffer; the second returns the units copied, and resize drops the terminator again.
            // For "/m/a.cod" the buffer is 9 long and the path 8.
            std::string path(DragQueryFileA(drop, i, nullptr, 0) + 1, '\0');
            path.resize(DragQueryFileA(drop, i, path.data(), static_cast<UINT>(path.size())));
            d.files.push_back(path);
        }
        d.pointInside = DragQueryPoint(drop, &d.point);
        drops.push_back(d);
        last = drop;
        DragFinish(drop);
        return 0;
    }
};

// Three windows cover the ways a target is found: one that accepts files, a child of it that does
// not, and a separate one that refuses.
class DropFilesTest : public HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        // The tests expect certain ANSI bytes, so the locale is fixed here and given back in
        // TearDown.
        plat::SetDeviceLocaleOverride(0x0409);
        // It starts at the screen's origin and is a popup without a frame style, so the points
        // expected below equal the screen points of the drops.
        ASSERT_TRUE(accepting.CreateEx(WS_EX_ACCEPTFILES, nullptr, L"accepts",
                                       WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
        ASSERT_TRUE(child.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(50, 50, 150, 150),
                                 &accepting, 1));
        // It has no parent, so the search for an accepting window ends here with none.
        ASSERT_TRUE(refusing.CreateEx(0, nullptr, L"refuses", WS_POPUP | WS_VISIBLE,
                                      CRect(250, 0, 400, 200), nullptr, 0));
        plat::RunUntilIdle();
    }
    void TearDown() override {
        plat::SetDeviceLocaleOverride(std::nullopt);
        HeadlessScreen::TearDown();
    }
    DropWnd accepting, child, refusing;
};

TEST_F(DropFilesTest, OneMessageForEachDropToTheWindowThatAcceptsFiles) {
    struct Case {
        const char* what;
        int x, y;
        std::vector<std::string> files;  // UTF-8, as the desktop gives them
        int drops;                       // that reached the accepting window
        std::vector<std::string> ansi;
        POINT point;
        BOOL inside;
    };
    const Case cases[] = {
        {"three files, one message, in their order",
         20,
         30,
         {"/m/a.cod", "/m/b.txt", "/m/A.COD"},
         1,
         {"/m/a.cod", "/m/b.txt", "/m/A.COD"},
         {20, 30},
         TRUE},
        {"on a child that does not accept: its parent takes them",
         60,
         70,
         {"/m/c.cod"},
         1,
         {"/m/c.cod"},
         {60, 70},
         TRUE},
        {"paths in the ANSI code page",
         5,
         5,
         {"/m/caf\xC3\xA9.cod"},
         1,
         {"/m/caf\xE9.cod"},
         {5, 5},
         TRUE},
        {"on a window that refuses files: nothing", 300, 50, {"/m/d.cod"}, 0, {}, {}, FALSE},
        {"where the point is not known: the active window",
         -1,
         -1,
         {"/m/e.cod"},
         1,
         {"/m/e.cod"},
         {0, 0},
         FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case with the point (-1, -1) depends on this window being active. Clearing the list
        // makes the count below that of a single case.
        accepting.SetActiveWindow();
        accepting.drops.clear();
        plat::DropFiles(c.x, c.y, c.files);
        plat::RunUntilIdle();
        // Stops the test on a wrong count, as the checks below index the first drop.
        ASSERT_EQ(static_cast<int>(accepting.drops.size()), c.drops);
        EXPECT_TRUE(child.drops.empty());
        EXPECT_TRUE(refusing.drops.empty());
        if (c.drops == 0) {
            continue;
        }
        EXPECT_EQ(accepting.drops[0].files, c.ansi);
        // For the drop on the child at (60, 70) this also shows that the point is relative to the
        // parent that took it; relative to the child it would be (10, 20).
        EXPECT_EQ(accepting.drops[0].point.x, c.point.x);
        EXPECT_EQ(accepting.drops[0].point.y, c.point.y);
        EXPECT_EQ(accepting.drops[0].pointInside, c.inside);
    }
}

TEST_F(DropFilesTest, AWindowUnderAModalDialogTakesNoDrop) {
    // Disabling the window directly stands in for the modal dialog, which would do the same to its
    // owner.
    accepting.EnableWindow(FALSE);
    plat::DropFiles(20, 30, {"/m/a.cod"});
    plat::RunUntilIdle();
    EXPECT_TRUE(accepting.drops.empty());
    accepting.EnableWindow(TRUE);
}

TEST_F(DropFilesTest, TheHandleAnswersUntilDragFinish) {
    plat::DropFiles(20, 30, {"/m/long-name.cod", "/m/w\xC3\xA9.cod"});
    plat::RunUntilIdle();
    ASSERT_EQ(accepting.drops.size(), 1u);
    // Finished in the handler: the handle names nothing now.
    HDROP gone = accepting.last;
    // The drop carried two files, so 0 shows that the handle is dead and not that the count is
    // wrong.
    EXPECT_EQ(DragQueryFileA(gone, 0xFFFFFFFF, nullptr, 0), 0u);
    char buffer[8];
    EXPECT_EQ(DragQueryFileA(gone, 0, buffer, sizeof buffer), 0u);
    DragFinish(gone);  // harmless

    // Cut to fit, and the wide form.
    class Reader : public CWnd {
    public:
        std::string cut;
        std::wstring wide;
        // Starts at 1 so that the 0 expected at the end can only come from the query in the
        // handler.
        UINT past = 1;

    protected:
        LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_DROPFILES) {
                auto drop = reinterpret_cast<HDROP>(wParam);
                char small[6];
                // Six units hold five characters and the terminator, so "/m/long-name.cod" is cut
                // to "/m/lo". The returned 5 is the length given to assign.
                cut.assign(small, DragQueryFileA(drop, 0, small, sizeof small));
                wchar_t w[64];
                wide.assign(w, DragQueryFileW(drop, 1, w, 64));
                // The drop has files 0 and 1, so index 2 is the first one past the end.
                past = DragQueryFileA(drop, 2, small, sizeof small);
                DragFinish(drop);
                return 0;
            }
            return CWnd::DefWindowProc(message, wParam, lParam);
        }
    } reader;
    // Lies below the accepting window, which ends at 200, so the drop at (10, 250) falls on this
    // one.
    ASSERT_TRUE(reader.CreateEx(WS_EX_ACCEPTFILES, nullptr, L"reader", WS_POPUP | WS_VISIBLE,
                                CRect(0, 210, 100, 300), nullptr, 0));
    plat::DropFiles(10, 250, {"/m/long-name.cod", "/m/w\xC3\xA9.cod"});
    plat::RunUntilIdle();
    EXPECT_EQ(reader.cut, "/m/lo");
    EXPECT_EQ(reader.wide, L"/m/w\u00e9.cod");
    EXPECT_EQ(reader.past, 0u);
}

}  // namespace
