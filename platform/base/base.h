// The base component (platform/base): what the rest of the layer and both
// programs stand on, with no window and no thread of its own: the
// platform's value types and constants (win_types.h) and its error codes
// (error_codes.h), points, sizes and rectangles with the rectangle
// functions (geometry.h) and the layer's own rectangles and regions
// (region.h), CString, CList and CStringList, texts handed out into a
// caller's buffer, code pages and the run time's multibyte functions, the
// device's locale, the layer's settings, the debug channel, the program's
// own path, the device's folders, the local time and global memory blocks.
// Stands on the C++ standard library and glibc (iconv). This header
// includes all of it.
#pragma once

#include "platform/base/clist.h"
#include "platform/base/code_page.h"
#include "platform/base/cstring.h"
#include "platform/base/cstring_list.h"
#include "platform/base/debug_output.h"
#include "platform/base/device_folders.h"
#include "platform/base/device_locale.h"
#include "platform/base/error_codes.h"
#include "platform/base/geometry.h"
#include "platform/base/global_memory.h"
#include "platform/base/local_time.h"
#include "platform/base/mbstring.h"
#include "platform/base/module_path.h"
#include "platform/base/region.h"
#include "platform/base/settings.h"
#include "platform/base/text_copy.h"
#include "platform/base/win_types.h"
