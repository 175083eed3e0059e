#pragma once

// Logical units are twips, 1/1440 inch. The display's twips-per-pixel factors
// turn them into pixels. They are read from one process-wide setting that the
// window fills from the screen's dots per inch and that tests and the
// command-line tool set directly.

namespace panels {

struct TwipsPerPixel {
  int x = 15;
  int y = 15;
};

// 1440 / dpi, rounded to the nearest whole number with halves going to the
// even neighbour; never below 1 so that every loop stepping by it advances.
// A missing or unusable dpi (not finite, zero or negative) counts as 96.
int TwipsFromDpi(double dpi);

// The factors as every part of the program reads them right now.
TwipsPerPixel DisplayTwipsPerPixel();

void SetDisplayTwipsPerPixel(TwipsPerPixel factors);
void SetDisplayDpi(double dpi_x, double dpi_y);

}  // namespace panels
