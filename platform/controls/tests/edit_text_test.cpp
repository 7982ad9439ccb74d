// The edit field's text rules with a made-up font: every character 5 pixels
// wide, except 'W' (9) and the mask '*' (4).
#include "platform/controls/edit_text.h"

#include <gtest/gtest.h>

namespace {

int FakeWidth(std::wstring_view text) {
    int width = 0;
    for (wchar_t c : text) {
        width += c == L'W' ? 9 : c == L'*' ? 4 : 5;
    }
    return width;
}

plat::EditText Field(int visibleWidth, bool password, bool autoScroll) {
    plat::EditText field;
    field.SetMeasure(&FakeWidth);
    field.SetVisibleWidth(visibleWidth);
    field.SetPassword(password);
    field.SetAutoScroll(autoScroll);
    return field;
}

TEST(EditTextTest, TypingStopsAtTheVisibleWidthWithoutAutoScroll) {
    struct Case {
        const wchar_t* typed;
        int width;
        bool password;
        const wchar_t* kept;
        bool all;
    };
    const Case cases[] = {
        {L"abcd", 20, false, L"abcd", true},    // exactly fills the field
        {L"abcde", 20, false, L"abcd", false},  // one too many
        {L"abWcd", 20, false, L"abW", false},   // 5+5+9 = 19, nothing more fits
        {L"abWc", 20, true, L"abWc", true},     // masks are 4 wide: 16
        {L"abWcd", 20, true, L"abWcd", true},   // 20
        {L"abWcde", 20, true, L"abWcd", false},
        {L"a\tb\x7f"
         L"c",
         20, false, L"abc", true},          // control characters are not text
        {L"WWa", 14, false, L"Wa", false},  // a narrower one after a refused one fits
    };
    for (const Case& c : cases) {
        plat::EditText field = Field(c.width, c.password, false);
        EXPECT_EQ(field.Type(c.typed), c.all) << c.typed;
        EXPECT_EQ(field.Text(), c.kept) << c.typed;
        EXPECT_EQ(field.FirstVisible(), 0) << c.typed;
    }
}

TEST(EditTextTest, PasswordShowsMasksAndKeepsTheText) {
    plat::EditText field = Field(100, true, false);
    field.Type(L"s3cr\u00e9t");
    EXPECT_EQ(field.Text(), L"s3cr\u00e9t");
    EXPECT_EQ(field.Shown(), L"******");
    EXPECT_EQ(field.CaretX(), 24);
}

TEST(EditTextTest, CaretEditing) {
    plat::EditText field = Field(100, false, false);
    field.SetText(L"abc");
    EXPECT_EQ(field.Caret(), 3);
    EXPECT_TRUE(field.Backspace());
    EXPECT_EQ(field.Text(), L"ab");
    EXPECT_TRUE(field.MoveCaret(0));
    EXPECT_FALSE(field.Backspace());  // nothing before the caret
    EXPECT_TRUE(field.Delete());
    EXPECT_EQ(field.Text(), L"b");
    field.Type(L"xy");
    EXPECT_EQ(field.Text(), L"xyb");
    EXPECT_EQ(field.Caret(), 2);
    EXPECT_TRUE(field.MoveCaret(99));
    EXPECT_EQ(field.Caret(), 3);
    EXPECT_FALSE(field.Delete());  // nothing after it
    // Insertion in the middle also has to fit as a whole.
    field = Field(20, false, false);
    field.SetText(L"abc");
    field.MoveCaret(1);
    EXPECT_FALSE(field.Type(L"WW"));
    EXPECT_EQ(field.Text(), L"abc");
    EXPECT_TRUE(field.Type(L"d"));
    EXPECT_EQ(field.Text(), L"adbc");
}

TEST(EditTextTest, SetTextTakesEverythingAndAutoScrollFollowsTheCaret) {
    plat::EditText fixed = Field(20, false, false);
    fixed.SetText(L"abcdefgh");
    EXPECT_EQ(fixed.Text(), L"abcdefgh");
    EXPECT_EQ(fixed.FirstVisible(), 0);
    EXPECT_FALSE(fixed.Type(L"i"));

    plat::EditText scrolling = Field(20, false, true);
    EXPECT_TRUE(scrolling.Type(L"abcdefgh"));
    EXPECT_EQ(scrolling.Text(), L"abcdefgh");
    EXPECT_EQ(scrolling.FirstVisible(), 4);  // "efgh" fills the 20 pixels up to the caret
    EXPECT_EQ(scrolling.CaretX(), 20);
    scrolling.MoveCaret(0);
    EXPECT_EQ(scrolling.FirstVisible(), 0);
}

TEST(EditTextTest, PositionAtPicksTheNearestCharacterBoundary) {
    plat::EditText field = Field(100, false, false);
    field.SetText(L"abWc");  // boundaries at 0, 5, 10, 19, 24
    struct Case {
        int x, position;
    };
    for (const Case& c : {Case{-3, 0}, Case{2, 0}, Case{3, 1}, Case{14, 2}, Case{15, 3},
                          Case{23, 4}, Case{80, 4}}) {
        EXPECT_EQ(field.PositionAt(c.x), c.position) << c.x;
    }
}

}  // namespace
