// The folder browser: its window on the shared file-system dialog, the
// caller's callback, and the items it hands out.
#include "platform/controls/folder_browser.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <unordered_set>

#include "platform/base/code_page.h"
#include "platform/base/text_copy.h"
#include "platform/controls/edit.h"
#include "platform/controls/file_system_dialog.h"
#include "platform/resources/resources.h"

// An item names one folder of the file system.
struct ITEMIDLIST {
    std::filesystem::path path;
};

namespace plat {

namespace {

namespace fs = std::filesystem;

constexpr int kTemplate = 0xFFF2;

// The lambda is called on the spot while this object is initialised, so the template is registered
// under its id before a browser is constructed with it.
const DialogTemplateRegistration kTemplateRegistration(kTemplate, [] {
    DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE | DS_SETFONT | DS_MODALFRAME;
    t.cx = 220;
    t.cy = 208;
    t.fontFace = L"MS Sans Serif";
    t.pointSize = 8;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // LVS_SINGLESEL holds the list to one selected row, which is why Chosen looks at rows[0]
    // alone. LVS_SHOWSELALWAYS keeps that row marked while the focus is in the path field.
    t.items = {
        {L"STATIC", L"", child | SS_LEFT | SS_NOPREFIX, 0, 7, 16, 206, 18, kBrowserTitleId},
        {L"SysListView32", L"",
         child | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL |
             LVS_NOSORTHEADER,
         0, 7, 36, 206, 124, kFolderListId},
        {L"STATIC", L"Folder:", child | SS_LEFT, 0, 7, 168, 28, 8, IDC_STATIC},
        {L"EDIT", L"", child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 37, 166, 176, 12,
         kBrowserPathId},
        {L"BUTTON", L"Up", child | WS_TABSTOP, 0, 7, 186, 40, 14, kUpButtonId},
        {L"BUTTON", L"OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 110, 186, 50, 14, IDOK},
        {L"BUTTON", L"Cancel", child | WS_TABSTOP, 0, 163, 186, 50, 14, IDCANCEL},
    };
    return t;
}());

// Membership in this set is what makes an item valid: PathOfItem reads and CoTaskMemFree deletes
// only pointers found here. There is no lock, so all of these calls belong on the one thread.
std::unordered_set<const ITEMIDLIST*>& LiveItems() {
    static std::unordered_set<const ITEMIDLIST*> items;  // user-interface thread only
    return items;
}

// Ownership passes to whoever receives the item, and CoTaskMemFree ends it. An item created
// without this function would be unknown to the set and treated as invalid.
LPITEMIDLIST MakeItem(const fs::path& path) {
    auto* item = new ITEMIDLIST{path};
    LiveItems().insert(item);
    return item;
}

// The pointer is looked up by address before it is read, so null, a released item or a foreign
// pointer gives null instead of being dereferenced.
const fs::path* PathOfItem(LPCITEMIDLIST item) {
    return item != nullptr && LiveItems().count(item) != 0 ? &item->path : nullptr;
}

// If HOME is unset or names no folder, the current folder is used; if that fails too, the path is
// empty.
fs::path HomeFolder() {
    std::error_code error;
    if (const char* home = std::getenv("HOME"); home != nullptr && fs::is_directory(home, error)) {
        return home;
    }
    return fs::current_path(error);
}

// The narrow and the wide call both reduce to this one form, so the dialog class needs no
// character type. The title is a copy and does not depend on the caller's text.
struct Request {
    HWND owner = nullptr;
    std::wstring title;
    BFFCALLBACK callback = nullptr;
    LPARAM data = 0;
};

// Browse runs this dialog and then reads m_chosen, which Accept and TakeAnswer fill before they
// end it with IDOK. In between, the choice is not stored but worked out by Chosen from the list's
// selection and the folder shown.
class FolderBrowser : public FileSystemDialog {
public:
    explicit FolderBrowser(Request request)
        : FileSystemDialog(kTemplate, CWnd::FromHandle(request.owner), DialogKind::FolderBrowser,
                           L"Browse for Folder"),
          m_request(std::move(request)) {}

    fs::path m_chosen;

    BOOL OnInitDialog() override {
        FileSystemDialog::OnInitDialog();
        m_title.SetWindowText(m_request.title.c_str());
        // m_initialized is still false here, so the SelectionChanged that ShowFolder causes fills
        // the path field without calling the callback. That way BFFM_INITIALIZED is the first
        // event the caller gets.
        ShowFolder(HomeFolder());
        m_list.SetFocus();
        m_initialized = true;
        if (m_request.callback != nullptr) {
            m_request.callback(m_hWnd, BFFM_INITIALIZED, 0, m_request.data);
        }
        // FALSE tells the dialog code that the focus has been set here, so it leaves the list
        // focused.
        return FALSE;
    }

    fs::path Chosen() const {
        const std::vector<int> rows = SelectedRows();
        return rows.empty() ? Folder() : Folder() / EntryAt(rows[0])->name;
    }

    void Describe(FolderBrowserInfo* info) const {
        info->dialog = m_hWnd;
        info->folder = Folder().string();
        info->chosen = Chosen().string();
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        FileSystemDialog::DoDataExchange(pDX);
        DDX_Control(pDX, kBrowserTitleId, m_title);
        DDX_Control(pDX, kBrowserPathId, m_path);
    }

    void MakeColumns() override {
        CRect client;
        m_list.GetClientRect(&client);
        // Room for the scroll bar is left free, so a long list does not need sideways scrolling as
        // well.
        m_list.InsertColumn(0, L"Folder", LVCFMT_LEFT, client.Width() - VerticalScrollBar::kWidth);
    }

    // ShowFolder has already put the name in the single column, so there is nothing to add.
    void FillRow(int, const FolderEntry&) override {}

    std::vector<FolderEntry> Entries(const fs::path& folder) const override {
        return ListFolder(folder, {}, true);
    }

    // m_told is updated before the call, so a callback that selects the same folder again does not
    // set off another event. A different folder does, nested inside the first.
    void SelectionChanged() override {
        const fs::path chosen = Chosen();
        m_path.SetWindowText(Utf8ToWide(chosen.string()).c_str());
        if (m_initialized && m_request.callback != nullptr && chosen != m_told) {
            m_told = chosen;
            LPITEMIDLIST item = MakeItem(chosen);
            m_request.callback(m_hWnd, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(item),
                               m_request.data);
            // The item lives just as long as the callback runs; a caller that needs the path later
            // has to copy it during the call.
            CoTaskMemFree(item);
        }
    }

    void Accept() override {
        CStringW typed;
        m_path.GetWindowText(typed);
        // SelectionChanged writes the current choice into this field, so an untouched field gives
        // that choice back. A typed "img" is taken inside the folder shown, and an emptied field
        // falls back to the selection.
        const fs::path path = typed.IsEmpty() ? Chosen() : ResolveTyped(Folder(), typed.str());
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            Tell(L"The folder " + Utf8ToWide(path.string()) + L" was not found.");
            // Returning without EndDialog keeps the browser open, so the user can correct the
            // path.
            return;
        }
        const fs::path canonical = fs::weakly_canonical(path, error);
        m_chosen = error ? path : canonical;
        EndDialog(IDOK);
    }

    void TakeAnswer(const DialogAnswer& answer) override {
        if (answer.result != IDOK || answer.paths.empty()) {
            EndDialog(IDCANCEL);
            return;
        }
        // The first path is taken as given, without the folder check and the canonical form that
        // Accept applies.
        m_chosen = fs::path(answer.paths[0]);
        EndDialog(IDOK);
    }

    std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != BFFM_SETSELECTIONA && message != BFFM_SETSELECTIONW) {
            // The base class must see all other messages, because its posted selection and answer
            // messages arrive through here too.
            return FileSystemDialog::Handle(message, wParam, lParam);
        }
        fs::path path;
        // wParam decides how lParam is read: zero means an item, anything else a text whose width
        // depends on the message. An unknown item or a null text leaves path empty, and Select
        // then changes nothing.
        if (wParam == 0) {
            if (const fs::path* p = PathOfItem(reinterpret_cast<LPCITEMIDLIST>(lParam))) {
                path = *p;
            }
        } else if (lParam != 0) {
            path = message == BFFM_SETSELECTIONA
                       ? TextPath(reinterpret_cast<const char*>(lParam))
                       : TextPath(reinterpret_cast<const wchar_t*>(lParam));
        }
        Select(path);
        return 0;
    }

private:
    // The folder becomes the choice, shown among its folder's.
    void Select(const fs::path& path) {
        std::error_code error;
        if (path.empty() || !fs::is_directory(path, error)) {
            return;
        }
        const fs::path canonical = WithoutClosingSeparator(fs::weakly_canonical(path, error));
        // The root has no folder above it to be listed in, so it is shown itself and becomes the
        // choice with no row selected. "/srv/docs" instead lists "/srv" with "docs" selected.
        if (error || !canonical.has_relative_path()) {
            ShowFolder(error ? path : canonical);
            return;
        }
        ShowFolder(canonical.parent_path(), canonical.filename());
    }

