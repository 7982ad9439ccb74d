// The dialog itself: its template and start, the keys it swallows, its
// ending, its minimised painting, and the adding of .cod files from the
// file dialog and by dropping them.
#include "modmanager/brantel_resources.h"
#include "modmanager/tests/brantel_fixture.h"
#include "platform/controls/menu.h"
#include "platform/resources/resources.h"
#include "platform/shell/shell.h"

namespace {

using brantel_test::BrantelTest;
using brantel_test::Row;

// A rectangle given in dialog units, in pixels of the dialog's font (an
// average character of 6 pixels, a line of 13).
CRect Dlu(int x, int y, int cx, int cy) {
    // Both corners are scaled rather than the width and height, so rounding follows the edges.
    // Dlu(7, 296, 45, 14) gives left 10.5, rounded to 11, right 78, top 481 and bottom 503.75,
    // rounded to 504: 67 pixels wide, where scaling the 45 by itself would give 68.
    return CRect(MulDiv(x, 6, 4), MulDiv(y, 13, 8), MulDiv(x + cx, 6, 4), MulDiv(y + cy, 13, 8));
}

// GetWindowRect answers in screen coordinates; moving the result into the dialog's client area
// makes it comparable with Dlu, wherever the dialog stands.
CRect ItemRect(const CWnd& dlg, HWND item) {
    CRect r;
    ::GetWindowRect(item, &r);
    dlg.ScreenToClient(&r);
    return r;
}

std::wstring Text(HWND w) {
    // The limit counts the terminator, so at most 127 characters come back. A window without text
    // leaves the zeroed buffer as an empty string.
    wchar_t text[128] = {};
    GetWindowTextW(w, text, 128);
    return text;
}

using DialogStart = BrantelTest;

TEST_F(DialogStart, TheTemplateGivesTheWindowItsControlsInTabOrder) {
    struct Control {
        int id;
        const wchar_t* className;
        const wchar_t* text;
        CRect rect;
        DWORD styles;  // that must be set
    };
    const DWORD tab = WS_TABSTOP | WS_VISIBLE;
    // The order of the rows is part of the expectation: row i is compared with child i in z-order.
    // The plain labels carry the id -1, so position is what tells them apart.
    const Control controls[] = {
        {IDC_MODULE_LIST, L"SysListView32", L"List1", Dlu(7, 7, 462, 284),
         tab | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS},
        {IDC_SYNCHRONIZE, L"BUTTON", L"Synchronize", Dlu(7, 296, 45, 14), tab},
        {IDC_EXPORT, L"BUTTON", L"Export", Dlu(58, 296, 45, 14), tab},
        {IDC_UNINSTALL, L"BUTTON", L"Uninstall", Dlu(109, 296, 45, 14), tab},
        {IDC_ADD_COD, L"BUTTON", L"Add COD", Dlu(160, 296, 45, 14), tab},
        {IDC_INSTALL, L"BUTTON", L"Install", Dlu(211, 296, 45, 14), tab},
        {IDC_SNAPSHOT, L"BUTTON", L"Snapshot", Dlu(262, 296, 45, 14), tab},
        {-1, L"STATIC", L"Pwd", Dlu(315, 299, 17, 8), WS_GROUP},
        {IDC_PASSWORD, L"EDIT", L"", Dlu(337, 296, 47, 14),
         tab | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL},
        {-1, L"STATIC", L"Installed", Dlu(394, 299, 33, 8), WS_GROUP},
        {IDC_INSTALLED_SIZE, L"STATIC", L"0 KB", Dlu(431, 299, 37, 8), WS_GROUP},
    };
    CBrantelDlg dlg;
    plat::ModalScript script;
    // The window exists only while DoModal runs, so the checks are queued as a script step and
    // executed from inside the modal loop.
    script.Then("the window and its children", [&] {
        CRect window;
        dlg.GetWindowRect(&window);
        // Compared without conversion to client coordinates, so this fixes the place at the
        // screen's origin as well as the outer size, 714 by 515 pixels.
        EXPECT_EQ(window, Dlu(0, 0, 476, 317));
        EXPECT_EQ(Text(dlg.m_hWnd), L"Brantel (Depended on JavaLoader)");
        const DWORD styles = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME;
        EXPECT_EQ(dlg.GetStyle() & styles, styles);
        EXPECT_EQ(dlg.GetExStyle() & (WS_EX_APPWINDOW | WS_EX_ACCEPTFILES),
                  static_cast<DWORD>(WS_EX_APPWINDOW | WS_EX_ACCEPTFILES));
        plat::WindowRecord* w = plat::Lookup(dlg.m_hWnd);
        // A failed ASSERT returns from this lambda alone, not from the test body.
        ASSERT_NE(w, nullptr);
        // The children in z-order, which is the tab order.
        std::vector<HWND> children;
        for (plat::WindowRecord* c : w->children)
            children.push_back(c->handle);
        // Guards the indexing below. More children than the table lists are accepted, provided
        // they come after the listed ones.
        ASSERT_GE(children.size(), std::size(controls));
        for (size_t i = 0; i < std::size(controls); ++i) {
            const Control& c = controls[i];
            SCOPED_TRACE(std::string(CString(c.text)));
            const HWND h = children[i];
            EXPECT_EQ(GetDlgCtrlID(h), c.id);
            EXPECT_EQ(plat::Lookup(h)->className, c.className);
            EXPECT_EQ(Text(h), c.text);
            EXPECT_EQ(ItemRect(dlg, h), c.rect);
            // Only the bits named in the table are required; other style bits may be set as well.
            EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)) & c.styles, c.styles);
        }
    });
    // Run appends the step that closes the dialog, so every step of the test has to be queued
    // before this call.
    Run(dlg, script);
}

