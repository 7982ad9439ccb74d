// Reading the tool's device listing into module records.
//
// The listing: any header lines; a line whose first field begins with
// eight hyphens; one line per module whose first three fields are its
// name, its version and its size in bytes; a closing line of eight
// hyphens; anything behind that is ignored. Lines end in LF or CR LF;
// fields are separated by any mix of blanks, tabs and carriage returns.
#pragma once

#include "modmanager/module_info.h"
#include "platform/base/win_types.h"

// Replaces the records and the installed total by the modules the captured
// text lists. They are emptied first, whatever the text holds; text that is
// empty or begins with "Failed" (the runner's failure texts, or the tool's
// own) leaves them empty. Each row becomes an installed record inserted in
// front of equal names, its size read by strtoul with base 0 and added to
// the total.
void ParseDirOutput(const char* text, ModuleArray& modules, DWORD& installedSize);
