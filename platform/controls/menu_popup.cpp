// A popup menu on the screen: its window, its look, and the nested loop
// that tracks it until an item is picked or the menu dismissed.
#include <algorithm>

#include "platform/controls/control_paint.h"
#include "platform/controls/detail/menu_record.h"
#include "platform/controls/menu.h"
#include "platform/shell/shell.h"
#include "platform/window/detail/window_system.h"
#include "platform/window/painted_window.h"

namespace plat {

namespace {

// The 3-D border and the room inside it.
constexpr int kBorder = 3;
// The column of check marks at the left, and room right of the text.
constexpr int kCheckColumn = 18;
constexpr int kRightRoom = 24;
constexpr int kSeparatorHeight = 9;

class MenuPopup : public PaintedWindow<> {
public:
    MenuPopup(std::vector<MenuItem> items, UINT flags)
        : m_items(std::move(items)), m_flags(flags), m_itemHeight(FontLineHeight(Font()) + 6) {}

    static std::vector<MenuPopup*>& Open() {
        static std::vector<MenuPopup*> open;  // innermost last
        return open;
    }

    // The menu's size for its items.
    SIZE Extent() const {
        HFONT font = Font();
        int width = 0, height = 2 * kBorder;
        for (const MenuItem& item : m_items) {
            width = std::max(width, TextWidth(font, item.text));
            height += Height(item);
        }
        return SIZE{width + kCheckColumn + kRightRoom + 2 * kBorder, height};
    }

    // Shows the menu at the top left given and tracks it; the command
    // picked, or 0.
    UINT Track(POINT at, HWND owner) {
        const SIZE size = Extent();
        if (!CreateEx(WS_EX_TOPMOST, nullptr, L"", WS_POPUP | WS_VISIBLE,
                      CRect(at.x, at.y, at.x + size.cx, at.y + size.cy), nullptr, 0)) {
            return 0;
        }
        Open().push_back(this);
        WindowSystem& ws = TheWindowSystem();
        const HWND self = m_hWnd;
        while (!m_done) {
            if (!::IsWindow(owner) || !::IsWindow(self) || ws.quit) {
                m_result = 0;
                break;
            }
            // Every tap comes here while the menu is open: one elsewhere
            // dismisses it.
            if (ws.buttonsDown == 0) {
                ws.capture = self;
            }
            MSG msg;
            if (!NextMessage(msg, true)) {
                continue;
            }
            // The keys are the menu's while it is open.
            if (msg.message == WM_KEYDOWN) {
                Key(static_cast<UINT>(msg.wParam));
                continue;
            }
            if (msg.message == WM_KEYUP || msg.message == WM_CHAR || msg.message == WM_SYSKEYDOWN) {
                continue;
            }
            ProcessMessage(msg);
        }
        Open().erase(std::find(Open().begin(), Open().end(), this));
        if (ws.capture == self) {
            ws.capture = nullptr;
        }
        if (::IsWindow(self)) {
            DestroyWindow();
        }
        return m_result;
    }

    void Dismiss() { End(0); }

    void Describe(PopupMenuInfo* info) const {
        info->window = m_hWnd;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            RECT r = ItemRect(static_cast<int>(i));
            ClientToScreen(&r);
            info->items.push_back(r);
            info->ids.push_back(
                (m_items[i].flags & (MF_SEPARATOR | MF_POPUP)) != 0 ? 0 : m_items[i].id);
            info->checked.push_back((m_items[i].flags & MF_CHECKED) != 0);
        }
    }

protected:
    std::optional<LRESULT> Handle(UINT message, WPARAM, LPARAM lParam) override {
        const POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        switch (message) {
            case WM_MOUSEMOVE:
                if (TheWindowSystem().buttonsDown != 0) {
                    m_dragged = true;
                }
                SetHot(ItemAt(p));
                return 0;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
                if (ItemAt(p) < 0 && !Inside(p)) {
                    End(0);  // a click elsewhere
                    return 0;
                }
                m_pressed = true;
                SetHot(ItemAt(p));
                return 0;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP: {
                const bool button = message == WM_LBUTTONUP || (m_flags & TPM_RIGHTBUTTON) != 0;
                // Only a press in the menu, or a drag onto it, picks: not
                // the release of the click that opened it.
                if (button && (m_pressed || m_dragged)) {
                    Pick(ItemAt(p));
                }
                m_pressed = m_dragged = false;
                return 0;
            }
            default:
                return std::nullopt;
        }
    }

    void Paint(CPaintDC& dc, const CRect& client) override {
        FillColour(dc, client, kControlFace);
        DrawRaisedEdge(dc, client);
        HFONT font = Font();
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const MenuItem& item = m_items[i];
            const RECT r = ItemRect(static_cast<int>(i));
            if ((item.flags & MF_SEPARATOR) != 0) {
                const int y = (r.top + r.bottom) / 2 - 1;
                FillColour(dc, RECT{r.left + 1, y, r.right - 1, y + 1}, kEdgeShadow);
                FillColour(dc, RECT{r.left + 1, y + 1, r.right - 1, y + 2}, kEdgeHighlight);
                continue;
            }
            const bool hot = static_cast<int>(i) == m_hot && Pickable(item);
            if (hot) {
                FillColour(dc, r, GetSysColor(COLOR_HIGHLIGHT));
            }
            const bool grayed = (item.flags & (MF_GRAYED | MF_DISABLED | MF_POPUP)) != 0;
            const COLORREF text = hot      ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                  : grayed ? kEdgeShadow
                                           : kFieldText;
            if ((item.flags & MF_CHECKED) != 0) {
                DrawTickGlyph(dc, RECT{r.left, r.top, r.left + kCheckColumn, r.bottom}, text);
            }
            HGDIOBJ previous = ::SelectObject(dc, font);
            ::SetBkMode(dc, TRANSPARENT);
            ::SetTextColor(dc, text);
            RECT textRect{r.left + kCheckColumn, r.top, r.right, r.bottom};
            ::DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &textRect,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            ::SelectObject(dc, previous);
        }
    }

