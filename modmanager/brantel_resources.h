// The module manager's icons by name (IDR_MAINFRAME, IDI_SMALL_ICON), from
// the resource list that the build also compiles the pictures from.
#pragma once

#define RESOURCE_LIST "modmanager/resources.def"
#include "platform/resources/resource_names.h"
