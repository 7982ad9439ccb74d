/*
 * Holds a line of text with its caret and first visible character, and measures it in the form it
 * is shown. Each change of text, caret or width ends in KeepCaretVisible, which keeps 0 <= m_first
 * <= m_caret <= text length; the substr calls rely on that order. The measure, mask and scrolling
 * setters recompute nothing, so they belong before SetVisibleWidth.
 */
#include "platform/controls/edit_text.h"

#include <algorithm>

namespace plat {

void EditText::SetVisibleWidth(int width) {
    // A window narrower than its margins gives a negative width, taken as 0.
    m_visibleWidth = std::max(width, 0);
    KeepCaretVisible();
}

void EditText::SetText(std::wstring text) {
    m_text = std::move(text);
    m_caret = static_cast<int>(m_text.size());
    m_first = 0;
    KeepCaretVisible();
}

std::wstring EditText::Shown() const {
    return m_password ? std::wstring(m_text.size(), kPasswordMask) : m_text;
}

int EditText::Width(std::wstring_view shown) const {
    // Without a measure all widths are 0, so everything fits and nothing scrolls.
    return m_measure ? m_measure(shown) : 0;
}

bool EditText::Fits(std::wstring_view shown) const {
    return m_autoScroll || Width(shown) <= m_visibleWidth;
}

bool EditText::Type(std::wstring_view typed) {
    bool all = true;
    for (wchar_t c : typed) {
        if (c < L' ' || c == 0x7F) {
            continue;
        }
        // Tried on a copy, so a refused character leaves the text alone. With 8-pixel characters
        // in a width of 20, two fit (16) and a third (24) does not.
        std::wstring next = m_text;
        next.insert(static_cast<std::size_t>(m_caret), 1, c);
        const std::wstring shown = m_password ? std::wstring(next.size(), kPasswordMask) : next;
        if (!Fits(shown)) {
            all = false;
            continue;  // a narrower character further on may still fit
        }
        m_text = std::move(next);
        ++m_caret;
    }
    KeepCaretVisible();
    return all;
}

bool EditText::Backspace() {
    if (m_caret == 0) {
        return false;
    }
    m_text.erase(static_cast<std::size_t>(m_caret - 1), 1);
    --m_caret;
    // The caret may have stepped left of the first visible character, which then follows it.
    KeepCaretVisible();
    return true;
}

bool EditText::Delete() {
    if (m_caret >= static_cast<int>(m_text.size())) {
        return false;
    }
    m_text.erase(static_cast<std::size_t>(m_caret), 1);
    KeepCaretVisible();
    return true;
}

bool EditText::MoveCaret(int position) {
    position = std::clamp(position, 0, static_cast<int>(m_text.size()));
    if (position == m_caret) {
        return false;
    }
    m_caret = position;
    KeepCaretVisible();
    return true;
}

int EditText::CaretX() const {
    const std::wstring shown = Shown();
    return Width(std::wstring_view(shown).substr(static_cast<std::size_t>(m_first),
                                                 static_cast<std::size_t>(m_caret - m_first)));
}

int EditText::PositionAt(int x) const {
    const std::wstring shown = Shown();
    const std::wstring_view view(shown);
    int best = m_first;
    int bestDistance = x < 0 ? -x : x;
    for (int i = m_first + 1; i <= static_cast<int>(shown.size()); ++i) {
        const int w = Width(
            view.substr(static_cast<std::size_t>(m_first), static_cast<std::size_t>(i - m_first)));
        const int distance = w > x ? w - x : x - w;
        // On a tie the left position stays. With 10-pixel characters, x = 14 gives distances 14, 4
        // and 6, so the position after the first visible character wins; so it does at 15.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void EditText::KeepCaretVisible() {
    m_first = std::clamp(m_first, 0, m_caret);
    if (!m_autoScroll) {
        // The whole text fits from its start, except one set from outside
        // that is too long: that shows its start, as the device shows it.
        m_first = 0;
        return;
    }
    const std::wstring shown = Shown();
    const std::wstring_view view(shown);
    // Drops characters on the left until the part before the caret fits: with 10-pixel characters,
    // width 25 and caret 5, m_first goes from 0 to 3. It stops at the caret at the latest.
    while (m_first < m_caret &&
           Width(view.substr(static_cast<std::size_t>(m_first),
                             static_cast<std::size_t>(m_caret - m_first))) > m_visibleWidth) {
        ++m_first;
    }
}

}  // namespace plat
