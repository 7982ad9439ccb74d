#include "viewer/kalvon_dlg.h"

#include "platform/controls/message_box.h"
#include "platform/resources/resources.h"
#include "platform/shell/shell.h"
#include "serverlink/server_link.h"
#include "video/video_atom.h"
#include "video/video_owner.h"
#include "viewer/config.h"
#include "viewer/history_text.h"
#include "viewer/kalvon_app.h"
#include "viewer/kalvon_resources.h"

// The template has no controls and its size does not matter: the dialog
// takes the whole screen and makes every control in code. Its caption (and
// the caption's OK button, which sends IDOK) stand in the shell's task bar.
static const plat::DialogTemplateRegistration kMainTemplate(IDD_MAIN_PORTRAIT, [] {
    plat::DialogTemplate t;
    t.caption = L"Pelmora";
    t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT | DS_FIXEDSYS;
    t.exStyle = WS_EX_APPWINDOW | WS_EX_CAPTIONOKBTN;
    t.cx = 160;
    t.cy = 200;
    t.fontFace = L"MS Shell Dlg";
    t.pointSize = 8;
    return t;
}());

// IDOK and IDCANCEL have no entry here: they reach the framework's
// handlers, which end the dialog without asking and without saving.
BEGIN_MESSAGE_MAP(CKalvonDlg, CSkinDialog)
ON_WM_SIZE()
ON_COMMAND(IDC_CLOSE, OnLeave)
ON_COMMAND(IDC_PLAY, OnPlay)
ON_COMMAND(IDC_CAPTURE, OnCapture)
ON_COMMAND(IDC_FULLSCREEN, OnFullscreen)
ON_COMMAND(IDC_SWITCH, OnSwitch)
ON_COMMAND(IDC_SET, OnSet)
ON_COMMAND(IDC_EXIT, OnLeave)
ON_COMMAND_RANGE(IDC_CHANNEL_FIRST, IDC_CHANNEL_LAST, OnChannel)
ON_COMMAND_RANGE(IDC_PTZ_LEFT, IDC_PTZ_FOCUS_SUB, OnPtz)
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
// Shadows the base's entry: here a setting change turns the display back
// and leaves the task bar alone.
ON_WM_SETTINGCHANGE()
ON_MESSAGE(WM_LINK_REPORT, OnLinkReport)
END_MESSAGE_MAP()

CKalvonDlg::CKalvonDlg(CWnd* pParent) : CSkinDialog(IDD_MAIN_PORTRAIT, pParent) {
    m_hIcon = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDI_KALVON));
}

CKalvonDlg::~CKalvonDlg() {
    // The receive thread hands frames to the video window: it ends before
    // the video window goes.
    if (m_pServerLink != nullptr) {
        CloseServerLink();
    }
    for (CSkinButton*& button : m_pButtons) {
        delete button;
        button = nullptr;
    }
    for (CSkinButton*& button : m_pChannelButtons) {
        delete button;
        button = nullptr;
    }
    delete m_pStatusText;
    m_pStatusText = nullptr;
    delete m_pVideo;
    m_pVideo = nullptr;
    m_channelRects.RemoveAll();
}

void CKalvonDlg::DoDataExchange(CDataExchange*) {}

BOOL CKalvonDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    DetectLanguage();
    if (auto* app = dynamic_cast<CKalvonApp*>(AfxGetApp())) {
        app->m_setText.LoadTexts();
    }
    LoadSettings();
    SendMessageW(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    // Blocks for up to 30 s; without a network the viewer starts all the
    // same and Play can still connect later.
    if (!EstablishInternetConnection()) {
        AfxMessageBox(L"Create network connect failed", MB_OK, 0);
    }
    SHFullScreen(m_hWnd, SHFS_HIDETASKBAR);
    SetWindowPos(&wndNoTopMost, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                 SWP_SHOWWINDOW);
    HideShellBars();
    CreateTitleBar();
    CreateControls();
    return TRUE;
}

void CKalvonDlg::UpdatePlayButton(BOOL bConnected) {
    CSkinButton* play = m_pButtons[0];
    if (play == nullptr) {
        return;
    }
    play->SetBitmap(bConnected ? IDB_PAUSE : IDB_PLAY);
    play->InvalidateRect(nullptr, TRUE);
}

void CKalvonDlg::OnSize(UINT, int, int) {}

void CKalvonDlg::OnSettingChange(UINT, LPCTSTR) {
    DEVMODE mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_DISPLAYORIENTATION;
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr);
    if (mode.dmDisplayOrientation != DMDO_0) {
        mode.dmSize = sizeof mode;
        mode.dmFields = DM_DISPLAYORIENTATION;
        mode.dmDisplayOrientation = DMDO_0;
        ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr);
    }
}

void CKalvonDlg::LoadSettings() {
    m_strServerAddress = ReadConfigString(L"server", L"server_address");
    m_strServerPort = ReadConfigString(L"server", L"server_port");
    m_strServerUser = ReadConfigString(L"server", L"server_username");
    m_strServerPassword = UnprotectPassword(ReadConfigString(L"server", L"server_password"));
    m_nCurChannel = TextNumber(ReadConfigString(L"server", L"server_channel"));
}

void CKalvonDlg::SaveSettings() {
    WriteConfigString(L"server", L"server_address", m_strServerAddress);
    WriteConfigString(L"server", L"server_port", m_strServerPort);
    WriteConfigString(L"server", L"server_username", m_strServerUser);
    WriteConfigString(L"server", L"server_password", ProtectPassword(m_strServerPassword));
    CString channel;
    channel.Format(L"%d", m_nCurChannel);
    WriteConfigString(L"server", L"server_channel", channel);
}

// What the video window reaches of its owner (video/video_owner.h).
BOOL VideoOwnerIsFullScreen(const CKalvonDlg* pOwner) {
    return pOwner->m_bFullScreen;
}

void VideoOwnerOnFullscreen(CKalvonDlg* pOwner) {
    pOwner->OnFullscreen();
}
