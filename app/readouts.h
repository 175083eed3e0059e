#pragma once

#include <QPoint>
#include <QString>

#include "app/disparity_run.h"
#include "panels/panels.h"

namespace app {

// The block of a map that a pixel of the output panel shows: the last one in
// grid order whose painted box covers it, as a later block paints over the
// edge it shares with an earlier one. Null where no block was painted.
const matching::BlockResult* BlockAtPixel(const MapRecord& map, QPoint pixel);

// What the map says at a pixel, in the words and signs of the files the tool
// writes (a disparity is positive when the match lies to the left): "match
// 3 px to the left (disparity 3 px; -45 logical units)", "match 2 px to the
// right (disparity -2 px; 30 logical units)", "match in place (disparity
// 0 px; 0 logical units)", or "no match" for a block where no candidate was
// accepted; empty off the map.
QString MapReadout(const MapRecord& map, QPoint pixel);

// A picture's pixel under a pixel of its panel: "x 12, y 34: red 200, green
// 10, blue 3"; empty off the picture or off the drawable area.
QString PictureReadout(const panels::Panel& panel, QPoint pixel);

}  // namespace app
