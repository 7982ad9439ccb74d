// The open-file dialog: its window on the shared file-system dialog, and
// GetOpenFileName, which runs it and writes the choice out.
#include "platform/controls/file_dialog.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <system_error>

#include "platform/base/code_page.h"
#include "platform/controls/cell_text.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/edit.h"
#include "platform/controls/file_system_dialog.h"
#include "platform/resources/resources.h"

namespace plat {

namespace {

namespace fs = std::filesystem;

// Links the registered template to the dialog: OpenFileDialog passes the same number to its base.
constexpr int kTemplate = 0xFFF1;

// The lambda is called at once, so the template is built during static initialization, before a
// dialog can ask for it.
const DialogTemplateRegistration kTemplateRegistration(kTemplate, [] {
    DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE | DS_SETFONT | DS_MODALFRAME;
    t.cx = 280;
    t.cy = 196;
    t.fontFace = L"MS Sans Serif";
    t.pointSize = 8;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // The order of the items is the Tab order. The ids must match those bound in DoDataExchange,
    // and the combo box's height of 60 includes its dropped list.
    t.items = {
        {L"STATIC", L"Look in:", child | SS_LEFT, 0, 7, 18, 36, 8, IDC_STATIC},
        {L"STATIC", L"", child | SS_LEFT | SS_NOPREFIX, 0, 45, 18, 180, 8, kLookInId},
        {L"BUTTON", L"Up", child | WS_TABSTOP, 0, 230, 15, 43, 14, kUpButtonId},
        {L"SysListView32", L"",
         child | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, 0, 7, 34,
         266, 112, kFolderListId},
        {L"STATIC", L"File name:", child | SS_LEFT, 0, 7, 156, 48, 8, IDC_STATIC},
        {L"EDIT", L"", child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 57, 154, 160, 12,
         kFileNameFieldId},
        {L"BUTTON", L"Open", child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 223, 153, 50, 14, IDOK},
        {L"STATIC", L"Files of type:", child | SS_LEFT, 0, 7, 174, 48, 8, IDC_STATIC},
        {L"COMBOBOX", L"", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 57, 172, 160, 60,
         kFileTypesId},
        {L"BUTTON", L"Cancel", child | WS_TABSTOP, 0, 223, 171, 50, 14, IDCANCEL},
    };
    return t;
}());

// One entry of "Files of type". Its place in the list is also its index in the combo box, so both
// must keep the same order.
struct Filter {
    std::wstring description;
    std::vector<std::wstring> patterns;
};

// What RunOpenDialog takes from the caller's structure, with texts already wide, so the dialog
// itself does not depend on the character type.
struct Request {
    std::vector<Filter> filters;
    // Follows the combo box while the dialog runs. It may lie outside filters, which Entries
    // allows for.
    int filter = 0;  // the one chosen, from 0
    bool multiSelect = false;
    fs::path folder;
    std::wstring title;
    HWND owner = nullptr;
};

// "12 KB": the size in kilobytes, rounded up, as the desktop shows it.
std::wstring SizeText(std::uintmax_t size) {
    // 0 bytes give 0, 1 byte gives 1 and 1025 bytes give 2.
    std::wstring digits = std::to_wstring((size + 1023) / 1024);
    // Sets commas from the right, so earlier insertions do not shift later ones: 1234567 becomes
    // 1234,567 and then 1,234,567. Stopping at 0 avoids a leading comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), L",");
    }
    return digits + L" KB";
}

std::wstring TypeText(const FolderEntry& entry) {
    if (entry.folder) {
        return L"File Folder";
    }
    std::wstring extension = Utf8ToWide(entry.name.extension().string());
    // No extension, or a lone dot.
    if (extension.size() <= 1) {
        return L"File";
    }
    // Starts after the dot, which the result leaves out: ".cod" gives "COD File".
    for (std::size_t i = 1; i < extension.size(); ++i) {
        extension[i] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(extension[i])));
    }
    return extension.substr(1) + L" File";
}

// The names in the field: one, or several in double quotes.
std::vector<std::wstring> TypedNames(const std::wstring& text) {
    std::vector<std::wstring> names;
    // Without quotes the whole text is one name, so a single name may contain spaces.
    if (text.find(L'"') == std::wstring::npos) {
        if (!text.empty()) {
            names.push_back(text);
        }
        return names;
    }
    // Walks from one opening quote to the next; text between the quoted names is ignored. A last
    // name without its closing quote runs to the end of the text.
    for (std::size_t at = text.find(L'"'); at != std::wstring::npos;) {
        const std::size_t end = text.find(L'"', at + 1);
        const std::wstring name =
            text.substr(at + 1, end == std::wstring::npos ? end : end - at - 1);
        if (!name.empty()) {
            names.push_back(name);
        }
        at = end == std::wstring::npos ? end : text.find(L'"', end + 1);
    }
    return names;
}

