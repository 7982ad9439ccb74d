// The main dialog's server link: connecting and logging in, the link's
// reports and the three one-shot timers.
//
// Whether a connection is wanted is recorded only in the Play button's
// bitmap: IDB_PLAY (a press connects) or IDB_PAUSE (a press disconnects).
// The watchdogs act through presses of Play.
//
// The link reports on its receive thread. There, only a frame goes
// straight on (to the video window's queue); every report is put in
// m_linkReports with the serial number of the link that made it, and a
// message without payload wakes the user-interface thread, which handles
// the reports in order. A report whose link is no longer the current one
// (closed, replaced, or replaced by the reconnect that it asked for) is
// dropped unhandled.
#include <new>

#include "platform/base/debug_output.h"
#include "serverlink/server_link.h"
#include "video/video_atom.h"
#include "viewer/history_text.h"
#include "viewer/kalvon_dlg.h"
#include "viewer/kalvon_resources.h"
#include "viewer/stream_info_text.h"

namespace {

constexpr UINT kLoginTimeoutMs = 10000;
constexpr UINT kVideoWatchdogMs = 5000;

void ShowWaitCursor() {
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

void RemoveWaitCursor() {
    SetCursor(nullptr);
}

}  // namespace

int CKalvonDlg::ServerPortNumber() const {
    return TextNumber(m_strServerPort);
}

void CKalvonDlg::CloseServerLink() {
    // Disconnect waits for the receive thread: after it, nothing reports
    // under the serial number any more, and a report still queued from it
    // no longer matches.
    m_pServerLink->Disconnect();
    delete m_pServerLink;
    m_pServerLink = nullptr;
    m_nLinkSerial.store(0);
}

BOOL CKalvonDlg::ConnectServer(const CString& strAddress, int nPort, int nChannel,
                               const CString& strUser, const CString& strPassword) {
    m_bVideoReceived = FALSE;
    if (m_pServerLink != nullptr) {
        CloseServerLink();
    }
    m_nCurChannel = nChannel;
    m_pServerLink = new (std::nothrow) CServerLink(this);
    if (m_pServerLink == nullptr) {
        return FALSE;
    }
    // Set before Connect starts the receive thread, which stamps it on
    // every report; never 0, which stands for "no link".
    if (++m_nLastLinkSerial == 0) {
        ++m_nLastLinkSerial;
    }
    m_nLinkSerial.store(m_nLastLinkSerial);

    SetStatusText(GetLangString(L"connect_begin"));
    ShowWaitCursor();
    // The user-interface thread waits here for the TCP connection.
    if (!m_pServerLink->Connect(strAddress, nPort)) {
        // The unconnected link stays until the next attempt or disconnection.
        RemoveWaitCursor();
        SetStatusText(GetLangString(L"connect_failed"));
        return FALSE;
    }
    KillTimer(IDT_LOGIN_TIMEOUT);
    SetTimer(IDT_LOGIN_TIMEOUT, kLoginTimeoutMs);
    SetStatusText(GetLangString(L"login_server"));
    m_pServerLink->Login(strUser, strPassword, nChannel, m_nLoginMode);
    RemoveWaitCursor();
    return TRUE;
}

void CKalvonDlg::DisconnectServer() {
    ShowWaitCursor();
    m_bVideoReceived = FALSE;
    if (m_pServerLink != nullptr) {
        CloseServerLink();
        SetStatusText(GetLangString(L"connect_break"));
    }
    // Frames the closed link queued go here, after its receive thread ended.
    if (m_pVideo != nullptr) {
        m_pVideo->StopVideo();
    }
    // The login watchdog keeps running: its expiry presses Play again.
    KillTimer(IDT_VIDEO_WATCHDOG);
    RemoveWaitCursor();
}

void CKalvonDlg::SetStatusText(const CString& strText) {
    if (m_pStatusText != nullptr) {
        m_pStatusText->SetWindowText(strText);
    }
}

void CKalvonDlg::OnPlay() {
    OutputDebugStringW(L"Play\n");
    CSkinButton* play = m_pButtons[0];
    // Without a Play button there is no bitmap to go by: a link standing
    // counts as a connection wanted.
    const bool bWanted = play != nullptr ? play->m_nBitmapID != static_cast<int>(IDB_PLAY)
                                         : m_pServerLink != nullptr;
    if (bWanted) {
        UpdatePlayButton(FALSE);
        DisconnectServer();
        return;
    }
    if (m_strServerAddress.IsEmpty() || m_strServerPort.IsEmpty()) {
        return;
    }
    if (ConnectServer(m_strServerAddress, ServerPortNumber(), m_nCurChannel, m_strServerUser,
                      m_strServerPassword)) {
        UpdatePlayButton(TRUE);
    }
}

void CKalvonDlg::ReconnectServer() {
    // Unlike Play, no test for an empty address or port.
    DisconnectServer();
    UpdatePlayButton(ConnectServer(m_strServerAddress, ServerPortNumber(), m_nCurChannel,
                                   m_strServerUser, m_strServerPassword));
}

void CKalvonDlg::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
        case IDT_STATUS_RESTORE:
            KillTimer(IDT_STATUS_RESTORE);
            // Ends the camera's movement of the last camera command.
            if (m_pServerLink != nullptr) {
                m_pServerLink->SendPtzCommand(m_nCurChannel, PTZ_STOP);
            }
            SetStatusText(
                StreamInfoText(m_nCurChannel, m_lastStreamInfo, StreamInfoForm::kRestored));
            break;
        case IDT_LOGIN_TIMEOUT:
            KillTimer(IDT_LOGIN_TIMEOUT);
            OnPlay();
            SetStatusText(GetLangString(L"connect_timeout"));
            break;
        case IDT_VIDEO_WATCHDOG:
            // With a connection wanted: disconnect, and connect again.
            KillTimer(IDT_VIDEO_WATCHDOG);
            OnPlay();
            OnPlay();
            break;
        default:
            break;
    }
}

