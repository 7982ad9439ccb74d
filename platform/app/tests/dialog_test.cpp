// Dialogs: templates, the nested modal loop that goes on serving its
// owner, the dialog keys and the caption's OK button.
#include <string>
#include <vector>

#include "platform/app/dialog.h"
#include "platform/app/one_instance.h"
#include "platform/app/win_app.h"
#include "platform/gdi/gdi.h"
#include "platform/resources/resources.h"
#include "platform/shell/connection_manager.h"
#include "platform/testing/headless_screen.h"
#include "platform/testing/modal_script.h"
#include "platform/window/detail/window_system.h"
#include "platform/window/timer_queue.h"

namespace {

using wtest::HeadlessScreen;

constexpr int kOwnerTemplate = 9501;
constexpr int kInnerTemplate = 9502;
constexpr int kOkCaptionTemplate = 9503;
constexpr int kItemsTemplate = 9504;

// A control class of the test's own, for template items.
int g_probesMade = 0;
// Global, because the factory's objects are made and deleted by the window system where a test
// holds no pointer to them. They count over the whole process, so a test that reads them sets them
// to zero first.
int g_probesDeleted = 0;
class ProbeCtl : public CWnd {
public:
    ProbeCtl() { ++g_probesMade; }
    ~ProbeCtl() override { ++g_probesDeleted; }
    bool subclassed = false;
    std::wstring textAtBinding;
    int pings = 0;
    // Reads the text inside the hook itself, so textAtBinding shows that the window already
    // carries its template text at the moment an object is bound to it.
    void PreSubclassWindow() override {
        subclassed = true;
        CStringW t;
        GetWindowText(t);
        textAtBinding = t.str();
    }
    // The result 7 differs from the 0 of default handling, so a sender can tell that this map took
    // the message.
    LRESULT OnPing(WPARAM, LPARAM) {
        ++pings;
        return 7;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeCtl, CWnd)
ON_MESSAGE(WM_APP + 9, OnPing)
END_MESSAGE_MAP()

void RegisterTemplates() {
    // SetUp calls this before each Dialogs test, but the templates and the control class stay
    // registered for the process, so only the first call does the work.
    static bool done = false;
    if (done)
        return;
    done = true;
    plat::DialogTemplate owner;
    owner.caption = L"Owner";
    owner.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT;
    owner.exStyle = WS_EX_APPWINDOW;
    owner.cx = 100;
    owner.cy = 80;
    owner.fontFace = L"MS Shell Dlg";
    owner.pointSize = 8;
    plat::RegisterDialogTemplate(kOwnerTemplate, owner);
    // Copies the owner's styles and font and then shrinks the size, which leaves part of the owner
    // uncovered. The nested loop test needs that free area for its taps at (150, 120).
    plat::DialogTemplate inner = owner;
    inner.caption = L"Inner";
    inner.x = 10;
    inner.y = 10;
    inner.cx = 40;
    inner.cy = 30;
    plat::RegisterDialogTemplate(kInnerTemplate, inner);
    plat::DialogTemplate ok = owner;
    ok.caption = L"Pelmora";
    ok.exStyle = WS_EX_APPWINDOW | WS_EX_CAPTIONOKBTN;
    plat::RegisterDialogTemplate(kOkCaptionTemplate, ok);
    plat::DialogTemplate items = owner;
    // Only item 1000 is a tab stop, so it is the one that can take the initial focus; item 1001
    // lies lower and is used to check the scaling of positions.
    items.items.push_back({L"ProbeCtl", L"first", WS_VISIBLE | WS_TABSTOP, 0, 4, 8, 20, 10, 1000});
    items.items.push_back({L"ProbeCtl", L"second", WS_VISIBLE, 0, 4, 30, 20, 10, 1001});
    plat::RegisterDialogTemplate(kItemsTemplate, items);
    // The name is registered in capitals while the items say ProbeCtl, so the items get their
    // objects only when class names are matched without regard to case. Each call returns a new
    // object that the caller has to delete.
    plat::RegisterControlClass(L"PROBECTL", [] { return static_cast<CWnd*>(new ProbeCtl()); });
}

class BoundDlg : public CDialog {
public:
    BoundDlg() : CDialog(kItemsTemplate) {}
    // Constructed together with the dialog object, before any window exists, so it already counts
    // in g_probesMade ahead of DoModal.
    ProbeCtl m_first;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, 1000, m_first);
    }
};

