#include "cli/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cli {
namespace {

std::string Reason(int error) { return std::strerror(error); }

std::string WriteFailure(const std::string& path, const std::string& reason) {
  return "Cannot write " + path + ": " + reason + ".";
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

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

}  // namespace

std::string OutputProblem(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  if (S_ISDIR(info.st_mode)) return WriteFailure(path, "it is a folder");
  if (!S_ISREG(info.st_mode)) return WriteFailure(path, "it is not a regular file");
  return {};
}

std::string WriteFileWhole(const std::string& path, const std::string& bytes) {
  if (std::string problem = OutputProblem(path); !problem.empty()) return problem;
  // A link stays a link: the file it points to is the one replaced.
  std::string target = path;
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    target = resolved;
    std::free(resolved);
  }
  std::string temporary = Folder(target) + "/.disparity-map-XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return WriteFailure(path, Reason(errno));
  temporary = name.data();

  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) ok = false, error = errno;
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false, error = errno;
  if (ok) return {};
  ::unlink(temporary.c_str());
  return WriteFailure(path, Reason(error));
}

FileRead ReadFileWhole(const std::string& path, std::size_t max_bytes) {
  const auto failure = [&path](const std::string& reason) {
    return FileRead{{}, "Cannot read " + path + ": " + reason + "."};
  };
  // Non-blocking, so that a pipe without a writer cannot hold the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return failure(Reason(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return failure(Reason(errno));
  if (S_ISDIR(info.st_mode)) return failure("it is a folder");
  if (!S_ISREG(info.st_mode)) return failure("it is not a regular file");
  if (static_cast<std::size_t>(info.st_size) > max_bytes) {
    return failure("the file is larger than this program takes");
  }
  FileRead result;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure(Reason(errno));
    if (n == 0) break;
    if (result.bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
      return failure("the file is larger than this program takes");
    }
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return result;
}

}  // namespace cli
