// The main dialog's commands: leaving, capture, the camera grid, the
// channel buttons and their pages, the full-screen view and the settings
// dialog. All run on the user-interface thread; the leave question and the
// settings dialog run nested loops, in which the link's reports and the
// timers go on being handled.
#include "platform/base/debug_output.h"
#include "platform/controls/message_box.h"
#include "platform/shell/shell.h"
#include "serverlink/server_link.h"
#include "video/video_atom.h"
#include "viewer/kalvon_dlg.h"
#include "viewer/set_dialog.h"

namespace {

constexpr UINT kStatusRestoreMs = 400;
constexpr int kChannelButtons = 32;
constexpr int kChannelPages = 8;
constexpr int kChannelsPerPage = 4;

struct PtzButton {
    UINT id;
    const wchar_t* key;  // of the text shown in the status strip
    int code;
};

constexpr PtzButton kPtzButtons[] = {
    {IDC_PTZ_LEFT, L"ptz_left", PTZ_LEFT},
    {IDC_PTZ_RIGHT, L"ptz_right", PTZ_RIGHT},
    {IDC_PTZ_UP, L"ptz_up", PTZ_UP},
    {IDC_PTZ_DOWN, L"ptz_down", PTZ_DOWN},
    {IDC_PTZ_ZOOM_IN, L"ptz_zoom_in", PTZ_ZOOM_IN},
    {IDC_PTZ_ZOOM_OUT, L"ptz_zoom_out", PTZ_ZOOM_OUT},
    {IDC_PTZ_IRIS_ADD, L"ptz_iris_add", PTZ_IRIS_ADD},
    {IDC_PTZ_IRIS_SUB, L"ptz_iris_sub", PTZ_IRIS_SUB},
    {IDC_PTZ_FOCUS_ADD, L"ptz_focus_add", PTZ_FOCUS_ADD},
    {IDC_PTZ_FOCUS_SUB, L"ptz_focus_sub", PTZ_FOCUS_SUB},
};

void Show(CWnd* control, int nCmdShow) {
    if (control != nullptr) {
        control->ShowWindow(nCmdShow);
    }
}

}  // namespace

void CKalvonDlg::OnLeave() {
    const CString text = GetLangString(L"leave_text");
    const CString caption = GetLangString(L"leave_alert");
    if (MessageBoxW(m_hWnd, text, caption, MB_YESNO | MB_ICONINFORMATION) != IDYES) {
        return;
    }
    SaveSettings();
    // The receive thread ends and the video window stops before the dialog
    // goes.
    DisconnectServer();
    EndDialog(IDOK);
}

void CKalvonDlg::OnCapture() {
    OutputDebugStringW(L"Capture\n");
    if (m_pVideo == nullptr || !m_bVideoReceived) {
        return;
    }
    // Shown at once; the decode thread writes the file from its next
    // picture, and the restore timer brings the stream information back.
    m_pVideo->RequestSnapshot();
    SetStatusText(GetLangString(L"capture_succeed"));
    SetTimer(IDT_STATUS_RESTORE, kStatusRestoreMs);
}

void CKalvonDlg::OnPtz(UINT nID) {
    plat::DebugPrintfW(L"%d\n", static_cast<int>(nID));
    const PtzButton* button = nullptr;
    for (const PtzButton& b : kPtzButtons) {
        if (b.id == nID) {
            button = &b;
        }
    }
    if (button == nullptr) {
        return;
    }
    SetStatusText(GetLangString(button->key));
    if (m_pServerLink == nullptr) {
        return;
    }
    // The camera moves until the restore timer sends the stop; a further
    // press within that time restarts it.
    m_pServerLink->SendPtzCommand(m_nCurChannel, PTZ_STOP);
    m_pServerLink->SendPtzCommand(m_nCurChannel, button->code);
    SetTimer(IDT_STATUS_RESTORE, kStatusRestoreMs);
}

void CKalvonDlg::OnChannel(UINT nID) {
    plat::DebugPrintfW(L"-------------------%d\n", static_cast<int>(nID));
    const int k = static_cast<int>(nID - IDC_CHANNEL_FIRST);
    if (k == m_nCurChannel || k >= m_nChannelCount) {
        return;
    }
    if (m_pVideo != nullptr) {
        m_pVideo->StopVideo();
    }
    if (m_pServerLink == nullptr) {
        return;
    }
    if (m_nLoginMode == LOGIN_MODE_V37) {
        // The link stays; the video starts again with the stream format
        // the server sends for the new channel.
        CString text = GetLangString(L"change_channel");
        text.AppendFormat(L" %d", k + 1);
        SetStatusText(text);
        m_pServerLink->SendChannelCommand(m_nCurChannel, k);
        m_nCurChannel = k;
        return;
    }
    // The newer login names its channel: log in again on the new one.
    m_nCurChannel = k;
    ReconnectServer();
}

void CKalvonDlg::ShowFirstChannelPage() {
    for (int p = 0; p < kChannelPages; ++p) {
        const int first = p * kChannelsPerPage;
        if (m_pChannelButtons[first] == nullptr) {
            continue;
        }
        for (int i = first; i < first + kChannelsPerPage; ++i) {
            Show(m_pChannelButtons[i], p == 0 ? SW_SHOW : SW_HIDE);
        }
    }
}

