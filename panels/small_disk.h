#pragma once

// For tests: a folder on a disk that is nearly full.
#include <cstddef>
#include <string>

namespace panels {

// An empty folder where no file can grow beyond `bytes`: a tmpfs of that size
// where this process may mount one, else a temporary folder while the
// process's files may not grow beyond `bytes` (its file size limit, with the
// signal that limit sends ignored) for as long as the SmallDisk lives.
class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::string& Folder() const { return folder_; }
  // What a write that does not fit gives as its reason.
  std::string FullReason() const;

 private:
  std::string folder_;
  bool mounted_ = false;
};

}  // namespace panels