TEST_F(DialogStart, TheStartSetsTheIconTheToolPathTheColumnsAndTheMenu) {
    struct Column {
        const char* heading;
        int format;
        int width;
    };
    const Column columns[] = {{"Module Name", LVCFMT_LEFT, 420},
                              {"Version", LVCFMT_LEFT, 80},
                              {"Size", LVCFMT_RIGHT, 80},
                              {"Installed", LVCFMT_CENTER, 80}};
    CBrantelDlg dlg;
    plat::ModalScript script;
    script.Then("after OnInitDialog", [&] {
        EXPECT_NE(dlg.m_hIcon, nullptr);
        // Compares handles, which works because loading the same shared icon again yields the same
        // handle.
        EXPECT_EQ(dlg.m_hIcon, LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_SMALL_ICON)));
        EXPECT_EQ(dlg.GetIcon(FALSE), dlg.m_hIcon);
        // Only the small icon is set on the window; the big one stays empty.
        EXPECT_EQ(dlg.GetIcon(TRUE), nullptr);
        EXPECT_NE(LoadIconA(nullptr, MAKEINTRESOURCEA(IDR_MAINFRAME)), nullptr);
        // The folder keeps its trailing slash, so a file name can be appended directly, as the
        // tool's path on the next line shows.
        EXPECT_EQ(dlg.m_strAppDir.str(), std::string(TEST_BIN_DIR) + "/");
        EXPECT_EQ(dlg.m_strJavaLoaderPath.str(), std::string(TEST_BIN_DIR) + "/JavaLoader.exe");
        EXPECT_EQ(dlg.m_listModules.GetExtendedStyle(),
                  static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT));
        ASSERT_EQ(dlg.m_listModules.GetHeaderCtrl()->GetItemCount(), 4);
        for (int i = 0; i < 4; ++i) {
            char heading[64] = {};
            LVCOLUMNA c{};
            // GetColumn fills only the fields named in the mask, and for the text it needs the
            // buffer and its size set beforehand.
            c.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
            c.pszText = heading;
            c.cchTextMax = sizeof heading;
            ASSERT_TRUE(dlg.m_listModules.GetColumn(i, &c));
            EXPECT_STREQ(heading, columns[i].heading);
            // The format word can hold other flags beside the alignment, so these are masked off
            // before comparing.
            EXPECT_EQ(c.fmt & LVCFMT_JUSTIFYMASK, columns[i].format);
            EXPECT_EQ(c.cx, columns[i].width);
        }
        EXPECT_NE(dlg.m_hPopupMenu, nullptr);
        EXPECT_NE(GetSubMenu(dlg.m_hPopupMenu, 0), nullptr);
        // Nothing runs at start.
        EXPECT_EQ(dlg.m_listModules.GetItemCount(), 0);
        EXPECT_EQ(Label(dlg), "0 KB");
        // Lines returns an empty list when the file can't be opened, so a calls file that was
        // never written also counts as no run.
        EXPECT_TRUE(Calls().empty());
    });
    Run(dlg, script);
}

