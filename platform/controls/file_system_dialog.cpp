/*
 * Runs the common part of dialogs that browse one folder at a time. ShowFolder is the centre: it
 * replaces m_entries and refills the list in the same order, so a row number indexes both, and Up,
 * Enter and double clicks all come back to it. The derived dialog supplies the entries, the
 * columns and what OK does, and calls ShowFolder for its first folder, since OnInitDialog here
 * lists none. Selection changes and prepared answers go through private posted messages to Handle,
 * so they are dealt with after the message that caused them. DoModal keeps a stack of the running
 * dialogs, through which Innermost finds one by its kind.
 */
#include "platform/controls/file_system_dialog.h"

#include <algorithm>
#include <system_error>

#include "platform/base/code_page.h"
#include "platform/controls/cell_text.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/message_box.h"
#include "platform/shell/shell.h"

namespace plat {

namespace {

// Posted to a dialog to take a test's answer once its loop runs.
constexpr UINT kAnswerMessage = WM_APP + 0x3F01;
// Posted when the list's selection changed.
constexpr UINT kSelectionMessage = WM_APP + 0x3F02;
// The desktop's caption colours.
constexpr COLORREF kCaptionBackground = RGB(0x0A, 0x24, 0x6A);
constexpr COLORREF kCaptionText = RGB(0xFF, 0xFF, 0xFF);

// The pointers are not owned: DoModal adds a dialog for the time it runs and takes it out again
// afterwards.
std::vector<FileSystemDialog*>& OpenDialogs() {
    static std::vector<FileSystemDialog*> open;  // innermost last
    return open;
}

}  // namespace

FileSystemDialog::FileSystemDialog(UINT templateId, CWnd* owner, DialogKind kind,
                                   std::wstring caption)
    : PaintedWindow(templateId, owner), m_kind(kind), m_caption(std::move(caption)) {}

FileSystemDialog::~FileSystemDialog() = default;

FileSystemDialog* FileSystemDialog::Innermost(DialogKind kind) {
    const auto& open = OpenDialogs();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if ((*it)->m_kind == kind) {
            return *it;
        }
    }
    return nullptr;
}

INT_PTR FileSystemDialog::DoModal() {
    OpenDialogs().push_back(this);
    const INT_PTR result = CDialog::DoModal();
    // The dialog removes itself by search, not by popping the last element, so the entry taken out
    // is its own whatever else the stack holds.
    OpenDialogs().erase(std::find(OpenDialogs().begin(), OpenDialogs().end(), this));
    return result;
}

void FileSystemDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, kFolderListId, m_list);
    DDX_Control(pDX, kUpButtonId, m_up);
}

BOOL FileSystemDialog::OnInitDialog() {
    // The base class comes first because its data exchange attaches m_list and m_up, which the
    // lines below use.
    CDialog::OnInitDialog();
    SetWindowText(m_caption.c_str());
    // Over the middle of the screen, as the desktop's own dialogs open.
    CRect r;
    GetWindowRect(&r);
    ::SetWindowPos(m_hWnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - r.Width()) / 2,
                   (GetSystemMetrics(SM_CYSCREEN) - r.Height()) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
    // The strip follows the font: a line height of 13 gives a caption of 19, drawn from 2 to 21
    // inside the raised edge.
    const int captionHeight = FontLineHeight(ControlFont(this)) + 6;
    m_captionRect = RECT{2, 2, r.Width() - 2, 2 + captionHeight};
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    MakeColumns();
    // The answer is stored and a message posted, not acted on here, because a derived OnInitDialog
    // still has work to do after this returns, such as listing its first folder.
    if (std::optional<DialogAnswer> answer = TakeDialogAnswer(m_kind)) {
        m_answer = std::move(answer);
        PostMessage(kAnswerMessage, 0, 0);
    }
    return TRUE;
}

// The pointer goes into m_entries, so it is good until the next ShowFolder replaces them.
const FolderEntry* FileSystemDialog::EntryAt(int row) const {
    return row >= 0 && row < static_cast<int>(m_entries.size())
               ? &m_entries[static_cast<std::size_t>(row)]
               : nullptr;
}

std::vector<int> FileSystemDialog::SelectedRows() const {
    std::vector<int> rows;
    for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i != -1;
         i = m_list.GetNextItem(i, LVNI_SELECTED)) {
        rows.push_back(i);
    }
    return rows;
}

void FileSystemDialog::ShowFolder(const std::filesystem::path& folder,
                                  const std::filesystem::path& select) {
    std::error_code error;
    // This form resolves links and dots and accepts parts that do not exist. If the file system
    // reports an error, the path is tidied as text alone, so m_folder is set either way.
    const std::filesystem::path shown = std::filesystem::weakly_canonical(folder, error);
    m_folder = WithoutClosingSeparator(error ? folder.lexically_normal() : shown);
    m_entries = Entries(m_folder);
    m_list.DeleteAllItems();
    int selectRow = -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const int row = static_cast<int>(i);
        m_list.InsertItem(row, Utf8ToWide(m_entries[i].name.string()).c_str());
        FillRow(row, m_entries[i]);
        // Going up from "/srv/docs" passes "docs" as select, so the folder just left is
        // highlighted in "/srv". The comparison is exact, case included.
        if (!select.empty() && m_entries[i].name == select) {
            selectRow = row;
        }
    }
    // The root has no relative part, so Up is disabled there; OnCommand makes the same test before
    // it goes up.
    m_up.EnableWindow(m_folder.has_relative_path() ? TRUE : FALSE);
    if (selectRow >= 0) {
        m_list.SetItemState(selectRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(selectRow, FALSE);
    }
    // Called directly even when no row is selected, so that the derived dialog learns of the new
    // folder.
    SelectionChanged();
}

