/*
 * Shows modal message boxes as dialogs that size, fill and paint themselves. Each public function
 * normalises its arguments and reaches RunBox, which builds a MessageBoxDialog on the stack and
 * runs DoModal. During OnInitDialog, Layout measures the text, sizes the window and creates the
 * buttons; clicks, keys, close requests and posted answers then decide which id goes to EndDialog.
 * Running boxes are listed in the shared Open stack, and ActiveMessageBox and AnswerMessageBox
 * work on its last entry.
 */
#include "platform/controls/message_box.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/app/dialog.h"
#include "platform/app/win_app.h"
#include "platform/base/code_page.h"
#include "platform/base/module_path.h"
#include "platform/controls/button.h"
#include "platform/controls/control_paint.h"
#include "platform/resources/resources.h"
#include "platform/shell/shell.h"
#include "platform/window/detail/window_system.h"
#include "platform/window/painted_window.h"

namespace plat {

namespace {

// The template every box is made from; its size and place are worked out
// when the box starts, from its text.
constexpr int kBoxTemplate = 0xFFF0;
// Posted to a box to end it with an answer given beforehand.
constexpr UINT kAnswerMessage = WM_APP + 0x3F00;

const DialogTemplateRegistration kBoxTemplateRegistration(kBoxTemplate, [] {
    DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE | DS_SETFONT | DS_MODALFRAME;
    t.cx = 160;
    t.cy = 60;
    t.fontFace = L"Liberation Sans";
    t.pointSize = 9;
    return t;
}());

constexpr COLORREF kBoxBackground = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kCaptionBackground = RGB(0x00, 0x33, 0x99);
constexpr COLORREF kCaptionText = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kInformationColour = RGB(0x00, 0x55, 0xCC);
constexpr COLORREF kExclamationColour = RGB(0xFF, 0xCC, 0x00);
constexpr COLORREF kStopColour = RGB(0xCC, 0x00, 0x00);

struct BoxButton {
    int id;
    const wchar_t* caption;
};

// The order is both the left-to-right order on screen and the index DefaultButton counts by. The
// list is never empty, which DefaultButton relies on. The mask drops icon and default-button bits:
// MB_YESNO | MB_ICONQUESTION is 0x24 and is matched as 0x04.
std::vector<BoxButton> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_YESNO:
            return {{IDYES, L"Yes"}, {IDNO, L"No"}};
        case MB_OKCANCEL:
            return {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}};
        default:
            return {{IDOK, L"OK"}};
    }
}

// Whole steps only: 144 dpi still gives 1 and 192 gives 2. Below 96 the division gives 0, which is
// raised to 1 so that margins and icons keep a size.
int Scale() {
    return std::max(ScreenDpi() / 96, 1);
}

}  // namespace

// The type and the button list stay fixed after construction; the rectangles and button windows
// are empty until OnInitDialog has run Layout.
class MessageBoxDialog : public PaintedWindow<CDialog> {
public:
    MessageBoxDialog(CWnd* owner, std::wstring text, std::wstring caption, UINT type)
        : PaintedWindow(kBoxTemplate, owner),
          m_text(std::move(text)),
          m_caption(std::move(caption)),
          m_type(type),
          m_buttons(ButtonsOf(type)) {}

    static std::vector<MessageBoxDialog*>& Open() {
        static std::vector<MessageBoxDialog*> open;  // innermost last; user-interface thread only
        return open;
    }

    // The box is listed before its loop starts, so code run from inside the loop can find it. It
    // must be taken off again before returning, because the box lives on RunBox's stack and the
    // list holds bare pointers.
    INT_PTR DoModal() override {
        Open().push_back(this);
        const INT_PTR result = CDialog::DoModal();
        Open().erase(std::find(Open().begin(), Open().end(), this));
        return result;
    }

    // Accepts only the id of a button this box has; otherwise the box keeps running and the caller
    // picks a fallback. IDCANCEL sent to a Yes/No box, for example, returns false.
    bool Answer(int id) {
        for (const BoxButton& b : m_buttons) {
            if (b.id == id) {
                EndDialog(id);
                // The loop looks at the end only between two messages: one
                // more lets it see it even when nothing else is coming.
                PostMessage(WM_NULL, 0, 0);
                return true;
            }
        }
        return false;
    }

