// The controls component (platform/controls): the standard controls of
// the window classes "BUTTON" (push and owner-drawn buttons), "STATIC"
// (labels), "EDIT" (single-line fields), "COMBOBOX" (drop-down boxes and
// lists), "SysListView32" (the list view's report, CListCtrl) and
// "SysHeader32" (its header, CHeaderCtrl), made by Create or from a dialog
// template's items, menus made from menu templates and tracked as popups
// (menu.h), the open-file dialog (file_dialog.h: GetOpenFileName,
// CFileDialog) and the folder browser (folder_browser.h: SHBrowseForFolder),
// and message boxes (MessageBox, AfxMessageBox). Each
// draws itself on PaintedWindow; control_paint.h holds what they share
// when they paint.
// Stands on app (the message box is a dialog), window, gdi, shell,
// resources and base. This header includes all of them.
#pragma once

#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/file_dialog.h"
#include "platform/controls/folder_browser.h"
#include "platform/controls/header_ctrl.h"
#include "platform/controls/list_view.h"
#include "platform/controls/menu.h"
#include "platform/controls/message_box.h"
#include "platform/controls/static_ctrl.h"
