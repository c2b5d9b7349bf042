// The configuration editor for ".bcfg" files.
//
// A ".bcfg" file is a packed little-endian sequence of items, each a 44-byte header (32-bit type,
// 32-byte 8-bit name, 32-bit min, 32-bit max) followed by its value: a text (type 2) of 128 bytes,
// an integer (3) of 4 bytes, a choice (5) of a 4-byte index and `max` choice texts of 32 bytes
// each, a point (7) of two 4-byte integers, a group marker (9) of nothing (min 1 opens a group
// titled by its name, min 0 closes it). The editor reads the whole file, shows the items as a
// list (groups as titles, their items indented), changes values in its copy with the keypad and,
// on save, writes the copy back over the file in place (the same size, nothing else touched) and
// tells every process with message 1009 whose data points to the file's phone path.
//
// Keys: up/down choose an item; a choice cycles with left/right or enter; an integer steps with
// left/right (a long press steps by ten) or takes digits, kept within min..max; a point edits x,
// enter switches to y; a text that names a file steps with left/right through the files of its
// folder that have the same extension, in name order (so a language pack or a default playlist
// can be chosen with the keypad); other texts are shown, not edited. Green or the left soft key
// saves and closes;
// the right soft key or red leaves without saving. The keys reach these actions through a table,
// and the pointer asks for the same actions: a click selects a row, a double click is enter on it,
// the wheel moves the selection, a click on a soft-key label saves or leaves.
// An item header the editor does not know ends the list there; the bytes after it are written back
// unchanged.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/ui/ui.h"

