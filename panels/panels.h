#pragma once

// Picture panels: pictures, logical units and the display factors, the panel
// with its drawing layer, and the measuring image.
#include "panels/display.h"
#include "panels/panel.h"
#include "panels/picture.h"