// The receive thread's side. None of these touches the dialog's members,
// windows or timers; m_pVideo was set before any link existed and stays
// until the link is gone.

void CKalvonDlg::OnStatus(int code) {
    LinkReport report;
    report.kind = LinkReport::Kind::Status;
    report.code = code;
    PostLinkReport(report);
}

void CKalvonDlg::OnDeviceInfo(DeviceInfo info) {
    LinkReport report;
    report.kind = LinkReport::Kind::DeviceInfo;
    report.device = info;
    PostLinkReport(report);
}

void CKalvonDlg::OnStreamFormat(StreamFormatInfo info) {
    LinkReport report;
    report.kind = LinkReport::Kind::StreamFormat;
    report.format = info;
    PostLinkReport(report);
}

void CKalvonDlg::OnVideoData(int reserved0, const void* data, int length, int reserved1,
                             int reserved2, int keyFrame) {
    // The bytes are the link's and valid only during this call: the video
    // window copies them, whatever becomes of the report.
    if (m_pVideo != nullptr) {
        m_pVideo->AddFrame(reserved0, static_cast<const BYTE*>(data), length, reserved1, reserved2,
                           keyFrame);
    }
    LinkReport report;
    report.kind = LinkReport::Kind::VideoFrame;
    report.keyFrame = keyFrame;
    report.length = length;
    PostLinkReport(report);
}

void CKalvonDlg::PostLinkReport(LinkReport report) {
    report.serial = m_nLinkSerial.load();
    m_linkReports.Push(report);
    // Never waits. When the window is gone the message is dropped and the
    // report stays in the queue until the dialog goes.
    PostMessage(WM_LINK_REPORT);
}

// The user-interface thread's side.

LRESULT CKalvonDlg::OnLinkReport(WPARAM, LPARAM) {
    // Every report waiting is handled here, one at a time and in order;
    // the messages of reports already handled find the queue empty.
    LinkReport report;
    while (m_linkReports.Pop(&report)) {
        if (report.serial == 0 || report.serial != m_nLinkSerial.load()) {
            continue;
        }
        switch (report.kind) {
            case LinkReport::Kind::Status:
                HandleStatus(report.code);
                break;
            case LinkReport::Kind::DeviceInfo:
                HandleDeviceInfo(report.device);
                break;
            case LinkReport::Kind::StreamFormat:
                HandleStreamFormat(report.format);
                break;
            case LinkReport::Kind::VideoFrame:
                HandleVideoFrame(report.keyFrame, report.length);
                break;
        }
    }
    return 0;
}

void CKalvonDlg::HandleStatus(int code) {
    KillTimer(IDT_LOGIN_TIMEOUT);
    switch (code) {
        case STATUS_LOGIN_SUCCEED:
            SetStatusText(GetLangString(L"login_succeed"));
            UpdatePlayButton(TRUE);
            break;
        case STATUS_LOGIN_FAIL:
            // The refused link stays open until the next attempt.
            SetStatusText(GetLangString(L"login_fail"));
            UpdatePlayButton(FALSE);
            break;
        case STATUS_OLD_PROTOCOL:
            // The reconnect replaces this link, so whatever else it
            // reported is dropped.
            m_nLoginMode = LOGIN_MODE_V37;
            ReconnectServer();
            break;
        case STATUS_NEW_PROTOCOL:
            m_nLoginMode = LOGIN_MODE_V5;
            ReconnectServer();
            break;
        default:
            break;
    }
}

void CKalvonDlg::HandleDeviceInfo(const DeviceInfo& info) {
    m_nChannelCount = info.channelCount;
    // Hides the buttons of channels the server does not have; shows none.
    for (int i = m_nChannelCount; i < 32; ++i) {
        if (m_pChannelButtons[i] != nullptr) {
            m_pChannelButtons[i]->ShowWindow(SW_HIDE);
        }
    }
}

void CKalvonDlg::HandleStreamFormat(const StreamFormatInfo& info) {
    m_lastStreamInfo = info;
    if (m_pVideo != nullptr) {
        m_pVideo->StartVideo(m_lastStreamInfo);
    }
    const CString text = StreamInfoText(m_nCurChannel, m_lastStreamInfo, StreamInfoForm::kArrived);
    SetStatusText(text);
    OutputDebugStringW(text);
}

void CKalvonDlg::HandleVideoFrame(int keyFrame, int length) {
    plat::DebugPrintfW(L"CH=%d,%d--%d", m_nCurChannel + 1, keyFrame, length);
    m_bVideoReceived = TRUE;
    KillTimer(IDT_VIDEO_WATCHDOG);
    SetTimer(IDT_VIDEO_WATCHDOG, kVideoWatchdogMs);
}
