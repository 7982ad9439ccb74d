// Row kernels of the colour converter and the one place that picks them.
//
// A kernel converts the leading part of a row whose length is a multiple of
// its step and returns how many pixels it did; CColorConverter converts the
// rest through its tables. Every kernel gives exactly the bytes of the table
// version (the tests compare them over every input).
#pragma once

#include "platform/base/win_types.h"

struct ColorKernel {
    const char* name;
    // Two source rows sharing one chroma row into two BGR rows; null: none.
    int (*i420RowPair)(const BYTE* pY0, const BYTE* pY1, const BYTE* pU, const BYTE* pV,
                       BYTE* pOut0, BYTE* pOut1, int nWidth);
    // nCount B, G, R pixels into 5-6-5 values; null: none.
    int (*bgr24ToRgb565)(const BYTE* pIn, WORD* pOut, int nCount);
    // Two source rows sharing one chroma row into two BGR rows and the two
    // 5-6-5 rows made of them, in one pass; with null BGR rows, the 5-6-5
    // rows alone. Null: none.
    int (*i420BothRowPair)(const BYTE* pY0, const BYTE* pY1, const BYTE* pU, const BYTE* pV,
                           BYTE* pBgr0, BYTE* pBgr1, WORD* pRgb0, WORD* pRgb1, int nWidth);
};

// The fastest kernel this processor runs; chosen once.
const ColorKernel& BestColorKernel();

// Every kernel this processor runs, the plain table one first.
int ColorKernelCount();
const ColorKernel& ColorKernelAt(int index);

// The kernels themselves; each checks nothing about the processor.
int I420RowPairSsse3(const BYTE* pY0, const BYTE* pY1, const BYTE* pU, const BYTE* pV, BYTE* pOut0,
                     BYTE* pOut1, int nWidth);
int Bgr24ToRgb565Ssse3(const BYTE* pIn, WORD* pOut, int nCount);
int I420BothRowPairSsse3(const BYTE* pY0, const BYTE* pY1, const BYTE* pU, const BYTE* pV,
                         BYTE* pBgr0, BYTE* pBgr1, WORD* pRgb0, WORD* pRgb1, int nWidth);
int I420RowPairAvx2(const BYTE* pY0, const BYTE* pY1, const BYTE* pU, const BYTE* pV, BYTE* pOut0,
                    BYTE* pOut1, int nWidth);
int Bgr24ToRgb565Avx2(const BYTE* pIn, WORD* pOut, int nCount);
int I420BothRowPairAvx2(const BYTE* pY0, const BYTE* pY1, const BYTE* pU, const BYTE* pV,
                        BYTE* pBgr0, BYTE* pBgr1, WORD* pRgb0, WORD* pRgb1, int nWidth);
