// The editor's pages: what each shows and what its operations change (pages.h).
#include "editor/pages.h"

#include <algorithm>
#include <cstdlib>

namespace editor {

namespace {

// The font number passed to every text drawing and measuring call on these pages.
constexpr int FONT = 7;
constexpr int PAGE_ROWS = 5;   // rows listed below the selected one
constexpr int LIST_TOP = 50;   // the selected row of a list page
constexpr int ROW_PITCH = 15;  // between listed rows
// "Visual mode" moves the elements from the volume scale to the track length, each an x, a "_y"
// and a "_y+" slot.
constexpr int FIRST_MOVABLE_X = SkinSlot::VolumeX;
constexpr int LAST_MOVABLE_X = SkinSlot::LengthX;
// Each movable element takes three consecutive slots: x, then its "_y", then its "_y+" companion,
// which MoveElement and PlaceMovedElement address as movedSlot_ + 1 and movedSlot_ + 2.
constexpr int SLOTS_PER_ELEMENT = 3;
// How far each tick of the held-key repeat moves a channel; see StepRepeat.
constexpr int REPEAT_STEP = 2;
constexpr int CORNER_REACH = 3;  // a press this many pixels from a bar's corner takes the corner
// The colour page's channel swatches: the first one's left edge, their pitch, their top and bottom.
constexpr int SWATCH_LEFT = 12;
constexpr int SWATCH_PITCH = 22;
constexpr int SWATCH_WIDTH = 21;
constexpr int SWATCH_TOP = 20;
constexpr int SWATCH_BOTTOM = 40;
constexpr int OPACITY = 3;  // the channel whose top is 100

constexpr std::uint8_t COLOR_CURSOR[4] = {255, 255, 255, 100};
constexpr std::uint8_t COLOR_TEXT[4] = {0, 255, 0, 100};
constexpr std::uint8_t COLOR_TEXT1[4] = {0, 255, 255, 100};
constexpr std::uint8_t COLOR_TEXT2[4] = {255, 0, 0, 100};
// The colour page's four channel swatches.
constexpr std::uint8_t CHANNEL_SWATCHES[CHANNEL_COUNT][4] = {
    {255, 0, 0, 100},
    {0, 255, 0, 100},
    {0, 0, 255, 100},
    {198, 170, 175, 50},
};

// The element pictures of "Visual mode" by their x slot; the other elements are texts.
struct ElementPicture {
  int xSlot;
  const char* file;
};
// PictureOf looks elements up here, so ElementSize measures them by their image files; DrawVisual
// draws the same files at their slots.
constexpr ElementPicture ELEMENT_PICTURES[] = {
    {SkinSlot::VolumeX, "volume.png"},    {SkinSlot::StatusX, "play.png"},
    {SkinSlot::PlayModeX, "playall.png"}, {SkinSlot::KeyLockX, "keylock.png"},
    {SkinSlot::NextTrackX, "next.png"},   {SkinSlot::PreviousTrackX, "prev.png"},
};
struct ElementText {
  int xSlot;
  const char* text;
};
// Sample texts that these elements are drawn and measured with, since the page has no real number
// or times to show.
constexpr ElementText ELEMENT_TEXTS[] = {
    {SkinSlot::NumberX, "Visual mode"},
    {SkinSlot::PastTimeX, "00:00"},
    {SkinSlot::LengthX, "59:59"},
};

// Linear search; a slot missing from the table yields null, which ElementSize takes to mean a text
// element.
const char* PictureOf(int xSlot) {
  for (const ElementPicture& picture : ELEMENT_PICTURES) {
    if (picture.xSlot == xSlot) return picture.file;
  }
  return nullptr;
}

// Every page's text goes through here, in one font and one colour, inside the box from (x1, y1) to
// (x2, y2).
void Text(fw::WideString* ws, int x1, int y1, int x2, int y2) {
  fw::DrawText(ws, x1, y1, x2, y2, FONT, 0, COLOR_TEXT1, nullptr);
}

// A filled box: the brush goes in the last colour argument, the one DrawSelection leaves null when
// it draws an outline.
void Fill(int x1, int y1, int x2, int y2, fw::Colour brush) {
  fw::DrawFrame(x1, y1, x2, y2, 0, 0, 0, nullptr, brush);
}

// The channel limit: 255 for red, green and blue, 100 for opacity.
int ChannelMax(int channel) {
  return channel == OPACITY ? 100 : 255;
}

// One wrapping step through `count` places.
int Wrapped(int index, Direction direction, int count) {
  // With count 12: Back from 0 gives 11, and Forward from 11 gives 0; an index past the end also
  // wraps forward to 0.
  return direction == Direction::Back ? (index == 0 ? count - 1 : index - 1)
                                      : (index >= count - 1 ? 0 : index + 1);
}

// A move by one stays within 0..limit; a far move is clamped to it.
int Moved(int value, int delta, int step, int limit) {
  // A one-pixel step moves only when it stays in range: value 0 with delta -1 stays 0, and a value
  // at the limit with delta +1 stays there.
  if (step == 1) {
    if (delta < 0 && value >= 1) return value - 1;
    if (delta > 0 && value < limit) return value + 1;
    return value;
  }
  // A far step, such as value 3, delta -1 and step 5, gives -2, which is clamped to 0.
  return std::clamp(value + step * delta, 0, limit);
}

}  // namespace

// Reads the selected slot's three digits from their three bands in digits_, most significant
// first.
std::array<int, 3> Pages::SelectedDigits() const {
  const int i = selected_;
  return {digits_[2 * SLOT_COUNT + i], digits_[SLOT_COUNT + i], digits_[i]};
}

int Pages::Y(int ySlot) const {
  // The drawn y is the "_y" slot plus its "_y+" companion in the next slot: 30 and 4 draw at 34.
  return skin_.Coordinate(ySlot) + skin_.Coordinate(ySlot + 1);
}

void Pages::OpenOnColours() {
  page_ = Page::Colours;
  LoadEditedColour();
}

void Pages::ShowNextPage() {
  switch (page_) {
    case Page::Professional:
      // selected_ starts again at 0 on the next page.
      selected_ = 0;
      page_ = Page::Visual;
      break;
    case Page::Visual:
      page_ = Page::Colours;
      // The colour page starts at colour 0, with the buffer loaded from it.
      SelectColourAt(0);
      break;
    case Page::Colours:
      selected_ = 0;
      editedIndex_ = 0;
      page_ = Page::Professional;
      break;
  }
}

// ---- "Professional mode" ------------------------------------------------------------------------

void Pages::ShowSlotDigits() {
  // Splits the slot's value into hundreds, tens and ones: 172 gives 1, 7 and 2.
  const int i = selected_;
  const int value = skin_.Coordinate(i);
  digits_[2 * SLOT_COUNT + i] = value / 100;
  digits_[SLOT_COUNT + i] = (value % 100) / 10;
  digits_[i] = value % 10;
}

void Pages::SelectSlot(Direction direction) {
  // Each step reloads the newly selected slot's digits from the file.
  selected_ = Wrapped(selected_, direction, SLOT_COUNT);
  ShowSlotDigits();
}

void Pages::TypeDigit(int digit) {
  // Shifts the digits left and puts the new one last, so only the last three typed count: 1, 7, 2
  // followed by 5 gives 7, 2, 5.
  const int i = selected_;
  digits_[2 * SLOT_COUNT + i] = digits_[SLOT_COUNT + i];
  digits_[SLOT_COUNT + i] = digits_[i];
  digits_[i] = digit;
}

void Pages::StoreSlotDigits() {
  const std::array<int, 3> digits = SelectedDigits();
  // Digits 9, 9, 9 make 999, which is cut down to COORD_LIMIT before it is stored.
  const int value = 100 * digits[0] + 10 * digits[1] + digits[2];
  skin_.SetCoordinate(selected_, std::min(value, COORD_LIMIT));
}

// ---- "Visual mode" ------------------------------------------------------------------------------

void Pages::MoveElement(int dx, int dy, int step) {
  // Only the axes with a nonzero delta change; a horizontal move leaves the "_y+" slot as it is.
  if (dx != 0) {
    skin_.SetCoordinate(movedSlot_, Moved(skin_.Coordinate(movedSlot_), dx, step, VISUAL_MAX_X));
  }
  if (dy != 0) {
    // The element's y: the "_y" slot alone, its "_y+" companion cleared by every vertical move.
    const int ySlot = movedSlot_ + 1;
    skin_.SetCoordinate(ySlot, Moved(skin_.Coordinate(ySlot), dy, step, VISUAL_MAX_Y));
    skin_.SetCoordinate(movedSlot_ + 2, 0);
  }
}

void Pages::SelectNextElement() {
  // After the last element the selection wraps to the first; each step skips the three slots of
  // one element.
  movedSlot_ = movedSlot_ >= LAST_MOVABLE_X ? FIRST_MOVABLE_X : movedSlot_ + SLOTS_PER_ELEMENT;
}

int Pages::ElementCount() {
  // Counts the elements by their x slots, which lie three apart, counting both the first and the
  // last.
  return (LAST_MOVABLE_X - FIRST_MOVABLE_X) / SLOTS_PER_ELEMENT + 1;
}

ScreenPoint Pages::ElementSize(int xSlot) const {
  // Picture elements take the size of their image file.
  if (const char* picture = PictureOf(xSlot)) {
    const fw::PathText path = ImagePath(picture);
    return {fw::ImageWidth(path.c_str()), fw::ImageHeight(path.c_str())};
  }
  // Text elements are measured with their sample text from ELEMENT_TEXTS, in the page font.
  fw::WideText sample(32);
  for (const ElementText& text : ELEMENT_TEXTS) {
    if (text.xSlot == xSlot) fw::WideFormat(sample, "%t", text.text);
  }
  return {fw::TextWidth(sample, FONT), fw::FontHeight(FONT)};
}

bool Pages::ElementContains(int xSlot, int x, int y) const {
  const int left = skin_.Coordinate(xSlot);
  const int top = Y(xSlot + 1);
  const ScreenPoint size = ElementSize(xSlot);
  // Half-open: an element at x 10 that is 20 wide covers x 10 through 29.
  return x >= left && x < left + size.x && y >= top && y < top + size.y;
}

std::optional<BarCorner> Pages::CornerAt(int x, int y) const {
  std::optional<BarCorner> nearest;
  // Starting one past CORNER_REACH admits only corners at most that far away.
  int nearestDistance = CORNER_REACH + 1;
  for (const BarCorner corner : {BarCorner::ProgressTopLeft, BarCorner::ProgressBottomRight,
                                 BarCorner::ScrollBarTopLeft, BarCorner::ScrollBarBottomRight}) {
    const ScreenPoint at = CornerPosition(corner);
    // Distance is the larger of the two axis gaps: a corner at (20, 30) and a press at (22, 33)
    // are 3 apart, so the press is within reach; a press at (24, 30) is 4 away, so it takes no
    // corner.
    const int distance = std::max(std::abs(at.x - x), std::abs(at.y - y));
    // Strictly less keeps the earlier corner in this list when two lie equally near.
    if (distance < nearestDistance) {
      nearest = corner;
      nearestDistance = distance;
    }
  }
  return nearest;
}

ScreenPoint Pages::CornerPosition(BarCorner corner) const {
  // The scroll bar is stored as a left edge and a width, while the progress bar has a slot for
  // each of its two corners.
  const int scrollBarLeft = skin_.Coordinate(SkinSlot::BandRollX);
  switch (corner) {
    case BarCorner::ProgressTopLeft:
      return {skin_.Coordinate(SkinSlot::ProgressX), Y(SkinSlot::ProgressY)};
    case BarCorner::ProgressBottomRight:
      return {skin_.Coordinate(SkinSlot::ProgressX2), Y(SkinSlot::ProgressY2)};
    case BarCorner::ScrollBarTopLeft:
      return {scrollBarLeft, Y(SkinSlot::BandRoll1Y)};
    case BarCorner::ScrollBarBottomRight:
      // The last corner is computed after the switch, which also covers any other enum value.
      break;
  }
  // The right edge is inclusive: left 120 and width 4 give x 123.
  return {scrollBarLeft + skin_.Coordinate(SkinSlot::BandRollWidth) - 1, Y(SkinSlot::BandRoll2Y)};
}

void Pages::PlaceCorner(BarCorner corner, int x, int y) {
  // Sets a drawn y: the "_y" slot takes the whole value and its companion becomes 0, so Y()
  // returns exactly that value.
  auto setY = [this](int ySlot, int value) {
    skin_.SetCoordinate(ySlot, value);
    skin_.SetCoordinate(ySlot + 1, 0);
  };
  const int scrollBarLeft = skin_.Coordinate(SkinSlot::BandRollX);
  const int scrollBarRight = scrollBarLeft + skin_.Coordinate(SkinSlot::BandRollWidth) - 1;
  switch (corner) {
    case BarCorner::ProgressTopLeft:
      // The top-left x never passes the bottom-right x, nor the screen's right limit.
      skin_.SetCoordinate(
          SkinSlot::ProgressX,
          std::clamp(x, 0, std::min(skin_.Coordinate(SkinSlot::ProgressX2), VISUAL_MAX_X)));
      // The bound is the other corner's drawn y, with its companion included.
      setY(SkinSlot::ProgressY, std::clamp(y, 0, std::min(Y(SkinSlot::ProgressY2), VISUAL_MAX_Y)));
      break;
    case BarCorner::ProgressBottomRight:
      // The bottom-right x stays at or after the left x, unless that x lies past VISUAL_MAX_X.
      skin_.SetCoordinate(
          SkinSlot::ProgressX2,
          std::clamp(x, std::min(skin_.Coordinate(SkinSlot::ProgressX), VISUAL_MAX_X),
                     VISUAL_MAX_X));
      setY(SkinSlot::ProgressY2,
           std::clamp(y, std::min(Y(SkinSlot::ProgressY), VISUAL_MAX_Y), VISUAL_MAX_Y));
      break;
    case BarCorner::ScrollBarTopLeft: {
      // The right edge stays where it is; the bar keeps a width of one pixel at least.
      const int left = std::clamp(x, 0, std::clamp(scrollBarRight, 0, VISUAL_MAX_X));
      skin_.SetCoordinate(SkinSlot::BandRollX, left);
      skin_.SetCoordinate(SkinSlot::BandRollWidth, std::max(scrollBarRight - left + 1, 1));
      setY(SkinSlot::BandRoll1Y, std::clamp(y, 0, std::min(Y(SkinSlot::BandRoll2Y), VISUAL_MAX_Y)));
      break;
    }
    case BarCorner::ScrollBarBottomRight: {
      // The left edge stays put: with left at 120, dragging the right edge to 110 holds it at 120,
      // so the width is 1.
      const int right = std::clamp(x, std::min(scrollBarLeft, VISUAL_MAX_X), VISUAL_MAX_X);
      skin_.SetCoordinate(SkinSlot::BandRollWidth, right - scrollBarLeft + 1);
      setY(SkinSlot::BandRoll2Y,
           std::clamp(y, std::min(Y(SkinSlot::BandRoll1Y), VISUAL_MAX_Y), VISUAL_MAX_Y));
      break;
    }
  }
}

void Pages::StepSelectedValue(int steps) {
  switch (page_) {
    case Page::Professional:
      // Clamped to 0..COORD_LIMIT and then redisplayed, so the typed digits follow the new value.
      skin_.SetCoordinate(selected_,
                          std::clamp(skin_.Coordinate(selected_) + steps, 0, COORD_LIMIT));
      ShowSlotDigits();
      break;
    // Each step goes through MoveElement one pixel at a time, so the same bounds and the same
    // "_y+" clearing apply as for the keys.
    case Page::Visual:
      // Away from the user is up the screen.
      for (int n = 0; n < std::abs(steps); ++n) MoveElement(0, steps > 0 ? -1 : 1, 1);
      break;
    case Page::Colours: {
      std::uint8_t& value = editedColour_[channel_];
      // The sum is formed in int before the clamp, so 250 plus 10 becomes 255 rather than wrapping
      // round in the byte.
      value = static_cast<std::uint8_t>(std::clamp(value + steps, 0, ChannelMax(channel_)));
      // Unlike StepChannel, the wheel stores the colour at once.
      StoreEditedColour();
      break;
    }
  }
}

int Pages::ChannelAt(int x, int y) const {
  // Points above, below or left of the swatch row hit nothing.
  if (y < SWATCH_TOP || y > SWATCH_BOTTOM || x < SWATCH_LEFT) return -1;
  // x 40 gives channel (40 - 12) / 22 = 1 at offset 6, inside that swatch; x 33 gives offset 21,
  // which falls in the gap after swatch 0.
  const int channel = (x - SWATCH_LEFT) / SWATCH_PITCH;
  const int within = (x - SWATCH_LEFT) % SWATCH_PITCH;
  // x 100 gives 4, past the last channel, so the result is -1.
  return channel < CHANNEL_COUNT && within < SWATCH_WIDTH ? channel : -1;
}

void Pages::ValuesRestored() {
  switch (page_) {
    case Page::Professional:
      ShowSlotDigits();
      break;
    case Page::Visual:
      // Visual mode reads coordinates straight from the file when it draws, so nothing is held
      // here to refresh.
      break;
    case Page::Colours:
      LoadEditedColour();
      break;
  }
}

void Pages::PlaceMovedElement(int x, int y) {
  skin_.SetCoordinate(movedSlot_, std::clamp(x, 0, VISUAL_MAX_X));
  skin_.SetCoordinate(movedSlot_ + 1, std::clamp(y, 0, VISUAL_MAX_Y));
  skin_.SetCoordinate(movedSlot_ + 2, 0);
}

// ---- The colour page ----------------------------------------------------------------------------

void Pages::LoadEditedColour() {
  // The modulo keeps the index inside the colour table.
  editedColour_ = skin_.ColourAt(editedIndex_ % COLOUR_COUNT);
}

void Pages::StoreEditedColour() {
  skin_.SetColour(editedIndex_ % COLOUR_COUNT, editedColour_);
}

void Pages::SelectColourAt(int index) {
  selected_ = index;
  // selected_ and editedIndex_ move together here; StoreEditedColour writes to the colour at
  // editedIndex_.
  editedIndex_ = index;
  LoadEditedColour();
}

void Pages::SelectColour(Direction direction) {
  SelectColourAt(Wrapped(selected_, direction, COLOUR_COUNT));
}

void Pages::StepChannel(Direction direction) {
  std::uint8_t& value = editedColour_[channel_];
  const int top = ChannelMax(channel_);
  if (direction == Direction::Back) {
    // Wraps round: Back from 0 goes to the channel's top and Forward from the top goes to 0; only
    // the buffer changes.
    value = static_cast<std::uint8_t>(value == 0 ? top : value - 1);
  } else {
    value = static_cast<std::uint8_t>(value >= top ? 0 : value + 1);
  }
}

void Pages::SelectNextChannel() {
  channel_ = Wrapped(channel_, Direction::Forward, CHANNEL_COUNT);
}

void Pages::StartRepeat(Direction direction) {
  // Only sets the flag and direction; the program's timer calls StepRepeat.
  repeating_ = true;
  repeatDirection_ = direction;
}

bool Pages::StepRepeat() {
  if (!repeating_) return false;
  std::uint8_t& value = editedColour_[channel_];
  const int top = ChannelMax(channel_);
  if (repeatDirection_ == Direction::Forward) {
    const int next = value + REPEAT_STEP;
    // Red at 254 goes to 0, since 256 is past 255; opacity at 98 reaches 100, and at 99 it wraps
    // to 0.
    value = static_cast<std::uint8_t>(next <= top ? next : 0);
  } else {
    // Below 4 the step wraps to the top.
    value = static_cast<std::uint8_t>(value >= 2 * REPEAT_STEP ? value - REPEAT_STEP : top);
  }
  return true;
}

// ---- Both list pages ----------------------------------------------------------------------------

int Pages::ListedRowAt(int y) const {
  // Rows start at LIST_TOP and lie ROW_PITCH apart: y 80 is row (80 - 50) / 15 = 2.
  if (y < LIST_TOP) return -1;
  const int row = (y - LIST_TOP) / ROW_PITCH;
  const int rowCount = page_ == Page::Colours ? COLOUR_COUNT : SLOT_COUNT;
  // y 140 gives row 6, past the selected row and the five below it; a list shorter than that also
  // cuts off rows.
  return row <= PAGE_ROWS && row < rowCount ? row : -1;
}

void Pages::ChooseListedRow(int row) {
  // Row 0 is the selected row and takes no step; each step reloads the new slot's digits or the
  // new colour's buffer.
  for (int n = 0; n < row; ++n) {
    if (page_ == Page::Colours) {
      SelectColour(Direction::Forward);
    } else {
      SelectSlot(Direction::Forward);
    }
  }
}

// ---- Drawing ------------------------------------------------------------------------------------

fw::PathText Pages::ImagePath(const char* name) const {
  fw::PathText path;
  // The folder carries its closing backslash, so the name is appended directly.
  path.Format("%s%s", imageFolder_.c_str(), name);
  return path;
}

void Pages::DrawImage(int x, int y, const char* name) const {
  fw::DrawImage(x, y, ImagePath(name).c_str());
}

void Pages::DrawProfessional(fw::WideString* ws, int h) {
  fw::WideFormat(ws, "%t", "Professional mode");
  Text(ws, 17, 10, 115, 10 + h);
  Fill(2, LIST_TOP, 128, LIST_TOP + h, COLOR_CURSOR);
  const int i = selected_;
  const std::array<int, 3> digits = SelectedDigits();
  fw::WideFormat(ws, "%s %i%i%i", SkinFile::SlotLabel(i), digits[0], digits[1], digits[2]);
  Text(ws, 4, LIST_TOP, 128, LIST_TOP + h);
  for (int n = 1; n <= PAGE_ROWS; ++n) {
    // Rows wrap past the last slot back to slot 0; lastListedRow_ ends up as the last row drawn.
    lastListedRow_ = (i + n) % SLOT_COUNT;
    fw::WideFormat(ws, "%s %i", SkinFile::SlotLabel(lastListedRow_),
                   skin_.Coordinate(lastListedRow_));
    Text(ws, 4, LIST_TOP + ROW_PITCH * n, 128, LIST_TOP + ROW_PITCH * n + h);
  }
}

void Pages::DrawSelection() {
  const int x = skin_.Coordinate(movedSlot_);
  const int y = Y(movedSlot_ + 1);
  const ScreenPoint size = ElementSize(movedSlot_);
  // The outline is skipped for an element that measures empty.
  if (size.x > 0 && size.y > 0) {
    fw::DrawFrame(x - 1, y - 1, x + size.x, y + size.y, 0, 0, 0, COLOR_CURSOR, nullptr);
  }
  // A small cross at (x - 1, y - 1): a horizontal bar from x - 3 to x + 1 and a vertical one from
  // y - 3 to y + 1.
  Fill(x - 3, y - 1, x + 1, y - 1, COLOR_CURSOR);
  Fill(x - 1, y - 3, x - 1, y + 1, COLOR_CURSOR);
}

void Pages::DrawVisual(fw::WideString* ws, int h) {
  // The player's own screen drawn from the edited file, once the host has drawn it.
  if (fw::DrawSkinPreview(0, 0)) {
    DrawSelection();
    return;
  }
  // Without the preview, the layout is drawn from the file's slots with the same pictures and
  // sample texts.
  auto slot = [this](int n) { return skin_.Coordinate(n); };
  const int bandTop = slot(SkinSlot::BandRoll1Y) + slot(SkinSlot::BandRoll1YPlus);
  Fill(slot(SkinSlot::BandRollX), bandTop,
       slot(SkinSlot::BandRollX) + slot(SkinSlot::BandRollWidth) - 1,
       slot(SkinSlot::BandRoll2Y) + slot(SkinSlot::BandRoll2YPlus), COLOR_TEXT1);
  // The scroll cursor is drawn five pixels tall at the top of the band.
  Fill(slot(SkinSlot::BandRollCursorX), bandTop,
       slot(SkinSlot::BandRollCursorX) + slot(SkinSlot::BandRollCursorWidth) - 1, bandTop + 4,
       COLOR_CURSOR);
  DrawImage(slot(SkinSlot::VolumeX), Y(SkinSlot::VolumeY), "volume.png");
  DrawImage(slot(SkinSlot::StatusX), Y(SkinSlot::StatusY), "play.png");
  for (const ElementText& text : ELEMENT_TEXTS) {
    fw::WideFormat(ws, "%t", text.text);
    Text(ws, slot(text.xSlot), Y(text.xSlot + 1), VISUAL_MAX_X, Y(text.xSlot + 1) + h);
  }
  fw::DrawFrame(slot(SkinSlot::ProgressX), Y(SkinSlot::ProgressY), slot(SkinSlot::ProgressX2),
                Y(SkinSlot::ProgressY2), 2, 2, 0, COLOR_CURSOR, COLOR_TEXT);
  fw::DrawFrame(slot(SkinSlot::ProgressX), Y(SkinSlot::ProgressY),
                slot(SkinSlot::ProgressX2) - slot(SkinSlot::ProgressX), Y(SkinSlot::ProgressY2), 2,
                2, 0, COLOR_TEXT1, COLOR_TEXT2);
  DrawImage(slot(SkinSlot::PlayModeX), Y(SkinSlot::PlayModeY), "playall.png");
  DrawImage(slot(SkinSlot::KeyLockX), Y(SkinSlot::KeyLockY), "keylock.png");
  DrawImage(slot(SkinSlot::NextTrackX), Y(SkinSlot::NextTrackY), "next.png");
  DrawImage(slot(SkinSlot::PreviousTrackX), Y(SkinSlot::PreviousTrackY), "prev.png");
  const int x = slot(movedSlot_);
  const int y = Y(movedSlot_ + 1);
  Fill(x - 3, y - 1, x + 1, y - 1, COLOR_CURSOR);
  Fill(x - 1, y - 3, x - 1, y + 1, COLOR_CURSOR);
}

void Pages::DrawColours(fw::WideString* ws, int h) {
  // A highlight one pixel wider than the chosen swatch on each side: channel 1's swatch spans x
  // 34..54 and y 20..40, and the highlight spans 33..55 and 19..41.
  Fill(11 + 22 * channel_, 19, 33 + 22 * channel_, 41, COLOR_TEXT1);
  for (int n = 0; n < CHANNEL_COUNT; ++n) {
    const int left = SWATCH_LEFT + SWATCH_PITCH * n;
    Fill(left, SWATCH_TOP, left + SWATCH_WIDTH - 1, SWATCH_BOTTOM, CHANNEL_SWATCHES[n]);
  }
  // The edited colour itself, shown to the right of the swatches.
  Fill(100, 20, 120, 40, editedColour_.data());
  Fill(2, LIST_TOP, 128, LIST_TOP + h, COLOR_CURSOR);
  for (int n = 0; n < CHANNEL_COUNT; ++n) {
    fw::WideFormat(ws, "%i", static_cast<int>(editedColour_[n]));
    // Each channel's value is written above its swatch.
    Text(ws, 13 + 22 * n, 8, 128, 8 + h);
  }
  // The list's labels come from selected_, which SelectColourAt keeps equal to editedIndex_.
  fw::WideFormat(ws, "%t", SkinFile::ColourLabel(selected_ % COLOUR_COUNT));
  Text(ws, 4, LIST_TOP, 128, LIST_TOP + h);
  for (int n = 1; n <= PAGE_ROWS; ++n) {
    lastListedRow_ = (selected_ + n) % COLOUR_COUNT;
    fw::WideFormat(ws, "%t", SkinFile::ColourLabel(lastListedRow_));
    Text(ws, 4, LIST_TOP + ROW_PITCH * n, 128, LIST_TOP + ROW_PITCH * n + h);
  }
}

void Pages::Draw() {
  // The background picture goes first, and each page draws over it.
  DrawImage(0, 0, "background.png");
  const int h = fw::FontHeight(FONT);
  // One wide-text buffer serves all of the page's labels and is reformatted before each draw.
  fw::WideText ws(128);
  switch (page_) {
    case Page::Professional:
      DrawProfessional(ws, h);
      break;
    case Page::Visual:
      DrawVisual(ws, h);
      break;
    case Page::Colours:
      DrawColours(ws, h);
      break;
  }
}

}  // namespace editor
