#pragma once

#include "bench/stopwatch.h"
#include "matching/matching.h"

namespace bench {

// Seconds per double-precision square root when many independent ones are in
// flight, with the widest instructions of `unit`: every sample pair of an
// exhaustive search takes one, so pairs times this bounds such a search.
Times SecondsPerSqrt(matching::VectorUnit unit);

}  // namespace bench
