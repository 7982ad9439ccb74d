// The five device operations: each picks its rows from the list, asks what
// it must ask, builds one command line, runs the tool once and, for
// Synchronize, Install and Uninstall, brings the records, the rows and the
// installed-size label up to date. The tool's failures are never shown:
// a failed install or uninstall changes nothing, and a failed listing shows
// as an empty list.
#include <ctime>

#include "modmanager/brantel_dlg.h"
#include "modmanager/command_line.h"
#include "modmanager/dir_output.h"
#include "modmanager/tool_runner.h"
#include "platform/controls/message_box.h"
#include "platform/process/current_directory.h"
#include "platform/shell/shell.h"

BOOL g_bPasswordWarned = FALSE;

namespace {

const char kPasswordWarning[] =
    "The popup window will not return if you have set the unlocked password and do not enter "
    "it, but you can close it manually. Continue?";
const char kUninstallConfirmation[] =
    "Are you sure to uninstall the selected module(s) from your Blackberry?\n\n(This operation "
    "can uninstall the system module(s), be careful!)";
const char kInstallConfirmation[] =
    "Are you sure to install the selected module(s) to your Blackberry?";
const char kNothingToUninstall[] = "Please check the installed module(s) to uninstall.";
const char kNothingToInstall[] = "Please check the uninstalled module(s) to install.";
const char kNothingToExport[] = "Please check the installed module(s) to export.";
const char kSnapshotTaken[] = "Take the screen snapshot successfully.";
const char kExportFolderTitle[] = "Please select the export folder:";
const char kSnapshotFolderTitle[] = "Please select the output folder for screen snapshot:";

const UINT kConfirmation = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;

}  // namespace

std::vector<CString> CBrantelDlg::MarkedRowNames(LPCSTR state) const {
    std::vector<CString> names;
    const int count = m_listModules.GetItemCount();
    for (int row = 0; row < count; ++row) {
        if (m_listModules.GetCheck(row) == TRUE && m_listModules.GetItemText<char>(row, 3) == state)
            names.push_back(m_listModules.GetItemText<char>(row, 0));
    }
    return names;
}

BOOL CBrantelDlg::StartCommandLine(CString& commandLine, BOOL* given) {
    CString password;
    m_editPassword.GetWindowText(password);
    commandLine = ToolCommandHead(m_strJavaLoaderPath);
    const PasswordOption option = AppendPasswordOption(commandLine, password);
    if (given != nullptr)
        *given = option == PASSWORD_APPENDED;
    return option != PASSWORD_REFUSED;
}

