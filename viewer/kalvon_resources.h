// The viewer's bitmaps and icon by name (IDB_TITLE, IDB_PLAY, ...,
// IDI_KALVON), from the resource list that the build also compiles the
// pictures from.
#pragma once

#define RESOURCE_LIST "viewer/resources.def"
#include "platform/resources/resource_names.h"
