#pragma once

// For the fuzz targets: the input read as a stream of small numbers.
#include <cstddef>
#include <cstdint>

namespace matching {

// Past the input's end every number is 0.
class FuzzBytes {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  int Next() { return at_ < size_ ? data_[at_++] : 0; }
  // A number in [lo, hi].
  int In(int lo, int hi) { return lo + Next() % (hi - lo + 1); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace matching
