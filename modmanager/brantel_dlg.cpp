/*
 * Shows a list of modules and fills it with .cod files that the user picks or drops. Both ways in
 * feed AddCodFile, which works on m_modules; RefreshModuleList then rebuilds the visible rows from
 * m_modules through the three show flags. The list control is therefore only a view, and a change
 * to m_modules or a flag shows after the next refresh. The control members are usable only once
 * OnInitDialog has run the data exchange.
 */
#include "modmanager/brantel_dlg.h"

#include <vector>

#include "modmanager/brantel_resources.h"
#include "modmanager/tool_runner.h"
#include "platform/app/win_app.h"
#include "platform/controls/button.h"
#include "platform/controls/menu.h"
#include "platform/resources/resources.h"
#include "platform/shell/drop_files.h"
#include "platform/shell/shell.h"

// The dialog as its resource gives it: sizes in dialog units of its font,
// the controls in tab order. No OK and no Cancel button: the window's close
// command is the only way out.
static const plat::DialogTemplateRegistration kBrantelTemplate(IDD_BRANTEL_DIALOG, [] {
    // The lambda is called on the spot during static initialisation, so the template is registered
    // before main can construct the dialog.
    plat::DialogTemplate t;
    t.caption = L"Brantel (Depended on JavaLoader)";
    t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME |
              DS_SETFONT;
    t.exStyle = WS_EX_APPWINDOW | WS_EX_ACCEPTFILES;
    t.x = 0;
    t.y = 0;
    t.cx = 476;
    t.cy = 317;
    t.fontFace = L"MS Sans Serif";
    t.pointSize = 8;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD button = child | BS_PUSHBUTTON | WS_TABSTOP;
    const DWORD label = child | SS_LEFT | WS_GROUP;
    auto item = [](const wchar_t* cls, const wchar_t* text, int id, int x, int y, int cx, int cy,
                   DWORD style) {
        plat::DialogItemTemplate i;
        i.className = cls;
        i.text = text;
        i.id = id;
        i.x = x;
        i.y = y;
        i.cx = cx;
        i.cy = cy;
        i.style = style;
        return i;
    };
    // The six buttons are 45 wide with gaps of 6, hence x = 7, 58, 109, 160, 211, 262. A seventh
    // would start at 313 and run into the label at 315. The two labels with id -1 are plain text
    // that no code looks up.
    t.items = {
        item(L"SysListView32", L"List1", IDC_MODULE_LIST, 7, 7, 462, 284,
             child | LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
        item(L"BUTTON", L"Synchronize", IDC_SYNCHRONIZE, 7, 296, 45, 14, button),
        item(L"BUTTON", L"Export", IDC_EXPORT, 58, 296, 45, 14, button),
        item(L"BUTTON", L"Uninstall", IDC_UNINSTALL, 109, 296, 45, 14, button),
        item(L"BUTTON", L"Add COD", IDC_ADD_COD, 160, 296, 45, 14, button),
        item(L"BUTTON", L"Install", IDC_INSTALL, 211, 296, 45, 14, button),
        item(L"BUTTON", L"Snapshot", IDC_SNAPSHOT, 262, 296, 45, 14, button),
        item(L"STATIC", L"Pwd", -1, 315, 299, 17, 8, label),
        item(L"EDIT", L"", IDC_PASSWORD, 337, 296, 47, 14,
             child | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL),
        item(L"STATIC", L"Installed", -1, 394, 299, 33, 8, label),
        item(L"STATIC", L"0 KB", IDC_INSTALLED_SIZE, 431, 299, 37, 8, label),
    };
    return t;
}());

BEGIN_MESSAGE_MAP(CBrantelDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_SYNCHRONIZE, OnSynchronize)
ON_COMMAND(ID_CHECK_ALL, OnCheckAll)
ON_COMMAND(ID_SHOW_INSTALLED, OnShowInstalled)
ON_COMMAND(ID_SHOW_SYSTEM_MODULE, OnShowSystemModule)
ON_COMMAND(ID_SHOW_UNINSTALLED, OnShowUninstalled)
ON_COMMAND(ID_UNCHECK_ALL, OnUncheckAll)
ON_COMMAND(ID_INVERT_CHECK_SELECTION, OnInvertCheckSelection)
ON_BN_CLICKED(IDC_ADD_COD, OnAddCod)
ON_BN_CLICKED(IDC_UNINSTALL, OnUninstall)
ON_BN_CLICKED(IDC_INSTALL, OnInstall)
ON_BN_CLICKED(IDC_EXPORT, OnExport)
ON_NOTIFY(NM_RCLICK, IDC_MODULE_LIST, OnRclickModuleList)
ON_COMMAND(ID_CHECK_SELECTION, OnCheckSelection)
ON_COMMAND(ID_INVERT_CHECK_ALL, OnInvertCheckAll)
ON_COMMAND(ID_UNCHECK_SELECTION, OnUncheckSelection)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_MODULE_LIST, OnColumnclickModuleList)
ON_WM_DROPFILES()
ON_COMMAND(ID_COPY_ALL_CONTENT, OnCopyAllContent)
ON_BN_CLICKED(IDC_SNAPSHOT, OnSnapshot)
END_MESSAGE_MAP()