TEST_F(DialogStart, EnterAndEscapeDoNothingAndTheCloseCommandEndsTheDialog) {
    CBrantelDlg dlg;
    plat::ModalScript script;
    // The focus is put on a button first, because Enter would press it if the dialog let the key
    // through. The tool's calls, a message box and the password flag are then checked for traces
    // of such a press.
    script.Then("focus on Synchronize", [&] { dlg.GetDlgItem(IDC_SYNCHRONIZE)->SetFocus(); })
        .Press(VK_RETURN)
        .Then("focus on the list", [&] { dlg.m_listModules.SetFocus(); })
        .Press(VK_ESCAPE)
        .Then("still open, nothing pressed", [&] {
            EXPECT_TRUE(dlg.IsWindowVisible());
            plat::MessageBoxInfo box;
            EXPECT_FALSE(plat::ActiveMessageBox(&box));
            EXPECT_TRUE(Calls().empty());
            EXPECT_FALSE(g_bPasswordWarned);
            dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        });
    // Run is not used here because it would add its own WM_CLOSE, while this script ends the
    // dialog itself through SC_CLOSE. The main window therefore has to be set by hand.
    m_app.m_pMainWnd = &dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(script.Done());
}

TEST_F(DialogStart, TheApplicationRunsTheDialogOnceAndEndsWithIt) {
    plat::ModalScript script;
    script.Then("the dialog is the main window", [&] {
        // The test owns no dialog object here; InitInstance makes it, and the application's main
        // window pointer is the way to reach it while the modal loop runs.
        auto* dlg = dynamic_cast<CBrantelDlg*>(m_app.m_pMainWnd);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->IsWindowVisible());
        dlg->SendMessage(WM_CLOSE);
    });
    // InitInstance returns after the dialog has ended, and FALSE tells the framework not to enter
    // a main message loop.
    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_TRUE(script.Done());
}

TEST_F(DialogStart, MinimisedTheDialogDrawsItsIconInTheMiddle) {
    CBrantelDlg dlg;
    // Set in the first step and read in the later two, in screen coordinates, so it must outlive
    // the lambdas that capture it.
    CPoint middle;
    plat::ModalScript script;
    script
        .Then("minimise; the list out of the way of the dialog's own painting",
              [&] {
                  dlg.m_listModules.ShowWindow(SW_HIDE);
                  dlg.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
                  CRect client;
                  dlg.GetClientRect(&client);
                  const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
                  // The first term is the top left corner of an icon centred in the client area,
                  // measured after minimising. For a 32 pixel icon in a client 100 wide it is (100
                  // - 32 + 1) / 2 = 34, and adding 16 gives 50. Downwards the point lies 3/8 into
                  // the icon, 12 pixels of 32, to land on the drawn screen.
                  middle = CPoint((client.Width() - cx + 1) / 2 + cx / 2,
                                  (client.Height() - cy + 1) / 2 + cy * 3 / 8);
                  dlg.ClientToScreen(&middle);
              })
        .Then("the icon's middle: the handheld's screen",
              [&] {
                  EXPECT_TRUE(dlg.IsIconic());
                  EXPECT_EQ(reinterpret_cast<HICON>(dlg.SendMessage(WM_QUERYDRAGICON)),
                            dlg.m_hIcon);
                  EXPECT_EQ(plat::ReadPixelRgb(middle.x, middle.y), RGB(0, 255, 255));
                  dlg.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
              })
        .Then("restored: the plain face", [&] {
            EXPECT_FALSE(dlg.IsIconic());
            // The same screen point is read again, so a colour that was there regardless of the
            // icon would fail here.
            EXPECT_NE(plat::ReadPixelRgb(middle.x, middle.y), RGB(0, 255, 255));
        });
    Run(dlg, script);
}

