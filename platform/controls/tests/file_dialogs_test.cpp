// The open-file dialog and the folder browser as the desktop program calls
// them (8-bit texts): answered by the test interface, and driven by clicks
// and keys over a folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/win_app.h"
#include "platform/base/code_page.h"
#include "platform/base/device_locale.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/file_dialog.h"
#include "platform/controls/file_system_dialog.h"
#include "platform/controls/folder_browser.h"
#include "platform/controls/message_box.h"
#include "platform/process/current_directory.h"
#include "platform/testing/modal_script.h"
#include "platform/testing/test_interface.h"

namespace fs = std::filesystem;

namespace {

// Built with 8-bit texts, as the module manager is: the desktop program,
// with its colours, its 96 dots per inch and no handheld shell.
static_assert(sizeof(TCHAR) == 1, "built with 8-bit texts");

// Runs the open-file dialog and the folder browser over a small real folder and compares what
// their caller gets back. A test either queues an answer with AnswerNextDialog or fills a
// ModalScript; both come before the modal call, which does not return until the dialog has ended.
// The fixture builds the folder tree and the owner window anew for each test, and its static
// helpers look at whichever window is active while a script step runs. AddCod and Browse own the
// buffers the dialogs write into, so they have to outlive the call.
class FileDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before the platform starts, so that the screen size is in the environment by then.
        // The owner window in SetUp covers the same 714 by 515 pixels.
        setenv("PLAT_SCREEN", "714x515", 1);
        ASSERT_TRUE(plat::StartHeadless());
    }
    void SetUp() override {
        // Pinned because the message texts are compared with English literals; TearDown lifts the
        // override again.
        plat::SetDeviceLocaleOverride(0x0409);
        // The process id keeps test programs running side by side out of each other's folder. A
        // folder left behind under the same id is removed first, since a stray file would show up
        // in the compared listings.
        root = fs::temp_directory_path() / ("dialogs-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // This also creates root itself, and sub has to exist before sub/d.cod is written below:
        // an ofstream does not make folders.
        fs::create_directories(root / "sub");
        fs::create_directories(root / "Alpha");
        // The names are picked for the listing rules: B.COD for a filter that ignores case, c.txt
        // for a file the first filter leaves out, and .hidden.cod for one that matches *.cod and
        // still must not be listed.
        for (const char* name : {"a.cod", "B.COD", "c.txt", ".hidden.cod", "sub/d.cod"}) {
            std::ofstream(root / name) << std::string(1500, 'x');
        }
        ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE,
                                   CRect(0, 0, 714, 515), nullptr, 0));
        plat::RunUntilIdle();
    }
    void TearDown() override {
        // The window goes first, then the idle hook, and the messages still queued are run before
        // the folder is deleted from under them.
        owner.DestroyWindow();
        plat::SetIdleHook(nullptr);
        plat::RunUntilIdle();
        fs::remove_all(root);
        plat::SetDeviceLocaleOverride(std::nullopt);
    }

    // The list of the innermost dialog, and a row's centre on the screen.
    static CListCtrl* List() {
        // The cast gives nullptr when the active window has no list under this id. RowOf copes
        // with that, but the tap helpers use the result directly, so they need a dialog with a
        // list to be active.
        return dynamic_cast<CListCtrl*>(
            CWnd::FromHandle(::GetDlgItem(GetActiveWindow(), plat::kFolderListId)));
    }
    static int RowOf(const std::string& name) {
        CListCtrl* list = List();
        for (int i = 0; list != nullptr && i < list->GetItemCount(); ++i) {
            // Column 0 holds the name and is compared exactly, case included: "b.cod" would not
            // find B.COD.
            if (list->GetItemText<char>(i, 0).str() == name) {
                return i;
            }
        }
        // ADD_FAILURE marks the test as failed without leaving the function, so the caller goes on
        // with row -1.
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
    static void TapRow(const std::string& name, int keys = 0) {
        RECT r{};
        List()->GetItemRect(RowOf(name), &r, LVIR_BOUNDS);
        // A point 30 pixels in from the row's left edge, at half its height: a row from 20 to 36
        // is tapped at y 28. It is in the list's client coordinates until ClientToScreen turns it
        // into what Tap takes.
        POINT p{r.left + 30, (r.top + r.bottom) / 2};
        List()->ClientToScreen(&p);
        // MK_CONTROL is the one value acted on; with another value the row gets a plain tap. The
        // key has to be down before the tap and up after it, or later taps would count as
        // Ctrl+clicks.
        if (keys == MK_CONTROL) {
            plat::HoldKey(VK_CONTROL);
        }
        plat::Tap(p.x, p.y);
        if (keys == MK_CONTROL) {
            plat::ReleaseKey(VK_CONTROL);
        }
        // Far enough apart in time never to make a double click.
        plat::AdvanceClock(1000);
    }
    static void DoubleTapRow(const std::string& name) {
        RECT r{};
        List()->GetItemRect(RowOf(name), &r, LVIR_BOUNDS);
        POINT p{r.left + 30, (r.top + r.bottom) / 2};
        List()->ClientToScreen(&p);
        // The clock is not moved between the two taps, which makes them a double click. The point
        // is worked out once beforehand, so both land on the same spot whatever the first one
        // changes.
        plat::Tap(p.x, p.y);
        plat::Tap(p.x, p.y);
    }
    static std::string FieldText(int id) {
        CString text;
        // A missing control gives an empty text, so a comparison with the expected text fails
        // instead of the test crashing.
        if (CWnd* w = CWnd::FromHandle(::GetDlgItem(GetActiveWindow(), id))) {
            w->GetWindowText(text);
        }
        return text.str();
    }
    std::vector<std::string> Entries() {
        plat::FileDialogInfo info;
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. Without an active file dialog the test fails here and goes on with the entries of
        // an untouched info.
        EXPECT_TRUE(plat::ActiveFileDialog(&info));
        return info.entries;
    }

    fs::path root;
    CWnd owner;
};

