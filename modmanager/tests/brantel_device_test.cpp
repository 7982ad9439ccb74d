// The five device operations through the dialog's buttons, against the
// tool stand-in: what the tool was given, what the simulated handheld holds
// afterwards, what the list and the label show, and every box on the way.
#include <ctime>

#include "modmanager/tests/brantel_fixture.h"

namespace {

using brantel_test::BrantelTest;
using brantel_test::Row;
namespace fs = std::filesystem;

const wchar_t kPasswordWarning[] =
    L"The popup window will not return if you have set the unlocked password and do not enter "
    L"it, but you can close it manually. Continue?";
const wchar_t kUninstallConfirmation[] =
    L"Are you sure to uninstall the selected module(s) from your Blackberry?\n\n(This operation "
    L"can uninstall the system module(s), be careful!)";
const wchar_t kInstallConfirmation[] =
    L"Are you sure to install the selected module(s) to your Blackberry?";

// The type of the innermost open box.
UINT BoxType() {
    plat::MessageBoxInfo box;
    if (!plat::ActiveMessageBox(&box)) {
        // ADD_FAILURE marks the test failed but lets it go on, so a value must still be returned;
        // 0 has no icon bits and matches none of the types compared below.
        ADD_FAILURE() << "no box is open";
        return 0;
    }
    return box.type;
}

// Leaves an OK with this folder for the next folder browser. It has to be called before the tap
// that opens the browser, which is why the tests do it in the step in front.
void AnswerFolder(const std::string& folder) {
    plat::DialogAnswer answer;
    answer.result = IDOK;
    answer.paths = {folder};
    plat::AnswerNextDialog(plat::DialogKind::FolderBrowser, answer);
}

class DeviceOperations : public BrantelTest {
protected:
    // The handheld of most tests: two modules besides a system one.
    void SetUp() override {
        BrantelTest::SetUp();
        // Each line is name, version and size in bytes. The three visible modules make 14336 bytes
        // (14 KB) and the system module 1024 KB, so a label shows at once whether the hidden one
        // was counted.
        WriteHandheld(
            {"net_rim_os 4.2 1048576", "alpha 1.0 2048", "beta 2.0 4096", "gamma 3.0 8192"});
    }
    // Synchronize without the warning (the run has seen it already).
    static void Synchronize(plat::ModalScript& script) {
        // The flag is set in a step of the script, not while the script is built, so it takes
        // effect right before the tap. The helper only appends steps and can be used several times
        // in one script.
        script.Then("no warning this run", [] { g_bPasswordWarned = TRUE; })
            .TapItem(IDC_SYNCHRONIZE)
            .ExpectNoMessageBox();
    }
};

TEST_F(DeviceOperations, SynchronizeFillsTheListAndTheLabelHidingSystemModules) {
    CBrantelDlg dlg;
    plat::ModalScript script;
    // The Synchronize helper is not used here because it would suppress the warning this test
    // wants to see.
    script.TapItem(IDC_SYNCHRONIZE)
        .ExpectMessageBox(kPasswordWarning)
        .Then("the warning's buttons",
              [] { EXPECT_EQ(BoxType(), static_cast<UINT>(MB_YESNO | MB_ICONQUESTION)); })
        .Answer(IDYES)
        .Then("the rows and the label", [&] {
            // Each argument the tool received stands in its own brackets. No password was typed,
            // so there is no -w argument in front.
            EXPECT_EQ(Calls(), (std::vector<std::string>{"[-u] [dir]"}));
            // net_rim_os is missing from the rows because of the system filter, yet its record
            // exists and its size is part of the label below.
            EXPECT_EQ(Rows(dlg), (std::vector<Row>{{"alpha", "1.0", "2048", "Yes"},
                                                   {"beta", "2.0", "4096", "Yes"},
                                                   {"gamma", "3.0", "8192", "Yes"}}));
            // (1048576 + 14336) >> 10
            EXPECT_EQ(Label(dlg), "1038 KB");
            // Switching the filter shows the record that was held all along; it takes its place by
            // name, behind gamma.
            dlg.SendMessage(WM_COMMAND, ID_SHOW_SYSTEM_MODULE, 0);
            EXPECT_EQ(Names(dlg),
                      (std::vector<std::string>{"alpha", "beta", "gamma", "net_rim_os"}));
        });
    Run(dlg, script);
}

TEST_F(DeviceOperations, TheWarningComesOnceAlsoAfterNoAndNeverWithAPassword) {
    CBrantelDlg dlg;
    plat::ModalScript script;
    script.TapItem(IDC_SYNCHRONIZE)
        .ExpectMessageBox(kPasswordWarning)
        .Answer(IDNO)
        .Then("nothing ran",
              [&] {
                  EXPECT_TRUE(Calls().empty());
                  EXPECT_TRUE(Rows(dlg).empty());
                  // Answering No also sets the flag, which is why the second tap below goes ahead
                  // without a question.
                  EXPECT_TRUE(g_bPasswordWarned);
              })
        .TapItem(IDC_SYNCHRONIZE)
        .ExpectNoMessageBox()
        .Then("the listing came at once", [&] {
            // One call in total: the refused first tap left no entry in the log.
            EXPECT_EQ(Calls().size(), 1u);
            EXPECT_EQ(Rows(dlg).size(), 3u);
        });
    Run(dlg, script);

    // A fresh run with a password entered: no warning at all.
    g_bPasswordWarned = FALSE;
    // The handheld's password has to equal the one typed below. Its blanks need quotes on the
    // command line, and its last backslash would then stand right before the closing quote, where
    // it must not be read as escaping it.
    SetHandheldPassword("pw with blanks\\");
    CBrantelDlg second;
    plat::ModalScript again;
    // Typed in a step of the script, since the edit control belongs to the dialog that Run shows.
    again
        .Then("type the password", [&] { second.m_editPassword.SetWindowText("pw with blanks\\"); })
        .TapItem(IDC_SYNCHRONIZE)
        .ExpectNoMessageBox()
        .Then("the password reached the tool whole", [&] {
            // The log still holds the first dialog's call, so only the last entry is looked at.
            // The password and its switch form one argument, blanks and backslash included.
            EXPECT_EQ(Calls().back(), "[-wpw with blanks\\] [-u] [dir]");
            EXPECT_EQ(Rows(second).size(), 3u);
            // A run with a password leaves the flag clear, so it does not use up the one warning.
            EXPECT_FALSE(g_bPasswordWarned);
        });
    Run(second, again);
}

TEST_F(DeviceOperations, AFailedListingShowsAnEmptyList) {
    CBrantelDlg dlg;
    plat::ModalScript script;
    Synchronize(script);
    script.Then("the list is full; then the tool prints no listing", [&] {
        EXPECT_EQ(Rows(dlg).size(), 3u);
        // Set only after the first listing has filled the list, so that the second one has
        // something to lose.
        SetFault("no-dash");
    });
    Synchronize(script);
    script.Then("empty, no box", [&] {
        // Without a line of hyphens the parser takes no rows, and it empties the old records
        // before reading; so the three earlier rows go instead of staying as stale ones.
        EXPECT_TRUE(Rows(dlg).empty());
        EXPECT_EQ(Label(dlg), "0 KB");
    });
    Run(dlg, script);
}

TEST_F(DeviceOperations, InstallTurnsTwoWaitingRowsIntoInstalledOnesOrFailsChangingNothing) {
    struct Case {
        // Empty stands for a run without a fault.
        const char* fault;
        bool succeeds;
    };
    for (const Case c : {Case{"", true}, Case{"exit-code", false}}) {
        SCOPED_TRACE(c.fault);
        // Handheld, call log and fault outlast a pass of the loop, so each case resets all three
        // before its dialog is made.
        WriteHandheld({"alpha 1.0 2048"});
        fs::remove(m_state / "calls");
        fs::remove(m_state / "fault");
        const std::string one = MakeCod("mods/one.cod", 3000);
        // The upper-case extension must be accepted as well, while the path keeps its spelling.
        const std::string two = MakeCod("mods/two.COD", 5000);
        CBrantelDlg dlg;
        plat::ModalScript script;
        Synchronize(script);
        script
            .Then("add and mark two files",
                  [&] {
                      // The files go straight into the dialog's records, without a file dialog.
                      // This has to follow the listing, which would empty them again, and the list
                      // must be refreshed before its new rows can be marked.
                      AddCodFile(dlg.m_modules, one.c_str());
                      AddCodFile(dlg.m_modules, two.c_str());
                      dlg.RefreshModuleList();
                      // Marked in reverse, so that the expected call shows the arguments following
                      // the list and not the order of marking.
                      Mark(dlg, {"two", "one"});
                      // Set after the first listing, so that the fault meets the install and not
                      // the Synchronize before it.
                      if (*c.fault != '\0')
                          SetFault(c.fault);
                  })
            .TapItem(IDC_INSTALL)
            .ExpectMessageBox(kInstallConfirmation)
            .Then("No is the default",
                  [] {
                      EXPECT_EQ(BoxType(),
                                static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
                  })
            .Answer(IDYES)
            .ExpectNoMessageBox()
            .Then("after the tool", [&] {
                // The rows in list order; the path of the upper-case file as
                // it is spelled on disk.
                EXPECT_EQ(Calls().back(), "[-u] [load] [" + one + "] [" + two + "]");
                if (c.succeeds) {
                    // The version cells are empty because a .cod record has none and installing
                    // does not supply one. The marks are gone too: Row's last field, left out
                    // here, is false.
                    EXPECT_EQ(Rows(dlg), (std::vector<Row>{{"alpha", "1.0", "2048", "Yes"},
                                                           {"one", "", "3000", "Yes"},
                                                           {"two", "", "5000", "Yes"}}));
                    EXPECT_EQ(Label(dlg), "9 KB");  // 10048 bytes
                    EXPECT_EQ(Handheld().size(), 3u);
                } else {
                    // After a failure the rows still say "No" and are still marked, so the same
                    // files can be tried again.
                    EXPECT_EQ(Rows(dlg), (std::vector<Row>{{"alpha", "1.0", "2048", "Yes"},
                                                           {"one", "", "3000", "No", true},
                                                           {"two", "", "5000", "No", true}}));
                    // Only alpha's 2048 bytes count; waiting files add nothing to the total.
                    EXPECT_EQ(Label(dlg), "2 KB");
                    EXPECT_EQ(Handheld(), (std::vector<std::string>{"alpha 1.0 2048"}));
                }
            });
        // The extra steps must be appended before Run, which plays the whole script in one go.
        if (c.succeeds) {
            // The next listing replaces the installed files' records, with
            // the versions the handheld gives them.
            Synchronize(script);
            script.Then("listed", [&] {
                // The parser drops every record before reading, so "one" and "two" appear once
                // each, now as listing records.
                EXPECT_EQ(Rows(dlg), (std::vector<Row>{{"alpha", "1.0", "2048", "Yes"},
                                                       {"one", "1.0.0", "3000", "Yes"},
                                                       {"two", "1.0.0", "5000", "Yes"}}));
            });
        }
        Run(dlg, script);
    }
}

TEST_F(DeviceOperations, UninstallErasesTheMarkedRowsAfterItsQuestion) {
    CBrantelDlg dlg;
    plat::ModalScript script;
    Synchronize(script);
    script.Then("mark two",
                [&] {
                    // Marked against the list order again; the erase line below names alpha first.
                    Mark(dlg, {"beta", "alpha"});
                })
        .TapItem(IDC_UNINSTALL)
        .ExpectMessageBox(kUninstallConfirmation)
        .Then("No is the default",
              [] {
                  EXPECT_EQ(BoxType(),
                            static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
              })
        .Answer(IDNO)
        .Then("No ran nothing",
              [&] {
                  // The single call is the listing from Synchronize.
                  EXPECT_EQ(Calls().size(), 1u);
                  // The marks survive a No, so the second tap works on the same two rows without
                  // marking them anew.
                  EXPECT_EQ(Rows(dlg)[0], (Row{"alpha", "1.0", "2048", "Yes", true}));
              })
        .TapItem(IDC_UNINSTALL)
        .ExpectMessageBox(kUninstallConfirmation)
        .Answer(IDYES)
        .ExpectNoMessageBox()
        .Then("erased", [&] {
            // Both modules go to the tool in one call, in list order.
            EXPECT_EQ(Calls().back(), "[-u] [erase] [-f] [alpha] [beta]");
            EXPECT_EQ(Rows(dlg), (std::vector<Row>{{"gamma", "3.0", "8192", "Yes"}}));
            // The hidden system module still counts: 1048576 + 8192 = 1056768 bytes, which is 1032
            // KB.
            EXPECT_EQ(Label(dlg), "1032 KB");
            // The handheld keeps its own order, not the list's, so net_rim_os stands first here.
            EXPECT_EQ(Handheld(),
                      (std::vector<std::string>{"net_rim_os 4.2 1048576", "gamma 3.0 8192"}));
        });
    Run(dlg, script);
}

TEST_F(DeviceOperations, ExportSavesIntoTheChosenFolderWhichBecomesCurrent) {
    // The blank in the folder's name is deliberate: it must reach neither the command line nor the
    // file names in pieces.
    const fs::path out = m_dir / "export here";
    fs::create_directories(out);
    CBrantelDlg dlg;
    plat::ModalScript script;
    Synchronize(script);
    script
        .Then("mark two; the browser will be answered",
              [&] {
                  Mark(dlg, {"gamma", "alpha"});
                  AnswerFolder(out.string());
              })
        .TapItem(IDC_EXPORT)
        .ExpectNoMessageBox()
        .Then("saved there", [&] {
            // The save line names no folder. The tool writes into the current one, so the chosen
            // folder has to become current before the tool starts, as the next check confirms.
            EXPECT_EQ(Calls().back(), "[-u] [save] [alpha] [gamma]");
            EXPECT_EQ(fs::current_path(), out);
            // The stored folder ends in the separator, though the browser's answer had none.
            EXPECT_EQ(dlg.m_strExportDir.str(), out.string() + "/");
            EXPECT_TRUE(fs::exists(out / "alpha.cod"));
            EXPECT_TRUE(fs::exists(out / "gamma.cod"));
            EXPECT_FALSE(fs::exists(out / "beta.cod"));
            // Nothing of the list changes.
            EXPECT_EQ(Rows(dlg)[0], (Row{"alpha", "1.0", "2048", "Yes", true}));
        });
    Run(dlg, script);
}

TEST_F(DeviceOperations, SnapshotAsksForItsFolderOnceAndNamesEachFileAfterTheTime) {
    const fs::path shots = m_dir / "shots";
    fs::create_directories(shots);
    // Taken before the dialog starts; together with the time read in the last step it bounds the
    // seconds a file name may carry.
    const std::time_t before = std::time(nullptr);
    CBrantelDlg dlg;
    plat::ModalScript script;
    // Only one answer is prepared for two taps, so the second snapshot has to reuse the folder of
    // the first.
    script.Then("the browser will be answered once", [&] { AnswerFolder(shots.string()); })
        .TapItem(IDC_SNAPSHOT)
        .ExpectMessageBox(L"Take the screen snapshot successfully.")
        .Then("OK and the exclamation icon",
              [] { EXPECT_EQ(BoxType() & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION)); })
        .Answer(IDOK)
        .TapItem(IDC_SNAPSHOT)
        .ExpectMessageBox(L"Take the screen snapshot successfully.")
        .Answer(IDOK)
        .Then("two shots, one folder", [&] {
            const std::time_t after = std::time(nullptr);
            const std::vector<std::string> calls = Calls();
            // ASSERT rather than EXPECT, because the checks that follow make sense only with two
            // calls; it leaves this step at once.
            ASSERT_EQ(calls.size(), 2u);
            const std::string head = "[-u] [screenshot] [" + shots.string() + "/";
            for (const std::string& call : calls) {
                // The folder, fourteen digits of the time, ".bmp".
                ASSERT_EQ(call.size(), head.size() + 14 + 5) << call;
                EXPECT_EQ(call.substr(0, head.size()), head);
                EXPECT_EQ(call.substr(head.size() + 14), ".bmp]");
                const std::string stamp = call.substr(head.size(), 14);
                bool inTime = false;
                // The exact second of a shot is unknown, so each second in the span is formatted
                // in local time and compared. The two stamps are not required to differ, since
                // both shots can fall into one second.
                for (std::time_t t = before; t <= after; ++t) {
                    char name[32];
                    std::strftime(name, sizeof name, "%Y%m%d%H%M%S", std::localtime(&t));
                    inTime = inTime || stamp == name;
                }
                EXPECT_TRUE(inTime) << call;
                EXPECT_TRUE(fs::exists(shots / (stamp + ".bmp")));
            }
        });
    Run(dlg, script);
}

// The real browser, not answered: the folder it opens with chosen, its
// title, and a cancel that ends the operation before the tool runs.
TEST_F(DeviceOperations, TheBrowserOpensOnTheLastFolderAndACancelRunsNothing) {
    const fs::path out = m_dir / "out";
    fs::create_directories(out);
    struct Case {
        UINT button;
        std::string folder;  // the dialog's folder text before
        const char* title;
        std::string chosen;  // what the browser offers when it opens
        std::string after;   // the folder text after the cancel
    };
    // The browser gets the folder without its trailing separators, one or two, but a lone "/"
    // stays, as cutting it would leave nothing. The after column shows that the trimmed text
    // remains after a cancel. The snapshot row starts with no folder at all.
    const Case cases[] = {
        {IDC_EXPORT, out.string() + "/", "Please select the export folder:", out.string(),
         out.string()},
        {IDC_EXPORT, out.string() + "//", "Please select the export folder:", out.string(),
         out.string()},
        {IDC_EXPORT, "/", "Please select the export folder:", "/", "/"},
        {IDC_SNAPSHOT, "", "Please select the output folder for screen snapshot:", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        CBrantelDlg dlg;
        // Refers to the member the tapped button uses, so one script can set it and check it for
        // both operations.
        CString& folder = c.button == IDC_EXPORT ? dlg.m_strExportDir : dlg.m_strSnapshotDir;
        plat::ModalScript script;
        Synchronize(script);
        script
            .Then("mark; the last folder",
                  [&] {
                      // Export needs a marked installed row to get as far as its browser.
                      Mark(dlg, {"alpha"});
                      folder = c.folder.c_str();
                  })
            .TapItem(static_cast<int>(c.button))
            .Then("the browser's choice and title",
                  [&] {
                      plat::FolderBrowserInfo browser;
                      ASSERT_TRUE(plat::ActiveFolderBrowser(&browser));
                      // With no earlier folder there is no particular choice to expect, so only
                      // the title is checked.
                      if (!c.chosen.empty()) {
                          EXPECT_EQ(browser.chosen, c.chosen);
                      }
                      CString title;
                      CWnd::FromHandle(::GetDlgItem(browser.dialog, plat::kBrowserTitleId))
                          ->GetWindowText(title);
                      EXPECT_EQ(title.str(), c.title);
                  })
            .TapItem(IDCANCEL)
            .ExpectNoMessageBox()
            .Then("nothing ran", [&] {
                plat::FolderBrowserInfo browser;
                EXPECT_FALSE(plat::ActiveFolderBrowser(&browser));
                // The one call is the listing; the cancel came before any command.
                EXPECT_EQ(Calls().size(), 1u);
                EXPECT_EQ(folder.str(), c.after);
                EXPECT_EQ(fs::current_path(), m_cwd);
            });
        Run(dlg, script);
        // The log is emptied after each case, because every case expects to find exactly one call
        // in it.
        fs::remove(m_state / "calls");
    }
}

// OK on the browser as it opened: the preset folder, with its separator
// again, becomes the export folder.
TEST_F(DeviceOperations, OkOnThePresetExportsThereAgain) {
    const fs::path out = m_dir / "again";
    fs::create_directories(out);
    CBrantelDlg dlg;
    plat::ModalScript script;
    Synchronize(script);
    script
        .Then("mark; the last folder",
              [&] {
                  Mark(dlg, {"beta"});
                  // The form a finished export leaves behind, with the separator at the end.
                  dlg.m_strExportDir = (out.string() + "/").c_str();
              })
        .TapItem(IDC_EXPORT)
        .TapItem(IDOK)
        .Then("saved there", [&] {
            EXPECT_EQ(Calls().back(), "[-u] [save] [beta]");
            // The separator taken off for the browser has been put back.
            EXPECT_EQ(dlg.m_strExportDir.str(), out.string() + "/");
            EXPECT_EQ(fs::current_path(), out);
            EXPECT_TRUE(fs::exists(out / "beta.cod"));
        });
    Run(dlg, script);
}

// A password holding a double quote: each operation ends where its command
// line would start, after what it asks first; nothing runs and no box comes.
TEST_F(DeviceOperations, APasswordWithADoubleQuoteRunsNothing) {
    const fs::path folder = m_dir / "out";
    fs::create_directories(folder);
    struct Case {
        UINT button;
        const wchar_t* question;  // answered Yes first, or none
        bool folder;              // a folder browser comes first
    };
    const Case cases[] = {
        {IDC_SYNCHRONIZE, nullptr, false},
        {IDC_INSTALL, kInstallConfirmation, false},
        {IDC_UNINSTALL, kUninstallConfirmation, false},
        {IDC_EXPORT, nullptr, true},
        {IDC_SNAPSHOT, nullptr, true},
    };
    const std::string cod = MakeCod("new.cod", 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        CBrantelDlg dlg;
        std::vector<Row> before;
        plat::ModalScript script;
        // The listing runs while the password field is still empty, so it succeeds and is the
        // single call counted at the end.
        Synchronize(script);
        script.Then("mark, type the password", [&] {
            AddCodFile(dlg.m_modules, cod.c_str());
            dlg.RefreshModuleList();
            // One installed and one waiting row are marked, so every operation in the table finds
            // something suitable and gets past its check for marked rows.
            Mark(dlg, {"alpha", "new"});
            dlg.m_editPassword.SetWindowText("pa\"ss");
            // Prepared only for the operations that open a browser.
            if (c.folder)
                AnswerFolder(folder.string());
            // Copied after marking, so the later comparison covers the marks as well as the cells.
            before = Rows(dlg);
        });
        script.TapItem(static_cast<int>(c.button));
        // Answering Yes matters: a No would also run nothing and would prove nothing about the
        // password.
        if (c.question != nullptr)
            script.ExpectMessageBox(c.question).Answer(IDYES);
        script.ExpectNoMessageBox().Then("nothing ran, nothing changed", [&] {
            EXPECT_EQ(Calls().size(), 1u);
            EXPECT_EQ(Rows(dlg), before);
            // For Export this means that choosing a folder does not by itself change the current
            // one when no command can be built.
            EXPECT_EQ(fs::current_path(), m_cwd);
        });
        Run(dlg, script);
        fs::remove(m_state / "calls");
    }
}

// A file whose name holds a blank installs (its path stands in quotes),
// but the installed module's name can be no argument of its own: it takes
// no part in Uninstall or Export, and its row and record stay.
TEST_F(DeviceOperations, AModuleNamedWithABlankIsLeftOutOfUninstallAndExport) {
    const std::string app = MakeCod("mods/My App.cod", 700);
    const fs::path out = m_dir / "out";
    fs::create_directories(out);
    CBrantelDlg dlg;
    plat::ModalScript script;
    Synchronize(script);
    script
        .Then("add and mark",
              [&] {
                  AddCodFile(dlg.m_modules, app.c_str());
                  dlg.RefreshModuleList();
                  Mark(dlg, {"My App"});
              })
        .TapItem(IDC_INSTALL)
        .ExpectMessageBox(kInstallConfirmation)
        .Answer(IDYES)
        .Then("installed; mark it with alpha for the export",
              [&] {
                  EXPECT_EQ(Calls().back(), "[-u] [load] [" + app + "]");
                  // Index 3 is the last row: names compare without regard to case, so "My App"
                  // follows gamma.
                  EXPECT_EQ(Rows(dlg)[3], (Row{"My App", "", "700", "Yes"}));
                  // The install cleared the marks, so the row is marked again, now together with
                  // one whose name can be passed.
                  Mark(dlg, {"My App", "alpha"});
                  AnswerFolder(out.string());
              })
        .TapItem(IDC_EXPORT)
        .Then("exported alone", [&] { EXPECT_EQ(Calls().back(), "[-u] [save] [alpha]"); })
        .TapItem(IDC_UNINSTALL)
        .ExpectMessageBox(kUninstallConfirmation)
        .Answer(IDYES)
        .Then("erased alone", [&] {
            EXPECT_EQ(Calls().back(), "[-u] [erase] [-f] [alpha]");
            // "My App" stays although it was marked and the erase succeeded: only modules that
            // were named to the tool lose their records. The marks set for the export were still
            // there for this operation.
            EXPECT_EQ(Names(dlg), (std::vector<std::string>{"beta", "gamma", "My App"}));
        });
    Run(dlg, script);
}

TEST_F(DeviceOperations, WithNothingSuitableMarkedABoxSaysSoAndNothingRuns) {
    struct Case {
        UINT button;
        std::vector<std::string> marked;
        const wchar_t* text;
    };
    // Uninstall with no mark and with only a waiting row, Install with only installed rows, Export
    // with only a waiting row: marks of the wrong kind are treated like none.
    const Case cases[] = {
        {IDC_UNINSTALL, {}, L"Please check the installed module(s) to uninstall."},
        {IDC_UNINSTALL, {"new"}, L"Please check the installed module(s) to uninstall."},
        {IDC_INSTALL, {"alpha", "beta"}, L"Please check the uninstalled module(s) to install."},
        {IDC_EXPORT, {"new"}, L"Please check the installed module(s) to export."},
    };
    const std::string cod = MakeCod("new.cod", 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CBrantelDlg dlg;
        plat::ModalScript script;
        Synchronize(script);
        script
            .Then("mark",
                  [&] {
                      // Added after the listing, since reading a listing empties the records
                      // first.
                      AddCodFile(dlg.m_modules, cod.c_str());
                      dlg.RefreshModuleList();
                      Mark(dlg, c.marked);
                  })
            .TapItem(static_cast<int>(c.button))
            .ExpectMessageBox(c.text)
            .Then("OK and the exclamation icon",
                  [] {
                      // The masks keep the button set and the icon and drop the default-button
                      // bits.
                      EXPECT_EQ(BoxType() & (MB_TYPEMASK | MB_ICONMASK),
                                static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
                  })
            .Answer(IDOK)
            .ExpectNoMessageBox()
            .Then("nothing ran", [&] { EXPECT_EQ(Calls().size(), 1u); });
        Run(dlg, script);
        // Needed for the next case's count, and for the check after the loop that expects an empty
        // log.
        fs::remove(m_state / "calls");
    }
    // An empty list: nothing to uninstall either, before any listing.
    CBrantelDlg empty;
    plat::ModalScript script;
    // No Synchronize here, so the dialog holds no records and not even a listing call may appear.
    script.TapItem(IDC_UNINSTALL)
        .ExpectMessageBox(L"Please check the installed module(s) to uninstall.")
        .Answer(IDOK)
        .Then("nothing ran", [&] { EXPECT_TRUE(Calls().empty()); });
    Run(empty, script);
}

}  // namespace