    Request m_request;
    CStatic m_title;
    CEdit m_path;
    bool m_initialized = false;
    fs::path m_told;  // the choice the callback heard of last
};

// Runs the browser; the item of the chosen folder, or null.
template <typename Ch, typename BrowseInfo>
LPITEMIDLIST Browse(BrowseInfo* info) {
    if (info == nullptr) {
        return nullptr;
    }
    Request request;
    request.owner = info->hwndOwner;
    if (info->lpszTitle != nullptr) {
        request.title = WideText(info->lpszTitle);
    }
    request.callback = info->lpfn;
    request.data = info->lParam;
    FolderBrowser browser(std::move(request));
    if (browser.DoModal() != IDOK || browser.m_chosen.empty()) {
        return nullptr;
    }
    // The root has no file name, so its whole path serves as the display name; "/srv/docs" gives
    // "docs".
    const fs::path name =
        browser.m_chosen.has_relative_path() ? browser.m_chosen.filename() : browser.m_chosen;
    CopyTextOut(PathText<Ch>(name), info->pszDisplayName, MAX_PATH);
    return MakeItem(browser.m_chosen);
}

template <typename Ch>
BOOL PathFromItem(LPCITEMIDLIST pidl, Ch* out) {
    const fs::path* path = PathOfItem(pidl);
    if (path == nullptr || out == nullptr) {
        return FALSE;
    }
    const std::basic_string<Ch> text = PathText<Ch>(*path);
    // The length is counted in units of Ch and must leave room for the closing null, so a text of
    // MAX_PATH - 1 units is the longest that fits. On failure the caller's buffer is left
    // untouched.
    if (text.size() >= MAX_PATH) {
        return FALSE;
    }
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(Ch));
    return TRUE;
}

}  // namespace

