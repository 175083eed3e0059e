#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace stereo {

// Why `path` cannot take an output, or an empty string: an existing folder,
// device, pipe or socket is never replaced by a file.
std::string OutputProblem(const std::string& path);

// panels::WriteWhole: a whole file or nothing, a link kept, the old file's
// permissions kept. Returns an empty string on success, else
// "Cannot write <path>: <reason>."
std::string WriteFileWhole(const std::string& path, const std::string& bytes);

struct FileRead {
  std::string bytes;
  std::string error;  // "Cannot read <path>: <reason>." when it could not
};

// Reads a whole regular file, refusing one larger than `max_bytes`.
FileRead ReadFileWhole(const std::string& path, std::size_t max_bytes);

struct FileHead {
  std::string bytes;       // the first bytes, at most as many as asked for
  std::uint64_t size = 0;  // of the whole file
  std::string error;       // "Cannot read <path>: <reason>." when it could not
};

// Reads the first `max_bytes` bytes of a regular file and tells its size, so
// that a header can be checked before the rest is read.
FileHead ReadFileHead(const std::string& path, std::size_t max_bytes);

}  // namespace stereo
