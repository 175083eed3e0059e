/*
 * Reads and writes whole files, with messages that name the path and the reason. Both readers go
 * through ReadRegularFile. It opens without blocking, refuses anything but a regular file, and
 * either caps a whole read at max_bytes or stops once the head is held. ReadFileHead also reports
 * the size fstat gives, so a caller can judge a header before asking for the rest with
 * ReadFileWhole. OutputProblem looks at a target with stat before anything is written, and
 * WriteFileWhole puts panels::WriteWhole's reason into the same message form.
 */
#include "stereo/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "panels/whole_file.h"

namespace stereo {
namespace {

// strerror may hand back a buffer that later calls reuse, so its text is copied into a string at
// once.
std::string Reason(int error) { return std::strerror(error); }

std::string WriteFailure(const std::string& path, const std::string& reason) {
  return "Cannot write " + path + ": " + reason + ".";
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
  // errno is read straight after open fails, before any other call can change it.
  if (fd < 0) return failure(Reason(errno));
  // Closes the descriptor on every return below, the failure returns included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return failure(Reason(errno));
  if (S_ISDIR(info.st_mode)) return failure("it is a folder");
  if (!S_ISREG(info.st_mode)) return failure("it is not a regular file");
  // The size is the one fstat reports, even in head mode where fewer bytes are read.
  if (size) *size = static_cast<std::uint64_t>(info.st_size);
  // A whole read is refused from its stat size before any byte is read; the check inside the loop
  // still stops a file that grows past max_bytes while it is being read.
  if (!head_only && static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    return failure("the file is larger than this program takes");
  }
  char buffer[1 << 16];
  // In head mode the loop ends once max_bytes are held, asking each time for no more than remain;
  // for example, max_bytes 29 asks for min(65536, 29) bytes. In whole mode it runs until read
  // returns 0.
  while (bytes.size() < max_bytes || !head_only) {
    const std::size_t want =
        head_only ? std::min(sizeof buffer, max_bytes - bytes.size()) : sizeof buffer;
    const ssize_t n = ::read(fd, buffer, want);
    // A read interrupted by a signal is simply retried.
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
  // A path stat cannot see, such as one not yet created, is no problem; stat follows links, so a
  // link to a regular file passes.
  if (::stat(path.c_str(), &info) != 0) return {};
  if (S_ISDIR(info.st_mode)) return WriteFailure(path, "it is a folder");
  if (!S_ISREG(info.st_mode)) return WriteFailure(path, "it is not a regular file");
  return {};
}

std::string WriteFileWhole(const std::string& path, const std::string& bytes) {
  const std::string reason = panels::WriteWhole(path, bytes);
  return reason.empty() ? reason : WriteFailure(path, reason);
}

FileRead ReadFileWhole(const std::string& path, std::size_t max_bytes) {
  FileRead result;
  const std::string error = ReadRegularFile(path, max_bytes, false, result.bytes, nullptr);
  if (!error.empty()) return {{}, error};
  return result;
}

FileHead ReadFileHead(const std::string& path, std::size_t max_bytes) {
  FileHead result;
  const std::string error = ReadRegularFile(path, max_bytes, true, result.bytes, &result.size);
  if (!error.empty()) return {{}, 0, error};
  return result;
}

}  // namespace stereo