// A dialog that records what reaches it. The counters show which messages were dispatched, and log
// keeps the order in which the inner dialog ran and the dialog itself was ended.
class OwnerDlg : public CDialog {
public:
    explicit OwnerDlg(int templ = kOwnerTemplate) : CDialog(static_cast<UINT>(templ)) {}
    std::vector<std::string> log;
    int timers = 0;
    int posts = 0;
    int taps = 0;
    INT_PTR innerResult = 0;
    bool sawInitBeforeShown = false;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // The template has WS_VISIBLE, yet the window must still be hidden here, because DoModal
        // shows it only after this handler has returned.
        sawInitBeforeShown = !IsWindowVisible();
        // The period runs on the clock that AdvanceClock moves, so a test decides when ticks fall
        // due.
        SetTimer(1, 100);
        return TRUE;
    }
    void OnTimer(UINT_PTR) { ++timers; }
    LRESULT OnPosted(WPARAM, LPARAM) {
        ++posts;
        return 0;
    }
    // DoModal runs inside this handler, so the handler returns only when the inner dialog has
    // ended. Meanwhile the inner loop dispatches this dialog's messages, which means other
    // handlers of the same object run before the second log entry is written.
    LRESULT OnRunInner(WPARAM, LPARAM) {
        CDialog inner(kInnerTemplate);  // no parent: runs over the main window
        log.push_back("inner starts");
        innerResult = inner.DoModal();
        log.push_back("inner ended");
        return 0;
    }
    void OnLButtonDown(UINT, CPoint) { ++taps; }
    // Logs first and then calls the base, which ends the dialog; without that call Enter would
    // leave the modal loop running.
    void OnOK() override {
        log.push_back("ok");
        CDialog::OnOK();
    }
    void OnCancel() override {
        log.push_back("cancel");
        CDialog::OnCancel();
    }

protected:
    DECLARE_MESSAGE_MAP()
};

// OnOK and OnCancel need no entries: IDOK and IDCANCEL without one are passed to the virtual
// methods.
BEGIN_MESSAGE_MAP(OwnerDlg, CDialog)
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_APP + 1, OnPosted)
ON_MESSAGE(WM_APP + 2, OnRunInner)
END_MESSAGE_MAP()

class App : public CWinApp {};

class Dialogs : public HeadlessScreen {
protected:
    // The base brings up the screen before the templates are registered. The application object is
    // a member, so each test gets its own, constructed before SetUp runs.
    void SetUp() override {
        HeadlessScreen::SetUp();
        RegisterTemplates();
    }
    App m_app;
};

TEST_F(Dialogs, TheNestedLoopGoesOnServingTheOwnersTimersAndPosts) {
    OwnerDlg dlg;
    // The inner dialog is made without a parent and therefore takes the main window as its owner.
    // Without this line the owner would not be the window that gets disabled.
    m_app.m_pMainWnd = &dlg;
    int timersBefore = 0, postsBefore = 0;
    HWND owner = nullptr;
    // The steps are queued here and run from within whichever modal loop is active while DoModal
    // blocks, so the script has to be complete before the DoModal call.
    plat::ModalScript script;
    script
        .Then("the dialog shows, initialised first; its handler opens an inner dialog",
              [&] {
                  // Kept as a plain handle because m_hWnd is null once DoModal returns, and
                  // because the other thread needs only the handle, not the object.
                  owner = dlg.m_hWnd;
                  EXPECT_TRUE(dlg.sawInitBeforeShown);
                  EXPECT_TRUE(IsWindowVisible(owner));
                  // Posted, not sent: a sent message would run the whole inner dialog inside this
                  // step, and the script could not go on to its next one.
                  dlg.PostMessage(WM_APP + 2);
              })
        .Then("inside the inner loop: a post from another thread, a timer, a tap on the owner",
              [&] {
                  EXPECT_EQ(dlg.log, std::vector<std::string>{"inner starts"});
                  EXPECT_FALSE(IsWindowEnabled(owner));
                  // The counts are noted before the post and the clock change, so the next step
                  // measures only what the inner loop delivered.
                  timersBefore = dlg.timers;
                  postsBefore = dlg.posts;
                  // The join guarantees that the message is queued before the step ends. It cannot
                  // deadlock, since posting does not wait for the user-interface thread.
                  std::thread t([owner] { PostMessage(owner, WM_APP + 1, 0, 0); });
                  t.join();
                  // 350 ms covers three periods of the 100 ms timer, due at 100, 200 and 300. The
                  // next step asks for at least one tick only, as pending timer messages may
                  // merge.
                  plat::AdvanceClock(350);
                  plat::Tap(150, 120);  // outside the inner dialog
              })
        .Then("the owner got the post and the timer, not the tap",
              [&] {
                  EXPECT_EQ(dlg.posts, postsBefore + 1);
                  EXPECT_GE(dlg.timers, timersBefore + 1);
                  // The owner is disabled, so the tap is held back. The same point counts as a tap
                  // once the owner is enabled again, which shows that this one did not simply
                  // miss.
                  EXPECT_EQ(dlg.taps, 0);
              })
        .Press(VK_ESCAPE)  // the inner dialog has the focus
        .Then("the inner dialog ended and the owner is active again",
              [&] {
                  EXPECT_EQ(dlg.innerResult, IDCANCEL);
                  EXPECT_TRUE(IsWindowEnabled(owner));
                  EXPECT_EQ(GetActiveWindow(), owner);
              })
        .Tap(150, 120)
        .Then("the owner takes taps again", [&] { EXPECT_EQ(dlg.taps, 1); })
        .Press(VK_RETURN);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // There is no "cancel" entry: Escape went to the inner dialog, a plain CDialog, and did not
    // touch the owner's OnCancel.
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"inner starts", "inner ended", "ok"}));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);  // cleared with its window
}

