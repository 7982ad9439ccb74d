// The device's local time, to the millisecond.
#pragma once

#include "platform/base/win_types.h"

void GetLocalTime(SYSTEMTIME* time);
