// The main dialog's commands: leaving, capture, the camera grid, the
// channel buttons and their pages, the full-screen view and the settings
// dialog. Not built yet: every command does nothing.
#include "viewer/kalvon_dlg.h"

void CKalvonDlg::OnLeave() {}

void CKalvonDlg::OnCapture() {}

void CKalvonDlg::OnPtz(UINT) {}

void CKalvonDlg::OnChannel(UINT) {}

void CKalvonDlg::ShowFirstChannelPage() {}

void CKalvonDlg::OnSwitch() {}

void CKalvonDlg::OnFullscreen() {}

void CKalvonDlg::OnLButtonDown(UINT, CPoint) {}

void CKalvonDlg::OnSet() {}