TEST(FolderListingTest, PatternsMatchAsOnTheDesktop) {
    struct Case {
        const wchar_t* name;
        const wchar_t* pattern;
        bool matches;
    };
    // The less obvious rows: "cod" fails *.cod because the dot is part of the pattern, "readme"
    // passes *.* without having a dot, and "ac" fails a?c because the question mark stands for
    // exactly one character.
    const Case cases[] = {
        {L"a.cod", L"*.cod", true},   {L"A.COD", L"*.cod", true},   {L"a.codx", L"*.cod", false},
        {L"cod", L"*.cod", false},    {L"x.y.cod", L"*.cod", true}, {L"readme", L"*.*", true},
        {L"a.b", L"*.*", true},       {L"abc", L"a?c", true},       {L"ac", L"a?c", false},
        {L"été.COD", L"*.cod", true}, {L"ab", L"*", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::MatchesPattern(c.name, c.pattern), c.matches)
            << plat::WideToUtf8(c.name) << " " << plat::WideToUtf8(c.pattern);
    }
    // The space after the separator is dropped, and so are the empty pieces that the closing ";;"
    // leaves.
    EXPECT_EQ(plat::SplitPatterns(L"*.cod; *.txt;;"),
              (std::vector<std::wstring>{L"*.cod", L"*.txt"}));
}

// As the module manager runs it.
struct AddCod {
    // Large enough for many paths, and all zeros, so that a cancelled dialog can be seen to have
    // left the first byte alone.
    std::vector<char> names = std::vector<char>(81920, '\0');
    CFileDialog dialog;
    explicit AddCod(CWnd* parent, const char* filter = "cod files(*.cod)|*.cod||")
        : dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_EXPLORER, filter, parent) {
        // The dialog keeps a bare pointer into names, so the vector must not be resized, nor the
        // AddCod copied, before the paths are read.
        dialog.m_ofn.lpstrFile = names.data();
        dialog.m_ofn.nMaxFile = static_cast<DWORD>(names.size());
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        // GetNextPathName moves pos on and sets it to nullptr after the last path. The cancel
        // cases expect an empty list, so there the start position has to be nullptr already.
        for (POSITION pos = dialog.GetStartPosition(); pos != nullptr;) {
            out.push_back(dialog.GetNextPathName(pos).str());
        }
        return out;
    }
};

