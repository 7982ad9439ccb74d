// Drawing shared by the skin controls. Every object made here lives for
// one paint at most.
#pragma once

#include "platform/gdi/gdi.h"

// Stretches the whole bitmap resource over rect through a memory context
// compatible with dc, loading it afresh and releasing it again. False, with
// nothing drawn, when the program has no bitmap of that number.
bool StretchBitmapResource(HDC dc, int bitmapId, const RECT& rect);

// Fills rect with black through a brush of its own.
void FillBlack(HDC dc, const RECT& rect);

// The face of every caption and label: 10-point "Times New Roman" in the
// default character set.
BOOL CreateSkinFont(CFont& font);