// Runs one choice: the base shows the folder and its rows, and this class adds the name field, the
// filters and the rules for what may be chosen. Accept, FileOpened and TakeAnswer each fill
// m_chosen before they end the dialog with IDOK.
class OpenFileDialog : public FileSystemDialog {
public:
    // The base is built before m_request, so the owner and title are read before the request is
    // moved away.
    explicit OpenFileDialog(Request request)
        : FileSystemDialog(kTemplate, CWnd::FromHandle(request.owner), DialogKind::FileDialog,
                           request.title.empty() ? L"Open" : request.title),
          m_request(std::move(request)) {}

    // Read by RunOpenDialog after DoModal; it counts only when that returned IDOK.
    std::vector<fs::path> m_chosen;
    int Filter() const { return m_request.filter; }

    BOOL OnInitDialog() override {
        // Comes first because the lines below use the controls that DoDataExchange binds.
        FileSystemDialog::OnInitDialog();
        for (const plat::Filter& f : m_request.filters) {
            m_types.AddString(f.description.c_str());
        }
        // Selecting from code sends no CBN_SELCHANGE, so the first listing comes from ShowFolder
        // below.
        m_types.SetCurSel(m_request.filter);
        if (m_request.multiSelect) {
            // The template allows one selected row; several need this style taken away.
            m_list.ModifyStyle(LVS_SINGLESEL, 0);
        }
        ShowFolder(m_request.folder);
        m_name.SetFocus();
        // FALSE keeps the focus just set; TRUE would let the dialog give it to its first item.
        return FALSE;
    }

    void Describe(FileDialogInfo* info) const {
        info->dialog = m_hWnd;
        info->folder = Folder().string();
        // Appends to the list, so the caller hands in an emptied info, as ActiveFileDialog does.
        for (const FolderEntry& e : m_entries) {
            info->entries.push_back(e.name.string());
        }
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        FileSystemDialog::DoDataExchange(pDX);
        DDX_Control(pDX, kFileNameFieldId, m_name);
        DDX_Control(pDX, kFileTypesId, m_types);
        DDX_Control(pDX, kLookInId, m_lookIn);
    }

    void MakeColumns() override {
        CRect client;
        m_list.GetClientRect(&client);
        // Name gets what the other two columns and a scroll bar leave: with 300 pixels and a bar
        // of 16 that is 124. Below 80 it stops shrinking and the columns run past the edge.
        const int rest = client.Width() - VerticalScrollBar::kWidth - 90 - 70;
        m_list.InsertColumn(0, L"Name", LVCFMT_LEFT, std::max(rest, 80));
        m_list.InsertColumn(1, L"Size", LVCFMT_RIGHT, 70);
        m_list.InsertColumn(2, L"Type", LVCFMT_LEFT, 90);
    }

    void FillRow(int row, const FolderEntry& entry) override {
        // A folder's size cell stays empty.
        if (!entry.folder) {
            m_list.SetItemText(row, 1, SizeText(entry.size).c_str());
        }
        m_list.SetItemText(row, 2, TypeText(entry).c_str());
    }

    std::vector<FolderEntry> Entries(const fs::path& folder) const override {
        const int f = m_request.filter;
        // Used when there are no filters or the index is out of range, such as -1 for no
        // selection. Static, so that both branches below name a lasting vector and neither is
        // copied.
        static const std::vector<std::wstring> everything{L"*"};
        return ListFolder(folder,
                          f >= 0 && f < static_cast<int>(m_request.filters.size())
                              ? m_request.filters[static_cast<std::size_t>(f)].patterns
                              : everything,
                          false);
    }

