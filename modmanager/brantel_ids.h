// The module manager's identifiers: its dialog template, menu, controls and
// the commands of the list's right-click menu.
#pragma once

#include "platform/base/win_types.h"

inline constexpr UINT IDD_BRANTEL_DIALOG = 102;
inline constexpr UINT IDR_POPUP_MENU = 129;

// Controls of the dialog, in tab order.
inline constexpr UINT IDC_MODULE_LIST = 1000;
inline constexpr UINT IDC_SYNCHRONIZE = 1006;
inline constexpr UINT IDC_EXPORT = 1007;
inline constexpr UINT IDC_UNINSTALL = 1008;
inline constexpr UINT IDC_ADD_COD = 1009;
inline constexpr UINT IDC_INSTALL = 1010;
inline constexpr UINT IDC_SNAPSHOT = 1013;
inline constexpr UINT IDC_PASSWORD = 1015;
inline constexpr UINT IDC_INSTALLED_SIZE = 1012;

// Commands of the right-click menu.
inline constexpr UINT ID_SHOW_INSTALLED = 32771;
inline constexpr UINT ID_SHOW_UNINSTALLED = 32772;
inline constexpr UINT ID_CHECK_ALL = 32773;
inline constexpr UINT ID_UNCHECK_ALL = 32774;
inline constexpr UINT ID_INVERT_CHECK_SELECTION = 32775;
inline constexpr UINT ID_SHOW_SYSTEM_MODULE = 32776;
inline constexpr UINT ID_CHECK_SELECTION = 32777;
inline constexpr UINT ID_UNCHECK_SELECTION = 32778;
inline constexpr UINT ID_INVERT_CHECK_ALL = 32779;
inline constexpr UINT ID_COPY_ALL_CONTENT = 32780;