class Adding : public BrantelTest {
protected:
    // Queues the answer for the next file dialog, so it has to be called before the step that taps
    // the button opening it.
    static void AnswerFiles(int result, const std::vector<std::string>& paths) {
        plat::DialogAnswer answer;
        answer.result = result;
        answer.paths = paths;
        plat::AnswerNextDialog(plat::DialogKind::FileDialog, answer);
    }
};

TEST_F(Adding, SeveralFilesChosenInTheFileDialogBecomeWaitingRows) {
    const std::string a = MakeCod("mods/a.cod", 1500);
    const std::string b = MakeCod("mods/B.COD", 2500);
    const std::string text = MakeCod("mods/readme.txt", 10);
    CBrantelDlg dlg;
    plat::ModalScript script;
    script.Then("the dialog will be answered",
                [&] {
                    // The files are handed over out of order and with a text file among them. The
                    // rows must still come as a, B: sorting by character code would put the
                    // capital B first.
                    AnswerFiles(IDOK, {b, a, text});
                })
        .TapItem(IDC_ADD_COD)
        .Then("two rows in name order", [&] {
            EXPECT_EQ(Rows(dlg),
                      (std::vector<Row>{{"a", "", "1500", "No"}, {"B", "", "2500", "No"}}));
            ASSERT_EQ(dlg.m_modules.size(), 2u);
            EXPECT_EQ(dlg.m_modules[0].strFolder.str(), (m_dir / "mods").string() + "/");
            EXPECT_EQ(dlg.m_modules[1].strFolder.str(), (m_dir / "mods").string() + "/");
            // The 4000 bytes of the waiting rows are not counted, since neither module is
            // installed.
            EXPECT_EQ(Label(dlg), "0 KB");
        });
    Run(dlg, script);
}

// The dialog itself, driven as a person would: into the folder by its path,
// which lists the .cod files alone, then two of them picked by name.
TEST_F(Adding, TheFileDialogListsCodFilesAndTakesSeveralNames) {
    const std::string a = MakeCod("pick/a.cod", 100);
    MakeCod("pick/B.COD", 200);
    MakeCod("pick/c.cod", 300);
    MakeCod("pick/readme.txt", 10);
    CBrantelDlg dlg;
    // Looks the file dialog up at each call, so it may be used only in steps where that dialog is
    // open.
    auto type = [](const std::string& text) {
        plat::FileDialogInfo info;
        ASSERT_TRUE(plat::ActiveFileDialog(&info));
        ::SetWindowTextA(::GetDlgItem(info.dialog, plat::kFileNameFieldId), text.c_str());
    };
    plat::ModalScript script;
    // OK is tapped twice with different effects: with a folder's path in the field it enters the
    // folder and the dialog stays open, with file names it accepts them and closes.
    script.TapItem(IDC_ADD_COD)
        .Then("go to the folder", [&] { type((m_dir / "pick").string()); })
        .TapItem(IDOK)
        .Then("the .cod files; pick two",
              [&] {
                  plat::FileDialogInfo info;
                  ASSERT_TRUE(plat::ActiveFileDialog(&info));
                  EXPECT_EQ(info.folder, (m_dir / "pick").string());
                  std::vector<std::string> files;
                  for (const std::string& e : info.entries) {
                      // Leaves out entries without a dot, such as a plain folder name. The text
                      // file has one, so it would be caught if it were listed.
                      if (e.find('.') != std::string::npos)
                          files.push_back(e);
                  }
                  EXPECT_EQ(files, (std::vector<std::string>{"a.cod", "B.COD", "c.cod"}));
                  // Several names are given each in quotes with a space between. They are typed as
                  // c, a, yet the rows are expected in name order.
                  type("\"c.cod\" \"a.cod\"");
              })
        .TapItem(IDOK)
        .Then("two rows", [&] {
            plat::FileDialogInfo info;
            EXPECT_FALSE(plat::ActiveFileDialog(&info));
            EXPECT_EQ(Rows(dlg),
                      (std::vector<Row>{{"a", "", "100", "No"}, {"c", "", "300", "No"}}));
            ASSERT_EQ(dlg.m_modules.size(), 2u);
            // Folder, name and extension joined must give back the full path, so the folder is
            // stored with its slash and the name without its extension.
            EXPECT_EQ((dlg.m_modules[0].strFolder + dlg.m_modules[0].strName + ".cod").str(), a);
        });
    Run(dlg, script);
}