TEST_F(Dialogs, TheCaptionOkButtonLivesInTheTaskBarAndSendsIdok) {
    // The OK button is part of the task bar, so the bar has to be up before the script asks for
    // the button's rectangle.
    SHFullScreen(nullptr, SHFS_SHOWTASKBAR);
    OwnerDlg dlg(kOkCaptionTemplate);
    plat::ModalScript script;
    script
        .Then("the caption is outside the window: the client area starts at its corner",
              [&] {
                  CRect client, window;
                  dlg.GetClientRect(&client);
                  dlg.GetWindowRect(&window);
                  EXPECT_EQ(client.Width(), window.Width());
                  EXPECT_EQ(client.Height(), window.Height());
                  // A null handle equals HWND_TOP, so this raises the window and stretches it over
                  // the whole 480 x 640 screen. A client area of the same size then leaves no room
                  // for a caption.
                  dlg.SetWindowPos(CWnd::FromHandle(nullptr), 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                   GetSystemMetrics(SM_CYSCREEN), SWP_SHOWWINDOW);
                  dlg.GetClientRect(&client);
                  EXPECT_EQ(client, CRect(0, 0, 480, 640));
              })
        .Then("tap the OK button in the task bar", [&] {
            const CRect ok = plat::CaptionOkButtonRect();
            EXPECT_FALSE(ok.IsRectEmpty());
            // The button must lie within the bar's height. The dialog covers that strip too by
            // now, so the tap reaches the button only if the bar lies above the dialog.
            EXPECT_LE(ok.bottom, plat::ShellBarHeight());
            plat::Tap(ok.CenterPoint().x, ok.CenterPoint().y);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.log, std::vector<std::string>{"ok"});
    SHFullScreen(nullptr, SHFS_HIDETASKBAR);
}

TEST_F(Dialogs, TemplateItemsGetTheirObjectsAndDataExchangeBindsMembers) {
    g_probesMade = g_probesDeleted = 0;
    BoundDlg dlg;
    // m_first has been counted by now, so this is 1 after the reset, and the two template items
    // bring the total to 3.
    const int madeByMember = g_probesMade;
    plat::ModalScript script;
    script.Then("the items have their objects, the member bound to the first", [&] {
        // Both items were made by the factory; the member took over the
        // first, whose factory object is gone.
        EXPECT_EQ(g_probesMade, madeByMember + 2);
        EXPECT_EQ(g_probesDeleted, 1);
        EXPECT_TRUE(dlg.m_first.subclassed);
        EXPECT_EQ(dlg.m_first.textAtBinding, L"first");
        EXPECT_EQ(dlg.m_first.GetDlgCtrlID(), 1000);
        EXPECT_EQ(dlg.GetDlgItem(1000), &dlg.m_first);
        // Sent through the window, so the result 7 and the single ping show that messages for item
        // 1000 now arrive at the member's own map.
        EXPECT_EQ(dlg.m_first.SendMessage(WM_APP + 9), 7);
        EXPECT_EQ(dlg.m_first.pings, 1);
        // The first tab stop has the focus.
        EXPECT_EQ(CWnd::GetFocus(), &dlg.m_first);
        // Item rectangles are in dialog units of the dialog's font.
        CRect r;
        dlg.GetDlgItem(1001)->GetWindowRect(&r);
        // The item's y of 30 units becomes 30 * line height / 8 pixels. With a line of 24 pixels
        // that is 90; a position taken as pixels would stay at 30.
        EXPECT_GT(r.top, 30);
    });
    script.Then("end the dialog", [&] { dlg.EndDialog(IDCANCEL); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The window system deleted the object it made; the member outlives
    // its window.
    EXPECT_EQ(g_probesDeleted, 2);
    EXPECT_EQ(dlg.m_first.m_hWnd, nullptr);
}

// A control that keeps Enter and Escape (as a multi-line field would) or
// leaves them to the dialog.
class KeyCtl : public CWnd {
public:
    bool wantsAll = false;
    // Filled from WM_KEYDOWN, which arrives only when the dialog's PreTranslateMessage has not
    // taken the key first.
    std::vector<UINT> keys;
    LRESULT OnGetDlgCode(WPARAM, LPARAM) { return wantsAll ? DLGC_WANTALLKEYS : 0; }
    void OnKeyDown(UINT key, UINT, UINT) { keys.push_back(key); }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(KeyCtl, CWnd)
ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST_F(Dialogs, EnterAndEscapeEndTheDialogUnlessTheFocusKeepsThem) {
    struct Case {
        int key;
        bool controlWantsAll;
        INT_PTR result;  // -5: the control got the key and the test ended the dialog
    };
    // The result -5 is neither IDOK, IDCANCEL nor the -1 of a failed DoModal, so it can come only
    // from the EndDialog call in the script's last step.
    const Case cases[] = {
        {VK_RETURN, false, IDOK},
        {VK_ESCAPE, false, IDCANCEL},
        {VK_RETURN, true, -5},
        {VK_ESCAPE, true, -5},
    };
    for (const Case& c : cases) {
        // Each case needs its own dialog, control and script, as the steps capture these objects
        // by reference and a key that got lost would otherwise affect the next case.
        OwnerDlg dlg;
        KeyCtl ctl;
        ctl.wantsAll = c.controlWantsAll;
        plat::ModalScript script;
        script
            .Then("a control that may keep the keys has the focus",
                  [&] {
                      // The control is created inside a step because its parent window exists only
                      // once DoModal has made it.
                      EXPECT_TRUE(ctl.Create(nullptr, L"", WS_CHILD | WS_VISIBLE,
                                             CRect(0, 0, 20, 20), &dlg, 300));
                      // The dialog asks the focused control whether it keeps a key, so wantsAll
                      // has an effect only while this control has the focus.
                      ctl.SetFocus();
                  })
            .Press(c.key);
        // A key the dialog takes ends it; one the control keeps leaves it open.
        if (c.controlWantsAll)
            script.Then("the control got the key; the test ends the dialog", [&] {
                EXPECT_EQ(ctl.keys, std::vector<UINT>{static_cast<UINT>(c.key)});
                dlg.EndDialog(-5);
            });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.key << " " << c.controlWantsAll;
    }
}

TEST_F(Dialogs, TabMovesTheFocusAlongTheTabStops) {
    OwnerDlg dlg;
    // The creation order a, b, skipped, c sets the z-order that Tab follows; skipped sits between
    // two tab stops so that passing over it can be seen.
    KeyCtl a, b, skipped, c;
    std::vector<CWnd*> focus;
    plat::ModalScript script;
    script.Then("four controls, three of them tab stops; the first has the focus", [&] {
        const DWORD tab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        EXPECT_TRUE(a.Create(nullptr, L"", tab, CRect(0, 0, 9, 9), &dlg, 301));
        EXPECT_TRUE(b.Create(nullptr, L"", tab, CRect(0, 10, 9, 19), &dlg, 302));
        EXPECT_TRUE(
            skipped.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 20, 9, 29), &dlg, 303));
        EXPECT_TRUE(c.Create(nullptr, L"", tab, CRect(0, 30, 9, 39), &dlg, 304));
        a.SetFocus();
    });
    for (int i = 0; i < 3; ++i)
        script.Press(VK_TAB).Then("note the focus", [&] { focus.push_back(CWnd::GetFocus()); });
    script.Then("end the dialog", [&] { dlg.EndDialog(IDOK); });
    dlg.DoModal();
    // From a, the first Tab goes to b, the second passes over the control without WS_TABSTOP to c,
    // and the third wraps round to a.
    EXPECT_EQ(focus, (std::vector<CWnd*>{&b, &c, &a}));
    EXPECT_TRUE(a.keys.empty());  // the dialog took the key
}

TEST_F(Dialogs, AMissingTemplateGivesMinusOne) {
    // No template is registered under 9599, so no window is made and no loop starts; that is why
    // DoModal can be called here without a script to end it.
    CDialog dlg(9599);
    EXPECT_EQ(dlg.DoModal(), -1);
}

TEST_F(Dialogs, DialogUnitsFollowTheDialogFont) {
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading. At 192 dots per
    // inch, 8 * 192 / 72 is 21.3, which MulDiv rounds to 21, giving -21.
    lf.lfHeight = -MulDiv(8, plat::ScreenDpi(), 72);
    wcscpy(lf.lfFaceName, L"MS Shell Dlg");
    HFONT f = CreateFontIndirectW(&lf);
    // With 4 and 8 units the divisors cancel out: right becomes the average character width and
    // bottom the line height, both in pixels. The bounds below are loose because the exact figures
    // depend on the font.
    RECT r{0, 0, 4, 8};  // one average character
    plat::DialogUnitsToPixels(f, r);
    EXPECT_GT(r.right, 3);
    EXPECT_LT(r.right, 30);
    EXPECT_GT(r.bottom, r.right);  // a line is taller than a character is wide
    DeleteObject(f);
}

class Shell : public HeadlessScreen {};

TEST_F(Shell, TheWaitCursorShowsUntilItIsRemoved) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(plat::Headless()->Cursor(), plat::CursorKind::Wait);
    SetCursor(nullptr);  // no cursor: the ordinary pointer
    EXPECT_EQ(plat::Headless()->Cursor(), plat::CursorKind::Arrow);
    // The 8-bit entry point gets the cursor's number in place of a name pointer and must find the
    // same cursor as the wide one.
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT_NUMBER)));
    EXPECT_EQ(plat::Headless()->Cursor(), plat::CursorKind::Wait);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(plat::Headless()->Cursor(), plat::CursorKind::Arrow);
}

