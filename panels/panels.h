#pragma once

// Picture panels: pictures and colour values, logical units and the display
// factors, the panel with its drawing layer, and the measuring image.
#include "panels/panel.h"
#include "panels/picture.h"
#include "panels/units.h"
