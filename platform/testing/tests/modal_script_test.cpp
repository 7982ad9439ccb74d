// The scripted driver of modal dialogs: steps run one per idle moment, in
// the innermost loop, and a script that does not fit what happens fails
// the test, naming its step, instead of hanging it.
#include "platform/testing/modal_script.h"

#include <gtest/gtest-spi.h>

#include "platform/app/dialog.h"
#include "platform/controls/message_box.h"
#include "platform/resources/resources.h"
#include "platform/testing/headless_screen.h"

namespace {

class ModalScriptTest : public wtest::HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        static const bool registered = [] {
            plat::DialogTemplate t;
            t.caption = L"Script";
            t.style = WS_POPUP | WS_VISIBLE;
            t.cx = 100;
            t.cy = 80;
            t.items.push_back({L"BUTTON", L"Go", WS_CHILD | WS_VISIBLE, 0, 10, 10, 40, 14, IDOK});
            return plat::RegisterDialogTemplate(9520, t);
        }();
        ASSERT_TRUE(registered);
    }

    // The failures a run of fn reports, their texts joined.
    template <typename F>
    std::string Failures(F fn) {
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &results);
            fn();
        }
        std::string all;
        for (int i = 0; i < results.size(); ++i)
            all += std::string(results.GetTestPartResult(i).message()) + "\n";
        return all;
    }
};

TEST_F(ModalScriptTest, StepsRunInOrderInTheInnermostLoop) {
    CDialog dlg(9520);
    std::vector<std::string> seen;
    int answer = 0;
    {
        plat::ModalScript script;
        script
            .Then("first",
                  [&] { seen.push_back("dialog " + std::to_string(dlg.IsWindowVisible())); })
            .Then("a box over the dialog",
                  [&] { answer = MessageBoxW(dlg.m_hWnd, L"sure?", L"c", MB_YESNO); })
            .ExpectMessageBox(L"sure?")
            .Answer(IDNO)
            .ExpectNoMessageBox()
            .TapItem(IDOK);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(seen, std::vector<std::string>{"dialog 1"});
    EXPECT_EQ(answer, IDNO);
}

TEST_F(ModalScriptTest, AScriptThatDoesNotFitFailsNamingItsStep) {
    CDialog dlg(9520);
    INT_PTR result = 0;
    // The last step leaves the dialog up: it is ended so that the test goes on.
    std::string f = Failures([&] {
        plat::ModalScript script;
        script.Then("look only", [] {});
        result = dlg.DoModal();
    });
    EXPECT_NE(f.find("a modal loop still runs after the script's last step"), std::string::npos)
        << f;
    EXPECT_EQ(result, -1);

    // The dialog ends before the script does.
    f = Failures([&] {
        plat::ModalScript script;
        script.TapItem(IDOK).Then("never", [] {});
        result = dlg.DoModal();
    });
    EXPECT_NE(f.find("stopped before step 2: never"), std::string::npos) << f;
    EXPECT_EQ(result, IDOK);

    // A check that does not hold names the step it belongs to.
    f = Failures([&] {
        plat::ModalScript script;
        script.ExpectMessageBox(L"missing").TapItem(999).TapItem(IDOK);
        result = dlg.DoModal();
    });
    EXPECT_NE(f.find("no message box is open"), std::string::npos) << f;
    EXPECT_NE(f.find("step 1: expect the box \"missing\""), std::string::npos) << f;
    EXPECT_NE(f.find("no item 999"), std::string::npos) << f;
    EXPECT_EQ(result, IDOK);
}

}  // namespace
