// The graphics-processor chooser's buttons: one table for the product, the
// dialog demo and the tests, so that what the tests lay out is what gfxpick
// shows. Each mode button is 45 character units wide, on its own row; an
// empty row and a narrow Cancel follow.
#pragma once

namespace gfxpick {

struct ModeButton {
  const char* id;
  const char* caption;
  const char* description;
  int code;  // the chooser's result when pressed
};

inline constexpr const char* kChooserTitle = "Select Graphics Processor Mode";
inline constexpr int kModeButtonWidth = 45;
inline constexpr ModeButton kModeButtons[] = {
    {"power_opt", "High-Performance Processor with Recommended Settings",
     "Selects dedicated Nvidia card and applies recommended settings", 3},
    {"power", "High-Performance Processor with Default Settings",
     "Selects dedicated Nvidia card, leaving default settings", 2},
    {"integrated", "Integrated Graphics (for troubleshooting)", "Use lower power integrated card",
     1},
    {"delete", "Remove per Application Settings, use defaults", "Use defaults", 4},
};
inline constexpr const char* kCancelId = "cancel";
inline constexpr const char* kCancelCaption = "Cancel";
inline constexpr int kCancelWidth = 8;

}  // namespace gfxpick
