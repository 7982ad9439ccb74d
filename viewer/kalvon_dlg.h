// CKalvonDlg: the viewer's main window, a modal dialog over the whole
// screen with the title strip, the video window, the status strip, the
// grid of camera and channel buttons and the command bar. Its modal loop is
// the program's message loop.
//
// The dialog owns every control it creates, the video window and the
// current server link. It makes all of them once, when it starts
// (OnInitDialog); only the full-screen view moves them afterwards.
//
// Sources: kalvon_dlg.cpp (the class, start-up, the settings of
// config.txt), kalvon_dlg_layout.cpp (where every control goes),
// kalvon_dlg_connect.cpp (the server link, its reports and the timers),
// kalvon_dlg_commands.cpp (the user's commands).
//
// Threads: everything runs on the user-interface thread except the four
// CServerNotify operations, which the link calls on its receive thread;
// they hand frames to the video window and post everything else to the
// dialog's window (WM_LINK_REPORT).
#pragma once

#include <atomic>

#include "platform/base/clist.h"
#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "serverlink/server_notify.h"
#include "viewer/kalvon_ids.h"
#include "viewer/link_report_queue.h"
#include "viewer/skin_button.h"
#include "viewer/skin_dialog.h"
#include "viewer/skin_static.h"

class CServerLink;
class CVideoAtom;

class CKalvonDlg : public CSkinDialog, public CServerNotify {
public:
    explicit CKalvonDlg(CWnd* pParent = nullptr);
    // Closes a link that is still open (its receive thread ends first),
    // then deletes the controls and the video window, whose decode thread
    // ends with it. Writes nothing to config.txt.
    ~CKalvonDlg() override;

    // The Play button shows IDB_PAUSE when connected, IDB_PLAY otherwise.
    void UpdatePlayButton(BOOL bConnected);

    // The five values of config.txt section "server": read once at start,
    // written only when the user confirms leaving.
    void LoadSettings();
    void SaveSettings();

    // The server link.
    BOOL ConnectServer(const CString& strAddress, int nPort, int nChannel, const CString& strUser,
                       const CString& strPassword);
    void DisconnectServer();
    void SetStatusText(const CString& strText);

    // Shows the first page of channel buttons and hides the others.
    void ShowFirstChannelPage();

    // Enters or leaves the full-screen view (also the video window's tap).
    void OnFullscreen();

    // CServerNotify, on the link's receive thread.
    void OnStatus(int code) override;
    void OnDeviceInfo(DeviceInfo info) override;
    void OnStreamFormat(StreamFormatInfo info) override;
    void OnVideoData(int reserved0, const void* data, int length, int reserved1, int reserved2,
                     int keyFrame) override;

    HICON m_hIcon = nullptr;
    // 0 to 5: the command bar; 6 to 15: the camera grid.
    CSkinButton* m_pButtons[16] = {};
    // Index k: channel k (0-based), command id IDC_CHANNEL_FIRST + k.
    CSkinButton* m_pChannelButtons[32] = {};
    CSkinStatic* m_pStatusText = nullptr;
    CVideoAtom* m_pVideo = nullptr;
    CServerLink* m_pServerLink = nullptr;
    // Channels of the server, until its device information says otherwise.
    int m_nChannelCount = 32;
    int m_nCurChannel = 0;  // 0-based
    CString m_strServerAddress;
    CString m_strServerPort;
    CString m_strServerUser;
    CString m_strServerPassword;  // clear text, in memory only
    // The channel last confirmed in the settings dialog (0-based).
    int m_nSetDlgChannel = 0;
    StreamFormatInfo m_lastStreamInfo{};
    // The video window's rectangle on the screen, taken when it was made.
    CRect m_rcVideo;
    BOOL m_bFullScreen = FALSE;
    BOOL m_bVideoReceived = FALSE;
    int m_nLoginMode = LOGIN_MODE_V5;
    // The channel buttons' rectangles while the full-screen view is on.
    CList<CRect, CRect&> m_channelRects{10};

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The title strip and its close button, then every other control, from
    // the client rectangle (kalvon_dlg_layout.cpp).
    void CreateTitleBar();
    void CreateControls();

    void OnSize(UINT nType, int cx, int cy);
    // Turns the display straight back to 0 degrees.
    void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);

    void OnPlay();
    void OnLeave();
    void OnCapture();
    void OnSwitch();
    void OnSet();
    void OnChannel(UINT nID);
    void OnPtz(UINT nID);
    void OnTimer(UINT_PTR nIDEvent);
    void OnLButtonDown(UINT nFlags, CPoint point);
    // A report the receive thread posted (WM_LINK_REPORT).
    LRESULT OnLinkReport(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // The connection's helpers (kalvon_dlg_connect.cpp).
    int ServerPortNumber() const;
    // Disconnects and deletes the current link; it reports no more.
    void CloseServerLink();
    // Disconnects and connects again with the current server and channel,
    // Play showing the outcome: when the server asks for the other login,
    // and for a channel change in the newer login.
    void ReconnectServer();
    // Receive thread: queues a report under the current link's serial
    // number and wakes the user-interface thread.
    void PostLinkReport(LinkReport report);
    void HandleStatus(int code);
    void HandleDeviceInfo(const DeviceInfo& info);
    void HandleStreamFormat(const StreamFormatInfo& info);
    void HandleVideoFrame(int keyFrame, int length);

    // The reports of the link on their way to this thread.
    LinkReportQueue m_linkReports;
    // The serial number of m_pServerLink, 0 while there is none. Written on
    // the user-interface thread only while no receive thread runs (a link
    // gets its number before Connect starts its thread, and loses it after
    // Disconnect has ended it); the receive thread stamps it on its reports.
    std::atomic<unsigned> m_nLinkSerial{0};
    unsigned m_nLastLinkSerial = 0;  // the number given last
};