namespace fw {
namespace ui {
namespace {

constexpr int kHeaderSize = 44;
constexpr int kNameSize = 32;
constexpr int kTextSize = 128;
constexpr int kChoiceTextSize = 32;
constexpr int kMaxChoices = 1024;
constexpr int kMaxFileSize = 1 << 20;
constexpr long kMaxTyped = 999999999;

enum ItemType : std::int32_t { kText = 2, kInteger = 3, kChoice = 5, kPoint = 7, kGroup = 9 };

struct CfgItem {
  std::int32_t type = 0;
  std::u16string name;
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::size_t value = 0;  // offset of the value in the file
  int depth = 0;          // groups around it
};

struct ConfigEditor {
  Gui gui;
  Rect canvas;
  std::string path;  // 8-bit phone path, as opened
  std::u16string title;
  std::vector<std::uint8_t> bytes;
  std::vector<CfgItem> items;  // the shown rows; closing group markers are left out
  int selected = 0;
  int top = 0;
  bool typing = false;  // digits are being typed into the selected integer or coordinate
  long typed = 0;
  int coord = 0;  // the point's coordinate being edited: 0 x, 1 y
  bool closing = false;
};

struct EditorState {
  std::vector<std::unique_ptr<ConfigEditor>> editors;
  // The paths handed out with message 1009; they stay valid until the platform is reset.
  std::deque<std::string> savedPaths;
};
EditorState editors;

std::int32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[at + i];
  return static_cast<std::int32_t>(v);
}

void Write32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// An 8-bit text of a fixed field: up to its first zero, never past the field.
std::u16string FieldText(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size && bytes[at + i] != 0; ++i) {
    text.push_back(static_cast<char>(bytes[at + i]));
  }
  return Wide(text.c_str());
}

// The player's configuration texts in English, keyed by the text stored in the file. Shown
// instead of the stored text while the interface speaks English; the file keeps its bytes.
struct EnglishText {
  const char* stored;  // UTF-8
  const char* english;
};
constexpr EnglishText kEnglishTexts[] = {
    {"Станд. плейлист", "Default playlist"},
    {"Станд. плейлист 2", "Default playlist 2"},
    {"Станд. плейлист 3", "Default playlist 3"},
    {"Координаты иконки на Idle", "Icon on the idle screen"},
    {"Время до автозакрытия", "Minutes to auto exit"},
    {"Настройки", "Settings"},
    {"Показ. полные имена", "Show full names"},
    {"Tags(don't work)", "Tags"},
    {"Full", "Full path"},
    {"Name", "File name"},
    {"Показывать эффекты", "Show effects"},
    {"Показывать анимацию", "Show animation"},
    {"Показывать информацию", "Show track format"},
    {"Показывать попапы", "Show popups"},
    {"Показывать 1 трек", "Show one row only"},
    {"Режим воспр.", "Play mode"},
    {"Воспр. все", "Play all"},
    {"Повторить все", "Repeat all"},
    {"Случайно", "Random"},
    {"Повторять один", "Repeat one"},
    {"Расширение плейлиста", "Playlist format"},
    {"Станд. громкость", "Default volume"},
    {"Размер шрифта", "Font size"},
    {"Отправлять имя файла", "Send the track name"},
    {"ID3 Tag", "Tags"},
    {"Пути к файлам/папкам", "Files and folders"},
    {"Папка для графики", "Skin folder"},
    {"Папка для плейлистов", "Playlists folder"},
    {"Папка музыки", "Music folder"},
    {"Файл ленгпака", "Language pack"},
    {"Настройки конфига клавиш", "Key map"},
    {"Загружать из файла?", "Load from the file?"},
    {"Файл настроек клавиш", "Key map file"},
    {"Настройки скорости", "Speeds"},
    {"Скорость быстрого листания", "Fast scroll speed"},
    {"Шаг быстрого листания", "Fast scroll step"},
    {"Скорость перемотки", "Winding speed"},
    {"Шаг перемотки", "Winding step"},
    {"Скорость перелистывания пл", "Playlist switch speed"},
    {"Скорость открытия пл", "Playlist opening speed"},
    {"Нет", "No"},
    {"Да", "Yes"},
};

// A stored title, label or choice as the user reads it.
std::u16string Shown(const std::u16string& stored) {
  if (!InterfaceSpeaksEnglish()) return stored;
  static const std::vector<std::pair<std::u16string, std::u16string>> table = [] {
    std::vector<std::pair<std::u16string, std::u16string>> texts;
    for (const EnglishText& text : kEnglishTexts) {
      texts.emplace_back(Utf8ToUtf16(text.stored), Utf8ToUtf16(text.english));
    }
    return texts;
  }();
  for (const auto& [russian, english] : table) {
    if (russian == stored) return english;
  }
  return stored;
}

std::vector<CfgItem> Parse(const std::vector<std::uint8_t>& bytes) {
  std::vector<CfgItem> items;
  std::size_t pos = 0;
  int depth = 0;
  while (pos + kHeaderSize <= bytes.size()) {
    CfgItem item;
    item.type = Read32(bytes, pos);
    item.name = FieldText(bytes, pos + 4, kNameSize);
    item.min = Read32(bytes, pos + 36);
    item.max = Read32(bytes, pos + 40);
    item.value = pos + kHeaderSize;
    std::size_t size = 0;
    switch (item.type) {
      case kText:
        size = kTextSize;
        break;
      case kInteger:
        size = 4;
        break;
      case kChoice:
        if (item.max < 0 || item.max > kMaxChoices) return items;
        size = 4 + std::size_t(item.max) * kChoiceTextSize;
        break;
      case kPoint:
        size = 8;
        break;
      case kGroup:
        size = 0;
        break;
      default:
        return items;  // an unknown item: its size is unknown, so the list ends here
    }
    if (item.value + size > bytes.size()) return items;
    if (item.type == kGroup) {
      if (item.min != 0) {
        item.depth = depth;
        items.push_back(item);
        ++depth;
      } else {
        depth = std::max(0, depth - 1);
      }
    } else {
      item.depth = depth;
      items.push_back(item);
    }
    pos = item.value + size;
  }
  return items;
}

ConfigEditor* Find(const void* gui) {
  for (auto& e : editors.editors) {
    if (&e->gui == gui) return e.get();
  }
  return nullptr;
}

std::u16string NumberText(long v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

std::int32_t Lower(const CfgItem& item) {
  return std::min(item.min, item.max);
}
std::int32_t Upper(const CfgItem& item) {
  return std::max(item.min, item.max);
}

std::int32_t PointLimit(int coord) {
  return (coord == 0 ? ScreenWidth() : ScreenHeight()) - 1;
}

std::u16string ValueText(const ConfigEditor* e, const CfgItem& item, bool selected) {
  const bool typing = selected && e->typing;
  switch (item.type) {
    case kText:
      return FieldText(e->bytes, item.value, kTextSize);
    case kInteger:
      return typing ? NumberText(e->typed) + u"_" : NumberText(Read32(e->bytes, item.value));
    case kChoice: {
      const std::int32_t index = Read32(e->bytes, item.value);
      std::u16string text =
          index >= 0 && index < item.max
              ? Shown(
                    FieldText(e->bytes, item.value + 4 + index * kChoiceTextSize, kChoiceTextSize))
              : NumberText(index);
      return selected ? u"< " + text + u" >" : text;
    }
    case kPoint: {
      std::u16string parts[2];
      for (int c = 0; c < 2; ++c) {
        parts[c] = typing && e->coord == c ? NumberText(e->typed) + u"_"
                                           : NumberText(Read32(e->bytes, item.value + 4 * c));
        if (selected && e->coord == c) parts[c] = u"[" + parts[c] + u"]";
      }
      return u"x " + parts[0] + u", y " + parts[1];
    }
    default:
      return {};
  }
}

int RowHeight(const CfgItem& item) {
  const int line = LineHeight(kListFont);
  return item.type == kGroup ? line + 2 : 2 * line + 2;
}

// ---- Editing
// --------------------------------------------------------------------------------------

void Commit(ConfigEditor* e) {
  if (!e->typing) return;
  e->typing = false;
  if (e->items.empty()) return;
  const CfgItem& item = e->items[e->selected];
  if (item.type == kInteger) {
    Write32(e->bytes, item.value, std::clamp<long>(e->typed, Lower(item), Upper(item)));
  } else if (item.type == kPoint) {
    Write32(e->bytes, item.value + 4 * e->coord,
            static_cast<std::int32_t>(std::clamp<long>(e->typed, 0, PointLimit(e->coord))));
  }
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A text item holding a file path ("0:\ZBin\Cadenzo\RU.txt") moves to the next or previous
// file of that folder with the same extension. Names that do not fit the field, or that have
// no Windows-1251 form, are passed over; a text that names no file stays as it is.
void StepFile(ConfigEditor* e, const CfgItem& item, int delta) {
  std::string value;
  for (int i = 0; i < kTextSize && e->bytes[item.value + i] != 0; ++i) {
    value.push_back(static_cast<char>(e->bytes[item.value + i]));
  }
  const std::size_t slash = value.rfind('\\');
  const std::size_t dot = value.rfind('.');
  if (slash == std::string::npos || dot == std::string::npos || dot < slash) return;
  const std::string folder = value.substr(0, slash + 1);
  const std::string ending = LowerAscii(value.substr(dot));
  const std::string current = LowerAscii(value.substr(slash + 1));

  std::vector<std::string> names;
  DirEntry entry;
  const std::string mask = folder + "*";
  for (int found = FindFirst(&entry, mask.c_str()); found != 0; found = FindNext(&entry)) {
    if (entry.isFolder != 0) continue;
    const std::string utf8 = entry.name;
    const std::string name = Utf8ToCp1251(utf8);
    if (Cp1251ToUtf8(name) != utf8) continue;  // no Windows-1251 form
    if (folder.size() + name.size() >= static_cast<std::size_t>(kTextSize)) continue;
    if (name.size() < ending.size() ||
        LowerAscii(name.substr(name.size() - ending.size())) != ending) {
      continue;
    }
    names.push_back(name);
  }
  FindClose(&entry);
  if (names.empty()) return;
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return LowerAscii(a) < LowerAscii(b);
  });

  const int count = static_cast<int>(names.size());
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (LowerAscii(names[i]) == current) at = i;
  }
  const int next =
      at < 0 ? (delta > 0 ? 0 : count - 1) : ((at + (delta > 0 ? 1 : -1)) % count + count) % count;
  const std::string chosen = folder + names[next];
  std::fill_n(e->bytes.begin() + static_cast<std::ptrdiff_t>(item.value), kTextSize, 0);
  std::copy(chosen.begin(), chosen.end(),
            e->bytes.begin() + static_cast<std::ptrdiff_t>(item.value));
}

