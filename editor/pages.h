// The editor's three pages, switched in a cycle by "*". "Professional mode" lists the 45
// coordinate slots and takes a value as its last three typed digits (at most 172); "Visual mode"
// previews the player's layout and moves nine elements with the navigation keys (x within 0..132,
// y within 0..176, the "_y+" companion cleared); the colour page edits the 12 colours through a
// four-channel buffer that reaches the file's table only on enter or green. Held left or right
// keys on the colour page step the channel by 2 until released. The layout is drawn at fixed
// positions for a screen 132 pixels wide.
//
// The pages act on the skin file they are given; the program carries out what reaches beyond
// them (the exit question, the about box, saving, the repeat's timer).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "editor/skin_file.h"
#include "editor/skin_layout.h"
#include "platform/path_text.h"
#include "platform/platform.h"

namespace editor {

// Which way a move or a step goes.
enum class Direction : std::int8_t { Back = -1, Forward = 1 };

// A place on the screen, in pixels.
struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// The corners of the two bars "Visual mode" resizes with the pointer.
enum class BarCorner : std::uint8_t {
  ProgressTopLeft,
  ProgressBottomRight,
  ScrollBarTopLeft,
  ScrollBarBottomRight,
};

class Pages {
 public:
  // `imageFolder`: the folder of the skin's pictures, with its closing backslash.
  Pages(SkinFile& skin, std::string imageFolder)
      : skin_(skin), imageFolder_(std::move(imageFolder)) {}

  Page Shown() const { return page_; }
  int Selected() const { return selected_; }
  // The typed digits of the selected slot: hundreds, tens, ones.
  std::array<int, 3> SelectedDigits() const;
  int LastListedRow() const { return lastListedRow_; }
  int MovedSlot() const { return movedSlot_; }
  int Channel() const { return channel_; }
  const Colour& EditedColour() const { return editedColour_; }

  // The colour page as the first page (a colour file was opened), its buffer from colour 0.
  void OpenOnColours();
  // The page after the shown one: "Professional mode", "Visual mode", the colours, and round.
  void ShowNextPage();

  // "Professional mode".
  void ShowSlotDigits();  // the selected slot's value into its digits
  void SelectSlot(Direction direction);
  void TypeDigit(int digit);
  void StoreSlotDigits();  // the digits' value (at most 172) into the slot

  // "Visual mode": by one pixel on a press, by five on a long press, within the screen.
  void MoveElement(int dx, int dy, int step);
  void SelectNextElement();
  // Whether a point lies on the element of `xSlot` as the page draws it.
  bool ElementContains(int xSlot, int x, int y) const;
  // The size of the element of `xSlot` as the page draws it: its picture's, or its sample text's.
  ScreenPoint ElementSize(int xSlot) const;
  // The moved element's corner as drawn.
  int ElementLeft() const { return skin_.Coordinate(movedSlot_); }
  int ElementTop() const { return Y(movedSlot_ + 1); }
  // Puts the moved element's corner at (x, y), within the screen; clears its "_y+" slot.
  void PlaceMovedElement(int x, int y);
  // How many elements "#" steps through before it comes round.
  static int ElementCount();
  // The bar corner drawn within reach of (x, y), the nearest first; nothing when none is.
  std::optional<BarCorner> CornerAt(int x, int y) const;
  // Where a corner is drawn.
  ScreenPoint CornerPosition(BarCorner corner) const;
  // Puts a corner at (x, y), within the screen and never past the bar's other corner; the "_y+"
  // slot of the y it changes is cleared, as the navigation keys clear it.
  void PlaceCorner(BarCorner corner, int x, int y);

  // The wheel: `steps` (positive away from the user) on the selected value. "Professional mode":
  // the selected slot, within 0..172; "Visual mode": the selected element up or down a pixel a
  // step, as the navigation keys move it; the colour page: the selected channel within its range,
  // stored into the colour at once.
  void StepSelectedValue(int steps);
  // The channel swatch drawn at (x, y) on the colour page, or -1.
  int ChannelAt(int x, int y) const;
  void SelectChannel(int channel) { channel_ = channel; }
  // The file's values were put back (undo, redo): what the page shows of them follows.
  void ValuesRestored();

  // The colour page.
  void SelectColour(Direction direction);
  void StepChannel(Direction direction);
  void SelectNextChannel();
  void StoreEditedColour();
  // The held-key repeat: started by a long press, a step every repeat tick until a release.
  void StartRepeat(Direction direction);
  void StopRepeat() { repeating_ = false; }
  // One step of the repeat; false once a release has stopped it.
  bool StepRepeat();

  // A listed row of a list page (0 the selected row, then the rows below it) becomes the selected
  // one, as that many steps down would make it.
  void ChooseListedRow(int row);
  // The listed row drawn at height y on a list page, or -1.
  int ListedRowAt(int y) const;

  void Draw();

 private:
  void SelectColourAt(int index);
  void LoadEditedColour();
  void DrawProfessional(fw::WideString* text, int height);
  void DrawVisual(fw::WideString* text, int height);
  // Over the preview: the selected element's outline and the corner mark.
  void DrawSelection();
  fw::PathText ImagePath(const char* name) const;
  void DrawImage(int x, int y, const char* name) const;
  void DrawColours(fw::WideString* text, int height);
  int Y(int ySlot) const;

  SkinFile& skin_;
  std::string imageFolder_;
  Page page_ = Page::Professional;
  int selected_ = 0;                   // the selected slot or colour
  int lastListedRow_ = 0;              // the last row listed by the latest drawing
  int movedSlot_ = SkinSlot::VolumeX;  // "Visual mode": the x slot of the moved element
  int channel_ = 0;                    // red, green, blue, opacity
  Colour editedColour_ = {};
  int editedIndex_ = 0;  // the colour the buffer came from
  bool repeating_ = false;
  Direction repeatDirection_ = Direction::Forward;
  // Typed digits per slot: ones at n, tens at SLOT_COUNT + n, hundreds at 2 * SLOT_COUNT + n.
  std::array<int, 3 * SLOT_COUNT> digits_ = {};
};

}  // namespace editor
