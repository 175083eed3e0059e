#pragma once

// Block matching and the disparity map run.
#include "matching/block_matching.h"
#include "matching/disparity_grid.h"
#include "matching/disparity_run.h"
#include "matching/fast_matching.h"
#include "matching/settings.h"
