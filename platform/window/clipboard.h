// The clipboard: text handed to the desktop's own clipboard through the
// presenter (the SDL presenter's is the desktop's, the headless one keeps
// it for the tests).
//
// OpenClipboard ... EmptyClipboard, SetClipboardData(CF_TEXT, block) ...
// CloseClipboard: the block (global_memory.h) holds 8-bit text in the ANSI
// code page, up to its first zero byte; the desktop gets it in UTF-8.
// The clipboard takes the block over (and frees it when it is emptied or
// given another); a block it refuses stays the caller's. Only one opening
// at a time: a second OpenClipboard fails until CloseClipboard. Only text
// (CF_TEXT) is offered. User-interface thread only.
#pragma once

#include "platform/base/global_memory.h"
#include "platform/window/messages.h"

#define CF_TEXT 1

BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
// Empties the clipboard, the desktop's too. Needs the clipboard open.
BOOL EmptyClipboard();
// The block taken, or NULL (clipboard not open, another format, no block).
HGLOBAL SetClipboardData(UINT uFormat, HGLOBAL hMem);
