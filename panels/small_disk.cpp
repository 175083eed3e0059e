/*
 * Gives tests a folder that fills after a set number of bytes: a tmpfs of that size mounted on a
 * fresh temporary folder, or, where mounting fails, the process's file size limit lowered instead.
 * mounted_ records which branch the constructor took, so the destructor undoes that one before
 * deleting the folder.
 */
#include "panels/small_disk.h"

#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace panels {

SmallDisk::SmallDisk(std::size_t bytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "small-disk-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, null-terminated buffer.
  if (!::mkdtemp(name.data())) throw std::runtime_error("no temporary folder");
  folder_ = name.data();
  const std::string size = "size=" + std::to_string(bytes);
  mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, size.c_str()) == 0;
  if (!mounted_) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    // Ignored so that a write past the limit fails with EFBIG instead of the signal ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("no file size limit");
  }
}

SmallDisk::~SmallDisk() {
  if (mounted_) {
    ::umount(folder_.c_str());
  } else {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string SmallDisk::FullReason() const { return std::strerror(mounted_ ? ENOSPC : EFBIG); }

}  // namespace panels
