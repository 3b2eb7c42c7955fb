// Why something failed on a file, in words the user can act on.
#pragma once

#include <string>

namespace lumenkeep {

// The words for an errno value ("no such file", "permission denied", "is a
// folder", ...); `otherwise` for values the user could do nothing about.
std::string ErrnoText(int error, const char* otherwise = "cannot open file");

}  // namespace lumenkeep
