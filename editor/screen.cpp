// The editor's screen: three pages switched in a cycle by "*". "Professional mode" lists the 45
// coordinate slots and takes a value as its last three typed digits (at most 172); "Visual mode"
// previews the player's layout and moves nine elements with the navigation keys (x within 0..132,
// y within 0..176, the "_y+" companion cleared); the colour page edits the 12 colours through a
// four-channel buffer that reaches the table only on enter or green. Held left or right keys on
// the colour page step the channel by 2 every 100 ticks until released. The layout is drawn at
// fixed positions for a screen 132 pixels wide.
//
// The pointer works the pages through their keys: a click on a listed row selects it (down
// pressed as often as the row lies below the selected one); in "Visual mode" a press on an
// element selects it and dragging moves it, within the same bounds as the navigation keys (x
// within 0..132, y within 0..176, the "_y+" companion cleared).
#include <algorithm>

#include "editor/editor.h"
#include "platform/path_text.h"

namespace editor {

PageState page;

namespace {

constexpr int FONT = 7;
constexpr int PAGE_ROWS = 5;  // rows listed below the selected one
// "Visual mode" moves the elements from the volume scale to the track length, each an x, a "_y"
// and a "_y+" slot.
constexpr int kFirstMovableX = SkinSlot::VolumeX;
constexpr int kLastMovableX = SkinSlot::LengthX;
constexpr int kSlotsPerElement = 3;

const std::uint8_t COLOR_CURSOR[4] = {255, 255, 255, 100};
const std::uint8_t COLOR_TEXT[4] = {0, 255, 0, 100};
const std::uint8_t COLOR_TEXT1[4] = {0, 255, 255, 100};
const std::uint8_t COLOR_TEXT2[4] = {255, 0, 0, 100};

int Slot(int n) {
  return skin.coord[n];
}
// The y of an element: its "_y" slot plus its "_y+" slot.
int SlotY(int n) {
  return skin.coord[n] + skin.coord[n + 1];
}

void Text(fw::WideString* ws, int x1, int y1, int x2, int y2) {
  fw::DrawText(ws, x1, y1, x2, y2, FONT, 0, COLOR_TEXT1, nullptr);
}

void Fill(int x1, int y1, int x2, int y2, fw::Colour brush) {
  fw::DrawFrame(x1, y1, x2, y2, 0, 0, 0, nullptr, brush);
}

// The image `name` of the graphics folder.
fw::PathText ImagePath(const char* name) {
  fw::PathText path;
  path.Format("%s%s", program.PIC_DIR, name);
  return path;
}

void Image(int x, int y, const char* name) {
  fw::DrawImage(x, y, ImagePath(name).c_str());
}

void DrawProfessional(fw::WideString* ws, int h) {
  fw::WideFormat(ws, "%t", "Professional mode");
  Text(ws, 17, 10, 115, 10 + h);
  Fill(2, 50, 128, 50 + h, COLOR_CURSOR);
  int i = page.selected;
  fw::WideFormat(ws, "%s %i%i%i", coordname[i], page.digits[2 * SLOT_COUNT + i],
                 page.digits[SLOT_COUNT + i], page.digits[i]);
  Text(ws, 4, 50, 128, 50 + h);
  for (int n = 1; n <= PAGE_ROWS; ++n) {
    page.listedRow = static_cast<std::uint16_t>((i + n) % SLOT_COUNT);
    fw::WideFormat(ws, "%s %i", coordname[page.listedRow], skin.coord[page.listedRow]);
    Text(ws, 4, 50 + 15 * n, 128, 50 + 15 * n + h);
  }
}

void DrawVisual(fw::WideString* ws, int h) {
  Fill(Slot(SkinSlot::BandRollX), Slot(SkinSlot::BandRoll1Y) + Slot(SkinSlot::BandRoll1YPlus),
       Slot(SkinSlot::BandRollX) + Slot(SkinSlot::BandRollWidth) - 1,
       Slot(SkinSlot::BandRoll2Y) + Slot(SkinSlot::BandRoll2YPlus), COLOR_TEXT1);
  Fill(Slot(SkinSlot::BandRollCursorX), Slot(SkinSlot::BandRoll1Y) + Slot(SkinSlot::BandRoll1YPlus),
       Slot(SkinSlot::BandRollCursorX) + Slot(SkinSlot::BandRollCursorWidth) - 1,
       Slot(SkinSlot::BandRoll1Y) + Slot(SkinSlot::BandRoll1YPlus) + 4, COLOR_CURSOR);
  Image(Slot(SkinSlot::VolumeX), SlotY(SkinSlot::VolumeY), "volume.png");
  Image(Slot(SkinSlot::StatusX), SlotY(SkinSlot::StatusY), "play.png");
  fw::WideFormat(ws, "%t", "Visual mode");
  Text(ws, Slot(SkinSlot::NumberX), SlotY(SkinSlot::NumberY), VISUAL_MAX_X,
       SlotY(SkinSlot::NumberY) + h);
  fw::WideFormat(ws, "%t", "00:00");
  Text(ws, Slot(SkinSlot::PastTimeX), SlotY(SkinSlot::PastTimeY), VISUAL_MAX_X,
       SlotY(SkinSlot::PastTimeY) + h);
  fw::WideFormat(ws, "%t", "59:59");
  Text(ws, Slot(SkinSlot::LengthX), SlotY(SkinSlot::LengthY), VISUAL_MAX_X,
       SlotY(SkinSlot::LengthY) + h);
  fw::DrawFrame(Slot(SkinSlot::ProgressX), SlotY(SkinSlot::ProgressY), Slot(SkinSlot::ProgressX2),
                SlotY(SkinSlot::ProgressY2), 2, 2, 0, COLOR_CURSOR, COLOR_TEXT);
  fw::DrawFrame(Slot(SkinSlot::ProgressX), SlotY(SkinSlot::ProgressY),
                Slot(SkinSlot::ProgressX2) - Slot(SkinSlot::ProgressX), SlotY(SkinSlot::ProgressY2),
                2, 2, 0, COLOR_TEXT1, COLOR_TEXT2);
  Image(Slot(SkinSlot::PlayModeX), SlotY(SkinSlot::PlayModeY), "playall.png");
  Image(Slot(SkinSlot::KeyLockX), SlotY(SkinSlot::KeyLockY), "keylock.png");
  Image(Slot(SkinSlot::NextTrackX), SlotY(SkinSlot::NextTrackY), "next.png");
  Image(Slot(SkinSlot::PreviousTrackX), SlotY(SkinSlot::PreviousTrackY), "prev.png");
  int x = Slot(page.movedSlot);
  int y = SlotY(page.movedSlot + 1);
  Fill(x - 3, y - 1, x + 1, y - 1, COLOR_CURSOR);
  Fill(x - 1, y - 3, x - 1, y + 1, COLOR_CURSOR);
}

void DrawColours(fw::WideString* ws, int h) {
  Fill(11 + 22 * page.channel, 19, 33 + 22 * page.channel, 41, COLOR_TEXT1);
  for (int n = 0; n < 4; ++n) Fill(12 + 22 * n, 20, 32 + 22 * n, 40, colors[n]);
  Fill(100, 20, 120, 40, page.editedColour);
  Fill(2, 50, 128, 50 + h, COLOR_CURSOR);
  for (int n = 0; n < 4; ++n) {
    fw::WideFormat(ws, "%i", static_cast<int>(page.editedColour[n]));
    Text(ws, 13 + 22 * n, 8, 128, 8 + h);
  }
  fw::WideFormat(ws, "%t", colorname[page.selected % COLOUR_COUNT]);
  Text(ws, 4, 50, 128, 50 + h);
  for (int n = 1; n <= PAGE_ROWS; ++n) {
    page.listedRow = static_cast<std::uint16_t>((page.selected + n) % COLOUR_COUNT);
    fw::WideFormat(ws, "%t", colorname[page.listedRow]);
    Text(ws, 4, 50 + 15 * n, 128, 50 + 15 * n + h);
  }
}

// The channel limit: 255 for red, green and blue, 100 for opacity.
int ChannelMax(int channel) {
  return channel == 3 ? 100 : 255;
}

void ChannelDown() {
  std::uint8_t& value = page.editedColour[page.channel];
  value = value == 0 ? static_cast<std::uint8_t>(ChannelMax(page.channel)) : value - 1;
}

void ChannelUp() {
  std::uint8_t& value = page.editedColour[page.channel];
  value = value >= ChannelMax(page.channel) ? 0 : value + 1;
}

void SelectColour(int index) {
  page.selected = static_cast<std::uint16_t>(index);
  page.colourOffset = static_cast<std::uint16_t>(4 * index);
  LoadEditedColour();
}

// The element's y: the "_y" slot alone, its "_y+" companion cleared by every vertical move.
void MoveY(int kind, int step, int limit) {
  std::int32_t& y = skin.coord[page.movedSlot + 1];
  if (kind == fw::KEY_DOWN) {
    if (step < 0 && y >= 1) y -= 1;
    if (step > 0 && y < limit) y += 1;
  } else {
    y += 5 * step;
    if (y < 0) y = 0;
    if (y > limit) y = limit;
  }
  skin.coord[page.movedSlot + 2] = 0;
}

void MoveX(int kind, int step, int limit) {
  std::int32_t& x = skin.coord[page.movedSlot];
  if (kind == fw::KEY_DOWN) {
    if (step < 0 && x >= 1) x -= 1;
    if (step > 0 && x < limit) x += 1;
  } else {
    x += 5 * step;
    if (x < 0) x = 0;
    if (x > limit) x = limit;
  }
}

// Answers 1 when the event belongs to the page (a redraw follows), 0 when it is not taken.
int KeyProfessional(const fw::GuiMessage* message) {
  if (message->kind != fw::KEY_DOWN) return 0;
  int key = message->key;
  switch (key) {
    case fw::RIGHT_SOFT:
      AskExit();
      break;
    case fw::LEFT_SOFT:
      ShowAbout();
      break;
    case fw::GREEN_BUTTON:
      StoreSlotDigits();
      save_skin(program.SKIN);
      break;
    case fw::ENTER_BUTTON:
      StoreSlotDigits();
      break;
    case fw::UP_BUTTON:
      page.selected = page.selected == 0 ? page.lastSlot : page.selected - 1;
      ShowSlotDigits();
      break;
    case fw::DOWN_BUTTON:
      page.selected = page.selected >= page.lastSlot ? 0 : page.selected + 1;
      ShowSlotDigits();
      break;
    case fw::KEY_STAR:
      page.selected = 0;
      page.mode = 1;
      break;
    default:
      if (key >= fw::KEY_0 && key <= fw::KEY_0 + 9) {
        ShiftSlotDigits();
        page.digits[page.selected] = key - fw::KEY_0;
      }
      break;
  }
  return 1;
}

int KeyVisual(const fw::GuiMessage* message) {
  int kind = message->kind;
  if (kind == fw::KEY_UP) return 0;
  bool press = kind == fw::KEY_DOWN;
  bool move = press || kind == fw::LONG_PRESS;
  switch (message->key) {
    case fw::RIGHT_SOFT:
      if (press) AskExit();
      break;
    case fw::LEFT_SOFT:
      if (press) ShowAbout();
      break;
    case fw::GREEN_BUTTON:
      if (press) save_skin(program.SKIN);
      break;
    case fw::UP_BUTTON:
      if (move) MoveY(kind, -1, VISUAL_MAX_Y);
      break;
    case fw::DOWN_BUTTON:
      if (move) MoveY(kind, 1, VISUAL_MAX_Y);
      break;
    case fw::LEFT_BUTTON:
      if (move) MoveX(kind, -1, VISUAL_MAX_X);
      break;
    case fw::RIGHT_BUTTON:
      if (move) MoveX(kind, 1, VISUAL_MAX_X);
      break;
    case fw::KEY_STAR:
      if (press) {
        page.mode = 2;
        SelectColour(0);
      }
      break;
    case fw::KEY_HASH:
      if (press)
        page.movedSlot =
            page.movedSlot >= kLastMovableX ? kFirstMovableX : page.movedSlot + kSlotsPerElement;
      break;
    default:
      break;
  }
  return 1;
}

int KeyColours(const fw::GuiMessage* message) {
  int kind = message->kind;
  bool press = kind == fw::KEY_DOWN;
  switch (message->key) {
    case fw::RIGHT_SOFT:
      if (press) AskExit();
      break;
    case fw::LEFT_SOFT:
      if (press) ShowAbout();
      break;
    case fw::GREEN_BUTTON:
      if (press) {
        StoreEditedColour();
        save_skin(program.SKIN);
      }
      break;
    case fw::ENTER_BUTTON:
      if (press) StoreEditedColour();
      break;
    case fw::UP_BUTTON:
      if (press) SelectColour(page.selected == 0 ? page.lastColour : page.selected - 1);
      break;
    case fw::DOWN_BUTTON:
      if (press) SelectColour(page.selected >= page.lastColour ? 0 : page.selected + 1);
      break;
    case fw::LEFT_BUTTON:
      if (press) ChannelDown();
      if (kind == fw::LONG_PRESS) {
        page.repeatStopped = 0;
        RepeatChannelDown();
      }
      break;
    case fw::RIGHT_BUTTON:
      if (press) ChannelUp();
      if (kind == fw::LONG_PRESS) {
        page.repeatStopped = 0;
        RepeatChannelUp();
      }
      break;
    case fw::KEY_STAR:
      if (press) {
        page.selected = 0;
        page.colourOffset = 0;
        page.mode = 0;
      }
      break;
    case fw::KEY_HASH:
      if (press) page.channel = page.channel >= 3 ? 0 : page.channel + 1;
      break;
    default:
      break;
  }
  return 1;
}

// ---- The pointer
// ----------------------------------------------------------------------------------

constexpr int kListTop = 50;   // the selected row of a list page
constexpr int kRowPitch = 15;  // between listed rows
constexpr int kSampleText[] = {SkinSlot::NumberX, SkinSlot::PastTimeX, SkinSlot::LengthX};

struct Drag {
  bool active = false;
  int offsetX = 0;  // the pointer's distance from the element's corner when the drag began
  int offsetY = 0;
};
Drag drag;

// The picture "Visual mode" shows for an element (by its x slot), or nullptr for a text.
const char* PictureOf(int xSlot) {
  switch (xSlot) {
    case SkinSlot::VolumeX:
      return "volume.png";
    case SkinSlot::StatusX:
      return "play.png";
    case SkinSlot::PlayModeX:
      return "playall.png";
    case SkinSlot::KeyLockX:
      return "keylock.png";
    case SkinSlot::NextTrackX:
      return "next.png";
    case SkinSlot::PreviousTrackX:
      return "prev.png";
    default:
      return nullptr;
  }
}

// Whether a point lies on an element as "Visual mode" draws it.
bool OnElement(int xSlot, int x, int y) {
  const int left = Slot(xSlot);
  const int top = SlotY(xSlot + 1);
  int width = 0;
  int height = fw::FontHeight(FONT);
  if (const char* picture = PictureOf(xSlot)) {
    const fw::PathText path = ImagePath(picture);
    width = fw::ImageWidth(path.c_str());
    height = fw::ImageHeight(path.c_str());
  } else {
    static const char* const kTexts[] = {"Visual mode", "00:00", "59:59"};
    fw::WideText sample(32);
    for (int n = 0; n < 3; ++n) {
      if (kSampleText[n] == xSlot) fw::WideFormat(sample, "%t", kTexts[n]);
    }
    width = fw::TextWidth(sample, FONT);
  }
  return x >= left && x < left + width && y >= top && y < top + height;
}

// A key press on the page, as the keypad gives it.
void PressKey(int key) {
  fw::GuiMessage message;
  message.kind = fw::KEY_DOWN;
  message.key = key;
  OnKey(nullptr, &message);
  message.kind = fw::KEY_UP;
  OnKey(nullptr, &message);
}

// A click on a listed row of the coordinate or colour page: down until it is the selected one.
void ClickRow(int y, int rowCount) {
  if (y < kListTop) return;
  const int row = (y - kListTop) / kRowPitch;
  if (row > PAGE_ROWS || row >= rowCount) return;
  for (int n = 0; n < row; ++n) PressKey(fw::DOWN_BUTTON);
}

void PointerVisual(const fw::PointerEvent& event) {
  if (event.button != fw::PointerButton::Left) return;
  if (event.action == fw::PointerAction::Press) {
    drag = Drag{};
    // The selected element first, then the others in the order "#" steps through them.
    for (int step = 0; step <= (kLastMovableX - kFirstMovableX) / kSlotsPerElement; ++step) {
      if (OnElement(page.movedSlot, event.x, event.y)) {
        drag.active = true;
        drag.offsetX = event.x - Slot(page.movedSlot);
        drag.offsetY = event.y - SlotY(page.movedSlot + 1);
        return;
      }
      PressKey(fw::KEY_HASH);
    }
    return;  // the cycle came round to the element it started on
  }
  if (event.action == fw::PointerAction::Release) {
    drag.active = false;
    return;
  }
  if (event.action != fw::PointerAction::Drag || !drag.active) return;
  skin.coord[page.movedSlot] = std::clamp(event.x - drag.offsetX, 0, VISUAL_MAX_X);
  skin.coord[page.movedSlot + 1] = std::clamp(event.y - drag.offsetY, 0, VISUAL_MAX_Y);
  skin.coord[page.movedSlot + 2] = 0;
}

}  // namespace

int OnPointer(fw::Gui*, const fw::PointerEvent* event) {
  if (event == nullptr || program.Quit_Required != 0) return 0;
  const bool click =
      event->action == fw::PointerAction::Press && event->button == fw::PointerButton::Left;
  switch (page.mode) {
    case 0:
      if (click) ClickRow(event->y, SLOT_COUNT);
      break;
    case 1:
      PointerVisual(*event);
      break;
    default:
      if (click) ClickRow(event->y, COLOUR_COUNT);
      break;
  }
  fw::RequestRedraw();
  return 0;
}

void ResetPointer() {
  drag = Drag{};
}

void ShowSlotDigits() {
  int i = page.selected;
  int value = skin.coord[i];
  page.digits[2 * SLOT_COUNT + i] = value / 100;
  page.digits[SLOT_COUNT + i] = (value % 100) / 10;
  page.digits[i] = value % 10;
}

void ShiftSlotDigits() {
  int i = page.selected;
  page.digits[2 * SLOT_COUNT + i] = page.digits[SLOT_COUNT + i];
  page.digits[SLOT_COUNT + i] = page.digits[i];
}

void StoreSlotDigits() {
  int i = page.selected;
  int value =
      100 * page.digits[2 * SLOT_COUNT + i] + 10 * page.digits[SLOT_COUNT + i] + page.digits[i];
  skin.coord[i] = value > COORD_LIMIT ? COORD_LIMIT : value;
}

void LoadEditedColour() {
  int c = (page.colourOffset / 4 % COLOUR_COUNT) * 4;
  fw::MemCopy(page.editedColour, skin.COLOR + c, 4);
}

void StoreEditedColour() {
  int c = (page.colourOffset / 4 % COLOUR_COUNT) * 4;
  fw::MemCopy(skin.COLOR + c, page.editedColour, 4);
}

void RepeatChannelUp() {
  if (page.repeatStopped != 0) {
    fw::StopTimer(&program.timer);
    return;
  }
  std::uint8_t& value = page.editedColour[page.channel];
  int next = value + 2;
  value = static_cast<std::uint8_t>(next < ChannelMax(page.channel) + 1 ? next : 0);
  fw::RequestRedraw();
  fw::StartTimer(&program.timer, REPEAT_TICKS, RepeatChannelUp);
}

void RepeatChannelDown() {
  if (page.repeatStopped != 0) {
    fw::StopTimer(&program.timer);
    return;
  }
  std::uint8_t& value = page.editedColour[page.channel];
  value = value >= 4 ? static_cast<std::uint8_t>(value - 2)
                     : static_cast<std::uint8_t>(ChannelMax(page.channel));
  fw::RequestRedraw();
  fw::StartTimer(&program.timer, REPEAT_TICKS, RepeatChannelDown);
}

void OnRedraw(fw::Gui*) {
  if (fw::IsGuiOnTop(static_cast<int>(program.MAINGUI_ID)) == 0) return;
  Image(0, 0, "background.png");
  int h = fw::FontHeight(FONT);
  fw::WideText ws(128);
  switch (page.mode) {
    case 0:
      DrawProfessional(ws, h);
      break;
    case 1:
      DrawVisual(ws, h);
      break;
    default:
      DrawColours(ws, h);
      break;
  }
}

int OnKey(fw::Gui*, fw::GuiMessage* message) {
  if (program.Quit_Required != 0) return 1;
  // Letting go of left or right ends the colour page's auto-repeat on whatever page the release
  // arrives: "*" pressed while the key is held has left the colour page meanwhile.
  if (message->kind == fw::KEY_UP &&
      (message->key == fw::LEFT_BUTTON || message->key == fw::RIGHT_BUTTON)) {
    page.repeatStopped = 1;
  }
  int taken = 0;
  switch (page.mode) {
    case 0:
      taken = KeyProfessional(message);
      break;
    case 1:
      taken = KeyVisual(message);
      break;
    default:
      taken = KeyColours(message);
      break;
  }
  if (taken != 0) fw::RequestRedraw();
  return 0;
}

}  // namespace editor
