// The text, caret and visible part of a single-line edit field, apart from
// any window: the edit control and the field of an editable combo box keep
// one each and draw what it says.
//
// A field without automatic scrolling takes typed characters only while the
// text as shown (masked for a password field) still fits its visible width;
// one with it scrolls so that the caret stays visible. Setting the text
// (SetWindowText) takes it whole in either case, as the device does.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace plat {

class EditText {
public:
    // Width in pixels of a text drawn in the field's font.
    using Measure = std::function<int(std::wstring_view)>;

    static constexpr wchar_t kPasswordMask = L'*';

    void SetMeasure(Measure measure) { m_measure = std::move(measure); }
    void SetVisibleWidth(int width);
    void SetPassword(bool password) { m_password = password; }
    void SetAutoScroll(bool autoScroll) { m_autoScroll = autoScroll; }
    bool Password() const { return m_password; }

    // Replaces the whole text; the caret goes to its end.
    void SetText(std::wstring text);
    const std::wstring& Text() const { return m_text; }

    // Inserts typed text at the caret, character by character, as long as
    // each one fits (control characters are passed over). True when
    // everything was taken.
    bool Type(std::wstring_view typed);
    // The editing keys; false when nothing changed.
    bool Backspace();
    bool Delete();
    bool MoveCaret(int position);
    int Caret() const { return m_caret; }

    // The text as drawn (masks for a password field), the first character
    // drawn at the field's left edge, and the caret's x in the field.
    std::wstring Shown() const;
    int FirstVisible() const { return m_first; }
    int CaretX() const;
    // The caret position nearest to x pixels from the field's left edge.
    int PositionAt(int x) const;

private:
    int Width(std::wstring_view shown) const;
    bool Fits(std::wstring_view shown) const;
    void KeepCaretVisible();

    Measure m_measure;
    std::wstring m_text;
    int m_caret = 0;
    int m_first = 0;
    int m_visibleWidth = 0;
    bool m_password = false;
    bool m_autoScroll = false;
};

}  // namespace plat
