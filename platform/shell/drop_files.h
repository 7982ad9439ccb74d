// Files dropped on a window from the desktop.
//
// A window with WS_EX_ACCEPTFILES (or DragAcceptFiles) gets one
// WM_DROPFILES per drop, however many files it carries, with a drop handle
// in wParam: the window under the point of the drop, or the first of its
// parents that accepts files; when the point is not known, the active
// window or a parent of it. A window that is disabled (under a modal
// dialog) gets none. The handle names the drop until DragFinish; paths
// come in the 8-bit (ANSI code page) or wide form, with the platform's
// separator '/'. User-interface thread only.
#pragma once

#include "platform/window/messages.h"

// iFile 0xFFFFFFFF: the number of files. Otherwise file iFile's path into
// lpszFile of cch units, cut to fit and terminated; the units copied, or,
// without a buffer, the path's length. 0 for no such file or drop.
UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
// Where the files were let go, in the window's client area; FALSE when
// that was outside it or is not known.
BOOL DragQueryPoint(HDROP hDrop, POINT* ppt);
void DragFinish(HDROP hDrop);
