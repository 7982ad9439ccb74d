// Picture operations of the drawing path, on 16-bit 5-6-5 values.
//
// The converter leaves the rows bottom-up; drawing wants them top-down, so
// FlipRows turns them in place. RotateClockwise turns the top-down picture
// a quarter turn for the full-screen view: pixel (x, y) of a W x H picture
// goes to element x * H + (H - 1 - y) of the H-wide, W-tall result, so the
// top row becomes the right-most column. Sizes of 0 or below do nothing.
#pragma once

#include "platform/base/win_types.h"

// Swaps row r and row H - 1 - r for r below H / 2; an odd middle row stays.
void FlipRows(WORD* pValues, int nWidth, int nHeight);

// pSource and pTarget must not overlap; pTarget takes W x H values.
void RotateClockwise(const WORD* pSource, WORD* pTarget, int nWidth, int nHeight);