    // Copies the strings, so the description outlives the box. The depth is left to
    // ActiveMessageBox, which knows the stack.
    void Describe(MessageBoxInfo* info) const {
        info->box = m_hWnd;
        const WindowRecord* w = Lookup(m_hWnd);
        info->owner = w != nullptr ? w->owner : nullptr;
        info->text = m_text;
        info->caption = m_caption;
        info->type = m_type;
    }

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(CPaintDC& dc, const CRect& client) override;
    BOOL EraseBackground(CDC&, const CRect&) override { return TRUE; }  // the paint fills all

private:
    // The index is held to the last button, so MB_DEFBUTTON2 on a box with only OK gives min(1, 0)
    // = 0 and still answers IDOK.
    int DefaultButton() const {
        const std::size_t index = (m_type & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : 0;
        return m_buttons[std::min(index, m_buttons.size() - 1)].id;
    }
    UINT Icon() const { return m_type & MB_ICONMASK; }
    void Layout();
    void PaintIcon(HDC dc);

    std::wstring m_text;
    std::wstring m_caption;
    UINT m_type;
    std::vector<BoxButton> m_buttons;
    // Owns the button objects. One whose Create fails is left out, so positions here need not
    // match m_buttons; compare control ids instead.
    std::vector<std::unique_ptr<CButton>> m_buttonWindows;
    // These three are in client coordinates, set by Layout and only read while painting.
    RECT m_captionRect{};
    RECT m_iconRect{};
    RECT m_textRect{};
};

BOOL MessageBoxDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_caption.c_str());
    // Creates the buttons, so it has to come before the search for the default one below.
    Layout();
    // An answer the test interface gave beforehand ends the box as soon as
    // its loop runs, as a tap on that button would.
    if (std::optional<DialogAnswer> answer = TakeDialogAnswer(DialogKind::MessageBox)) {
        PostMessage(kAnswerMessage, static_cast<WPARAM>(answer->result), 0);
    }
    // The default button has the focus, so that Enter answers with it.
    const int focus = DefaultButton();
    for (const auto& button : m_buttonWindows) {
        if (button->GetDlgCtrlID() == focus) {
            button->SetFocus();
        }
    }
    // By the dialog convention, FALSE says the focus has already been set here; TRUE would ask for
    // the default focus to be set instead.
    return FALSE;
}

