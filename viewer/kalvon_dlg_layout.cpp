// Where the main dialog's controls go (main_layout.h) and the making of
// them, once, at the end of OnInitDialog.
#include <new>

#include "video/video_atom.h"
#include "viewer/kalvon_dlg.h"
#include "viewer/kalvon_resources.h"
#include "viewer/main_layout.h"

namespace {

struct ButtonPlace {
    UINT id;
    UINT bitmap;
};

// m_pButtons in order: the bar left to right, then the camera grid column
// by column, the upper row first.
constexpr ButtonPlace kButtons[16] = {
    {IDC_PLAY, IDB_PLAY},
    {IDC_CAPTURE, IDB_CAPTURE},
    {IDC_FULLSCREEN, IDB_FULLSCREEN},
    {IDC_SWITCH, IDB_SWITCH},
    {IDC_SET, IDB_SET},
    {IDC_EXIT, IDB_EXIT},
    {IDC_PTZ_UP, IDB_PTZ_UP},
    {IDC_PTZ_DOWN, IDB_PTZ_DOWN},
    {IDC_PTZ_LEFT, IDB_PTZ_LEFT},
    {IDC_PTZ_RIGHT, IDB_PTZ_RIGHT},
    {IDC_PTZ_ZOOM_IN, IDB_PTZ_ZOOM_IN},
    {IDC_PTZ_ZOOM_OUT, IDB_PTZ_ZOOM_OUT},
    {IDC_PTZ_FOCUS_ADD, IDB_PTZ_FOCUS_ADD},
    {IDC_PTZ_FOCUS_SUB, IDB_PTZ_FOCUS_SUB},
    {IDC_PTZ_IRIS_ADD, IDB_PTZ_IRIS_ADD},
    {IDC_PTZ_IRIS_SUB, IDB_PTZ_IRIS_SUB},
};

// Channel k (0-based) shows this bitmap; the numbers do not run in order.
constexpr UINT kChannelBitmaps[32] = {
    IDB_CHANNEL_1,  IDB_CHANNEL_2,  IDB_CHANNEL_3,  IDB_CHANNEL_4,  IDB_CHANNEL_5,  IDB_CHANNEL_6,
    IDB_CHANNEL_7,  IDB_CHANNEL_8,  IDB_CHANNEL_9,  IDB_CHANNEL_10, IDB_CHANNEL_11, IDB_CHANNEL_12,
    IDB_CHANNEL_13, IDB_CHANNEL_14, IDB_CHANNEL_15, IDB_CHANNEL_16, IDB_CHANNEL_17, IDB_CHANNEL_18,
    IDB_CHANNEL_19, IDB_CHANNEL_20, IDB_CHANNEL_21, IDB_CHANNEL_22, IDB_CHANNEL_23, IDB_CHANNEL_24,
    IDB_CHANNEL_25, IDB_CHANNEL_26, IDB_CHANNEL_27, IDB_CHANNEL_28, IDB_CHANNEL_29, IDB_CHANNEL_30,
    IDB_CHANNEL_31, IDB_CHANNEL_32,
};

// Every page of four channels stands on the same four places: the upper
// row reads 4p + 1, 4p + 2, the lower 4p + 3, 4p + 4.
const RECT& ChannelPlace(const MainLayout& layout, int channel) {
    const int slot = channel % 4;
    return layout.grid[slot / 2][5 + slot % 2];
}

}  // namespace

void CKalvonDlg::CreateTitleBar() {
    CRect client;
    GetClientRect(&client);
    const TitleBarLayout layout = ComputeTitleBarLayout(client.Width(), client.Height());
    MakeTitleBar(L" Pelmora 1.0.1", layout.title, layout.close);
}

void CKalvonDlg::CreateControls() {
    CRect client;
    GetClientRect(&client);
    const MainLayout layout = ComputeMainLayout(client.Width(), client.Height());

    for (int i = 0; i < 6; ++i) {
        m_pButtons[i] =
            MakeSkinButton(this, kButtons[i].bitmap, layout.bar[i], kButtons[i].id, SW_SHOW);
    }
    for (int i = 6; i < 16; ++i) {
        const int column = (i - 6) / 2;
        const int row = (i - 6) % 2;
        m_pButtons[i] = MakeSkinButton(this, kButtons[i].bitmap, layout.grid[row][column],
                                       kButtons[i].id, SW_SHOW);
    }
    for (int page = 0; page < 8; ++page) {
        for (int k : {4 * page, 4 * page + 2, 4 * page + 1, 4 * page + 3}) {
            m_pChannelButtons[k] = MakeSkinButton(this, kChannelBitmaps[k], ChannelPlace(layout, k),
                                                  IDC_CHANNEL_FIRST + static_cast<UINT>(k),
                                                  page == 0 ? SW_SHOW : SW_HIDE);
        }
    }

    m_pStatusText =
        MakeSkinStatic(this, IDB_TITLE, L"", WS_CHILD | WS_VISIBLE, layout.status, IDC_STATUS);

    m_pVideo = new (std::nothrow) CVideoAtom(this);
    if (m_pVideo != nullptr) {
        m_pVideo->Create(static_cast<LPCWSTR>(nullptr), L"Video", WS_CHILD | WS_VISIBLE | WS_BORDER,
                         layout.video, this, IDC_VIDEO, nullptr);
        m_pVideo->ShowWindow(SW_SHOW);
        m_pVideo->GetWindowRect(&m_rcVideo);
    }
}
