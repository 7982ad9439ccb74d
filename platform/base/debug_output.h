// The platform's debug channel.
//
// Silent unless the setting PLAT_DEBUG is on; then every text goes to
// standard error exactly as given (wide texts as UTF-8), with no line end
// added. Safe to call from any thread; one text is written with one write.
//
// Nothing that reaches this channel may carry a password or a saved server
// record: callers pass fixed texts and numbers only.
#pragma once

#include <string_view>

#include "platform/base/win_types.h"

void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);

namespace plat {

// printf-style conveniences for the debug channel; formatting is skipped
// entirely while the channel is off.
void DebugPrintfW(const wchar_t* format, ...);
void DebugPrintfA(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool DebugOutputEnabled();

// For tests: turns the channel on or off and, when a capture is set, sends
// every text to it instead of standard error.
void SetDebugOutputEnabled(bool enabled);
using DebugCapture = void (*)(std::string_view utf8, void* context);
void SetDebugCapture(DebugCapture capture, void* context);

}  // namespace plat
