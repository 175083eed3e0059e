#pragma once

#include <cstddef>
#include <string>

namespace cli {

// Why `path` cannot take an output, or an empty string: an existing folder,
// device, pipe or socket is never replaced by a file.
std::string OutputProblem(const std::string& path);

// Writes a whole file or nothing: the bytes go to a temporary file next to
// `path`, which then replaces `path` in one step; a link stays and the file
// it points to is replaced. Returns an empty string on
// success, else "Cannot write <path>: <reason>."
std::string WriteFileWhole(const std::string& path, const std::string& bytes);

struct FileRead {
  std::string bytes;
  std::string error;  // "Cannot read <path>: <reason>." when it could not
};

// Reads a whole regular file, refusing one larger than `max_bytes`.
FileRead ReadFileWhole(const std::string& path, std::size_t max_bytes);

}  // namespace cli
