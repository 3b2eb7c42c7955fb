/*
 * Maps groups of errno values to one fixed phrase each and returns the caller's fallback text for
 * all other values.
 */
#include "engine/files/errno_text.h"

#include <cerrno>

namespace lumenkeep {

std::string ErrnoText(int error, const char* otherwise) {
  switch (error) {
    case ENOENT: case ENOTDIR: return "no such file";
    case EACCES: case EPERM: return "permission denied";
    case EISDIR: return "is a folder";
    case ENAMETOOLONG: return "file name is too long";
    case ELOOP: return "too many symbolic links";
    default: return otherwise;
  }
}

}  // namespace lumenkeep
