#pragma once

#include <vector>

#include "panels/picture.h"
#include "stereo/disparity_field.h"
#include "stereo/scale_bar.h"

namespace stereo {

// The range of the field's finite values, widened by half a pixel each way
// when they are all one value; 0 to 1 when there is none.
ColorRange DataRange(const DisparityField& field);

// The field through the view's colour map, black where it holds no finite
// value: a picture of the field's own size.
panels::Picture FieldColours(const DisparityField& field, ColorRange range);

// FieldColours with the scale bar under it. At least kMinViewWidth wide: a narrower
// field leaves white to its right.
panels::Picture ColorView(const DisparityField& field, ColorRange range);

// |estimate - truth| where both are finite, infinity elsewhere.
DisparityField ErrorField(const DisparityField& estimate, const DisparityField& truth);

// The error view's fixed range: errors of this many pixels and more take the
// top colour.
constexpr ColorRange kErrorRange = {0, 4};

// Pictures side by side from left to right, their tops aligned, with a white
// gap of kViewGap pixels between two; white fills below a shorter one.
constexpr int kViewGap = 8;
panels::Picture Beside(const std::vector<panels::Picture>& pictures);

}  // namespace stereo
