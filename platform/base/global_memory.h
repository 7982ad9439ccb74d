// Global memory: blocks handed out by handle, locked for access, and given
// away whole (to the clipboard).
//
// A handle names its block until GlobalFree, or until whoever it was given
// to lets it go; calls on a handle that names no block fail. Blocks start
// zeroed. Any thread.
#pragma once

#include "platform/base/win_types.h"

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// NULL when the memory cannot be had (or for 0 bytes, or more than 1 GiB).
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// The block's bytes, counted as locked until GlobalUnlock; NULL for no block.
LPVOID GlobalLock(HGLOBAL hMem);
// FALSE once the block is no longer locked.
BOOL GlobalUnlock(HGLOBAL hMem);
// NULL when freed; the handle itself when it names no block.
HGLOBAL GlobalFree(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);

namespace plat {
// The block's bytes and size without locking, for who takes a block over
// (the clipboard); null for no block.
const BYTE* GlobalBytes(HGLOBAL hMem, SIZE_T* size);
}  // namespace plat