// Works from the outside in and back: the width is fixed first, the text is wrapped to it to find
// its height, and only then can the window's height and the buttons' row be placed.
void MessageBoxDialog::Layout() {
    const int s = Scale();
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    HFONT font = ControlFont(this);
    const int line = std::max(FontLineHeight(font), 1);
    const int margin = 8 * s;
    const int width = std::min(screenWidth - 2 * margin, 300 * s);
    const int iconSize = Icon() != 0 ? 32 * s : 0;
    const int captionHeight = line + 6 * s;

    // The text's height as it wraps in the room left of the icon.
    const int textLeft = margin + (iconSize > 0 ? iconSize + margin : 0);
    // DT_CALCRECT draws nothing and only adjusts this rectangle. Its left and right edges, the
    // font and the wrapping flags must match those Paint uses, or the text would wrap differently
    // from what was measured.
    RECT measure{textLeft, 0, width - margin, 0};
    if (HDC dc = ::CreateCompatibleDC(nullptr)) {
        HGDIOBJ previous = ::SelectObject(dc, font);
        ::DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &measure,
                    DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        ::SelectObject(dc, previous);
        ::DeleteDC(dc);
    }
    // One line is the least, which also covers the case where no device context could be made and
    // the measured height stayed zero.
    const int textHeight = std::max(static_cast<int>(measure.bottom - measure.top), line);
    const int contentHeight = std::max(textHeight, iconSize);
    const int buttonHeight = line + 10 * s;
    // All buttons share one width: 64 units, or more when the widest caption with its padding
    // needs it.
    int buttonWidth = 64 * s;
    for (const BoxButton& b : m_buttons) {
        buttonWidth = std::max(buttonWidth, TextWidth(font, b.caption) + 16 * s);
    }
    // At scale 1 with a 15-pixel line, one line of text and an icon, this is 21 + 8 + 32 + 8 + 25
    // + 8 = 102.
    const int height = std::min(
        captionHeight + margin + contentHeight + margin + buttonHeight + margin, screenHeight);

    m_captionRect = RECT{0, 0, width, captionHeight};
    const int contentTop = captionHeight + margin;
    m_iconRect = RECT{margin, contentTop, margin + iconSize, contentTop + iconSize};
    m_textRect = RECT{textLeft, contentTop, width - margin, contentTop + contentHeight};
    ::SetWindowPos(m_hWnd, nullptr, (screenWidth - width) / 2, (screenHeight - height) / 2, width,
                   height, SWP_NOZORDER);

    // Centres the row of buttons. Two 64-pixel buttons with an 8-pixel gap take 136, so in a
    // 300-pixel box they start at x = 82 and x = 154.
    const int count = static_cast<int>(m_buttons.size());
    const int total = count * buttonWidth + (count - 1) * margin;
    int x = (width - total) / 2;
    const int y = height - margin - buttonHeight;
    for (const BoxButton& b : m_buttons) {
        auto button = std::make_unique<CButton>();
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                            (b.id == DefaultButton() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        // The control id is the answer itself, which is how OnCommand can pass it straight to
        // Answer.
        if (button->Create(b.caption, style, CRect(x, y, x + buttonWidth, y + buttonHeight), this,
                           static_cast<UINT>(b.id))) {
            m_buttonWindows.push_back(std::move(button));
        }
        x += buttonWidth + margin;
    }
}

// lParam tells the two sources apart: a control's notification carries its window handle, while
// the dialog keys and the WM_CLOSE case in Handle come with zero.
BOOL MessageBoxDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (lParam != 0) {
        // One of the buttons.
        if (HIWORD(wParam) == BN_CLICKED && Answer(id)) {
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    // The dialog keys: Enter is the default button; Escape answers only a
    // box that has an OK or Cancel answer to give.
    if (id == IDOK) {
        // IDOK here means the Enter key, not the OK button: a Yes/No box with MB_DEFBUTTON2 ends
        // with IDNO.
        EndDialog(DefaultButton());
        return TRUE;
    }
    if (id == IDCANCEL) {
        if (!Answer(IDCANCEL) && (m_type & MB_TYPEMASK) == MB_OK) {
            EndDialog(IDOK);
        }
        // Returned even when nothing was answered, so that a Yes/No box stays open and the base
        // class does not get to act on the cancel.
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

std::optional<LRESULT> MessageBoxDialog::Handle(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_CLOSE:
            // A close request follows the same rules as Escape, so a Yes/No box ignores it too.
            OnCommand(IDCANCEL, 0);
            return 0;
        case kAnswerMessage:
            // An answer that matches no button falls back to the default one, so a box answered
            // beforehand does not stay open waiting.
            if (!Answer(static_cast<int>(wParam))) {
                EndDialog(DefaultButton());
            }
            return 0;
        default:
            return std::nullopt;
    }
}

// The background comes first because EraseBackground leaves it to this method, and the frame
// follows the caption strip, which would otherwise cover its upper edges.
void MessageBoxDialog::Paint(CPaintDC& dc, const CRect& client) {
    FillColour(dc, client, kBoxBackground);
    FillColour(dc, m_captionRect, kCaptionBackground);
    DrawFrame(dc, client, kControlFrame);
    HGDIOBJ previous = ::SelectObject(dc, ControlFont(this));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kCaptionText);
    RECT captionText = m_captionRect;
    captionText.left += 4 * Scale();
    ::DrawTextW(dc, m_caption.c_str(), static_cast<int>(m_caption.size()), &captionText,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SetTextColor(dc, kFieldText);
    // DrawTextW takes a writable rectangle, so it gets a copy and the layout stays as it was.
    RECT textRect = m_textRect;
    ::DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &textRect,
                DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, previous);
    PaintIcon(dc);
}

void MessageBoxDialog::PaintIcon(HDC dc) {
    const UINT icon = Icon();
    if (icon == 0) {
        return;
    }
    const RECT& r = m_iconRect;
    const int size = r.right - r.left;
    const bool triangle = icon == MB_ICONEXCLAMATION;
    // The question and information icons share the last colour and differ only in their glyph.
    const COLORREF colour = triangle              ? kExclamationColour
                            : icon == MB_ICONHAND ? kStopColour
                                                  : kInformationColour;
    // The shape, row by row: a disc, or a triangle standing on its base.
    for (int y = 0; y < size; ++y) {
        int half;
        if (triangle) {
            // Widens by one pixel on each side every two rows: for size 32, row 1 has a half width
            // of 1 and row 31 has 16, the full base.
            half = (y + 1) / 2;
        } else {
            // Measured from the middle of the pixel row. For size 32, row 0 has dy = -15.5, so the
            // half width is sqrt(256 - 240.25) + 0.5, cut to 4.
            const double dy = y + 0.5 - size / 2.0;
            half = static_cast<int>(std::sqrt(std::max(size * size / 4.0 - dy * dy, 0.0)) + 0.5);
        }
        const int cx = r.left + size / 2;
        FillColour(dc, RECT{cx - half, r.top + y, cx + half, r.top + y + 1}, colour);
    }
    const wchar_t* glyph = icon == MB_ICONQUESTION      ? L"?"
                           : icon == MB_ICONEXCLAMATION ? L"!"
                           : icon == MB_ICONHAND        ? L"X"
                                                        : L"i";
    LOGFONTW lf{};
    // A negative height asks for the character height rather than the cell height; a 32-pixel icon
    // gives -21.
    lf.lfHeight = -(size * 2 / 3);
    lf.lfWeight = FW_BOLD;
    // Copies one character less than the field holds; the zeroed structure supplies the
    // terminator.
    wcsncpy(lf.lfFaceName, L"Liberation Sans", LF_FACESIZE - 1);
    HFONT font = ::CreateFontIndirectW(&lf);
    HGDIOBJ previous = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, triangle ? RGB(0, 0, 0) : RGB(0xFF, 0xFF, 0xFF));
    RECT glyphRect = r;
    if (triangle) {
        // Moves the mark down towards the wider part of the triangle, since the box's exact middle
        // is too high for it.
        glyphRect.top += size / 6;
    }
    ::DrawTextW(dc, glyph, 1, &glyphRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, previous);
    ::DeleteObject(font);
}

// A null info is allowed and merely asks whether a box is open.
bool ActiveMessageBox(MessageBoxInfo* info) {
    const auto& open = MessageBoxDialog::Open();
    if (open.empty()) {
        return false;
    }
    if (info != nullptr) {
        open.back()->Describe(info);
        info->depth = static_cast<int>(open.size());
    }
    return true;
}

// Only asks the box to end. It stays on the stack until its DoModal returns, so a second call made
// before that still reaches the same box.
bool AnswerMessageBox(int answer) {
    const auto& open = MessageBoxDialog::Open();
    return !open.empty() && open.back()->Answer(answer);
}

namespace {

int RunBox(HWND owner, std::wstring text, std::wstring caption, UINT type) {
    MessageBoxDialog box(CWnd::FromHandle(owner), std::move(text), std::move(caption), type);
    const INT_PTR result = box.DoModal();
    // Button ids are positive, so a zero or negative result from DoModal, meaning no answer, is
    // reported as 0.
    return result > 0 ? static_cast<int>(result) : 0;
}

std::wstring AppName() {
    if (CWinApp* app = AfxGetApp(); app != nullptr && !app->m_strAppName.empty()) {
        return app->m_strAppName;
    }
    // The fallback title is the executable's file name, extension included.
    return ExecutablePath().filename().wstring();
}

}  // namespace

}  // namespace plat

