// The main dialog's identifiers: its template, its controls, its timers
// and the private message of the server link's reports.
#pragma once

#include "platform/window/messages.h"

inline constexpr UINT IDD_MAIN_PORTRAIT = 102;

// Controls. The bar and the camera grid send their own id as the command.
inline constexpr UINT IDC_CLOSE = 201;
inline constexpr UINT IDC_TITLE = 202;
inline constexpr UINT IDC_PLAY = 203;
inline constexpr UINT IDC_CAPTURE = 204;
inline constexpr UINT IDC_FULLSCREEN = 205;
inline constexpr UINT IDC_SWITCH = 206;
inline constexpr UINT IDC_SET = 207;
inline constexpr UINT IDC_EXIT = 208;
inline constexpr UINT IDC_PTZ_LEFT = 209;
inline constexpr UINT IDC_PTZ_RIGHT = 210;
inline constexpr UINT IDC_PTZ_UP = 211;
inline constexpr UINT IDC_PTZ_DOWN = 212;
inline constexpr UINT IDC_PTZ_ZOOM_IN = 213;
inline constexpr UINT IDC_PTZ_ZOOM_OUT = 214;
inline constexpr UINT IDC_PTZ_IRIS_ADD = 215;
inline constexpr UINT IDC_PTZ_IRIS_SUB = 216;
inline constexpr UINT IDC_PTZ_FOCUS_ADD = 217;
inline constexpr UINT IDC_PTZ_FOCUS_SUB = 218;
inline constexpr UINT IDC_STATUS = 235;
inline constexpr UINT IDC_VIDEO = 236;
// Channel button k (0-based channel) has the id IDC_CHANNEL_FIRST + k.
inline constexpr UINT IDC_CHANNEL_FIRST = 1219;
inline constexpr UINT IDC_CHANNEL_LAST = 1250;

// One-shot timers of the dialog's own window.
inline constexpr UINT_PTR IDT_STATUS_RESTORE = 1000;  // 400 ms
inline constexpr UINT_PTR IDT_LOGIN_TIMEOUT = 2000;   // 10000 ms
inline constexpr UINT_PTR IDT_VIDEO_WATCHDOG = 4000;  // 5000 ms

// Posted by the server link's receive thread to the dialog's window.
inline constexpr UINT WM_LINK_REPORT = WM_APP + 1;
