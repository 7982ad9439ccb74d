// Where the main dialog's controls go, as fractions of its client area.
//
// Every measure is the client width or height in single precision times a
// single-precision percentage, then times 0.01, each operation rounded to
// single precision in the order the formulas give and the result truncated
// toward zero. The constants are the single-precision numbers nearest to
// the decimals written in the code (16.666666, not 100 / 6), so 240 x
// 16.666666 % is 39.999996 and the first bar button ends at 39, not 40.
//
// From top to bottom: the title strip, the video window (as tall as the
// space allows, never taller than wide), the status strip, two rows of
// square grid buttons and the command bar.
#pragma once

#include "platform/base/geometry.h"

// The title strip and its close button at the top right.
struct TitleBarLayout {
    RECT title;
    RECT close;
};
TitleBarLayout ComputeTitleBarLayout(int width, int height);

struct MainLayout {
    RECT bar[6];      // the command bar, left to right
    RECT grid[2][7];  // [row][column]: columns 0 to 4 camera, 5 and 6 channels
    RECT status;
    RECT video;
};
MainLayout ComputeMainLayout(int width, int height);