void FileSystemDialog::Tell(const std::wstring& text) {
    MessageBoxW(m_hWnd, text.c_str(), m_caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

BOOL FileSystemDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case IDOK: {
            // Enter on a single selected folder of the list may go into it.
            const std::vector<int> rows = SelectedRows();
            // A button's command carries its window handle in lParam, so a zero means that OK came
            // from elsewhere. With the focus in the list and one folder selected it is then taken
            // as "open this", not as "accept".
            if (EnterOpensFolders() && lParam == 0 && ::GetFocus() == m_list.GetSafeHwnd() &&
                rows.size() == 1 && EntryAt(rows[0])->folder) {
                ShowFolder(m_folder / EntryAt(rows[0])->name);
            } else {
                Accept();
            }
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(IDCANCEL);
            return TRUE;
        case kUpButtonId:
            if (HIWORD(wParam) == BN_CLICKED && m_folder.has_relative_path()) {
                ShowFolder(m_folder.parent_path(), m_folder.filename());
            }
            return TRUE;
        default:
            return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL FileSystemDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* n = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (n == nullptr || n->hdr.hwndFrom != m_list.GetSafeHwnd()) {
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    if (n->hdr.code == NM_DBLCLK) {
        if (const FolderEntry* entry = EntryAt(n->iItem)) {
            if (entry->folder) {
                // The joined path is a temporary built before the call, so it outlives entry,
                // which ShowFolder invalidates when it replaces m_entries.
                ShowFolder(m_folder / entry->name);
            } else {
                FileOpened(n->iItem);
            }
        }
    } else if (n->hdr.code == LVN_ITEMCHANGED &&
               ((n->uOldState ^ n->uNewState) & LVIS_SELECTED) != 0 && !m_selectionPending) {
        // A click clears one row and selects another: the dialog looks at
        // the selection once both are done.
        m_selectionPending = true;
        PostMessage(kSelectionMessage, 0, 0);
    }
    if (pResult != nullptr) {
        *pResult = 0;
    }
    return TRUE;
}

std::optional<LRESULT> FileSystemDialog::Handle(UINT message, WPARAM, LPARAM) {
    if (message == kSelectionMessage) {
        // Cleared before the call, so a selection change made inside SelectionChanged can post a
        // message of its own.
        m_selectionPending = false;
        SelectionChanged();
        return 0;
    }
    if (message == kAnswerMessage && m_answer) {
        // The answer is moved out and the member emptied first, so it is used once even if
        // TakeAnswer leads to more messages.
        const DialogAnswer answer = std::move(*m_answer);
        m_answer.reset();
        TakeAnswer(answer);
        return 0;
    }
    return std::nullopt;
}

void FileSystemDialog::Paint(CPaintDC& dc, const CRect& client) {
    // EraseBackground paints nothing, so the whole face is filled here before the edge, the strip
    // and the text go on top.
    FillColour(dc, client, kControlFace);
    DrawRaisedEdge(dc, client);
    FillColour(dc, m_captionRect, kCaptionBackground);
    LOGFONTW lf{};
    // A negative height asks for the size of the characters without the internal leading: 8 points
    // at 96 dpi give -11.
    lf.lfHeight = -MulDiv(8, ScreenDpi(), 72);
    lf.lfWeight = FW_BOLD;
    // The zeroed structure supplies the closing null, since at most LF_FACESIZE - 1 characters are
    // copied.
    wcsncpy(lf.lfFaceName, L"Liberation Sans", LF_FACESIZE - 1);
    HFONT bold = ::CreateFontIndirectW(&lf);
    ::SetTextColor(dc, kCaptionText);
    RECT text = m_captionRect;
    text.left += 4;
    text.right -= 4;
    DrawCellText(dc, bold, m_caption, text, DT_LEFT);
    ::DeleteObject(bold);
}

// A closing separator shows as an empty file name: "/srv/docs/" steps to its parent path
// "/srv/docs" and stops. "/" has no relative part, so the loop does not touch it.
std::filesystem::path WithoutClosingSeparator(std::filesystem::path p) {
    while (p.has_relative_path() && p.filename().empty()) {
        p = p.parent_path();
    }
    return p;
}

// With "/srv/docs" shown, "../img/" becomes "/srv/docs/../img/", then "/srv/img/", and loses its
// separator last. The work is on the text alone: nothing is looked up on disk, so the caller
// checks that the result exists.
std::filesystem::path ResolveTyped(const std::filesystem::path& folder, const std::wstring& typed) {
    const std::filesystem::path p(WideToUtf8(typed));
    return WithoutClosingSeparator((p.is_absolute() ? p : folder / p).lexically_normal());
}

}  // namespace plat
