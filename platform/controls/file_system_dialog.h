// What the open-file dialog and the folder browser share: a desktop
// dialog with a caption strip over a list of a folder's entries, an Up
// button, OK and Cancel, a nested loop like a message box's, and the
// answers a test gives in place of a person.
//
// The list shows one folder: a double click on a subfolder (or Enter
// with one selected) goes into it, Up goes to the folder above. Each
// dialog says what it lists and what its OK does.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/dialog.h"
#include "platform/base/code_page.h"
#include "platform/controls/button.h"
#include "platform/controls/folder_listing.h"
#include "platform/controls/list_view.h"
#include "platform/controls/static_ctrl.h"
#include "platform/window/detail/window_system.h"
#include "platform/window/painted_window.h"

namespace plat {

// The items both dialogs have.
constexpr int kFolderListId = 1120;  // the list of entries
constexpr int kUpButtonId = 1121;    // to the folder above

class FileSystemDialog : public PaintedWindow<CDialog> {
public:
    FileSystemDialog(UINT templateId, CWnd* owner, DialogKind kind, std::wstring caption);
    ~FileSystemDialog() override;

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

    // The innermost open dialog of that kind, or null.
    static FileSystemDialog* Innermost(DialogKind kind);
    const std::filesystem::path& Folder() const { return m_folder; }
    // The entry of a row of the list.
    const FolderEntry* EntryAt(int row) const;
    std::vector<int> SelectedRows() const;

protected:
    // Lists folder and selects the entry named select in it, if any.
    void ShowFolder(const std::filesystem::path& folder,
                    const std::filesystem::path& select = std::filesystem::path());
    virtual std::vector<FolderEntry> Entries(const std::filesystem::path& folder) const = 0;
    // The selection changed (by the user or by a message).
    virtual void SelectionChanged() {}
    // OK (or Enter): the dialog's own choice; return to stay open.
    virtual void Accept() = 0;
    // A test's answer: IDOK with paths (UTF-8) or IDCANCEL.
    virtual void TakeAnswer(const DialogAnswer& answer) = 0;
    // A file's double click.
    virtual void FileOpened(int row) { (void)row; }
    // Enter with one folder selected in the list goes into it.
    virtual bool EnterOpensFolders() const { return false; }
    // A message box over the dialog, titled with its caption.
    void Tell(const std::wstring& text);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(CPaintDC& dc, const CRect& client) override;
    BOOL EraseBackground(CDC&, const CRect&) override { return TRUE; }
    void DoDataExchange(CDataExchange* pDX) override;
    // The columns of the list, made once the dialog starts.
    virtual void MakeColumns() = 0;
    // A row's texts after the first column's (the name).
    virtual void FillRow(int row, const FolderEntry& entry) = 0;

    CListCtrl m_list;
    CButton m_up;
    std::filesystem::path m_folder;
    std::vector<FolderEntry> m_entries;

private:
    DialogKind m_kind;
    std::wstring m_caption;
    std::optional<DialogAnswer> m_answer;  // a test's, until the loop runs
    bool m_selectionPending = false;
    RECT m_captionRect{};
};

// A path as the user typed it: relative to folder unless it starts at the
// root; "." and ".." resolved.
std::filesystem::path ResolveTyped(const std::filesystem::path& folder, const std::wstring& typed);
// The path without separators at its end ("/" stays the root).
std::filesystem::path WithoutClosingSeparator(std::filesystem::path p);

// Paths and texts in the caller's form: 8-bit (the ANSI code page) or wide.
template <typename Ch>
std::basic_string<Ch> PathText(const std::filesystem::path& path) {
    if constexpr (std::is_same_v<Ch, char>) {
        return PathToAnsi(path);
    } else {
        return Utf8ToWide(path.string());
    }
}
template <typename Ch>
std::filesystem::path TextPath(const Ch* text) {
    if constexpr (std::is_same_v<Ch, char>) {
        return AnsiToPath(text);
    } else {
        return std::filesystem::path(WideToUtf8(text));
    }
}
template <typename Ch>
std::wstring WideText(const Ch* text) {
    if constexpr (std::is_same_v<Ch, char>) {
        return AnsiToWide(text);
    } else {
        return std::wstring(text);
    }
}

}  // namespace plat