TEST_F(Shell, IconsFromResourcesAreDrawnByTheirAlpha) {
    // 4 x 4: the left half opaque red, the right half clear. Resources
    // live as long as the program and are registered once.
    static const std::vector<std::uint8_t> rgba = [] {
        // Everything starts at zero, so the right half keeps alpha 0 and only the left half is
        // filled in.
        std::vector<std::uint8_t> v(4 * 4 * 4, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 2; ++x) {
                // Four bytes a pixel, red first and alpha last: for x = 1, y = 2 the red byte is
                // at (2 * 4 + 1) * 4 = 36 and the alpha byte at 39.
                v[static_cast<size_t>(y * 4 + x) * 4] = 255;
                v[static_cast<size_t>(y * 4 + x) * 4 + 3] = 255;
            }
        return v;
    }();
    static const bool registered = plat::RegisterIconImage(9700, 4, 4, rgba.data());
    ASSERT_TRUE(registered);
    HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(9700));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(9701)), nullptr);
    const int size = GetSystemMetrics(SM_CXICON);
    // The low five bits of a 16-bit pixel are blue, so the background is pure blue and shows
    // wherever the icon is clear.
    std::vector<std::uint16_t> blue(static_cast<size_t>(size) * size, 0x001F);
    HBITMAP b = CreateBitmap(size, size, 1, 16, blue.data());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    ASSERT_TRUE(DrawIcon(dc, 0, 0, icon));
    // The 4 x 4 image is stretched to the icon size of 64, so (1, 1) falls in the red left half
    // and (62, 62) in the clear right half.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, size - 2, size - 2), RGB(0, 0, 255));
    // The bitmap has to be selected out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
}