TEST_F(FileDialogsTest, AnAnsweredFileDialogGivesFullPathsOrNothing) {
    const std::string r = root.string();
    struct Case {
        const char* what;
        plat::DialogAnswer answer;
        INT_PTR result;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"several files of one folder",
         {IDOK, {r + "/a.cod", r + "/B.COD"}},
         IDOK,
         {r + "/a.cod", r + "/B.COD"}},
        {"one file", {IDOK, {r + "/sub/d.cod"}}, IDOK, {r + "/sub/d.cod"}},
        {"a cancel", {IDCANCEL, {}}, IDCANCEL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new AddCod for each case, so that its buffer starts as zeros and no paths are left
        // over from the case before.
        AddCod add(&owner);
        plat::AnswerNextDialog(plat::DialogKind::FileDialog, c.answer);
        EXPECT_EQ(add.dialog.DoModal(), c.result);
        EXPECT_EQ(add.Paths(), c.paths);
        if (c.result == IDCANCEL) {
            EXPECT_EQ(add.names[0], '\0');  // the buffer as it was
        }
    }
    // Several: the folder, each name, a zero more.
    AddCod add(&owner);
    plat::AnswerNextDialog(plat::DialogKind::FileDialog, {IDOK, {r + "/a.cod", r + "/B.COD"}});
    ASSERT_EQ(add.dialog.DoModal(), IDOK);
    // The length is given because the text has zeros inside, where a plain C string would end.
    // After the folder come 1 + 5 + 1 + 5 + 2 = 14 characters, and the fifteenth is the literal's
    // own closing zero, which the zero-filled buffer matches.
    const std::string expected = r + std::string("\0a.cod\0B.COD\0\0", 15);
    EXPECT_EQ(std::string(add.names.data(), expected.size()), expected);
    // The offset of the first file name: the folder's length plus the zero after it, so 21 for a
    // folder of 20 characters.
    EXPECT_EQ(add.dialog.m_ofn.nFileOffset, r.size() + 1);
}

TEST_F(FileDialogsTest, ATooSmallBufferFailsAndKeepsItsText) {
    // Twelve bytes cannot hold the answer: "dialogs-" and "/a.cod" alone come to 14 characters.
    // The text in it shows whether a failing call writes to the buffer.
    char small[12] = "keep";
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_EXPLORER,
                       "cod files(*.cod)|*.cod||", &owner);
    dialog.m_ofn.lpstrFile = small;
    dialog.m_ofn.nMaxFile = sizeof small;
    plat::AnswerNextDialog(plat::DialogKind::FileDialog, {IDOK, {(root / "a.cod").string()}});
    // The queued answer is IDOK, yet the caller gets IDCANCEL. The extended error is what tells
    // this failure from a user's cancel.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    EXPECT_STREQ(small, "keep");
}

