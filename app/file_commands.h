#pragma once

#include "app/common_dialog.h"
#include "app/desktop.h"
#include "panels/panels.h"

class QWidget;

namespace app {

inline constexpr const char* kBrowseFilter =
    "Bitmap Files (*.bmp)|*.bmp|JPEG Files (*.jpg)|*.jpg|"
    "GIF Files (*.gif)|*.gif|All Files (*.*)|*.*|";
// Every picture the window reads, offered before the entries above and so
// preselected until the user picks another.
inline constexpr const char* kPicturesEntry =
    "Picture Files (*.bmp *.jpg *.jpeg *.gif *.png)|*.bmp;*.jpg;*.jpeg;*.gif;*.png|";
inline constexpr const char* kSaveFilter = "Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*|";

// What the file commands work with; all of it belongs to the window.
struct FileCommandContext {
  CommonDialog& dialog;
  panels::MeasuringImage& measure;  // Image1
  Desktop& desktop;
  QWidget* owner;  // for message boxes
};

// Left browse and Right browse: asks for a picture file, offering
// kPicturesEntry and then kBrowseFilter's entries, and opens it on `panel`
// (OpenPicture). True when a new picture was loaded.
bool BrowsePicture(const FileCommandContext& context, panels::Panel& panel);

// Shows the picture file at `path` on `panel`, without drawings, and fits the
// panel to the picture's natural size; the file dialog opens in its folder next. A file that does
// not load leaves the panel's picture and drawings as they were, fits the panel to that picture and
// tells the user which file could not be opened and why. True when the picture was loaded.
bool OpenPicture(const FileCommandContext& context, panels::Panel& panel, const QString& path);

// Save output: asks for a file name and writes the output panel's whole
// drawable area there as a Windows bitmap, whatever the name's extension,
// then confirms it. Blocks of the map that reach past the drawable area are
// saved too: the bitmap grows to hold them. A failed save replaces nothing and says which file and
// why.
void SaveOutput(const FileCommandContext& context, const panels::Panel& output);

}  // namespace app
