#include "engine/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace lumenkeep {
namespace {

constexpr char kTemporaryMarker[] = ".lumenkeep-tmp-";

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file the caller means: symbolic links resolved, so that the link itself
// survives the rename. A target that does not exist yet is resolved through
// its folder.
bool ResolveTarget(const std::string& path, std::string* resolved) {
  if (path.empty()) return false;
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) != nullptr) {
    *resolved = buffer;
    return true;
  }
  if (errno != ENOENT) return false;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return false;  // a dangling link: refuse
  if (::realpath(DirectoryOf(path).c_str(), buffer) == nullptr) return false;
  *resolved = std::string(buffer) + "/" + BaseNameOf(path);
  return true;
}

void SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

bool IsReplaceTemporaryName(const std::string& name) {
  return !name.empty() && name[0] == '.' && name.find(kTemporaryMarker) != std::string::npos;
}

bool ReplaceFile(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  std::string target;
  if (!ResolveTarget(path, &target)) return false;

  struct stat original;
  const bool exists = ::stat(target.c_str(), &original) == 0;
  if (exists) {
    if (!S_ISREG(original.st_mode)) return false;
    // Refuse before writing anything; a rename would otherwise replace a file
    // that the user may not change.
    if (::access(target.c_str(), W_OK) != 0) return false;
  }

  const std::string directory = DirectoryOf(target);
  std::string temporary = directory + "/." + BaseNameOf(target) + kTemporaryMarker + "XXXXXX";
  const int fd = ::mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) return false;

  bool ok = true;
  if (exists) {
    // Best effort for the owner: only root or the owner may change it.
    if (original.st_uid != ::geteuid() || original.st_gid != ::getegid()) {
      (void)::fchown(fd, original.st_uid, original.st_gid);
    }
    ok = ::fchmod(fd, original.st_mode & 07777) == 0;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ::fchmod(fd, 0666 & ~mask) == 0;
  }

  std::FILE* stream = ::fdopen(fd, "wb");
  if (stream == nullptr) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  ok = ok && write(stream);
  ok = ok && std::fflush(stream) == 0 && !std::ferror(stream);
  ok = ok && ::fsync(::fileno(stream)) == 0;
  ok = (std::fclose(stream) == 0) && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  SyncDirectory(directory);
  return true;
}

}  // namespace lumenkeep
