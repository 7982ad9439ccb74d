// What the video window needs of the main dialog that owns it.
//
// CVideoAtom holds its owner as a CKalvonDlg pointer, and its tap rule reads
// the dialog's full-screen flag and calls the dialog's full-screen command.
// video/ stands below viewer/, so the window reaches the dialog through
// these two functions only. The viewer defines them in the source file of
// CKalvonDlg (so that they are linked wherever the dialog is); the video
// window's tests define them over a test owner of their own.
//
// Both run on the user-interface thread, from CVideoAtom's
// PreTranslateMessage; the owner is never null there.
#pragma once

#include "platform/base/win_types.h"

class CKalvonDlg;

// CKalvonDlg::m_bFullScreen of the owner.
BOOL VideoOwnerIsFullScreen(const CKalvonDlg* pOwner);

// CKalvonDlg::OnFullscreen of the owner, which toggles the full-screen view.
void VideoOwnerOnFullscreen(CKalvonDlg* pOwner);
