// A dynamic dialog described by command-line words, for the demo program:
//
//   chooser                      the graphics-processor chooser, complete
//   title=TEXT                   the window title
//   button=NAME|WIDTH|CAPTION[|DESCRIPTION]
//                                a button; WIDTH in character units, 0..1000
//   row                          a row break
//   size=WIDTH,HEIGHT            fixed size in character units, 0..1000 each
//   font=HEIGHT                  font height, 0..200 (0: the system's)
//   bold, resizable, minimize, nosysmenu
//
// Texts are taken byte for byte; a word is at most 1040 bytes.
#pragma once

#include <string>
#include <vector>

struct ButtonDescription {
  std::string name;
  int width = 0;
  std::string caption;
  std::string description;
  bool hasDescription = false;
};

struct DialogDescription {
  // A button or a row break (rowBreak set), in order.
  struct Entry {
    bool rowBreak = false;
    ButtonDescription button;
  };
  std::string title;
  std::vector<Entry> entries;
  int width = 0;
  int height = 0;
  int fontHeight = 0;
  bool bold = false;
  bool resizable = false;
  bool minimizeBox = false;
  bool systemMenu = true;
};

constexpr std::size_t kMaxDescriptionWord = 1040;
constexpr int kMaxDescribedWidth = 1000;
constexpr int kMaxDescribedFont = 200;
// More entries than a dialog holds are refused.
constexpr std::size_t kMaxDescribedEntries = 1000;

// Appends the chooser's title and entries.
void AddChooser(DialogDescription* out);

// False with a one-line `error` naming the word on malformed input.
bool ParseDialogDescription(const std::vector<std::string>& words, DialogDescription* out,
                            std::string* error);