void Step(ConfigEditor* e, int delta) {
  if (e->items.empty()) return;
  const CfgItem& item = e->items[e->selected];
  if (item.type == kText) {
    StepFile(e, item, delta);
  } else if (item.type == kChoice) {
    if (item.max <= 0) return;
    const std::int32_t index = Read32(e->bytes, item.value);
    long next = (index >= 0 && index < item.max) ? index + (delta > 0 ? 1 : -1) : 0;
    next = ((next % item.max) + item.max) % item.max;
    Write32(e->bytes, item.value, static_cast<std::int32_t>(next));
  } else if (item.type == kInteger) {
    const long v = static_cast<long>(Read32(e->bytes, item.value)) + delta;
    Write32(e->bytes, item.value,
            static_cast<std::int32_t>(std::clamp<long>(v, Lower(item), Upper(item))));
  } else if (item.type == kPoint) {
    const std::size_t at = item.value + 4 * e->coord;
    const long v = static_cast<long>(Read32(e->bytes, at)) + delta;
    Write32(e->bytes, at, static_cast<std::int32_t>(std::clamp<long>(v, 0, PointLimit(e->coord))));
  }
}

void Digit(ConfigEditor* e, int digit) {
  if (e->items.empty()) return;
  const CfgItem& item = e->items[e->selected];
  if (item.type != kInteger && item.type != kPoint) return;
  if (!e->typing) {
    e->typing = true;
    e->typed = 0;
  }
  if (e->typed * 10 + digit <= kMaxTyped) e->typed = e->typed * 10 + digit;
}