    void SelectionChanged() override {
        CRect r;
        m_lookIn.GetClientRect(&r);
        // The end of a long path is what tells one folder from another.
        std::wstring shown = Utf8ToWide(Folder().string());
        HFONT font = ControlFont(&m_lookIn);
        // The first pass replaces four characters with three dots; each later one drops the
        // character after the dots. The text gets one shorter every time, so the loop ends, at
        // four characters at the latest.
        while (shown.size() > 4 && TextWidth(font, shown) > r.Width()) {
            shown = L"..." + shown.substr(4);
        }
        m_lookIn.SetWindowText(shown.c_str());
        std::vector<std::wstring> files;
        for (int row : SelectedRows()) {
            if (!EntryAt(row)->folder) {
                files.push_back(Utf8ToWide(EntryAt(row)->name.string()));
            }
        }
        // With no file selected the field is left alone, so choosing a folder does not wipe out a
        // typed name.
        if (files.size() == 1) {
            m_name.SetWindowText(files[0].c_str());
        } else if (files.size() > 1) {
            // Quoted in the form that TypedNames takes apart again: "a.cod" "b.cod".
            std::wstring text;
            for (const std::wstring& f : files) {
                text += (text.empty() ? L"\"" : L" \"") + f + L"\"";
            }
            m_name.SetWindowText(text.c_str());
        }
    }

    // Handles what the name field holds. The dialog stays open on an empty field, on a refusal and
    // on entering a folder; m_chosen changes after the last check.
    void Accept() override {
        CStringW typed;
        m_name.GetWindowText(typed);
        std::vector<std::wstring> names = TypedNames(typed.str());
        if (names.empty()) {
            return;
        }
        if (names.size() > 1 && !m_request.multiSelect) {
            Tell(L"Only one file can be opened.");
            return;
        }
        std::vector<fs::path> paths;
        for (const std::wstring& name : names) {
            paths.push_back(ResolveTyped(Folder(), name));
        }
        // With an error code these calls return false on failure instead of throwing, so a path
        // that cannot be examined counts as no folder.
        std::error_code error;
        if (paths.size() == 1 && fs::is_directory(paths[0], error)) {
            // Cleared so that the folder's name is not taken again as a choice inside that folder.
            m_name.SetWindowText(L"");
            ShowFolder(paths[0]);
            return;
        }
        for (const fs::path& p : paths) {
            // The result for several files has room for one folder, so typed paths must share it.
            if (p.parent_path() != paths[0].parent_path()) {
                Tell(L"The files must be in one folder.");
                return;
            }
            if (!fs::is_directory(p.parent_path(), error) || fs::is_directory(p, error)) {
                Tell(L"The folder " + Utf8ToWide(p.parent_path().string()) + L" was not found.");
                return;
            }
        }
        m_chosen = std::move(paths);
        EndDialog(IDOK);
    }

    bool EnterOpensFolders() const override { return true; }

    void FileOpened(int row) override {
        // Takes the row itself, not the name field, and is one path even when several may be
        // chosen.
        m_chosen = {Folder() / EntryAt(row)->name};
        EndDialog(IDOK);
    }

    void TakeAnswer(const DialogAnswer& answer) override {
        // IDOK without paths is treated as a cancel, so IDOK here comes with at least one path.
        if (answer.result != IDOK || answer.paths.empty()) {
            EndDialog(IDCANCEL);
            return;
        }
        m_chosen.clear();
        for (const std::string& p : answer.paths) {
            m_chosen.emplace_back(p);
        }
        EndDialog(IDOK);
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == kFileTypesId && HIWORD(wParam) == CBN_SELCHANGE) {
            // Stored before the folder is shown again, since Entries picks its patterns by this
            // index.
            m_request.filter = m_types.GetCurSel();
            ShowFolder(Folder());
            return TRUE;
        }
        return FileSystemDialog::OnCommand(wParam, lParam);
    }

private:
    Request m_request;
    CEdit m_name;
    CComboBox m_types;
    CStatic m_lookIn;
};

// One per thread, cleared at the start of each call. A cancel and unusable arguments both leave it
// 0; a result that does not fit sets it.
thread_local DWORD t_lastError = 0;

// The pairs of a filter closed by zeros, a zero more at the end.
template <typename Ch>
std::vector<Filter> ParseFilters(const Ch* filter) {
    std::vector<Filter> out;
    if (filter == nullptr) {
        return out;
    }
    // Each turn takes a description and its patterns: "Text", zero, "*.txt", zero, zero gives one
    // filter. An empty description ends the list.
    for (const Ch* p = filter; *p != 0;) {
        Filter f;
        f.description = WideText(p);
        p += std::char_traits<Ch>::length(p) + 1;
        // The list ended after a description, so that entry matches everything.
        if (*p == 0) {
            f.patterns = {L"*"};
            out.push_back(f);
            break;
        }
        f.patterns = SplitPatterns(WideText(p));
        p += std::char_traits<Ch>::length(p) + 1;
        out.push_back(f);
    }
    return out;
}