CBrantelDlg::CBrantelDlg(CWnd* pParent) : CDialog(IDD_BRANTEL_DIALOG, pParent) {
    m_hIcon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_SMALL_ICON));
}

CBrantelDlg::~CBrantelDlg() {
    // The menu belongs to no window, so nothing else destroys it. It is loaded only in
    // OnInitDialog, so the handle can be null here.
    if (m_hPopupMenu != nullptr)
        DestroyMenu(m_hPopupMenu);
}

void CBrantelDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PASSWORD, m_editPassword);
    DDX_Control(pDX, IDC_INSTALLED_SIZE, m_staticInstalledSize);
    DDX_Control(pDX, IDC_MODULE_LIST, m_listModules);
}

BOOL CBrantelDlg::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches m_listModules to its control; the list
    // calls below depend on it.
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    m_strAppDir = GetAppDirectory(AfxGetInstanceHandle());
    // Joined without a separator, so m_strAppDir has to end in one.
    m_strJavaLoaderPath = m_strAppDir + "JavaLoader.exe";

    // A mask of 0 makes the control take all the style bits as given.
    m_listModules.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                              LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    // The column order has to match the order of the texts from ModuleCellTexts.
    m_listModules.InsertColumn(0, "Module Name", LVCFMT_LEFT, 420);
    m_listModules.InsertColumn(1, "Version", LVCFMT_LEFT, 80);
    m_listModules.InsertColumn(2, "Size", LVCFMT_RIGHT, 80);
    m_listModules.InsertColumn(3, "Installed", LVCFMT_CENTER, 80);

    m_hPopupMenu = LoadMenuA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_POPUP_MENU));
    return TRUE;
}

// Returning TRUE swallows the key before the dialog manager can turn Enter into IDOK or Escape
// into IDCANCEL. This holds in the password field too.
BOOL CBrantelDlg::PreTranslateMessage(MSG* pMsg) {
    // Neither key may end the dialog or press the focused button.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CBrantelDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    // Created only when minimised: the base handler does its own painting, and a second paint
    // context would find nothing left to paint.
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    // The + 1 rounds an odd gap up: a client width of 37 and an icon of 32 give (37 - 32 + 1) / 2
    // = 3.
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CBrantelDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

void CBrantelDlg::OnAddCod() {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_EXPLORER,
                    "cod files(*.cod)|*.cod||", this);
    const DWORD kNameBufferSize = 81920;
    // Has to outlive the loop below, because GetNextPathName reads the chosen names out of this
    // buffer. The zero at its start means no file name is preselected.
    std::vector<char> names(kNameBufferSize, '\0');
    dlg.m_ofn.lpstrFile = names.data();
    dlg.m_ofn.nMaxFile = kNameBufferSize;
    // Also taken when the selection does not fit the buffer; m_modules and the list stay as they
    // were.
    if (dlg.DoModal() != IDOK)
        return;
    POSITION pos = dlg.GetStartPosition();
    while (pos != nullptr) {
        const CString path = dlg.GetNextPathName(pos);
        AddCodFile(m_modules, path);
    }
    RefreshModuleList();
}

void CBrantelDlg::OnDropFiles(HDROP hDropInfo) {
    SetActiveWindow();
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileA(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    std::vector<char> path;
    for (UINT i = 0; i < count; ++i) {
        // A path longer than the usual 260 bytes would come back cut short,
        // and a cut path can still end in ".cod" and name another file: the
        // buffer takes the whole path.
        const UINT needed = DragQueryFileA(hDropInfo, i, nullptr, 0) + 1;
        // The length query leaves out the closing zero, hence the + 1 above: a path of 300 bytes
        // gets 301, one of 40 gets MAX_PATH.
        path.assign(needed > MAX_PATH ? needed : MAX_PATH, '\0');
        if (DragQueryFileA(hDropInfo, i, path.data(), static_cast<UINT>(path.size())) > 0)
            AddCodFile(m_modules, path.data());
    }
    // Frees the drop data, so it comes after the last query.
    DragFinish(hDropInfo);
    RefreshModuleList();
}

// Deleting all rows also drops their check marks and selection.
void CBrantelDlg::RefreshModuleList() {
    m_listModules.SendMessage(LVM_DELETEALLITEMS, 0, 0);
    // Counts shown modules only: if the second of three is hidden, the third lands in row 1. A row
    // number is therefore no index into m_modules.
    int row = 0;
    for (const ModuleInfo& record : m_modules) {
        if (!IsModuleShown(record, m_bShowInstalled, m_bShowUninstalled, m_bShowSystem))
            continue;
        const std::array<CString, 4> cells = ModuleCellTexts(record);
        // Creates the row with its first column; SetItemText can fill the others only after that.
        m_listModules.InsertItem(row, cells[0]);
        for (int column = 1; column < 4; ++column)
            m_listModules.SetItemText(row, column, cells[column]);
        ++row;
    }
    // The rows are back in the order of m_modules, so no column counts as sorted.
    m_nSortColumn = -1;
    m_bSortAscending = TRUE;
}

void CBrantelDlg::ShowInstalledSize() {
    // The label keeps its old text until this runs, so call it after changing m_dwInstalledSize.
    m_staticInstalledSize.SetWindowText(InstalledSizeText(m_dwInstalledSize));
}
