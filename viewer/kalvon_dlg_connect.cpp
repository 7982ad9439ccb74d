// The main dialog's server link: connecting and logging in, the link's
// reports and the three timers. Not built yet: every operation does
// nothing.
#include "viewer/kalvon_dlg.h"

BOOL CKalvonDlg::ConnectServer(const CString&, int, int, const CString&, const CString&) {
    return FALSE;
}

void CKalvonDlg::DisconnectServer() {}

void CKalvonDlg::SetStatusText(const CString&) {}

void CKalvonDlg::OnPlay() {}

void CKalvonDlg::OnTimer(UINT_PTR) {}

void CKalvonDlg::OnStatus(int) {}

void CKalvonDlg::OnDeviceInfo(DeviceInfo) {}

void CKalvonDlg::OnStreamFormat(StreamFormatInfo) {}

void CKalvonDlg::OnVideoData(int, const void*, int, int, int, int) {}

LRESULT CKalvonDlg::OnLinkReport(WPARAM, LPARAM) {
    return 0;
}
