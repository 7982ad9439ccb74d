// A private scratch folder for a fuzz target's files, made once per run in
// memory-backed storage where there is some (saves sync every file) and
// removed when the run ends.
#pragma once

#include <string>

namespace fuzzsupport {

// The folder, without a trailing separator.
const std::string& ScratchFolder();

}  // namespace fuzzsupport
