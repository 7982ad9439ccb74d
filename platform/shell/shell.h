// The shell component (platform/shell): the handheld's shell (the task bar
// with captions and the OK button, the menu bar, the input panel's button),
// the screen's metrics, full-screen requests, the display's orientation,
// the connection manager (connection_manager.h) and files dropped from the
// desktop (drop_files.h). Stands on window and gdi.
//
// The handheld's shell and screen: system metrics, the task bar, the menu
// bar and the input-panel button, full-screen requests and the display
// orientation.
//
// The shell's bars are windows of the layer (top-level, above every
// program window): the task bar across the top of the screen shows the
// active window's caption, the start icon at its left and, for a window
// with WS_EX_CAPTIONOKBTN, an OK button at its right that sends that window
// IDOK; the menu bar across the bottom (found by SHFindMenuBar) holds the
// input-panel button (window class "MS_SIPBUTTON"). SHFullScreen hides and
// shows them. A program built for the desktop has no such shell: its
// dialog's caption is the desktop window's title.
#pragma once

#include "platform/base/win_types.h"
#include "platform/window/messages.h"

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXSMICON 49
#define SM_CYSMICON 50
int GetSystemMetrics(int nIndex);

#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020
BOOL SHFullScreen(HWND hwndRequester, DWORD dwState);
// The menu bar of a top-level window, or NULL.
HWND SHFindMenuBar(HWND hwnd);
BOOL SHInitExtraControls();

// Display settings: only the orientation is offered.
#define DM_DISPLAYORIENTATION 0x00800000L
#define DMDO_0 0
#define DMDO_90 1
#define DMDO_180 2
#define DMDO_270 4
#define CDS_TEST 0x00000002
#define CDS_RESET 0x40000000
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// The display mode record in the handheld's layout (192 bytes; names are
// UTF-16 there).
struct DEVMODEW {
    char16_t dmDeviceName[CCHDEVICENAME];
    WORD dmRecordVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    SHORT dmPaperLength;
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    char16_t dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmDisplayOrientation;
};
static_assert(sizeof(DEVMODEW) == 192, "the handheld's display mode record");
using DEVMODE = DEVMODEW;
using LPDEVMODE = DEVMODEW*;

// With CDS_TEST: reads the current orientation into the record. Otherwise
// sets the orientation given (dmFields DM_DISPLAYORIENTATION) and tells
// every top-level window with WM_SETTINGCHANGE.
LONG ChangeDisplaySettingsEx(LPCWSTR lpszDeviceName, LPDEVMODE lpDevMode, HWND hwnd, DWORD dwflags,
                             LPVOID lParam);

namespace plat {
// The shell's windows (NULL on the desktop).
HWND TaskBarWindow();
HWND MenuBarWindow();
// The task bar's OK button, screen coordinates (empty when not shown).
RECT CaptionOkButtonRect();
// The current display orientation (DMDO_ value).
int DisplayOrientation();
// Height of the shell's bars: 26 pixels at 96 dots per inch.
int ShellBarHeight();
}  // namespace plat