void CBrantelDlg::OnSynchronize() {
    CString commandLine;
    BOOL passwordGiven = FALSE;
    if (!StartCommandLine(commandLine, &passwordGiven))
        return;
    if (!passwordGiven && !g_bPasswordWarned) {
        g_bPasswordWarned = TRUE;
        if (AfxMessageBox(kPasswordWarning, MB_YESNO | MB_ICONQUESTION) == IDNO)
            return;
    }
    AppendDirOperation(commandLine);
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    const CString output = RunAndCaptureOutput(commandLine, SW_SHOW);
    ParseDirOutput(output, m_modules, m_dwInstalledSize);
    RefreshModuleList();
    ShowInstalledSize();
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void CBrantelDlg::OnUninstall() {
    const std::vector<CString> marked = MarkedRowNames(kInstalledText);
    if (marked.empty()) {
        AfxMessageBox(kNothingToUninstall);
        return;
    }
    if (AfxMessageBox(kUninstallConfirmation, kConfirmation) == IDNO)
        return;
    CString commandLine;
    if (!StartCommandLine(commandLine))
        return;
    AppendEraseOperation(commandLine);
    // A name that cannot stand as one argument of the tool takes no part.
    std::vector<CString> erased;
    for (const CString& name : marked) {
        if (FindModule(m_modules, name) != nullptr && AppendModuleName(commandLine, name))
            erased.push_back(name);
    }
    if (RunProcess(commandLine) != 0)
        return;
    for (auto it = erased.rbegin(); it != erased.rend(); ++it)
        RemoveModule(m_modules, m_dwInstalledSize, *it);
    ShowInstalledSize();
    RefreshModuleList();
}

void CBrantelDlg::OnInstall() {
    const std::vector<CString> marked = MarkedRowNames(kWaitingText);
    if (marked.empty()) {
        AfxMessageBox(kNothingToInstall);
        return;
    }
    if (AfxMessageBox(kInstallConfirmation, kConfirmation) == IDNO)
        return;
    CString commandLine;
    if (!StartCommandLine(commandLine))
        return;
    AppendLoadOperation(commandLine);
    // Only the modules whose path went into the line can have been loaded.
    std::vector<CString> loaded;
    for (const CString& name : marked) {
        const ModuleInfo* record = FindUninstalledModule(m_modules, name);
        if (record != nullptr && AppendLoadPath(commandLine, *record))
            loaded.push_back(name);
    }
    if (RunProcess(commandLine) != 0)
        return;
    for (const CString& name : loaded)
        MarkModuleInstalled(m_modules, m_dwInstalledSize, name);
    ShowInstalledSize();
    RefreshModuleList();
}

void CBrantelDlg::OnExport() {
    const std::vector<CString> marked = MarkedRowNames(kInstalledText);
    if (marked.empty()) {
        AfxMessageBox(kNothingToExport);
        return;
    }
    if (!BrowseForFolder(this, kExportFolderTitle, m_strExportDir))
        return;
    CString commandLine;
    if (!StartCommandLine(commandLine))
        return;
    AppendSaveOperation(commandLine);
    for (const CString& name : marked)
        AppendModuleName(commandLine, name);
    // The tool saves into its current directory, which it takes from the
    // program's; it stays there for every later run of the tool.
    SetCurrentDirectoryA(m_strExportDir);
    RunProcess(commandLine);
}

void CBrantelDlg::OnSnapshot() {
    if (m_strSnapshotDir.IsEmpty() &&
        !BrowseForFolder(this, kSnapshotFolderTitle, m_strSnapshotDir))
        return;
    CString commandLine;
    if (!StartCommandLine(commandLine))
        return;
    if (!AppendScreenshotOperation(commandLine, m_strSnapshotDir, std::time(nullptr))) {
        // A folder that the quoted path cannot hold starts nothing, and so
        // reports nothing; the next snapshot asks for a folder again.
        m_strSnapshotDir.Empty();
        return;
    }
    RunProcess(commandLine);
    AfxMessageBox(kSnapshotTaken);
}

int BrowseFolderCallback(HWND hwnd, UINT uMsg, LPARAM, LPARAM lpData) {
    // Posted, not sent: the browser takes the selection once it is open.
    if (uMsg == BFFM_INITIALIZED)
        ::PostMessage(hwnd, BFFM_SETSELECTIONA, TRUE, lpData);
    return 0;
}

BOOL BrowseForFolder(CWnd* pOwner, LPCSTR lpszTitle, CString& strFolder) {
    // The preset loses its closing separators, but the root keeps its own,
    // as a bare drive gets one back.
    while (strFolder.GetLength() > 1 && strFolder[strFolder.GetLength() - 1] == '/')
        strFolder = strFolder.Left(strFolder.GetLength() - 1);
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = pOwner != nullptr ? pOwner->GetSafeHwnd() : nullptr;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = lpszTitle;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.iImage = 0;
    if (!strFolder.IsEmpty()) {
        info.lpfn = BrowseFolderCallback;
        info.lParam = reinterpret_cast<LPARAM>(strFolder.GetString());
    }
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (chosen == nullptr)
        return FALSE;
    char path[MAX_PATH] = {};
    const BOOL hasPath = SHGetPathFromIDListA(chosen, path);
    CoTaskMemFree(chosen);
    if (!hasPath)
        return FALSE;
    strFolder = path;
    if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] != '/')
        strFolder += '/';
    return TRUE;
}
