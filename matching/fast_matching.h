#pragma once

#include <cstdint>
#include <memory>

#include "matching/search.h"
#include "panels/panels.h"

namespace matching {

class PlaneStore;

// FindDisparity with the same result for every input and the same refusal of
// a block without samples; it reads the samples a block needs once and scores
// the candidates several at a time. A run makes one FastSearch for all its
// blocks and threads (copies share its state): each picture is split into
// planes once per run, and whatever a search reads lives until it ends.
// Searches of different runs share nothing.
class FastSearch {
 public:
  FastSearch();
  Match operator()(const panels::Panel& left, const panels::Panel& right, BlockPosition block,
                   const SearchSettings& settings) const;

 private:
  std::shared_ptr<PlaneStore> planes_;
};

// One block searched by a FastSearch of its own.
Match FindDisparityFast(const panels::Panel& left, const panels::Panel& right, BlockPosition block,
                        const SearchSettings& settings);

// The vector units FindDisparityFast can score with.
enum class VectorUnit { kPortable, kAvx2, kAvx512 };

// Whether this build and this machine can use `unit`.
bool VectorUnitAvailable(VectorUnit unit);
// The unit in use for the whole process: the widest available unless pinned.
VectorUnit CurrentVectorUnit();
// Pins the unit, for tests and benchmarks; std::invalid_argument when it is not available.
void UseVectorUnit(VectorUnit unit);
const char* VectorUnitName(VectorUnit unit);

}  // namespace matching
