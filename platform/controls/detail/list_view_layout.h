// Inside the list view: the geometry of the moment, shared by its sources.
#pragma once

#include "platform/controls/list_view.h"

struct CListCtrl::Layout {
    int headerHeight = 0;
    int rowHeight = 1;
    RECT rows{};       // where rows are shown: under the header, left of the scroll bar
    int fullRows = 1;  // rows that fit whole (at least one)
    bool scrollBar = false;
    RECT bar{};
};

namespace plat::list_view {

// Room around a cell's text, and the check box in the first column.
constexpr int kTextMargin = 6;
constexpr int kLabelMargin = 2;
constexpr int kCheckBoxSize = 13;
constexpr int kStateImageWidth = 16;
// Rows a notch of the wheel moves.
constexpr int kWheelRows = 3;
// The scroll bar's repeat while an arrow or the track is held.
constexpr UINT_PTR kRepeatTimer = 0x5C01;
constexpr UINT kRepeatDelay = 400;
constexpr UINT kRepeatInterval = 50;
// Two presses this close in time and place make a double click.
constexpr std::uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

// The state image of a row's state: 0 none, 1 a clear check box, 2 a
// ticked one.
inline UINT StateImage(UINT state) {
    return (state & LVIS_STATEIMAGEMASK) >> 12;
}

}  // namespace plat::list_view
