/*
 * Reads and writes whole files with POSIX calls and reports failures as "Cannot read/write <path>:
 * <reason>." strings rather than by throwing. WriteFileWhole checks the path with OutputProblem
 * and resolves links. It then writes to a mkstemp file in the target's folder, syncs it and
 * renames it over the target, removing the temporary file on any failure. ReadFileWhole and
 * ReadFileHead share ReadRegularFile, which opens without blocking, refuses anything but a regular
 * file, and reads either the whole file under a size limit or only its first bytes.
 */
#include "cli/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cli {
namespace {

// Gives the system's text for an errno value, as used in every failure message.
std::string Reason(int error) { return std::strerror(error); }

std::string WriteFailure(const std::string& path, const std::string& reason) {
  return "Cannot write " + path + ": " + reason + ".";
}

// Returns the folder part of a path: "a/b.png" gives "a", "/b.png" gives "/", and "b.png" gives
// ".".
std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Loops because write may take only part of the bytes. An interrupted call is retried, and any
// other failure, or a write that takes nothing, returns false.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads up to `max_bytes` of a regular file into `bytes`; a longer file is
// refused unless only its head is wanted. Returns "" or the failure.
std::string ReadRegularFile(const std::string& path, std::size_t max_bytes, bool head_only,
                            std::string& bytes, std::uint64_t* size) {
  const auto failure = [&path](const std::string& reason) {
    return "Cannot read " + path + ": " + reason + ".";
  };
  // Non-blocking, so that a pipe without a writer cannot hold the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return failure(Reason(errno));
  // Closes the descriptor on every return path below, failures included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return failure(Reason(errno));
  if (S_ISDIR(info.st_mode)) return failure("it is a folder");
  if (!S_ISREG(info.st_mode)) return failure("it is not a regular file");
  // The size is reported before the limit check, so a head read learns the full length of a file
  // larger than what it reads.
  if (size) *size = static_cast<std::uint64_t>(info.st_size);
  // A whole read refuses an oversized file by its stat size before reading anything. The check
  // during the loop below catches a file that grows while it is being read.
  if (!head_only && static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    return failure("the file is larger than this program takes");
  }
  char buffer[1 << 16];
  // In head mode the loop stops once `max_bytes` are held. For example, a limit of 100 makes the
  // first read ask for min(65536, 100) = 100 bytes. A whole read goes on until end of file.
  while (bytes.size() < max_bytes || !head_only) {
    const std::size_t want =
        head_only ? std::min(sizeof buffer, max_bytes - bytes.size()) : sizeof buffer;
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure(Reason(errno));
    if (n == 0) break;
    if (!head_only && bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
      return failure("the file is larger than this program takes");
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::string OutputProblem(const std::string& path) {
  struct stat info {};
  // A path that cannot be stat'ed, such as one that does not exist yet, is no problem, since a new
  // file can be made there.
  if (::stat(path.c_str(), &info) != 0) return {};
  if (S_ISDIR(info.st_mode)) return WriteFailure(path, "it is a folder");
  if (!S_ISREG(info.st_mode)) return WriteFailure(path, "it is not a regular file");
  return {};
}

std::string WriteFileWhole(const std::string& path, const std::string& bytes) {
  if (std::string problem = OutputProblem(path); !problem.empty()) return problem;
  // A link stays a link: the file it points to is the one replaced.
  std::string target = path;
  // realpath fails for a path that does not exist yet; the path is then used as given.
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    target = resolved;
    std::free(resolved);
  }
  // The temporary file sits in the target's folder, so the rename below stays on one file system
  // and replaces the target in one step.
  std::string temporary = Folder(target) + "/.disparity-map-XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return WriteFailure(path, Reason(errno));
  temporary = name.data();

  // umask can only be read by setting it, so it is restored at once. mkstemp creates the file with
  // mode 0600, and the fchmod gives the mode an ordinary new file would get: with umask 022 that
  // is 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // errno is saved before close can change it. A failing close replaces the saved reason only when
  // every earlier step succeeded.
  int error = errno;
  if (::close(fd) != 0 && ok) ok = false, error = errno;
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false, error = errno;
  if (ok) return {};
  ::unlink(temporary.c_str());
  return WriteFailure(path, Reason(error));
}

FileRead ReadFileWhole(const std::string& path, std::size_t max_bytes) {
  FileRead result;
  const std::string error = ReadRegularFile(path, max_bytes, false, result.bytes, nullptr);
  // Any bytes read before a failure are dropped; only the error comes back.
  if (!error.empty()) return {{}, error};
  return result;
}

FileHead ReadFileHead(const std::string& path, std::size_t max_bytes) {
  FileHead result;
  const std::string error = ReadRegularFile(path, max_bytes, true, result.bytes, &result.size);
  // On failure the size is reset to 0 along with the bytes.
  if (!error.empty()) return {{}, 0, error};
  return result;
}

}  // namespace cli