// The cast relies on DialogKind::FolderBrowser being passed by the FolderBrowser class alone;
// another dialog using that kind would break it. A null info simply asks whether a browser is
// open.
bool ActiveFolderBrowser(FolderBrowserInfo* info) {
    auto* browser =
        static_cast<FolderBrowser*>(FileSystemDialog::Innermost(DialogKind::FolderBrowser));
    if (browser == nullptr) {
        return false;
    }
    if (info != nullptr) {
        *info = FolderBrowserInfo{};
        browser->Describe(info);
    }
    return true;
}

}  // namespace plat

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* lpbi) {
    return plat::Browse<char>(lpbi);
}

LPITEMIDLIST SHBrowseForFolderW(BROWSEINFOW* lpbi) {
    return plat::Browse<wchar_t>(lpbi);
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath) {
    return plat::PathFromItem(pidl, pszPath);
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST pidl, LPWSTR pszPath) {
    return plat::PathFromItem(pidl, pszPath);
}

void CoTaskMemFree(void* pv) {
    auto* item = static_cast<ITEMIDLIST*>(pv);
    // The erase comes before the delete and reports whether the item was known, so a second
    // release of the same pointer finds nothing and does nothing.
    if (item != nullptr && plat::LiveItems().erase(item) != 0) {
        delete item;
    }
}