    BOOL EraseBackground(CDC&, const CRect&) override { return TRUE; }

private:
    static HFONT Font() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }
    static bool Pickable(const MenuItem& item) {
        return (item.flags & (MF_SEPARATOR | MF_POPUP | MF_GRAYED | MF_DISABLED)) == 0;
    }
    int Height(const MenuItem& item) const {
        return (item.flags & MF_SEPARATOR) != 0 ? kSeparatorHeight : m_itemHeight;
    }
    bool Inside(POINT p) const {
        CRect client;
        GetClientRect(&client);
        return client.PtInRect(p) != FALSE;
    }
    RECT ItemRect(int index) const {
        CRect client;
        GetClientRect(&client);
        int top = kBorder;
        for (int i = 0; i < index; ++i) {
            top += Height(m_items[static_cast<std::size_t>(i)]);
        }
        return RECT{kBorder, top, client.right - kBorder,
                    top + Height(m_items[static_cast<std::size_t>(index)])};
    }
    int ItemAt(POINT p) const {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (CRect(ItemRect(static_cast<int>(i))).PtInRect(p)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    void SetHot(int index) {
        if (index != m_hot) {
            m_hot = index;
            Invalidate(FALSE);
        }
    }
    void Pick(int index) {
        if (index >= 0 && Pickable(m_items[static_cast<std::size_t>(index)])) {
            End(m_items[static_cast<std::size_t>(index)].id);
        }
    }
    void End(UINT result) {
        m_result = result;
        m_done = true;
    }
    void Key(UINT key) {
        switch (key) {
            case VK_ESCAPE:
                End(0);
                break;
            case VK_RETURN:
                Pick(m_hot);
                break;
            case VK_UP:
            case VK_DOWN: {
                // To the next item that can be picked, round the end.
                const int count = static_cast<int>(m_items.size());
                const int step = key == VK_DOWN ? 1 : -1;
                int at = m_hot < 0 ? (step > 0 ? -1 : count) : m_hot;
                for (int n = 0; n < count; ++n) {
                    at = (at + step + count) % count;
                    if (Pickable(m_items[static_cast<std::size_t>(at)])) {
                        SetHot(at);
                        break;
                    }
                }
                break;
            }
            default:
                break;
        }
    }

    std::vector<MenuItem> m_items;  // as the menu was when it opened
    UINT m_flags;
    // The height of an item other than a separator, measured once: every
    // move of the pointer looks for the item under it.
    int m_itemHeight;
    int m_hot = -1;
    bool m_pressed = false;  // a button went down on the menu
    bool m_dragged = false;  // the pointer moved with a button held
    bool m_done = false;
    UINT m_result = 0;
};

// Where a menu of size opens for the point and flags, kept on the screen:
// past the right or bottom edge it opens to the other side of the point.
POINT Place(POINT at, SIZE size, UINT flags) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int x = (flags & TPM_RIGHTALIGN) != 0    ? at.x - size.cx
            : (flags & TPM_CENTERALIGN) != 0 ? at.x - size.cx / 2
                                             : at.x;
    int y = (flags & TPM_BOTTOMALIGN) != 0    ? at.y - size.cy
            : (flags & TPM_VCENTERALIGN) != 0 ? at.y - size.cy / 2
                                              : at.y;
    if (x + size.cx > screenWidth) {
        x = at.x - size.cx;
    }
    if (y + size.cy > screenHeight) {
        y = at.y - size.cy;
    }
    x = std::clamp(x, 0, std::max(screenWidth - static_cast<int>(size.cx), 0));
    y = std::clamp(y, 0, std::max(screenHeight - static_cast<int>(size.cy), 0));
    return POINT{x, y};
}

}  // namespace

bool ActivePopupMenu(PopupMenuInfo* info) {
    const auto& open = MenuPopup::Open();
    if (open.empty()) {
        return false;
    }
    if (info != nullptr) {
        *info = PopupMenuInfo{};
        open.back()->Describe(info);
    }
    return true;
}

bool EndPopupMenu() {
    const auto& open = MenuPopup::Open();
    if (open.empty()) {
        return false;
    }
    open.back()->Dismiss();
    // The loop looks at its end between two messages: one more wakes it.
    ::PostMessage(nullptr, WM_NULL, 0, 0);
    return true;
}

}  // namespace plat

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS) {
    if (!plat::IsMenu(hMenu) || !::IsWindow(hwnd) || !plat::EnsureStarted()) {
        return FALSE;
    }
    plat::MenuPopup popup(hMenu->items, uFlags);
    const POINT at = plat::Place(POINT{x, y}, popup.Extent(), uFlags);
    const UINT picked = popup.Track(at, hwnd);
    if ((uFlags & TPM_RETURNCMD) != 0) {
        return static_cast<BOOL>(picked);
    }
    if (picked != 0) {
        ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(picked, 0), 0);
    }
    return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}