TEST_F(FileDialogsTest, TheFileDialogIsDrivenByClicksAndKeys) {
    const std::string r = root.string();
    struct Case {
        const char* what;
        // Only queues steps; the lambdas handed to Then run later, inside DoModal. That is why
        // they hold the root's text as a copy, or the fixture, and not locals of the queuing
        // lambda.
        std::function<void(plat::ModalScript&)> steps;
        INT_PTR result;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"folders first, then the files of the filter in any case",
         [this](plat::ModalScript& s) {
             s.Then("look", [this] {
                  // Folders come before files, and case does not count in the order: a.cod stands
                  // before B.COD, though an upper-case B has the lower character code.
                  EXPECT_EQ(Entries(),
                            (std::vector<std::string>{"Alpha", "sub", "a.cod", "B.COD"}));
              }).TapItem(IDCANCEL);
         },
         IDCANCEL,
         {}},
        {"a click and a Ctrl+click, then Open",
         [](plat::ModalScript& s) {
             s.Then("pick two",
                    [] {
                        // The plain click selects a.cod alone, and the Ctrl+click adds B.COD to
                        // it. The field then quotes the names, and the paths come back in the same
                        // order.
                        TapRow("a.cod");
                        TapRow("B.COD", MK_CONTROL);
                    })
                 .Then("the field names both",
                       [] { EXPECT_EQ(FieldText(plat::kFileNameFieldId), "\"a.cod\" \"B.COD\""); })
                 .TapItem(IDOK);
         },
         IDOK,
         {r + "/a.cod", r + "/B.COD"}},
        {"into a folder by a double click, and a file there by another",
         [this, r](plat::ModalScript& s) {
             // The steps are separate so that the dialog has handled the double click, and lists
             // the new folder, before the next step looks.
             s.Then("into sub", [] { DoubleTapRow("sub"); })
                 .Then("its files",
                       [this, r] {
                           EXPECT_EQ(Entries(), std::vector<std::string>{"d.cod"});
                           plat::FileDialogInfo info;
                           plat::ActiveFileDialog(&info);
                           EXPECT_EQ(info.folder, r + "/sub");
                       })
                 .Then("open d.cod", [] { DoubleTapRow("d.cod"); });
         },
         IDOK,
         {r + "/sub/d.cod"}},
        {"Up goes back with the folder left selected",
         [](plat::ModalScript& s) {
             s.Then("into sub", [] { DoubleTapRow("sub"); })
                 .TapItem(plat::kUpButtonId)
                 .Then("sub is selected",
                       [] { EXPECT_EQ(List()->GetNextItem(-1, LVNI_SELECTED), RowOf("sub")); })
                 .Press(VK_ESCAPE);
         },
         IDCANCEL,
         {}},
        {"a path typed into the field, Enter",
         [](plat::ModalScript& s) {
             // The typed path is relative and is resolved against the folder shown, here root,
             // which gives root/sub/d.cod.
             s.TapItem(plat::kFileNameFieldId).Type(L"sub/d.cod").Press(VK_RETURN);
         },
         IDOK,
         {r + "/sub/d.cod"}},
        {"a folder typed goes into it",
         [this](plat::ModalScript& s) {
             // Enter on a folder's name keeps the dialog open. The second path is typed without
             // another tap, so the focus has to stay in the field and "Alpha" must no longer be in
             // it. Taken from Alpha, "../a.cod" has to come back as root/a.cod, without the dots.
             s.TapItem(plat::kFileNameFieldId)
                 .Type(L"Alpha")
                 .Press(VK_RETURN)
                 .Then("in Alpha", [this] { EXPECT_TRUE(Entries().empty()); })
                 .Type(L"../a.cod")
                 .Press(VK_RETURN);
         },
         IDOK,
         {r + "/a.cod"}},
        {"a folder that does not exist is said so",
         [r](plat::ModalScript& s) {
             // The message names the folder part that is missing, not the whole typed path. The
             // dialog is still open after it, so the script has to cancel it for DoModal to
             // return.
             s.TapItem(plat::kFileNameFieldId)
                 .Type(L"nowhere/x.cod")
                 .Press(VK_RETURN)
                 .ExpectMessageBox(L"The folder " + plat::Utf8ToWide(r) +
                                   L"/nowhere was not found.")
                 .Answer(IDOK)
                 .TapItem(IDCANCEL);
         },
         IDCANCEL,
         {}},
        {"another filter shows other files",
         [this](plat::ModalScript& s) {
             s.Then("all files",
                    [] {
                        auto* types = dynamic_cast<CComboBox*>(
                            CWnd::FromHandle(::GetDlgItem(GetActiveWindow(), plat::kFileTypesId)));
                        // A failed ASSERT leaves only this lambda; the steps after it still run,
                        // and the Escape at the end still closes the dialog.
                        ASSERT_NE(types, nullptr);
                        // The filter text is made of pairs of a label and its pattern, so its four
                        // parts give two entries; index 1 is "All files". SetCurSel alone does not
                        // notify the dialog, hence the message sent by hand.
                        EXPECT_EQ(types->GetCount(), 2);
                        // As a pick in the list would: the selection, then its news.
                        types->SetCurSel(1);
                        ::SendMessage(GetActiveWindow(), WM_COMMAND,
                                      MAKEWPARAM(plat::kFileTypesId, CBN_SELCHANGE),
                                      reinterpret_cast<LPARAM>(types->GetSafeHwnd()));
                    })
                 .Then("c.txt is there",
                       [this] {
                           // *.* brings in c.txt but not .hidden.cod.
                           EXPECT_EQ(Entries(), (std::vector<std::string>{"Alpha", "sub", "a.cod",
                                                                          "B.COD", "c.txt"}));
                       })
                 .Press(VK_ESCAPE);
         },
         IDCANCEL,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The dialog is given no starting folder and the cases expect it to open on root, so the
        // current directory is set again before each of them.
        ASSERT_TRUE(SetCurrentDirectoryA(r.c_str()));
        AddCod add(&owner, "cod files(*.cod)|*.cod|All files(*.*)|*.*||");
        {
            // The script is filled before DoModal and has to live until it returns. The inner
            // block ends it before the paths are checked and the next case makes its own.
            plat::ModalScript script;
            c.steps(script);
            EXPECT_EQ(add.dialog.DoModal(), c.result);
        }
        EXPECT_EQ(add.Paths(), c.paths);
    }
}

