#pragma once

// Block matching and the walk over the block grid that makes a map.
#include "matching/block_grid.h"
#include "matching/block_matching.h"
#include "matching/dense_matching.h"
#include "matching/disparity_grid.h"
#include "matching/fast_matching.h"
#include "matching/map_walk.h"
#include "matching/search.h"
#include "matching/settings.h"