void Move(ConfigEditor* e, int delta) {
  Commit(e);
  const int count = static_cast<int>(e->items.size());
  if (count == 0) return;
  e->selected = ((e->selected + delta) % count + count) % count;
  e->coord = 0;
}

bool Save(ConfigEditor* e) {
  Commit(e);
  // The whole file was read; the whole file is replaced, or left as it was.
  if (FileStat(e->path.c_str()) < 0) return false;  // saving never creates the file
  const int size = static_cast<int>(e->bytes.size());
  if (!FileWriteWhole(e->path.c_str(), e->bytes.data(), size)) return false;
  auto saved = std::find(editors.savedPaths.begin(), editors.savedPaths.end(), e->path);
  if (saved == editors.savedPaths.end()) {
    editors.savedPaths.push_back(e->path);
    saved = editors.savedPaths.end() - 1;
  }
  SendMessage(MMI_PROCESS_ID, MSG_RECONFIGURE, 0, reinterpret_cast<std::intptr_t>(saved->c_str()));
  return true;
}

// ---- GUI methods
// ----------------------------------------------------------------------------------

SoftLabels EditorLabels() {
  SoftLabels labels;
  labels.left = u"Save";
  labels.right = u"Back";
  return labels;
}

void EditorRedraw(Gui* gui) {
  ConfigEditor* e = Find(gui);
  if (e == nullptr) return;
  const int w = ScreenWidth();
  const int top = BodyTop();
  const int bottom = BodyBottom();
  DrawTitleBar(e->title);
  DrawFrame(0, top, w - 1, bottom, 0, 0, 0, nullptr, kBodyBack);
  const int count = static_cast<int>(e->items.size());
  const int line = LineHeight(kListFont);
  // Keep the selected row in view: scroll down until it ends above the bottom.
  if (e->selected < e->top) e->top = e->selected;
  for (;;) {
    int y = top;
    for (int i = e->top; i <= e->selected && i < count; ++i) y += RowHeight(e->items[i]);
    if (y - 1 <= bottom || e->top >= e->selected) break;
    ++e->top;
  }
  int y = top;
  for (int i = e->top; i < count && y <= bottom; ++i) {
    const CfgItem& item = e->items[i];
    const bool sel = i == e->selected;
    const int h = RowHeight(item);
    const int indent = 3 + 6 * std::min(item.depth, 4);
    if (item.type == kGroup) {
      DrawFrame(0, y, w - 1, y + h - 1, 0, 0, 0, nullptr, sel ? kSelectBack : kSoftBack);
      DrawWide(Shown(item.name), indent, y + 1, w - 3, y + h - 1, kListFont, 0,
               sel ? kSelectText : kHeaderBack, nullptr);
    } else {
      if (sel) DrawFrame(1, y, w - 2, y + h - 1, 2, 2, 0, nullptr, kSelectBack);
      DrawWide(Shown(item.name), indent, y + 1, w - 3, y + line, kListFont, 0,
               sel ? kSelectText : kMutedText, nullptr);
      DrawWide(ValueText(e, item, sel), indent + 6, y + 1 + line, w - 3, y + h - 1, kListFont, 0,
               sel ? kSelectText : kBodyText, nullptr);
    }
    DrawLine(0, y + h - 1, w - 1, y + h - 1, 0, kSoftBack);
    y += h;
  }
  DrawSoftBar(EditorLabels());
}