TEST_F(Shell, ScreenMetricsBarsAndFullScreenFlags) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 64);  // 192 dots per inch
    const HWND sip = FindWindowW(L"MS_SIPBUTTON", nullptr);
    ASSERT_NE(sip, nullptr);
    // Shows both first, so that the hiding below is a real change whatever state the bars were in
    // before.
    SHFullScreen(nullptr, SHFS_SHOWSIPBUTTON | SHFS_SHOWTASKBAR);
    EXPECT_TRUE(IsWindowVisible(sip));
    EXPECT_TRUE(IsWindowVisible(plat::TaskBarWindow()));
    SHFullScreen(nullptr, 0x2A);  // task bar, input-panel button and start icon
    EXPECT_FALSE(IsWindowVisible(sip));
    EXPECT_FALSE(IsWindowVisible(plat::TaskBarWindow()));
    EXPECT_EQ(FindWindowW(L"NoSuchClass", nullptr), nullptr);
    EXPECT_EQ(SHFindMenuBar(nullptr), nullptr);
}

// Turns the display back to 0 degrees on every setting change, as the
// viewer's main dialog does.
class Upright : public CWnd {
public:
    int changes = 0;
    void OnSettingChange(UINT, LPCWSTR) {
        ++changes;
        DEVMODE dm{};
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_DISPLAYORIENTATION;
        // CDS_TEST changes nothing; the call is made for the current orientation, which it leaves
        // in dm.
        ChangeDisplaySettingsEx(nullptr, &dm, nullptr, CDS_TEST, nullptr);
        // Turning the display back sends a setting change of its own, which enters this handler
        // again. That second call finds DMDO_0 and stops here, so the exchange ends after two
        // changes.
        if (dm.dmDisplayOrientation != DMDO_0) {
            dm.dmDisplayOrientation = DMDO_0;
            ChangeDisplaySettingsEx(nullptr, &dm, nullptr, 0, nullptr);
        }
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Upright, CWnd)
ON_WM_SETTINGCHANGE()
END_MESSAGE_MAP()

TEST_F(Shell, ARotationFromOutsideTellsTheWindowsWhichTurnItBack) {
    Upright w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"u", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    plat::RotateFromOutside();
    plat::RunUntilIdle();
    // The rotation's change, then the change of turning back.
    EXPECT_EQ(w.changes, 2);
    EXPECT_EQ(plat::DisplayOrientation(), DMDO_0);
    // Setting what already holds sends nothing.
    DEVMODE dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_DISPLAYORIENTATION;
    dm.dmDisplayOrientation = DMDO_0;
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &dm, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(w.changes, 2);
    w.DestroyWindow();
}

TEST_F(Shell, TheConnectionManagerAnswersBySetting) {
    struct Case {
        const char* setting;
        bool succeeds;
        std::uint64_t waited;
    };
    // The timeout case uses up the full 30000 ms passed to the call, while a plain failure returns
    // at once. The time is read from plat::ClockNow, so exact values can be compared.
    const Case cases[] = {{nullptr, true, 0}, {"fail", false, 0}, {"timeout", false, 30000}};
    for (const Case& c : cases) {
        if (c.setting != nullptr)
            setenv("PLAT_CONNMGR", c.setting, 1);
        else
            unsetenv("PLAT_CONNMGR");
        CONNMGR_CONNECTIONINFO info{};
        info.cbSize = sizeof info;
        info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
        info.dwFlags = 0xF;
        info.dwPriority = CONNMGR_PRIORITY_USERINTERACTIVE;
        info.guidDestNet = IID_DestNetInternet;
        HANDLE h = nullptr;
        DWORD status = 0;
        const std::uint64_t before = plat::ClockNow();
        const HRESULT hr = ConnMgrEstablishConnectionSync(&info, &h, 30000, &status);
        // A null setting must not be streamed as a C string, hence the substitute text.
        EXPECT_EQ(SUCCEEDED(hr), c.succeeds) << (c.setting ? c.setting : "none");
        EXPECT_EQ(plat::ClockNow() - before, c.waited);
        if (c.succeeds) {
            EXPECT_NE(h, nullptr);
        }
    }
    // The environment belongs to the whole process, so the setting is removed to keep it from
    // reaching later tests.
    unsetenv("PLAT_CONNMGR");
}

// An application window that closes another window when it is activated
// (or, with m_onDeactivate, when it loses the activation).
class ClosesOwnedOnActivate : public CWnd {
public:
    CWnd* m_owned = nullptr;
    bool m_onDeactivate = false;
    void OnActivate(UINT state, CWnd*, BOOL) {
        // The two flags are compared for equality: with m_onDeactivate false this acts on
        // WA_ACTIVE and WA_CLICKACTIVE, with true on WA_INACTIVE only. A null m_owned switches the
        // handler off.
        if ((state == WA_INACTIVE) == m_onDeactivate && m_owned != nullptr)
            m_owned->DestroyWindow();
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ClosesOwnedOnActivate, CWnd)
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

TEST_F(Shell, RaisingTheInstanceCopesWithAnActivationThatClosesItsOwnedWindow) {
    ClosesOwnedOnActivate main;
    ASSERT_TRUE(
        main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    CWnd owned;
    ASSERT_TRUE(
        owned.CreateEx(0, nullptr, L"owned", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), &main, 0));
    // Makes main inactive, so that raising it really activates it. m_owned is set only afterwards,
    // so nothing is closed before the call under test.
    owned.SetActiveWindow();
    main.m_owned = &owned;
    // Raising also concerns the window that main owns, but main's activation handler destroys that
    // window on the way. The raise must notice this and leave main active.
    plat::RaiseInstance();
    EXPECT_EQ(owned.m_hWnd, nullptr);
    EXPECT_EQ(GetActiveWindow(), main.m_hWnd);
    main.DestroyWindow();
}

TEST_F(Shell, ActivatingAWindowThatTheDeactivatedOneClosesIsHarmless) {
    ClosesOwnedOnActivate first;
    ASSERT_TRUE(first.CreateEx(0, nullptr, L"first", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50),
                               nullptr, 0));
    CWnd second;
    ASSERT_TRUE(second.CreateEx(0, nullptr, L"second", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50),
                                nullptr, 0));
    first.SetActiveWindow();
    first.m_owned = &second;
    first.m_onDeactivate = true;
    // The switch first deactivates the first window, whose handler destroys the very window being
    // activated. The activation then has to stay with the first.
    second.SetActiveWindow();
    EXPECT_EQ(second.m_hWnd, nullptr);
    EXPECT_EQ(GetActiveWindow(), first.m_hWnd);
    // Destroying the active window deactivates it, which would run the handler again for a window
    // that is already gone.
    first.m_owned = nullptr;
    first.DestroyWindow();
}