TEST_F(Adding, CancellingTheFileDialogChangesNothing) {
    const std::string a = MakeCod("a.cod", 10);
    CBrantelDlg dlg;
    plat::ModalScript script;
    script
        .Then("a marked, selected and sorted list",
              [&] {
                  InsertListingModule(dlg.m_modules, {"x", "1", 5, TRUE, ""});
                  InsertListingModule(dlg.m_modules, {"y", "1", 9, TRUE, ""});
                  dlg.RefreshModuleList();
                  SortListCtrl(dlg.m_listModules, 0, FALSE, FALSE);
                  // The sort function receives only the list control, so the dialog's own record
                  // of column and direction is set beside it.
                  dlg.m_nSortColumn = 0;
                  dlg.m_bSortAscending = FALSE;
                  // Marking comes after sorting because it goes by row: descending order puts y in
                  // row 0 and x in row 1, so x is checked and y selected.
                  dlg.m_listModules.SetCheck(1, TRUE);
                  dlg.m_listModules.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                  // A path is supplied along with the cancel, so code that ignored the result
                  // would add a row named a and fail the comparison.
                  AnswerFiles(IDCANCEL, {a});
              })
        .TapItem(IDC_ADD_COD)
        .Then("as it was", [&] {
            EXPECT_EQ(Rows(dlg),
                      (std::vector<Row>{{"y", "1", "9", "Yes"}, {"x", "1", "5", "Yes", true}}));
            EXPECT_EQ(dlg.m_listModules.GetNextItem(-1, LVNI_SELECTED), 0);
            // A rebuild of the list would reset this to -1, as the drop test below expects, so the
            // kept 0 shows that none took place.
            EXPECT_EQ(dlg.m_nSortColumn, 0);
            EXPECT_EQ(dlg.m_modules.size(), 2u);
        });
    Run(dlg, script);
}

TEST_F(Adding, ADropAddsTheNewCodFileAloneAndRebuildsTheList) {
    const std::string fresh = MakeCod("drop/fresh.cod", 4096);
    const std::string text = MakeCod("drop/notes.txt", 10);
    // Differs from the listed module old only in case and has another size, 20 against 7. The row
    // must keep 7 and Yes, which shows that names are matched without regard to case and the
    // listed entry wins.
    const std::string listed = MakeCod("drop/OLD.cod", 20);
    CBrantelDlg dlg;
    plat::ModalScript script;
    script
        .Then(
            "one listed module, sorted and marked; drop three files on the list",
            [&] {
                InsertListingModule(dlg.m_modules, {"old", "1.0", 7, TRUE, ""});
                InsertListingModule(dlg.m_modules, {"zed", "1.0", 7, TRUE, ""});
                dlg.RefreshModuleList();
                SortListCtrl(dlg.m_listModules, 0, FALSE, FALSE);
                dlg.m_nSortColumn = 0;
                // After the descending sort row 0 is zed. Its mark is there to be lost when the
                // drop rebuilds the list.
                dlg.m_listModules.SetCheck(0, TRUE);
                CRect list;
                // The drop point is given in screen coordinates. The centre of the list is used,
                // so the files land on the child control and not on the dialog's bare face.
                dlg.m_listModules.GetWindowRect(&list);
                plat::DropFiles(list.CenterPoint().x, list.CenterPoint().y, {fresh, text, listed});
            })
        .Then("one row more, no marks, name order", [&] {
            EXPECT_EQ(Rows(dlg), (std::vector<Row>{{"fresh", "", "4096", "No"},
                                                   {"old", "1.0", "7", "Yes"},
                                                   {"zed", "1.0", "7", "Yes"}}));
            // -1 stands for no sorted column: the rebuilt list is back in the name order of the
            // module collection.
            EXPECT_EQ(dlg.m_nSortColumn, -1);
            EXPECT_EQ(GetActiveWindow(), dlg.m_hWnd);
        });
    Run(dlg, script);
}

}  // namespace