// What the keys do in the editor.
enum class EditorAction : std::uint8_t {
  None,
  Leave,  // without saving
  SaveAndLeave,
  TypeDigit,  // the key's digit
  Up,
  Down,
  StepBack,  // left: a press steps by one, a long press by ten
  StepForward,
  StepBackFar,
  StepForwardFar,
  Enter,  // a choice steps on, a point switches between x and y
};

using enum KeyCode;
using enum KeyPress;
constexpr KeyRow<EditorAction> kEditorRows[] = {
    {RIGHT_SOFT, Press, EditorAction::Leave},
    {RED_BUTTON, Press, EditorAction::Leave},
    {GREEN_BUTTON, Press, EditorAction::SaveAndLeave},
    {LEFT_SOFT, Press, EditorAction::SaveAndLeave},
    {KEY_0, Press, EditorAction::TypeDigit},
    {KEY_1, Press, EditorAction::TypeDigit},
    {KEY_2, Press, EditorAction::TypeDigit},
    {KEY_3, Press, EditorAction::TypeDigit},
    {KEY_4, Press, EditorAction::TypeDigit},
    {KEY_5, Press, EditorAction::TypeDigit},
    {KEY_6, Press, EditorAction::TypeDigit},
    {KEY_7, Press, EditorAction::TypeDigit},
    {KEY_8, Press, EditorAction::TypeDigit},
    {KEY_9, Press, EditorAction::TypeDigit},
    {UP_BUTTON, Press, EditorAction::Up},
    {UP_BUTTON, Long, EditorAction::Up},
    {DOWN_BUTTON, Press, EditorAction::Down},
    {DOWN_BUTTON, Long, EditorAction::Down},
    {LEFT_BUTTON, Press, EditorAction::StepBack},
    {LEFT_BUTTON, Long, EditorAction::StepBackFar},
    {RIGHT_BUTTON, Press, EditorAction::StepForward},
    {RIGHT_BUTTON, Long, EditorAction::StepForwardFar},
    {ENTER_BUTTON, Press, EditorAction::Enter},
};
constexpr KeyTable<EditorAction> kEditorKeys{kEditorRows};
constexpr int kFarStep = 10;

