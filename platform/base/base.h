// The base of the platform layer, for code that needs several of its parts.
#pragma once

#include "platform/base/code_page.h"
#include "platform/base/cstring.h"
#include "platform/base/debug_output.h"
#include "platform/base/device_folders.h"
#include "platform/base/device_locale.h"
#include "platform/base/geometry.h"
#include "platform/base/local_time.h"
#include "platform/base/mbstring.h"
#include "platform/base/module_path.h"
#include "platform/base/region.h"
#include "platform/base/settings.h"
#include "platform/base/win_types.h"
