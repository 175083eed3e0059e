/*
 * Writes files atomically by way of a temporary sibling and a rename, and resolves where a path
 * finally points. WriteWhole follows symbolic links first, so the temporary file lands in the
 * target's own folder, where rename replaces it in one step. SameFile falls back on FollowLinks
 * and path comparison only when stat fails for either path.
 */
#include "panels/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace panels {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// "out.pfm" gives ".", "/out.pfm" gives "/" and "a/b" gives "a". It is used to resolve relative
// link targets and to place the temporary file.
std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Every byte written, or false with errno set (ENOSPC where a write stopped
// short without saying why).
bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Links followed at most this many times, as the system does.
constexpr int kMaxLinks = 40;

}  // namespace

std::string FollowLinks(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    // The buffer holds one byte more than lstat reported. A result that fills it means the link
    // changed between the two calls, and the path is returned as it stands.
    std::vector<char> target(static_cast<std::size_t>(info.st_size) + 1);
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return at;
    const std::string next(target.data(), static_cast<std::size_t>(n));
    // A relative target is taken from the link's folder: a/link pointing to b gives a/b.
    at = !next.empty() && next.front() == '/' ? next : Folder(at) + "/" + next;
  }
  return at;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  std::error_code ea, eb;
  const auto resolved_a = std::filesystem::weakly_canonical(FollowLinks(a), ea);
  const auto resolved_b = std::filesystem::weakly_canonical(FollowLinks(b), eb);
  return !ea && !eb && resolved_a == resolved_b;
}

std::string WriteWhole(const std::string& path, std::string_view bytes) {
  const std::string target = FollowLinks(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return "it is a folder";
  if (exists && !S_ISREG(old.st_mode)) return "it is not a regular file";
  std::string temporary = Folder(target) + "/.disparity-map-XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return Reason(errno);
  temporary = name.data();

  // 07777 keeps the setuid, setgid and sticky bits of a replaced file. The umask can only be read
  // by setting it, so it is set and restored at once.
  mode_t mode = old.st_mode & 07777;
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  // A close failure counts only when nothing failed earlier, so that the first errno is the one
  // reported.
  if (::close(fd) != 0 && ok) ok = false, error = errno;
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false, error = errno;
  if (ok) return {};
  ::unlink(temporary.c_str());
  return Reason(error);
}

}  // namespace panels