// The browser as the module manager runs it: a preset posted from the
// callback, the path of the item, the item released.
int PostPreset(HWND hwnd, UINT message, LPARAM, LPARAM data) {
    // Posted and not sent, so the selection arrives after the browser has finished this callback.
    // Only the pointer travels in the message, so the text behind data has to stay alive until
    // then; Browse::preset sees to that.
    if (message == BFFM_INITIALIZED) {
        ::PostMessage(hwnd, BFFM_SETSELECTIONA, TRUE, data);
    }
    return 0;
}

// Global because the callback is a plain function that captures nothing. A test that uses it has
// to clear it first.
std::vector<std::string> g_changes;
int WriteDownChanges(HWND, UINT message, LPARAM item, LPARAM) {
    if (message == BFFM_SELCHANGED) {
        // The item is turned into a path here, during the callback, so nothing needs to hold on to
        // it. The zeros make a failed conversion show up as an empty entry.
        char path[MAX_PATH] = {};
        SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(item), path);
        g_changes.push_back(path);
    }
    return 0;
}

// A folder browser call with all it points to. info holds the addresses of name and of preset's
// text, so a Browse has to stay where it was built: in a copy they would still lead to the first
// object.
struct Browse {
    char name[MAX_PATH] = {};
    std::string preset;
    BROWSEINFOA info{};
    Browse(CWnd* owner, std::string presetFolder, BFFCALLBACK callback = &PostPreset)
        : preset(std::move(presetFolder)) {
        info.hwndOwner = owner->GetSafeHwnd();
        info.pszDisplayName = name;
        info.lpszTitle = "Please select the export folder:";
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        // An empty preset leaves out the default callback, which would have nothing to select. A
        // callback of the test's own is installed even then.
        if (!preset.empty() || callback != &PostPreset) {
            info.lpfn = callback;
            info.lParam = reinterpret_cast<LPARAM>(preset.c_str());
        }
    }
    // The chosen folder's path, or "" for none.
    std::string Run() {
        LPITEMIDLIST item = SHBrowseForFolderA(&info);
        if (item == nullptr) {
            return "";
        }
        char path[MAX_PATH] = {};
        // Read before the item is released below. An item without a path gives "?", which keeps it
        // apart from the "" of a cancelled browser.
        const BOOL has = SHGetPathFromIDListA(item, path);
        CoTaskMemFree(item);
        EXPECT_FALSE(SHGetPathFromIDListA(item, path));  // released
        return has ? std::string(path) : std::string("?");
    }
};