// A null text becomes an empty one and a null caption becomes "Error", while an empty caption is
// kept empty.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    return plat::RunBox(hWnd, lpText != nullptr ? lpText : L"",
                        lpCaption != nullptr ? lpCaption : L"Error", uType);
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    const std::wstring text = plat::AnsiToWide(lpText != nullptr ? lpText : "");
    const std::wstring caption = lpCaption != nullptr ? plat::AnsiToWide(lpCaption) : L"Error";
    return plat::RunBox(hWnd, text, caption, uType);
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT) {
    // The class library's boxes always show an icon: the exclamation mark
    // when the type names none.
    if ((nType & MB_ICONMASK) == 0) {
        nType |= MB_ICONEXCLAMATION;
    }
    // Without a main window, as early in start-up, the box is shown with no owner.
    CWnd* main = AfxGetMainWnd();
    return plat::RunBox(main != nullptr ? main->GetSafeHwnd() : nullptr,
                        lpszText != nullptr ? lpszText : L"", plat::AppName(), nType);
}

// The converted string is a local that outlives the call, because the wide form returns only after
// the box has been answered.
int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp) {
    const std::wstring text = plat::AnsiToWide(lpszText != nullptr ? lpszText : "");
    return AfxMessageBox(text.c_str(), nType, nIDHelp);
}