TEST_F(Shell, OneInstancePerIdentity) {
    // The process id keeps parallel runs from claiming the same name. The path is only hashed into
    // a socket name, so no such file is needed.
    const std::string id = "/tmp/window-test/" + std::to_string(getpid()) + "/kalvon";
    // This claim binds the name and starts the answering thread, so later claims in this process
    // are answered like those of a second program. With no window shown, the next claim gets 'N'
    // on both tries and returns true.
    ASSERT_TRUE(plat::ClaimSingleInstance(id, 2, 10));
    // Without a shown application window the second start runs.
    EXPECT_TRUE(plat::ClaimSingleInstance(id, 2, 10));
    // With one, it is raised with the window it owns (a settings dialog
    // over it), and the second start gives way.
    CWnd main;
    ASSERT_TRUE(
        main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    CWnd settings;
    ASSERT_TRUE(settings.CreateEx(0, nullptr, L"settings", WS_POPUP | WS_VISIBLE,
                                  CRect(0, 0, 50, 50), &main, 0));
    // Puts main above the window it owns, so that the later checks can tell whether the raise
    // brought settings back to the front.
    main.SetWindowPos(CWnd::FromHandle(HWND_TOP), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    main.SetActiveWindow();
    ASSERT_EQ(WindowFromPoint(POINT{10, 10}), main.m_hWnd);
    EXPECT_FALSE(plat::ClaimSingleInstance(id, 2, 10));
    // The answering thread posts the raise message before it sends 'Y', so the message is already
    // queued when the claim returns false; it is carried out only when this thread runs its queue.
    plat::RunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), settings.m_hWnd);
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), settings.m_hWnd);
    // Another identity is another program.
    EXPECT_TRUE(plat::ClaimSingleInstance(id + "2", 1, 10));
    // Stops and joins the answering thread and frees the first name. The claim for the other
    // identity left nothing to release, as its socket was closed at once because the process
    // already held one.
    plat::ReleaseSingleInstance();
    settings.DestroyWindow();
    main.DestroyWindow();
}

}  // namespace
