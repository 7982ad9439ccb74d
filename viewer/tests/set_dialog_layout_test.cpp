// The settings dialog's windows against the worked examples of its layout,
// and what its fields show and take. The screen size is fixed for a
// process, so this program runs once per screen (PLAT_SCREEN 240x320 and
// 480x640) and checks the column of the table for that size.
#include <array>

#include "platform/controls/static_ctrl.h"
#include "platform/shell/shell.h"
#include "viewer/kalvon_ids.h"
#include "viewer/set_layout.h"
#include "viewer/skin_button.h"
#include "viewer/skin_static.h"
#include "viewer/tests/set_dialog_fixture.h"

namespace {

using settings_test::Items;
using settings_test::SetDialogTest;
using settings_test::TextOf;

// Checks the settings dialog at three levels: the layout formulas alone, the live controls against
// the same table, and what the fields display and accept. The formula test walks both table
// entries; the placement test takes only the entry for the running screen. The tests of the live
// dialog queue their steps on a ModalScript before DoModal, because DoModal does not return until
// a step calls EndDialog. The steps hold references to the dialog and the test's locals, so these
// must outlive that call.
struct Example {
    int width, height;
    // Right and bottom edges are exclusive: the title ends at 221 and the close button starts at
    // 221, with no gap or overlap.
    CRect title, close;
    std::array<int, 6> rows;  // top of each row
    int rowHeight;
    // labelRight is also the left edge of the field, so label and field touch.
    int labelLeft, labelRight, fieldRight;
    CRect ok, add, del;
};

// The larger screen is not the smaller one doubled: the label's left edge goes from 9 to 19 and
// the first row from 30 to 50. Each size therefore needs its own numbers.
const Example kExamples[] = {
    {240,
     320,
     {0, 0, 221, 20},
     {221, 0, 240, 20},
     {30, 60, 90, 120, 150, 180},
     20,
     9,
     88,
     231,
     {9, 210, 115, 235},
     {124, 210, 230, 235},
     {9, 245, 115, 270}},
    {480,
     640,
     {0, 0, 441, 40},
     {441, 0, 480, 40},
     {50, 110, 170, 230, 290, 350},
     40,
     19,
     178,
     461,
     {19, 410, 230, 460},
     {249, 410, 460, 460},
     {19, 480, 230, 530}},
};

class SetDialogLayout : public SetDialogTest {};

TEST_F(SetDialogLayout, TheLayoutFormulasGiveTheWorkedExamples) {
    for (const Example& e : kExamples) {
        SCOPED_TRACE(testing::Message() << e.width << "x" << e.height);
        // The leading :: is needed: inside the test the plain name SetDialogLayout means the
        // fixture class, not the layout structure.
        const ::SetDialogLayout l = ComputeSetDialogLayout(e.width, e.height);
        EXPECT_EQ(CRect(l.title), e.title);
        EXPECT_EQ(CRect(l.close), e.close);
        for (int i = 0; i < 6; ++i) {
            const int y = e.rows[static_cast<size_t>(i)];
            EXPECT_EQ(CRect(l.labels[i]), CRect(e.labelLeft, y, e.labelRight, y + e.rowHeight));
            EXPECT_EQ(CRect(l.fields[i]), CRect(e.labelRight, y, e.fieldRight, y + e.rowHeight));
            // The open combo box keeps the field's top and sides but is five rows high, over the
            // rows below it. In the first row at 240x320 that is 30 to 130.
            EXPECT_EQ(CRect(l.dropped[i]),
                      CRect(e.labelRight, y, e.fieldRight, y + 5 * e.rowHeight));
        }
        EXPECT_EQ(CRect(l.ok), e.ok);
        EXPECT_EQ(CRect(l.add), e.add);
        EXPECT_EQ(CRect(l.del), e.del);
    }
}

TEST_F(SetDialogLayout, ControlsStandWhereTheWorkedExamplesPutThem) {
    const Example* e = viewer_test::ExampleForThisScreen(kExamples);
    ASSERT_NE(e, nullptr) << "no worked example for this screen";
    CSetDialog dlg;
    plat::ModalScript script;
    script.Then("every control in its place", [&] {
        CRect client;
        dlg.GetClientRect(&client);
        EXPECT_EQ(client, CRect(0, 0, e->width, e->height));
        EXPECT_EQ(ItemRect(dlg, IDC_TITLE), e->title);
        EXPECT_EQ(ItemRect(dlg, IDC_CLOSE), e->close);
        // The loop counts on consecutive ids for the labels and for the fields, both in row order
        // from the history row down. An id put in between would shift every later row.
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(testing::Message() << "row " << i);
            const int y = e->rows[static_cast<size_t>(i)];
            EXPECT_EQ(ItemRect(dlg, IDC_SET_LABEL_FIRST + static_cast<UINT>(i)),
                      CRect(e->labelLeft, y, e->labelRight, y + e->rowHeight));
            const CRect field = ItemRect(dlg, IDC_SET_HISTORY + static_cast<UINT>(i));
            EXPECT_EQ(field.TopLeft(), CPoint(e->labelRight, y));
            EXPECT_EQ(field.right, e->fieldRight);
            if (i == 4) {
                EXPECT_EQ(field.bottom, y + e->rowHeight);  // the password edit
            } else {
                // A combo box's window is its field; the rest of the five
                // row heights is its open list's.
                EXPECT_GT(field.bottom, y);
                // The limit of one and a half row heights is the top of the next row on both
                // screens: 30 + 20 + 10 = 60, and 50 + 40 + 20 = 110. A combo box may be taller
                // than its row but may not reach the next one.
                EXPECT_LE(field.bottom, y + e->rowHeight + e->rowHeight / 2);
            }
        }
        EXPECT_EQ(ItemRect(dlg, IDC_SET_OK), e->ok);
        EXPECT_EQ(ItemRect(dlg, IDC_SET_ADD), e->add);
        EXPECT_EQ(ItemRect(dlg, IDC_SET_DELETE), e->del);
    });
    // The channel list has more items than fit: open, it fills the five
    // row heights to within one item.
    script.TapItem(IDC_SET_CHANNEL).Then("the open list is five rows high", [&] {
        ASSERT_TRUE(dlg.m_pChannelCombo->GetDroppedState());
        const CRect field = settings_test::ScreenRect(dlg.m_pChannelCombo);
        const int item = plat::FontLineHeight(plat::ControlFont(dlg.m_pChannelCombo)) + 2;
        // The five rows are counted from the field's top, so the field itself uses up part of
        // them. With the field at 180 and rows of 20, the list may reach down to 280.
        const int bottom = field.top + 5 * e->rowHeight;
        // The open list is found by position, from a point just under the field. If the list were
        // not there, the point could hit the dialog itself, which the check against its handle
        // rules out.
        HWND list = WindowFromPoint(CPoint(field.left + 4, field.bottom + 2));
        ASSERT_NE(list, nullptr);
        EXPECT_NE(list, dlg.GetSafeHwnd());
        CRect r;
        ::GetWindowRect(list, &r);
        EXPECT_EQ(r.top, field.bottom);
        EXPECT_LE(r.bottom, bottom);
        // Together with the check before it, this leaves less than one item of unused room. With a
        // limit of 280 and items 15 high, the list must end between 266 and 280.
        EXPECT_GT(r.bottom, bottom - item);
    });
    script.Then("close the list", [&] { dlg.m_pChannelCombo->ShowDropDown(FALSE); })
        .Then("end", [&] { dlg.EndDialog(IDCANCEL); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Expectations in a step that never ran cannot fail, so the script is asked too.
    EXPECT_TRUE(script.Done());
}

TEST_F(SetDialogLayout, ControlsHaveTheirClassesStylesAndTexts) {
    CSetDialog dlg;
    const CSetDialogText& t = m_app.m_setText;
    // Type bits hold a number, not separate flags, so they are compared under a mask.
    // CBS_DROPDOWNLIST (3) contains the bit of CBS_DROPDOWN (2), and SS_LEFT and BS_PUSHBUTTON are
    // 0, so testing for set bits alone would accept wrong types. The password edit has no such
    // number; its mask and kind of 0 make that comparison pass.
    struct Control {
        UINT id;
        const CRuntimeClass* cls;
        DWORD style;     // bits that must be set
        DWORD kind;      // the value of the type bits
        DWORD typeMask;  // which bits are the type
        // Null means the text is not compared in the loop.
        const CString* text;
    };
    const DWORD shown = WS_CHILD | WS_VISIBLE;
    const DWORD combo = shown | WS_VSCROLL;
    const Control controls[] = {
        {IDC_TITLE, RUNTIME_CLASS(CSkinStatic), shown, SS_LEFT, SS_TYPEMASK, &t.m_strTitleText},
        {IDC_CLOSE, RUNTIME_CLASS(CSkinButton), shown, BS_OWNERDRAW, BS_TYPEMASK, nullptr},
        {300, RUNTIME_CLASS(CSkinStatic), shown, SS_RIGHT, SS_TYPEMASK, &t.m_strHistoryText},
        {IDC_SET_HISTORY, RUNTIME_CLASS(CComboBox), combo, CBS_DROPDOWNLIST, CBS_TYPEMASK, nullptr},
        {301, RUNTIME_CLASS(CSkinStatic), shown, SS_RIGHT, SS_TYPEMASK, &t.m_strServerText},
        {IDC_SET_SERVER, RUNTIME_CLASS(CComboBox), combo, CBS_DROPDOWN, CBS_TYPEMASK, nullptr},
        {302, RUNTIME_CLASS(CSkinStatic), shown, SS_RIGHT, SS_TYPEMASK, &t.m_strPortText},
        {IDC_SET_PORT, RUNTIME_CLASS(CComboBox), combo, CBS_DROPDOWN, CBS_TYPEMASK, nullptr},
        {303, RUNTIME_CLASS(CSkinStatic), shown, SS_RIGHT, SS_TYPEMASK, &t.m_strUserText},
        {IDC_SET_USER, RUNTIME_CLASS(CComboBox), combo, CBS_DROPDOWN, CBS_TYPEMASK, nullptr},
        {304, RUNTIME_CLASS(CSkinStatic), shown, SS_RIGHT, SS_TYPEMASK, &t.m_strPasswordText},
        {IDC_SET_PASSWORD, RUNTIME_CLASS(CEdit), shown | WS_BORDER | ES_PASSWORD, 0, 0, nullptr},
        {305, RUNTIME_CLASS(CSkinStatic), shown, SS_RIGHT, SS_TYPEMASK, &t.m_strDefaultText},
        {IDC_SET_CHANNEL, RUNTIME_CLASS(CComboBox), combo, CBS_DROPDOWNLIST, CBS_TYPEMASK, nullptr},
        {IDC_SET_OK, RUNTIME_CLASS(CButton), shown, BS_PUSHBUTTON, BS_TYPEMASK, &t.m_strOKText},
        {IDC_SET_ADD, RUNTIME_CLASS(CButton), shown, BS_PUSHBUTTON, BS_TYPEMASK, &t.m_strAddText},
        {IDC_SET_DELETE, RUNTIME_CLASS(CButton), shown, BS_PUSHBUTTON, BS_TYPEMASK,
         &t.m_strDeleteText},
    };
    plat::ModalScript script;
    script.Then("classes, styles and texts", [&] {
        for (const Control& c : controls) {
            SCOPED_TRACE(testing::Message() << "control " << c.id);
            CWnd* w = dlg.GetDlgItem(static_cast<int>(c.id));
            ASSERT_NE(w, nullptr);
            // Comparing names demands the exact class; IsKindOf would also accept a class derived
            // from it.
            EXPECT_STREQ(w->GetRuntimeClass()->m_lpszClassName, c.cls->m_lpszClassName);
            const DWORD style = w->GetStyle();
            EXPECT_EQ(style & c.style, c.style);
            EXPECT_EQ(style & c.typeMask, c.kind);
            // No tab stops, and no field scrolls its text.
            EXPECT_EQ(style & WS_TABSTOP, 0u);
            // The same bit means something else in other window classes, so the mask is 0, and the
            // check passes, for any control that is not an edit. The next line does likewise for
            // combo boxes.
            EXPECT_EQ(style & (c.cls == RUNTIME_CLASS(CEdit) ? ES_AUTOHSCROLL : 0), 0u);
            EXPECT_EQ(style & (c.cls == RUNTIME_CLASS(CComboBox) ? CBS_AUTOHSCROLL : 0), 0u);
            if (c.text != nullptr) {
                // Without this, a text that failed to load would match an empty control.
                EXPECT_FALSE(c.text->IsEmpty());
                EXPECT_EQ(settings_test::TextOf(w), *c.text);
            }
        }
        // The close button's table entry has no text to compare, so its empty caption is checked
        // here.
        EXPECT_EQ(settings_test::TextOf(dlg.GetDlgItem(IDC_CLOSE)), CString());
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The pixels of a window as the screen shows them.
std::vector<std::uint16_t> Pixels(const CWnd* w) {
    int width = 0;
    const std::vector<std::uint16_t> screen = plat::ReadScreen(&width);
    const CRect r = settings_test::ScreenRect(w);
    std::vector<std::uint16_t> pixels;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            // The screen is one array, row after row, so its full width is the stride. The window
            // must lie wholly on the screen or the index runs outside the array.
            pixels.push_back(screen[static_cast<size_t>(y * width + x)]);
        }
    }
    return pixels;
}

TEST_F(SetDialogLayout, FieldsShowTheInValuesAsTheyAre) {
    struct Case {
        const wchar_t *address, *port, *user, *password;
        int channel;
        const wchar_t* channelText;  // "" when no channel item is selected
    };
    // Channels count from 0 while the list shows them from 1, so 3 reads "4" and 31, the last
    // valid one, reads "32". Both 32 and -1 lie outside the list and select nothing. The ports "
    // 80" and "8000x" must appear unchanged, neither trimmed nor corrected.
    const Case cases[] = {
        {L"10.0.0.5", L"8000", L"admin", L"pw", 3, L"4"},
        {L"", L"", L"", L"", 0, L"1"},
        {L"srv", L" 80", L"", L"x", 31, L"32"},
        {L"SRV", L"8000x", L"u", L"", 32, L""},
        {L"srv", L"0", L"u", L"", -1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel);
        CSetDialog dlg;
        dlg.m_strAddress = c.address;
        dlg.m_strPortNo = c.port;
        dlg.m_strUserId = c.user;
        dlg.m_strPwd = c.password;
        dlg.m_nChannel = c.channel;
        plat::ModalScript script;
        script.Then("the fields", [&] {
            EXPECT_EQ(TextOf(dlg.m_pServerCombo), CString(c.address));
            EXPECT_EQ(TextOf(dlg.m_pPortCombo), CString(c.port));
            EXPECT_EQ(TextOf(dlg.m_pUserCombo), CString(c.user));
            EXPECT_EQ(TextOf(dlg.m_pPasswordEdit), CString(c.password));
            EXPECT_EQ(TextOf(dlg.m_pChannelCombo), CString(c.channelText));
            EXPECT_EQ(dlg.m_pChannelCombo->GetCurSel(),
                      c.channel >= 0 && c.channel < 32 ? c.channel : CB_ERR);
            const std::vector<CString> channels = Items(dlg.m_pChannelCombo);
            // An assertion, because the loop below indexes 32 entries.
            ASSERT_EQ(channels.size(), 32u);
            for (int i = 0; i < 32; ++i) {
                EXPECT_EQ(channels[static_cast<size_t>(i)], CString(std::to_wstring(i + 1)));
            }
            // Nothing saved yet: the lists and the history are empty.
            EXPECT_EQ(dlg.m_pHistoryCombo->GetCount(), 0);
            EXPECT_EQ(dlg.m_pServerCombo->GetCount(), 0);
            EXPECT_EQ(TextOf(dlg.m_pHistoryCombo), CString());
            dlg.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

TEST_F(SetDialogLayout, TypingStopsAtTheFieldsVisibleWidth) {
    const std::wstring typed =
        L"a-very-long-host-name.with.many.parts.that.cannot.fit.in.any.field.example.org";
    const UINT fields[] = {IDC_SET_SERVER, IDC_SET_PORT, IDC_SET_USER, IDC_SET_PASSWORD};
    CSetDialog dlg;
    plat::ModalScript script;
    for (UINT id : fields) {
        // The id is captured by value: the steps run inside DoModal, after this loop has ended and
        // its variable is gone.
        script.TapItem(static_cast<int>(id)).Type(typed).Then("what it took", [&dlg, &typed, id] {
            SCOPED_TRACE(testing::Message() << "field " << id);
            CWnd* field = dlg.GetDlgItem(static_cast<int>(id));
            const std::wstring text = TextOf(field).str();
            EXPECT_FALSE(text.empty());
            // The typed text must stay too long for the widest field on either screen, or this
            // fails.
            EXPECT_LT(text.size(), typed.size());
            // Each character is taken while it still fits: what stands in
            // the field is the typed text less the characters refused.
            size_t at = 0;
            for (wchar_t ch : text) {
                // A narrow character can still fit after a wide one was refused, so the text need
                // not be a plain prefix. If "w" were refused and "i" taken from ".with", the
                // search would skip the "w" and go on from the "i".
                at = typed.find(ch, at);
                ASSERT_NE(at, std::wstring::npos) << "took " << plat::WideToUtf8(text);
                // Moving past the match keeps one typed character from accounting for two in the
                // field.
                ++at;
            }
            // The first eight characters must be taken without a gap; a field that took fewer than
            // eight fails here as well.
            EXPECT_EQ(typed.compare(0, 8, text.substr(0, 8)), 0)
                << "took " << plat::WideToUtf8(text);
            CRect client;
            field->GetClientRect(&client);
            // The password field draws mask characters, so the width of its real text says nothing
            // about what fits.
            if (id != IDC_SET_PASSWORD) {
                EXPECT_LE(plat::TextWidth(plat::ControlFont(field), text), client.Width());
            }
        });
    }
    script.Then("end", [&] { dlg.EndDialog(IDCANCEL); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(SetDialogLayout, ThePasswordIsShownMasked) {
    // Masked, a password shows only how many characters it has.
    CSetDialog dlg;
    dlg.m_strPwd = L"secret";
    // Filled by the steps and compared only after the dialog has closed.
    std::vector<std::uint16_t> secret, other, longer, empty;
    plat::ModalScript script;
    script
        .Then("secret",
              [&] {
                  secret = Pixels(dlg.m_pPasswordEdit);
                  // Each step reads the pixels first and changes the text last, leaving the
                  // repaint to happen before the next step reads. Read right after the change, the
                  // screen could still show the old text.
                  dlg.m_pPasswordEdit->SetWindowText(L"zzzzzz");
              })
        .Then("another text of six",
              [&] {
                  other = Pixels(dlg.m_pPasswordEdit);
                  dlg.m_pPasswordEdit->SetWindowText(L"zzzzzzz");
              })
        .Then("seven",
              [&] {
                  longer = Pixels(dlg.m_pPasswordEdit);
                  dlg.m_pPasswordEdit->SetWindowText(L"");
              })
        .Then("none", [&] {
            empty = Pixels(dlg.m_pPasswordEdit);
            dlg.EndDialog(IDCANCEL);
        });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(secret, other);
    // This and the next check prove that the field draws something for each character; a field
    // that stayed blank would pass the comparison above.
    EXPECT_NE(secret, longer);
    EXPECT_NE(secret, empty);
}

}  // namespace
