// Measures of the skin controls that follow the screen's height rather
// than the control's own size.
#pragma once

// The black band at the foot of a captioned button: 6 % of the screen
// height in whole pixels (19 on a 320-pixel-high screen, 38 on 640).
int CaptionBandHeight(int screenHeight);

// How far a label's text starts below the label's top edge: the height
// times 0.625 times 0.01, each product in single precision, truncated
// (1 pixel at 240, 2 at 320, 4 at 640).
int LabelTextOffset(int screenHeight);