TEST_F(FileDialogsTest, TheFolderBrowserOpensOnThePresetAndGivesTheChoice) {
    const std::string r = root.string();
    struct Case {
        const char* what;
        std::string preset;
        std::function<void(plat::ModalScript&)> steps;
        std::string chosen;
    };
    // A preset is shown inside its parent folder, while a folder entered by a double click is
    // itself the choice. The presets in the cancel cases are real folders, so an empty result
    // there comes from the cancel.
    const Case cases[] = {
        {"the preset is chosen, shown in its folder", r + "/sub",
         [r](plat::ModalScript& s) {
             s.Then("look", [r] {
                  plat::FolderBrowserInfo info;
                  ASSERT_TRUE(plat::ActiveFolderBrowser(&info));
                  EXPECT_EQ(info.folder, r);
                  EXPECT_EQ(info.chosen, r + "/sub");
                  EXPECT_EQ(FieldText(plat::kBrowserPathId), r + "/sub");
                  EXPECT_EQ(FieldText(plat::kBrowserTitleId), "Please select the export folder:");
                  // Only folders.
                  EXPECT_EQ(List()->GetItemCount(), 2);
              }).TapItem(IDOK);
         },
         r + "/sub"},
        {"a preset with its closing separator", r + "/sub/",
         [](plat::ModalScript& s) { s.Press(VK_RETURN); }, r + "/sub"},
        {"the root", "/", [](plat::ModalScript& s) { s.TapItem(IDOK); }, "/"},
        {"Cancel gives nothing", r, [](plat::ModalScript& s) { s.TapItem(IDCANCEL); }, ""},
        {"Escape too", r, [](plat::ModalScript& s) { s.Press(VK_ESCAPE); }, ""},
        {"a click chooses another", r + "/sub",
         [](plat::ModalScript& s) { s.Then("Alpha", [] { TapRow("Alpha"); }).TapItem(IDOK); },
         r + "/Alpha"},
        {"into a folder: it is the choice", r + "/sub",
         [](plat::ModalScript& s) {
             s.Then("into Alpha", [] { DoubleTapRow("Alpha"); }).TapItem(IDOK);
         },
         r + "/Alpha"},
        {"a path typed", r,
         [r](plat::ModalScript& s) {
             // The field already holds the preset's path, so it is emptied before the new one is
             // typed.
             s.Then("clear the field",
                    [] {
                        ::SetWindowTextW(::GetDlgItem(GetActiveWindow(), plat::kBrowserPathId),
                                         L"");
                    })
                 .TapItem(plat::kBrowserPathId)
                 .Type(plat::Utf8ToWide(r + "/sub"))
                 .TapItem(IDOK);
         },
         r + "/sub"},
        {"a path that is no folder is said so", r,
         [r](plat::ModalScript& s) {
             s.Then("a file in the field",
                    [r] {
                        ::SetWindowTextA(::GetDlgItem(GetActiveWindow(), plat::kBrowserPathId),
                                         (r + "/a.cod").c_str());
                    })
                 .TapItem(IDOK)
                 .ExpectMessageBox(L"The folder " + plat::Utf8ToWide(r) + L"/a.cod was not found.")
                 .Answer(IDOK)
                 .TapItem(IDCANCEL);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Browse browse(&owner, c.preset);
        std::string chosen;
        {
            plat::ModalScript script;
            c.steps(script);
            chosen = browse.Run();
        }
        EXPECT_EQ(chosen, c.chosen);
        // A cancelled browser has no display name to compare. Otherwise it is the last part of the
        // path, "sub" for root/sub; "/" has no such part and is expected as itself.
        if (!c.chosen.empty()) {
            EXPECT_STREQ(browse.name, fs::path(c.chosen).has_relative_path()
                                          ? fs::path(c.chosen).filename().c_str()
                                          : "/");
        }
    }
}

TEST_F(FileDialogsTest, TheFolderBrowserTellsItsCallbackOfEachChoice) {
    const std::string r = root.string();
    g_changes.clear();
    Browse browse(&owner, "", &WriteDownChanges);
    plat::ModalScript script;
    // The first step sends its message instead of posting it, so the temporary wide text is still
    // there while the browser reads it.
    script
        .Then("choose sub by a message",
              [r] {
                  ::SendMessage(GetActiveWindow(), BFFM_SETSELECTIONW, TRUE,
                                reinterpret_cast<LPARAM>(plat::Utf8ToWide(r + "/sub").c_str()));
              })
        .Then("then Alpha by a click", [] { TapRow("Alpha"); })
        .TapItem(IDOK);
    EXPECT_EQ(browse.Run(), r + "/Alpha");
    // Only the last two entries are compared, which leaves room for a report made on opening. This
    // has to be an ASSERT: with fewer than two entries, size() - 2 would wrap around.
    ASSERT_GE(g_changes.size(), 2u);
    EXPECT_EQ(g_changes[g_changes.size() - 2], r + "/sub");
    EXPECT_EQ(g_changes.back(), r + "/Alpha");
}

TEST_F(FileDialogsTest, AnAnsweredFolderBrowser) {
    const std::string r = root.string();
    Browse chosen(&owner, r);
    // A queued answer takes the place of a script, so Run returns without steps to click through.
    plat::AnswerNextDialog(plat::DialogKind::FolderBrowser, {IDOK, {r + "/sub"}});
    EXPECT_EQ(chosen.Run(), r + "/sub");
    Browse cancelled(&owner, r);
    plat::AnswerNextDialog(plat::DialogKind::FolderBrowser, {IDCANCEL, {}});
    EXPECT_EQ(cancelled.Run(), "");
    // No item, no path. The name buffer of the first browser merely serves as a place to write to.
    EXPECT_FALSE(SHGetPathFromIDListA(nullptr, chosen.name));
}

}  // namespace