void CKalvonDlg::OnSwitch() {
    OutputDebugStringW(L"Switch\n");
    // The page shown is known only from the buttons' visibility.
    int page = -1;
    for (int p = 0; p < kChannelPages && page < 0; ++p) {
        CSkinButton* first = m_pChannelButtons[p * kChannelsPerPage];
        if (first != nullptr && first->IsWindowVisible()) {
            page = p;
        }
    }
    if (page < 0) {
        return;
    }
    auto showPage = [this](int p, int nCmdShow) {
        for (int i = p * kChannelsPerPage; i < (p + 1) * kChannelsPerPage; ++i) {
            if (i < m_nChannelCount) {
                Show(m_pChannelButtons[i], nCmdShow);
            }
        }
    };
    showPage(page, SW_HIDE);
    const int next =
        page + 1 < kChannelPages && (page + 1) * kChannelsPerPage < m_nChannelCount ? page + 1 : 0;
    showPage(next, SW_SHOW);
}

void CKalvonDlg::OnFullscreen() {
    OutputDebugStringW(L"Fullscreen\n");
    if (!m_bVideoReceived) {
        return;
    }
    const int cx = GetSystemMetrics(SM_CXSCREEN);
    const int cy = GetSystemMetrics(SM_CYSCREEN);
    const int nCmdShow = m_bFullScreen ? SW_SHOW : SW_HIDE;
    Show(m_pTitleBar, nCmdShow);
    Show(m_pTitleButton, nCmdShow);
    for (CSkinButton* button : m_pButtons) {
        Show(button, nCmdShow);
    }
    Show(m_pStatusText, nCmdShow);
    if (m_pStatusText != nullptr) {
        m_pStatusText->InvalidateRect(nullptr, TRUE);
    }

    if (!m_bFullScreen) {
        // One rectangle per channel button, an empty one for a button that
        // could not be made, so that each stays paired with its button by
        // index. The buttons keep their visibility and only leave the screen.
        m_channelRects.RemoveAll();
        for (CSkinButton* button : m_pChannelButtons) {
            CRect rc;
            if (button != nullptr) {
                button->GetWindowRect(&rc);
                button->MoveWindow(1000, 1000, 0, 0, TRUE);
            }
            m_channelRects.AddTail(rc);
        }
        SHFullScreen(m_hWnd, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
        MoveWindow(0, 0, cx, cy, TRUE);
        if (m_pVideo != nullptr) {
            m_pVideo->MoveWindow(0, 0, cx, cy, TRUE);
        }
        m_bFullScreen = TRUE;
        if (m_pVideo != nullptr) {
            m_pVideo->m_bFullScreen = TRUE;
        }
        return;
    }

    // The saved rectangles are screen coordinates; they serve as positions
    // in the dialog because it covers the screen from its top-left corner.
    POSITION pos = m_channelRects.GetHeadPosition();
    for (int i = 0; i < kChannelButtons && pos != nullptr; ++i) {
        const CRect& rc = m_channelRects.GetNext(pos);
        if (m_pChannelButtons[i] != nullptr) {
            m_pChannelButtons[i]->MoveWindow(rc.left, rc.top, rc.right - rc.left,
                                             rc.bottom - rc.top, TRUE);
        }
    }
    MoveWindow(0, 0, cx, cy, TRUE);
    if (m_pVideo != nullptr) {
        m_pVideo->MoveWindow(m_rcVideo.left, m_rcVideo.top, m_rcVideo.right - m_rcVideo.left,
                             m_rcVideo.bottom - m_rcVideo.top, TRUE);
    }
    m_bFullScreen = FALSE;
    if (m_pVideo != nullptr) {
        m_pVideo->m_bFullScreen = FALSE;
    }
    const CRect screen(0, 0, cx, cy);
    InvalidateRect(&screen, TRUE);
}

void CKalvonDlg::OnLButtonDown(UINT, CPoint) {
    // In the full-screen view a tap is the way back (once video has come).
    if (m_bFullScreen) {
        OnFullscreen();
    }
}

void CKalvonDlg::OnSet() {
    OutputDebugStringW(L"Set\n");
    CSetDialog dlg(nullptr);
    dlg.m_strAddress = m_strServerAddress;
    dlg.m_strPortNo = m_strServerPort;
    dlg.m_strUserId = m_strServerUser;
    dlg.m_strPwd = m_strServerPassword;
    // The channel last confirmed there, not the current one.
    dlg.m_nChannel = m_nSetDlgChannel;
    if (dlg.DoModal() != IDOK) {
        return;
    }
    m_nLoginMode = LOGIN_MODE_V5;
    m_strServerAddress = dlg.m_strAddress;
    m_strServerPort = dlg.m_strPortNo;
    m_strServerUser = dlg.m_strUserId;
    m_strServerPassword = dlg.m_strPwd;
    m_nSetDlgChannel = dlg.m_nChannel;
    // Also with unchanged values: a new connection on the confirmed channel.
    DisconnectServer();
    ShowFirstChannelPage();
    UpdatePlayButton(ConnectServer(m_strServerAddress, ServerPortNumber(), m_nSetDlgChannel,
                                   m_strServerUser, m_strServerPassword));
}
