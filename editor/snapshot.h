// The skin editor's state as its user sees it, for the tests and anyone reading it from outside.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "editor/skin_layout.h"

namespace editor {

// The editor's state as its user sees it.
struct Snapshot {
  Page page = Page::Professional;
  int selected = 0;                     // the selected slot or colour
  std::array<int, 3> selectedDigits{};  // the selected slot's typed digits: hundreds, tens, ones
  int lastListedRow = 0;                // the last row the latest drawing listed
  int movedSlot = 0;                    // "Visual mode": the x slot of the selected element
  int channel = 0;                      // the colour page's channel: red, green, blue, opacity
  Colour editedColour{};                // the colour page's buffer
  bool coordinateFile = true;           // the file read is a coordinate file (or none was read)
  std::array<int, SLOT_COUNT> coordinates{};
  std::array<std::uint8_t, COLOUR_BYTES> colourBytes{};  // the colours, then the spare byte
  std::string skinPath;        // the skin file's phone path, empty for none
  std::string imageFolder;     // where the pictures are looked for
  bool exitAnswered = false;   // "yes" to the exit question
  bool repeatRunning = false;  // the colour page's held-key repeat
  int screenId = 0;            // the editor's GUI
  int undoSteps = 0;           // changes an undo can take back
  int redoSteps = 0;           // changes a redo can make again
};
// Of the editor started last, also after it ended; a fresh editor's when none was started.
Snapshot TakeSnapshot();

}  // namespace editor
