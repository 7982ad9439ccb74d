// Where the settings dialog's controls go, from its client size.
//
// Every measure is the width or height in single precision times a
// single-precision percentage, then times 0.01, each product rounded to
// single precision and the result truncated toward zero (so 240 x
// 4.1666665 % gives a margin of 9, not 10). Below the title strip stand
// six rows of a right-aligned label and its field, the first one 10 pixels
// under the strip whatever the screen size, then OK and add side by side
// and delete under OK.
#pragma once

#include "platform/base/geometry.h"

struct SetDialogLayout {
    RECT title;
    RECT close;
    RECT labels[6];
    // Each row's field as it is made; the combo boxes are then moved to
    // dropped[i], as high as five rows, so that their open lists have room.
    RECT fields[6];
    RECT dropped[6];
    RECT ok;
    RECT add;
    RECT del;
};

SetDialogLayout ComputeSetDialogLayout(int width, int height);
