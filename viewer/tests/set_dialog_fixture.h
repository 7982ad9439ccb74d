// What the settings dialog's tests share: the viewer's fixture with the
// shipped texts, the registry values of the dialog, and small steps that
// drive the dialog as a person would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/controls/control_paint.h"
#include "platform/testing/modal_script.h"
#include "platform/testing/test_interface.h"
#include "viewer/config.h"
#include "viewer/history_text.h"
#include "viewer/kalvon_app.h"
#include "viewer/reg_string.h"
#include "viewer/set_dialog.h"
#include "viewer/skin_dialog.h"
#include "viewer/tests/viewer_fixture.h"

// Readable failures: rectangles as their four edges, texts in UTF-8.
inline void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const CStringW& s, std::ostream* os) {
    *os << '"' << plat::WideToUtf8(s.str()) << '"';
}

namespace settings_test {

inline std::string U8(const CString& s) {
    return plat::WideToUtf8(s.str());
}

// An interface text of the shipped config.txt; none of those the dialog
// shows is empty.
inline std::wstring Text(const wchar_t* key) {
    const CString text = CSkinDialog().GetLangString(key);
    EXPECT_FALSE(text.IsEmpty()) << "no text for " << plat::WideToUtf8(key);
    return text.str();
}

// Registry values under the settings key, as the dialog reads them.
inline void Put(const CString& name, const CString& text) {
    CString ignored;
    ReadRegString(KALVON_SETTINGS_KEY, name, ignored);  // makes the key
    ASSERT_TRUE(WriteRegString(KALVON_SETTINGS_KEY, name, text));
}
inline CString Get(const CString& name) {
    CString text;
    ReadRegString(KALVON_SETTINGS_KEY, name, text);
    return text;
}
inline CString History(int index) {
    return Get(HistoryValueName(index));
}

using viewer_test::ScreenRect;
using viewer_test::TextOf;

inline std::vector<CString> Items(const CComboBox* combo) {
    std::vector<CString> items;
    for (int i = 0; combo != nullptr && i < combo->GetCount(); ++i) {
        CString item;
        combo->GetLBText(i, item);
        items.push_back(item);
    }
    return items;
}

// Opens a drop-down by a tap on its field and taps the list's row of
// item index (among the first rows shown).
inline void Pick(plat::ModalScript& script, CComboBox* const& combo, int index) {
    script
        .Then("open the list",
              [&combo] {
                  ASSERT_NE(combo, nullptr);
                  const CRect f = ScreenRect(combo);
                  plat::Tap(f.right - 3, f.CenterPoint().y);
              })
        .Then("tap item " + std::to_string(index), [&combo, index] {
            ASSERT_TRUE(combo->GetDroppedState());
            // Rows are the font's line and 2 pixels, under the field
            // inside a 1-pixel border.
            const int row = plat::FontLineHeight(plat::ControlFont(combo)) + 2;
            const CRect f = ScreenRect(combo);
            plat::Tap(f.left + 10, f.bottom + 1 + index * row + row / 2);
        });
}

// Empties a field by keys (End, then Backspace) and types text into it.
inline void Retype(plat::ModalScript& script, UINT id, const std::wstring& text) {
    script.TapItem(static_cast<int>(id)).Press(VK_END).Then("backspace all", [] {
        for (int i = 0; i < 64; ++i) {
            plat::PressKey(VK_BACK);
        }
    });
    if (!text.empty()) {
        script.Type(text);
    }
}

// The viewer's fixture (its own folder for config.txt and the device's
// files) with the shipped config.txt in that folder and the settings
// dialog's texts loaded from it.
class SetDialogTest : public viewer_test::ViewerTest {
protected:
    void SetUp() override {
        viewer_test::ViewerTest::SetUp();
        std::error_code ec;
        std::filesystem::copy_file(GetModuleDirectory().str() + L"config.txt", ConfigFile(), ec);
        ASSERT_FALSE(ec) << "no config.txt beside the program";
        // As the main dialog does when the viewer starts.
        m_app.m_setText.LoadTexts();
    }
};

}  // namespace settings_test
