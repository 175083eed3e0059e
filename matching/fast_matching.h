#pragma once

#include <cstdint>

#include "panels/panels.h"

namespace matching {

// FindDisparity with the same result for every input, the same refusal of a
// block without samples, and the same `accepted`; it reads the samples a
// block needs once and scores the candidates several at a time.
std::int32_t FindDisparityFast(const panels::Panel& left, const panels::Panel& right,
                               std::int32_t x, std::int32_t y, std::int32_t bw, std::int32_t bh,
                               std::int32_t rx, std::int32_t ry, bool* accepted = nullptr);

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