// Carries out an action; `key` is the key it came from (its digit). Answers as a key method does:
// 1 closes the editor.
int EditorPerform(ConfigEditor* e, EditorAction action, int key) {
  switch (action) {
    case EditorAction::None:
      break;
    case EditorAction::Leave:
      e->closing = true;
      return 1;
    case EditorAction::SaveAndLeave: {
      if (Save(e)) {
        e->closing = true;
        return 1;
      }
      const std::size_t slash = e->path.rfind('\\');
      std::string name = slash == std::string::npos ? e->path : e->path.substr(slash + 1);
      if (IsValidUtf8(name)) name = Utf8ToCp1251(name);  // popups take the phone's code page
      ShowMessage(fw::MESSAGE_NOTICE, ("Can't save " + name + "!").c_str());
      break;
    }
    case EditorAction::TypeDigit:
      Digit(e, key - KEY_0);
      break;
    case EditorAction::Up:
      Move(e, -1);
      break;
    case EditorAction::Down:
      Move(e, 1);
      break;
    case EditorAction::StepBack:
    case EditorAction::StepForward:
    case EditorAction::StepBackFar:
    case EditorAction::StepForwardFar: {
      const bool back = action == EditorAction::StepBack || action == EditorAction::StepBackFar;
      const bool far =
          action == EditorAction::StepBackFar || action == EditorAction::StepForwardFar;
      Commit(e);
      Step(e, (back ? -1 : 1) * (far ? kFarStep : 1));
      break;
    }
    case EditorAction::Enter:
      if (e->items.empty()) break;
      Commit(e);
      if (e->items[e->selected].type == kChoice) Step(e, 1);
      if (e->items[e->selected].type == kPoint) e->coord = 1 - e->coord;
      break;
  }
  return 0;
}

int EditorKey(Gui* gui, GuiMessage* message) {
  ConfigEditor* e = Find(gui);
  if (e == nullptr || message == nullptr || e->closing) return 0;
  if (message->kind != KEY_DOWN && message->kind != LONG_PRESS) return 0;
  RequestRedraw();
  const std::optional<EditorAction> action = FindKeyAction(kEditorKeys, *message);
  return action ? EditorPerform(e, *action, message->key) : 0;
}

// The row shown under a point, or -1 (the rows as the last redraw laid them out).
int RowAt(const ConfigEditor* e, int y) {
  if (y < BodyTop() || y > BodyBottom()) return -1;
  int rowTop = BodyTop();
  for (int i = e->top; i < static_cast<int>(e->items.size()); ++i) {
    const int h = RowHeight(e->items[i]);
    if (y < rowTop + h) return i;
    rowTop += h;
  }
  return -1;
}

// A click selects a row as up and down would, a double click is enter on it, the wheel moves the
// selection without wrapping, a click on "Save" or "Back" saves or leaves. Answers as a key method
// does: 1 closes the editor.
int EditorPointer(Gui* gui, const PointerEvent* event) {
  ConfigEditor* e = Find(gui);
  if (e == nullptr || event == nullptr || e->closing || e->items.empty()) return 0;
  const int count = static_cast<int>(e->items.size());
  if (const int rowsUp = WheelRowsUp(*event); rowsUp != 0) {
    const int target = std::clamp(e->selected - rowsUp, 0, count - 1);
    if (target != e->selected) Move(e, target - e->selected);
    RequestRedraw();
    return 0;
  }
  if (event->button != PointerButton::Left) return 0;
  if (event->action != PointerAction::Press && event->action != PointerAction::DoubleClick) {
    return 0;
  }
  const SoftLabel label = SoftLabelAt(EditorLabels(), event->x, event->y);
  if (label != SoftLabel::None) {
    if (event->action != PointerAction::Press) return 0;
    RequestRedraw();
    if (label == SoftLabel::Left) return EditorPerform(e, EditorAction::SaveAndLeave, 0);
    if (label == SoftLabel::Right) return EditorPerform(e, EditorAction::Leave, 0);
    return 0;
  }
  const int row = RowAt(e, event->y);
  if (row < 0) return 0;
  if (row != e->selected) Move(e, row - e->selected);
  RequestRedraw();
  if (event->action == PointerAction::DoubleClick) return EditorPerform(e, EditorAction::Enter, 0);
  return 0;
}