// Reads the caller's structure into a Request, runs the dialog and writes the choice back.
// OpenFileName and Ch must belong together, char with the A structure and wchar_t with the W one.
// On FALSE the structure and its buffer are left unchanged.
template <typename OpenFileName, typename Ch>
BOOL RunOpenDialog(OpenFileName* ofn) {
    t_lastError = 0;
    if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        return FALSE;
    }
    Request request;
    request.filters = ParseFilters<Ch>(ofn->lpstrFilter);
    // The caller counts from 1: 3 becomes 2, while 0 and 1 both mean the first filter.
    request.filter = std::max<int>(static_cast<int>(ofn->nFilterIndex) - 1, 0);
    request.multiSelect = (ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
    request.owner = ofn->hwndOwner;
    if (ofn->lpstrTitle != nullptr) {
        request.title = WideText(ofn->lpstrTitle);
    }
    std::error_code error;
    if (ofn->lpstrInitialDir != nullptr && *ofn->lpstrInitialDir != 0) {
        request.folder = TextPath<Ch>(ofn->lpstrInitialDir);
    } else if (ofn->lpstrFile[0] != 0) {
        request.folder = TextPath<Ch>(ofn->lpstrFile).parent_path();
    }
    // Also catches a given folder that does not exist, not just a missing one.
    if (request.folder.empty() || !fs::is_directory(request.folder, error)) {
        request.folder = fs::current_path(error);
    }
    OpenFileDialog dialog(std::move(request));
    if (dialog.DoModal() != IDOK || dialog.m_chosen.empty()) {
        return FALSE;
    }
    // One path whole; several as their folder and their names.
    const std::vector<fs::path>& chosen = dialog.m_chosen;
    std::basic_string<Ch> out;
    std::size_t offset = 0;
    if (chosen.size() == 1) {
        out = PathText<Ch>(chosen[0]);
        // The name's start is the full length less the name's: "/data/a.cod" has 11 units, the
        // name 5, so 6.
        offset = out.size() - PathText<Ch>(chosen[0].filename()).size();
    } else {
        out = PathText<Ch>(chosen[0].parent_path());
        out.push_back(0);
        // Taken after the folder's zero, where the first name starts: 6 for "/data".
        offset = out.size();
        for (const fs::path& p : chosen) {
            out += PathText<Ch>(p.filename());
            out.push_back(0);
        }
    }
    // Ends a single path; after several names it is the second zero that closes the list.
    out.push_back(0);
    // The size includes the zeros, so "/data/a.cod" needs 12 units. Checked before the copy, so
    // the caller's buffer stays as it was. The offset must also fit the WORD it is returned in.
    if (out.size() > ofn->nMaxFile || offset > 0xFFFF) {
        t_lastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, out.data(), out.size() * sizeof(Ch));
    ofn->nFileOffset = static_cast<WORD>(offset);
    const std::basic_string<Ch> first = PathText<Ch>(chosen[0].filename());
    // Searched in the name alone, so a dot in a folder's name does not count.
    const std::size_t dot = first.rfind(static_cast<Ch>('.'));
    // Points just past the dot: offset 6 and dot 1 give 8, where "cod" starts. It is 0 for no dot
    // and for several files.
    ofn->nFileExtension = static_cast<WORD>(
        chosen.size() == 1 && dot != std::basic_string<Ch>::npos ? offset + dot + 1 : 0);
    // Counted from 1 again, so the same structure reopens with the filter last used.
    ofn->nFilterIndex = static_cast<DWORD>(dialog.Filter() + 1);
    return TRUE;
}

}  // namespace

bool ActiveFileDialog(FileDialogInfo* info) {
    // The cast relies on DialogKind::FileDialog being passed by OpenFileDialog and by no other
    // dialog class.
    auto* dialog =
        static_cast<OpenFileDialog*>(FileSystemDialog::Innermost(DialogKind::FileDialog));
    if (dialog == nullptr) {
        return false;
    }
    // A null info just asks whether a dialog is open.
    if (info != nullptr) {
        *info = FileDialogInfo{};
        dialog->Describe(info);
    }
    return true;
}

}  // namespace plat

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) {
    return plat::RunOpenDialog<OPENFILENAMEA, char>(ofn);
}

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) {
    return plat::RunOpenDialog<OPENFILENAMEW, wchar_t>(ofn);
}

// Must be called on the thread that ran the dialog, before that thread's next call clears the
// value.
DWORD CommDlgExtendedError() {
    return plat::t_lastError;
}
