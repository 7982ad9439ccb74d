// The one-instance rule of the handheld programs: the instance's identity
// is its executable's full path; the first instance holds it for its whole
// run (an abstract UNIX socket named after the path). A second start asks
// the first, up to 40 times 250 ms apart, for its top-level window; when
// the first has one, that window is brought to the front (with the topmost
// window it owns) and the second start ends with -1 before InitInstance.
// When no window turns up in the 40 tries, the second start runs normally.
#pragma once

#include <string>

namespace plat {

// The rule by itself (WinAppMain applies it; tests call it): true when
// this process may run; false when another instance with the same identity
// took the front. tries and intervalMs default to the rule's 40 and 250.
bool ClaimSingleInstance(const std::string& identity, int tries = 40, int intervalMs = 250);
// Gives up the identity (the end of the run; tests).
void ReleaseSingleInstance();

}  // namespace plat
