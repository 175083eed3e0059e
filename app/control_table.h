#pragma once

#include <array>
#include <string_view>

#include "matching/settings.h"

namespace app {

enum class ControlKind {
  kStatusBar,
  kPanel,  // picture panel
  kTabStrip,
  kLabel,
  kTextField,
  kButton,
  kProgressBar,
  kMeasuringImage,  // invisible, measures pictures
  kFileDialog,      // shown only on demand, never part of the window
  kImage,
};

// One control of the main window as it is at creation. Geometry is in
// logical units, relative to the container.
struct ControlDescription {
  std::string_view name;
  ControlKind kind;
  std::string_view container;  // empty for the window itself
  std::string_view content;    // caption, text or built-in picture
  int left, top, width, height;
  int focus_order;  // -1: never takes the focus
  bool enabled;
  bool visible;
};

constexpr int kNoFocus = -1;

// The whole control tree: first the window's direct children in stacking
// order, topmost first, then the controls inside the Options and About panels.
inline constexpr std::array<ControlDescription, 24> kForm1Controls = {{
    // name, kind, container, content, left, top, width, height, focus, enabled, visible
    {"StatusBar1", ControlKind::kStatusBar, "", "Ready", 0, 9675, 8295, 375, 20, true, true},
    {"Picture3", ControlKind::kPanel, "", "", 7200, 6480, 960, 915, 5, true, false},
    {"Picture2", ControlKind::kPanel, "", ":/samples/right.jpg", 7200, 5520, 945, 945, 4, true,
     false},
    {"Picture1", ControlKind::kPanel, "", ":/samples/left.jpg", 7200, 4560, 945, 945, 3, true,
     false},
    {"Picture4", ControlKind::kPanel, "", "", 3720, 120, 4455, 4215, 2, true, false},
    {"Picture5", ControlKind::kPanel, "", "", 120, 4440, 5655, 5535, 1, true, false},
    {"TabStrip1", ControlKind::kTabStrip, "", "", 0, 0, 3615, 4215, 0, true, true},
    {"Label1", ControlKind::kLabel, "Picture4", matching::kSettingLabels[0], 360, 360, 1230, 210, 8,
     true, true},
    {"Text1", ControlKind::kTextField, "Picture4", "12", 1800, 360, 855, 285, 9, true, true},
    {"Label2", ControlKind::kLabel, "Picture4", matching::kSettingLabels[1], 360, 720, 1275, 210,
     10, true, true},
    {"Text2", ControlKind::kTextField, "Picture4", "12", 1800, 720, 855, 285, 11, true, true},
    {"Label3", ControlKind::kLabel, "Picture4", matching::kSettingLabels[2], 360, 1080, 1200, 210,
     12, true, true},
    {"Text3", ControlKind::kTextField, "Picture4", "18", 1800, 1080, 855, 285, 13, true, true},
    {"Label4", ControlKind::kLabel, "Picture4", matching::kSettingLabels[3], 360, 1440, 1215, 210,
     14, true, true},
    {"Text4", ControlKind::kTextField, "Picture4", "1", 1800, 1440, 855, 285, 15, true, true},
    {"Command2", ControlKind::kButton, "Picture4", "Start", 360, 2040, 975, 375, 7, true, true},
    {"Command1", ControlKind::kButton, "Picture4", "Stop", 1440, 2040, 975, 375, 6, false, true},
    {"ProgressBar1", ControlKind::kProgressBar, "Picture4", "", 360, 2520, 2055, 375, 18, true,
     true},
    {"Command3", ControlKind::kButton, "Picture4", "Left Pic Browse...", 360, 3000, 2055, 375, 16,
     true, true},
    {"Command4", ControlKind::kButton, "Picture4", "Right Pic Browse...", 360, 3480, 2055, 375, 17,
     true, true},
    {"Command5", ControlKind::kButton, "Picture4", "Save Output As...", 360, 3960, 2055, 375, 19,
     true, true},
    {"Image1", ControlKind::kMeasuringImage, "Picture4", "", 2760, 360, 975, 975, kNoFocus, true,
     false},
    {"CommonDialog1", ControlKind::kFileDialog, "Picture4", "", 0, 0, 0, 0, kNoFocus, true, false},
    {"Image2", ControlKind::kImage, "Picture5", ":/samples/credits.jpg", 0, 0, 5595, 5265, kNoFocus,
     true, true},
}};

// The tabs from left to right and the panel each one shows; a tab's index is
// its 1-based place here.
struct TabDescription {
  std::string_view caption;
  std::string_view panel;
};

inline constexpr std::array<TabDescription, 5> kForm1Tabs = {{
    {"Output Image", "Picture3"},
    {"Left Image", "Picture1"},
    {"Right Image", "Picture2"},
    {"Options", "Picture4"},
    {"About", "Picture5"},
}};

// The window itself.
inline constexpr std::string_view kForm1Caption = "Stereo Disparity Mapper";
inline constexpr std::string_view kForm1Icon = ":/samples/icon.png";
inline constexpr int kForm1ClientWidth = 8295;  // logical units
inline constexpr int kForm1ClientHeight = 10050;
inline constexpr std::string_view kForm1FontFamily = "Arial";
inline constexpr double kForm1FontPoints = 8.25;
inline constexpr double kTabCaptionPoints = 12;

}  // namespace app
