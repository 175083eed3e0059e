#pragma once

// Picture panels: pictures and colour values, logical units and the display
// factors, the panel with its drawing layer, the measuring image, and files
// written whole.
#include "panels/panel.h"
#include "panels/picture.h"
#include "panels/units.h"
#include "panels/whole_file.h"
