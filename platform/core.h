// The core services of the platform layer, for code that needs several.
#pragma once

#include "code_page.h"
#include "cstring.h"
#include "debug_output.h"
#include "device_locale.h"
#include "kernel_object.h"
#include "settings.h"
#include "system_info.h"
#include "win_types.h"
