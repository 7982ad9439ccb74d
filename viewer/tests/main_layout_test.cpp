// Where the main dialog puts its controls, against the worked examples of
// its layout. The screen size is fixed for a process, so this program runs
// once per screen (PLAT_SCREEN: 240x320, 480x640, 480x800, 320x240) and
// checks the column of the table for that size.
#include <array>
#include <utility>

#include "platform/shell/shell.h"
#include "platform/testing/modal_script.h"
#include "viewer/kalvon_resources.h"
#include "viewer/tests/viewer_fixture.h"

namespace {

using Span = std::pair<int, int>;  // left, right or top, bottom

struct Example {
    int width, height;
    CRect title, close, video, status;
    Span row1, row2, bar;
    std::array<Span, 7> columns;
    std::array<Span, 6> bars;
};

// clang-format off
const Example kExamples[] = {
    {240, 320, {0, 0, 221, 20}, {221, 0, 240, 20}, {0, 20, 240, 191}, {0, 191, 240, 211},
     {214, 244}, {247, 277}, {280, 320},
     {{{3, 33}, {36, 66}, {72, 102}, {105, 135}, {138, 168}, {174, 204}, {207, 237}}},
     {{{0, 39}, {39, 79}, {79, 119}, {119, 159}, {159, 199}, {199, 239}}}},
    {480, 640, {0, 0, 441, 40}, {441, 0, 480, 40}, {0, 40, 480, 382}, {0, 382, 480, 422},
     {428, 488}, {494, 554}, {560, 640},
     {{{6, 66}, {72, 132}, {144, 204}, {210, 270}, {276, 336}, {348, 408}, {414, 474}}},
     {{{0, 79}, {79, 159}, {159, 239}, {239, 319}, {319, 399}, {399, 479}}}},
    {480, 800, {0, 0, 441, 50}, {441, 0, 480, 50}, {0, 50, 480, 530}, {0, 532, 480, 582},
     {588, 648}, {654, 714}, {720, 800},
     {{{6, 66}, {72, 132}, {144, 204}, {210, 270}, {276, 336}, {348, 408}, {414, 474}}},
     {{{0, 79}, {79, 159}, {159, 239}, {239, 319}, {319, 399}, {399, 479}}}},
    {320, 240, {0, 0, 294, 15}, {294, 0, 320, 15}, {0, 15, 320, 79}, {0, 79, 320, 94},
     {98, 138}, {142, 182}, {186, 240},
     {{{4, 44}, {48, 88}, {96, 136}, {140, 180}, {184, 224}, {232, 272}, {276, 316}}},
     {{{0, 53}, {53, 106}, {106, 159}, {159, 213}, {213, 266}, {266, 319}}}},
};
// clang-format on

// The camera grid, column by column: the upper and the lower button.
constexpr UINT kGrid[5][2] = {
    {IDC_PTZ_UP, IDC_PTZ_DOWN},           {IDC_PTZ_LEFT, IDC_PTZ_RIGHT},
    {IDC_PTZ_ZOOM_IN, IDC_PTZ_ZOOM_OUT},  {IDC_PTZ_FOCUS_ADD, IDC_PTZ_FOCUS_SUB},
    {IDC_PTZ_IRIS_ADD, IDC_PTZ_IRIS_SUB},
};
constexpr UINT kBar[6] = {IDC_PLAY, IDC_CAPTURE, IDC_FULLSCREEN, IDC_SWITCH, IDC_SET, IDC_EXIT};

CRect Cell(const Example& e, int column, int row) {
    const Span& x = e.columns[static_cast<size_t>(column)];
    const Span& y = row == 0 ? e.row1 : e.row2;
    return CRect(x.first, y.first, x.second, y.second);
}

class MainLayout : public viewer_test::ViewerTest {};

TEST_F(MainLayout, ControlsStandWhereTheWorkedExamplesPutThem) {
    const Example* e = viewer_test::ExampleForThisScreen(kExamples);
    ASSERT_NE(e, nullptr) << "no worked example for this screen";
    CKalvonDlg dlg;
    plat::ModalScript script;
    script
        .Then("every control in its place",
              [&] {
                  EXPECT_EQ(ItemRect(dlg, IDC_TITLE), e->title);
                  EXPECT_EQ(ItemRect(dlg, IDC_CLOSE), e->close);
                  EXPECT_EQ(ItemRect(dlg, IDC_VIDEO), e->video);
                  EXPECT_EQ(ItemRect(dlg, IDC_STATUS), e->status);
                  EXPECT_EQ(dlg.m_rcVideo, e->video) << "the dialog covers the screen from 0, 0";
                  for (int i = 0; i < 6; ++i) {
                      SCOPED_TRACE(testing::Message() << "bar button " << i);
                      const Span& x = e->bars[static_cast<size_t>(i)];
                      EXPECT_EQ(ItemRect(dlg, kBar[i]),
                                CRect(x.first, e->bar.first, x.second, e->bar.second));
                      EXPECT_EQ(dlg.m_pButtons[i]->GetDlgCtrlID(), static_cast<int>(kBar[i]));
                  }
                  for (int column = 0; column < 5; ++column) {
                      for (int row = 0; row < 2; ++row) {
                          SCOPED_TRACE(testing::Message() << "grid " << column << "," << row);
                          EXPECT_EQ(ItemRect(dlg, kGrid[column][row]), Cell(*e, column, row));
                          EXPECT_EQ(dlg.m_pButtons[6 + 2 * column + row]->GetDlgCtrlID(),
                                    static_cast<int>(kGrid[column][row]));
                      }
                  }
                  // Every page of channels on page 0's four places: 4p + 1
                  // and 4p + 2 above, 4p + 3 and 4p + 4 below; page 0 shown.
                  for (int k = 0; k < 32; ++k) {
                      SCOPED_TRACE(testing::Message() << "channel " << k + 1);
                      const UINT id = IDC_CHANNEL_FIRST + static_cast<UINT>(k);
                      EXPECT_EQ(ItemRect(dlg, id), Cell(*e, 5 + k % 2, k % 4 / 2));
                      EXPECT_EQ(dlg.m_pChannelButtons[k]->GetDlgCtrlID(), static_cast<int>(id));
                      EXPECT_EQ(dlg.GetDlgItem(static_cast<int>(id))->IsWindowVisible(), k < 4);
                  }
                  const CRect video = ItemRect(dlg, IDC_VIDEO);
                  const CRect status = ItemRect(dlg, IDC_STATUS);
                  if (e->height == 800) {
                      // More room than width: a square picture and a gap of
                      // two rows above the status strip.
                      EXPECT_EQ(video.Width(), video.Height());
                      EXPECT_EQ(status.top - video.bottom, 2);
                  } else {
                      EXPECT_EQ(status.top, video.bottom);
                  }
              })
        .Press(VK_ESCAPE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
