// CBrantelDlg: the module manager's one window, a modal dialog with the
// module list, the five device buttons, Add COD, the password field and the
// installed-size label. Its modal loop is the program's message loop.
//
// The dialog owns the module records (m_modules, in name order, and the
// installed total) and rebuilds the list view from them (RefreshModuleList)
// after every change of the records or the filters. The device operations
// and the list commands read the rows back from the list view: a row is
// marked when its check box is set, and its state is its "Installed" text.
//
// Sources: brantel_dlg.cpp (the template, start-up, adding .cod files, the
// rebuild), brantel_dlg_device.cpp (the device operations and the folder
// browser), brantel_dlg_list.cpp (the right-click menu, the filters, the
// check commands, the column sort and the copy).
//
// Everything runs on the user-interface thread; a running tool blocks the
// dialog until it ends.
#pragma once

#include <vector>

#include "modmanager/brantel_ids.h"
#include "modmanager/module_info.h"
#include "platform/app/dialog.h"
#include "platform/base/cstring.h"
#include "platform/controls/edit.h"
#include "platform/controls/file_dialog.h"
#include "platform/controls/folder_browser.h"
#include "platform/controls/list_view.h"
#include "platform/controls/static_ctrl.h"

// Set the first time the Synchronize password warning is about to show,
// whatever the answer: the warning comes at most once per run.
extern BOOL g_bPasswordWarned;

class CBrantelDlg : public CDialog {
public:
    explicit CBrantelDlg(CWnd* pParent = nullptr);
    // Gives back the right-click menu.
    ~CBrantelDlg() override;

    // Rebuilds the rows from the records the filters show, in record
    // order; every check mark and selection goes, and the sort state is
    // reset.
    void RefreshModuleList();

    CEdit m_editPassword;
    CStatic m_staticInstalledSize;
    CListCtrl m_listModules;
    HICON m_hIcon;
    CString m_strAppDir;
    CString m_strJavaLoaderPath;
    CString m_strExportDir;
    CString m_strSnapshotDir;
    HMENU m_hPopupMenu = nullptr;
    BOOL m_bShowInstalled = TRUE;
    BOOL m_bShowUninstalled = TRUE;
    BOOL m_bShowSystem = FALSE;
    DWORD m_dwInstalledSize = 0;
    ModuleArray m_modules;
    int m_nSortColumn = -1;
    BOOL m_bSortAscending = TRUE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnAddCod();
    void OnDropFiles(HDROP hDropInfo);

    // Device operations (brantel_dlg_device.cpp).
    void OnSynchronize();
    void OnInstall();
    void OnUninstall();
    void OnExport();
    void OnSnapshot();

    // List commands (brantel_dlg_list.cpp).
    void OnRclickModuleList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnColumnclickModuleList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnShowInstalled();
    void OnShowUninstalled();
    void OnShowSystemModule();
    void OnCheckAll();
    void OnUncheckAll();
    void OnInvertCheckAll();
    void OnCheckSelection();
    void OnUncheckSelection();
    void OnInvertCheckSelection();
    void OnCopyAllContent();

    DECLARE_MESSAGE_MAP()

private:
    // The module names of the marked rows whose "Installed" text is
    // exactly state ("Yes" or "No"), in the list's current order.
    std::vector<CString> MarkedRowNames(LPCSTR state) const;
    // The head of a command line and the password option; false when the
    // password is refused and the operation must end. given tells whether
    // a password was entered.
    BOOL StartCommandLine(CString& commandLine, BOOL* given = nullptr);
    void ShowInstalledSize();
    // The check commands: set, clear or invert each row concerned.
    enum class CheckAction { Set, Clear, Invert };
    void ApplyCheck(int row, CheckAction action);
    void CheckAllRows(CheckAction action);
    void CheckSelectedRows(CheckAction action);
};

// Sorts the list's rows by a column's texts as they stand when the sort
// begins; check marks and selection move with their rows.
void SortListCtrl(CListCtrl& list, int nColumn, BOOL bAscending, BOOL bNumeric);

// Puts 8-bit text on the clipboard as CF_TEXT; nothing happens when the
// clipboard cannot be opened.
void CopyTextToClipboard(const CString& strText);

// The shell's folder browser with strFolder pre-selected. On OK strFolder
// becomes the chosen folder, ending in its separator, and the result is
// TRUE; on cancel (or a choice with no file-system path) FALSE and
// strFolder keeps its preset form.
BOOL BrowseForFolder(CWnd* pOwner, LPCSTR lpszTitle, CString& strFolder);
int BrowseFolderCallback(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);
