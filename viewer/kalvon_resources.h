// The viewer's bitmaps and icon by name (IDB_TITLE, IDB_PLAY, ...,
// IDI_KALVON), from the resource list that the build also compiles the
// pictures from.
#pragma once

#include "platform/base/win_types.h"

#define BITMAP_RESOURCE(name, number, file, width, height) inline constexpr UINT name = number;
#define ICON_RESOURCE(name, number, file) inline constexpr UINT name = number;
#include "viewer/resources.def"
#undef BITMAP_RESOURCE
#undef ICON_RESOURCE