void EditorCreate(Gui* gui) {
  if (Find(gui) != nullptr) gui->state = 1;
}
void EditorFocus(Gui* gui) {
  if (Find(gui) != nullptr) gui->state = 2;
}
void EditorUnfocus(Gui* gui) {
  if (Find(gui) != nullptr) gui->state = 1;
}
void EditorClose(Gui* gui) {
  if (ConfigEditor* e = Find(gui); e != nullptr) {
    gui->state = 0;
    e->closing = true;
  }
}
void EditorDestroy(void* data, FreeFunction) {
  std::erase_if(editors.editors, [data](const auto& e) { return &e->gui == data; });
}
int AnswerZero() {
  return 0;
}

const GuiMethods kEditorMethods = {
    EditorRedraw, EditorCreate, EditorClose,   EditorFocus, EditorUnfocus,  //
    EditorKey,    nullptr,      EditorDestroy, AnswerZero,  AnswerZero,     //
    nullptr};

bool ReadWhole(const char* path, std::vector<std::uint8_t>* bytes) {
  const int size = FileStat(path);
  if (size <= 0 || size > kMaxFileSize) return false;
  const int h = FileOpen(path, A_ReadOnly | A_BIN, P_READ);
  if (h < 0) return false;
  bytes->assign(size, 0);
  int got = 0;
  while (got < size) {
    const int n = FileRead(h, bytes->data() + got, size - got);
    if (n <= 0) break;
    got += n;
  }
  FileClose(h);
  bytes->resize(got);
  return got == size;
}

}  // namespace

void ResetConfigEditor() {
  // The kernel may still call the methods of records it held before its own reset: keep them
  // alive one reset longer, unknown to the methods.
  static EditorState previous;
  previous = std::move(editors);
  editors = EditorState{};
}

}  // namespace ui

namespace internal {

int OpenConfigEditor(const char* phonePath) {
  using namespace ui;
  EnsureUi();
  if (phonePath == nullptr || phonePath[0] == '\0') return 0;
  auto e = std::make_unique<ConfigEditor>();
  e->path = phonePath;
  if (!ReadWhole(phonePath, &e->bytes)) {
    ShowMessage(fw::MESSAGE_NOTICE, "Can't open file!");
    return 0;
  }
  e->items = Parse(e->bytes);
  if (e->items.empty()) {
    ShowMessage(fw::MESSAGE_NOTICE, "Not a configuration file!");
    return 0;
  }
  const char* name = StrRChr(phonePath, '\\');
  e->title = Wide(name != nullptr ? name + 1 : phonePath);
  SetRect(&e->canvas, 0, 0, ScreenWidth() - 1, ScreenHeight() - 1);
  e->gui.canvas = &e->canvas;
  e->gui.methods = &kEditorMethods;
  e->gui.freeFn = MemFreeAddress();
  e->gui.flag2 = GUI_FLAG2_STANDARD;
  e->gui.kind = "menu";
  e->gui.itemData = e.get();
  e->gui.pointer = EditorPointer;
  Gui* gui = &e->gui;
  editors.editors.push_back(std::move(e));
  return CreateGui(gui) != 0 ? 1 : 0;
}

}  // namespace internal

}  // namespace fw
