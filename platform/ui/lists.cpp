// Menus and text dialogs: the platform's list screens.
//
// A menu is a GUI with a title, rows filled by the program's row handler (a text and an icon per
// row, asked again each time the menu gets the focus, so a row shows the state of that moment),
// a selection that wraps at both ends and scrolls, and three soft keys. The soft keys and the
// centre key reach the program's key hook as commands 24, 1 and 61; a hook that answers 0 leaves
// the menu its own handling (command 1 closes it). A text dialog is a GUI with a title and
// read-only lines (labels and values), wrapped to the width and scrolled with up and down; its
// key handler sees every key first, answering -1 closes it, and its event handler hears 10 on
// each focus and 3 once when it closes.
//
// On a desktop the pointer asks for the same actions: a click selects a row, a double click gives
// the centre command on it, the wheel moves the selection, a click on a soft-key label gives that
// soft key's command.
//
// CloseTopDialog closes the menu or dialog whose handler is running, also when that handler has
// just opened another screen over it: the screens whose handlers run are kept on a stack, and a
// close asked from inside a handler is carried out once the handler has returned.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/internal.h"
#include "platform/ui/ui.h"

namespace fw {
namespace ui {
namespace {

constexpr int kMaxRows = 4096;
constexpr int kMaxLines = 4096;
const char kSymbolChecked[] = "\x01symbol:E10B";
const char kSymbolEmpty[] = "\x01symbol:E10C";
const char kSymbolOther[] = "\x01symbol:other";

enum class ListKind { Menu, Dialog };

struct MenuItem {
  std::u16string text;
  std::string icon;
  int row = -1;
};

struct Line {
  std::u16string text;
  DialogLineKind kind = DialogLineKind::Plain;
};

struct DialogQueue {
  std::vector<Line> lines;
};

struct ListScreen {
  Gui gui;
  Rect canvas;
  ListKind kind = ListKind::Menu;
  std::u16string title;
  SoftLabels soft;
  bool closeRequested = false;  // asked from inside one of its handlers
  bool closing = false;
  // Menus.
  const MenuDescriptor* menu = nullptr;
  int rowCount = 0;
  int selected = 0;
  int top = 0;
  std::vector<MenuItem> rows;
  std::vector<std::unique_ptr<MenuItem>> items;
  std::vector<std::unique_ptr<WideString>> texts;
  // Dialogs.
  const TextDialogDescriptor* dialog = nullptr;
  std::vector<Line> lines;
  int scroll = 0;  // first shown wrapped line
  bool closeEventSent = false;
};

struct ListState {
  std::vector<std::unique_ptr<ListScreen>> screens;  // in creation order
  std::vector<ListScreen*> running;                  // whose handlers run, innermost last
  std::vector<std::unique_ptr<DialogQueue>> queues;
};
ListState lists;
MenuItem scratchItem;
WideString scratchText;

ListScreen* FindByGui(const void* gui) {
  for (auto& s : lists.screens) {
    if (&s->gui == gui) return s.get();
  }
  return nullptr;
}

ListScreen* FindByHandle(const void* handle) {
  for (auto& s : lists.screens) {
    if (s.get() == handle) return s.get();
  }
  return nullptr;
}

bool Running(const ListScreen* s) {
  return std::find(lists.running.begin(), lists.running.end(), s) != lists.running.end();
}

// Marks `s` as the screen whose handler runs for the lifetime of the scope.
struct HandlerScope {
  explicit HandlerScope(ListScreen* s) { lists.running.push_back(s); }
  ~HandlerScope() { lists.running.pop_back(); }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

void CloseById(int id) {
  if (id != 0) CloseGui(id);
}

// Closes a screen outside its key method (a focus event, a row handler, another screen's code).
void CloseLater(ListScreen* s) {
  if (s->closing) return;
  s->closing = true;
  const int id = s->gui.id;
  internal::RunOnLoop([id] { CloseById(id); });
}

// What a key method answers for a screen that is to close: 1, on which the kernel closes the
// GUI whose key method it was, also when another screen has been opened over it meanwhile.
int CloseFromKey(ListScreen* s) {
  if (s->closing) return 0;
  s->closing = true;
  return 1;
}

// What the keys do on a menu or a text dialog. The soft keys and the centre key are commands that
// the program's key hook hears first (24, 1, 61); up and down move a menu's selection or scroll a
// dialog, also while held; red closes either; a right soft key that the hook leaves alone closes
// it too.
enum class ListAction : std::uint8_t { LeftCommand, RightCommand, CentreCommand, Close, Up, Down };

constexpr KeyRow<ListAction> kCommandRows[] = {
    {LEFT_SOFT, KeyPress::Press, ListAction::LeftCommand},
    {RIGHT_SOFT, KeyPress::Press, ListAction::RightCommand},
    {ENTER_BUTTON, KeyPress::Press, ListAction::CentreCommand},
};
constexpr KeyTable<ListAction> kCommandKeys{kCommandRows};
constexpr KeyRow<ListAction> kListRows[] = {
    {RED_BUTTON, KeyPress::Press, ListAction::Close},
    {UP_BUTTON, KeyPress::Press, ListAction::Up},
    {UP_BUTTON, KeyPress::Long, ListAction::Up},
    {DOWN_BUTTON, KeyPress::Press, ListAction::Down},
    {DOWN_BUTTON, KeyPress::Long, ListAction::Down},
};
constexpr KeyTable<ListAction> kListKeys{kListRows, &kCommandKeys};

// The command number of a command action, 0 for the other actions.
int CommandNumber(ListAction action) {
  if (action == ListAction::LeftCommand) return MENU_CMD_LEFT;
  if (action == ListAction::RightCommand) return MENU_CMD_RIGHT;
  if (action == ListAction::CentreCommand) return MENU_CMD_CENTRE;
  return 0;
}

// The key a command belongs to, as its program's hook is told.
int KeyOfCommand(ListAction command) {
  for (const KeyRow<ListAction>& row : kCommandRows) {
    if (row.action == command) return row.key;
  }
  return 0;
}

// The command a click on a soft-key label gives.
std::optional<ListAction> CommandOfLabel(SoftLabel label) {
  if (label == SoftLabel::Left) return ListAction::LeftCommand;
  if (label == SoftLabel::Right) return ListAction::RightCommand;
  if (label == SoftLabel::Centre) return ListAction::CentreCommand;
  return std::nullopt;
}

// ---- Menus ------------------------------------------------------------------------------------

void FillRows(ListScreen* s) {
  s->items.clear();
  s->texts.clear();
  s->rows.assign(s->rowCount, MenuItem{});
  if (s->menu == nullptr || s->menu->itemHandler == nullptr) return;
  const int id = s->gui.id;
  for (int row = 0; row < s->rowCount; ++row) {
    {
      HandlerScope scope(s);
      s->menu->itemHandler(s, row);
    }
    if (FindByHandle(s) == nullptr || (id != 0 && s->gui.id != id)) return;
  }
}

void DrawCheckBox(int x, int y, int size, bool checked) {
  DrawFrame(x, y, x + size - 1, y + size - 1, 0, 0, 0, kFrame, kWhite);
  if (!checked) return;
  DrawFrame(x + 2, y + 2, x + size - 3, y + size - 3, 0, 0, 0, nullptr, kSelectBack);
  DrawLine(x + 2, y + size / 2, x + size / 2 - 1, y + size - 3, 0, kBlack);
  DrawLine(x + size / 2 - 1, y + size - 3, x + size - 3, y + 2, 0, kBlack);
}

bool IsSymbol(const std::string& icon) {
  return !icon.empty() && icon[0] == '\x01';
}

int IconWidth(const std::string& icon, int rowH) {
  if (icon.empty()) return 0;
  if (IsSymbol(icon)) return std::min(rowH - 2, 11);
  return ImageWidth(icon.c_str());
}
int IconHeight(const std::string& icon, int rowH) {
  if (icon.empty()) return 0;
  if (IsSymbol(icon)) return std::min(rowH - 2, 11);
  return ImageHeight(icon.c_str());
}

// The rows' height (the text or the tallest icon), the icons' column and how many rows fit.
struct MenuLayout {
  int rowHeight = 0;
  int iconWidth = 0;
  int visible = 1;
};

MenuLayout LayoutOf(const ListScreen* s) {
  MenuLayout layout;
  layout.rowHeight = LineHeight(kListFont) + 2;
  for (const MenuItem& row : s->rows) {
    layout.rowHeight = std::max(layout.rowHeight, std::min(IconHeight(row.icon, 13) + 2, 40));
    layout.iconWidth = std::max(layout.iconWidth, std::min(IconWidth(row.icon, 13), 40));
  }
  layout.visible = std::max(1, (BodyBottom() - BodyTop() + 1) / layout.rowHeight);
  return layout;
}

// The menu row shown under a point, or -1.
int MenuRowAt(const ListScreen* s, int y) {
  if (y < BodyTop() || y > BodyBottom()) return -1;
  const MenuLayout layout = LayoutOf(s);
  const int shown = (y - BodyTop()) / layout.rowHeight;
  const int row = s->top + shown;
  return shown < layout.visible && row < s->rowCount ? row : -1;
}

void DrawMenu(ListScreen* s) {
  const int w = ScreenWidth();
  const int top = BodyTop();
  const int bottom = BodyBottom();
  DrawFrame(0, top, w - 1, bottom, 0, 0, 0, nullptr, kBodyBack);
  const int font = kListFont;
  const MenuLayout layout = LayoutOf(s);
  const int rowH = layout.rowHeight;
  const int iconW = layout.iconWidth;
  const int visible = layout.visible;
  if (s->selected < s->top) s->top = s->selected;
  if (s->selected >= s->top + visible) s->top = s->selected - visible + 1;
  s->top = std::clamp(s->top, 0, std::max(0, s->rowCount - visible));
  const bool bar = s->rowCount > visible;
  const int right = bar ? w - 5 : w - 1;
  for (int i = 0; i < visible && s->top + i < s->rowCount; ++i) {
    const int row = s->top + i;
    const MenuItem& item = s->rows[row];
    const int y = top + i * rowH;
    const bool sel = row == s->selected;
    if (sel) DrawFrame(1, y, right - 1, y + rowH - 1, 2, 2, 0, nullptr, kSelectBack);
    int x = 3;
    if (!item.icon.empty()) {
      const int ih = IconHeight(item.icon, rowH);
      const int iy = y + std::max(0, (rowH - ih) / 2);
      if (IsSymbol(item.icon)) {
        if (item.icon != kSymbolOther) DrawCheckBox(x, iy, ih, item.icon == kSymbolChecked);
      } else {
        DrawImage(x, iy, item.icon.c_str());
      }
    }
    if (iconW > 0) x += iconW + 3;
    const int ty = y + std::max(0, (rowH - FontHeight(font)) / 2);
    DrawWide(item.text, x, ty, right - 2, y + rowH - 1, font, 0, sel ? kSelectText : kBodyText,
             nullptr);
  }
  if (bar) {
    const int trackH = bottom - top + 1;
    const int thumbH = std::max(6, trackH * visible / s->rowCount);
    const int maxTop = std::max(1, s->rowCount - visible);
    const int thumbY = top + (trackH - thumbH) * s->top / maxTop;
    DrawFrame(w - 4, top, w - 2, bottom, 0, 0, 0, nullptr, kSoftBack);
    DrawFrame(w - 4, thumbY, w - 2, thumbY + thumbH - 1, 0, 0, 0, nullptr, kFrame);
  }
}

// The program's key hook hears a command first; one it leaves alone (0) is the menu's own: the
// right command closes the menu.
int MenuCommand(ListScreen* s, ListAction command) {
  int answer = 0;
  if (s->menu != nullptr && s->menu->keyHook != nullptr) {
    GuiMessage hookMessage;
    hookMessage.kind = static_cast<std::int16_t>(CommandNumber(command));
    hookMessage.key = KeyOfCommand(command);
    HandlerScope scope(s);
    answer = s->menu->keyHook(s, &hookMessage);
  }
  if (FindByHandle(s) == nullptr) return 0;
  if (s->closeRequested || answer == -1) return CloseFromKey(s);
  if (answer == 0 && command == ListAction::RightCommand) return CloseFromKey(s);
  RequestRedraw();
  return 0;
}

void SelectMenuRow(ListScreen* s, int row) {
  s->selected = row;
  RequestRedraw();
}

// Carries out an action on a menu. Answers as a key method does: 1 closes the menu.
int MenuAction(ListScreen* s, ListAction action) {
  switch (action) {
    case ListAction::LeftCommand:
    case ListAction::RightCommand:
    case ListAction::CentreCommand:
      return MenuCommand(s, action);
    case ListAction::Close:
      return CloseFromKey(s);
    case ListAction::Up:
      if (s->rowCount > 0) SelectMenuRow(s, s->selected > 0 ? s->selected - 1 : s->rowCount - 1);
      return 0;
    case ListAction::Down:
      if (s->rowCount > 0) SelectMenuRow(s, s->selected + 1 < s->rowCount ? s->selected + 1 : 0);
      return 0;
  }
  return 0;
}

// A key press the menu has no use for goes to the program's key hook as it came (kind KEY_DOWN
// and the key), so that a list can give a key a use of its own; the hook answers as for a command.
int MenuOtherKey(ListScreen* s, GuiMessage* message) {
  if (message->kind != KEY_DOWN || s->menu == nullptr || s->menu->keyHook == nullptr) return 0;
  GuiMessage hookMessage = *message;
  int answer = 0;
  {
    HandlerScope scope(s);
    answer = s->menu->keyHook(s, &hookMessage);
  }
  if (FindByHandle(s) == nullptr) return 0;
  if (s->closeRequested || answer == -1) return CloseFromKey(s);
  RequestRedraw();
  return 0;
}

int MenuKey(ListScreen* s, GuiMessage* message) {
  const std::optional<ListAction> action = FindKeyAction(kListKeys, *message);
  return action ? MenuAction(s, *action) : MenuOtherKey(s, message);
}

// ---- Dialogs ------------------------------------------------------------------------------------

struct WrappedLine {
  std::u16string text;
  DialogLineKind kind = DialogLineKind::Plain;
};

std::vector<WrappedLine> WrapDialog(const ListScreen* s, int width) {
  std::vector<WrappedLine> out;
  for (const Line& line : s->lines) {
    const int indent = line.kind == DialogLineKind::Value ? 8 : 0;
    for (std::u16string& text : WrapText(line.text, width - indent, kListFont)) {
      out.push_back({std::move(text), line.kind});
    }
  }
  return out;
}

int DialogVisibleLines() {
  return std::max(1, (BodyBottom() - BodyTop() - 3) / LineHeight(kListFont));
}

void DrawDialog(ListScreen* s) {
  const int w = ScreenWidth();
  const int top = BodyTop();
  const int bottom = BodyBottom();
  DrawFrame(0, top, w - 1, bottom, 0, 0, 0, nullptr, kBodyBack);
  if (s->dialog != nullptr && s->dialog->drawBackdrop != nullptr) s->dialog->drawBackdrop();
  const int line = LineHeight(kListFont);
  const std::vector<WrappedLine> wrapped = WrapDialog(s, w - 10);
  const int visible = DialogVisibleLines();
  const int total = static_cast<int>(wrapped.size());
  s->scroll = std::clamp(s->scroll, 0, std::max(0, total - visible));
  for (int i = 0; i < visible && s->scroll + i < total; ++i) {
    const WrappedLine& l = wrapped[s->scroll + i];
    const int y = top + 2 + i * line;
    const int x = l.kind == DialogLineKind::Value ? 11 : 3;
    DrawWide(l.text, x, y, w - 6, y + line - 1, kListFont, 0,
             l.kind == DialogLineKind::Label ? kMutedText : kBodyText, nullptr);
  }
  if (total > visible) {
    const int trackH = bottom - top + 1;
    const int thumbH = std::max(6, trackH * visible / total);
    const int thumbY = top + (trackH - thumbH) * s->scroll / std::max(1, total - visible);
    DrawFrame(w - 4, top, w - 2, bottom, 0, 0, 0, nullptr, kSoftBack);
    DrawFrame(w - 4, thumbY, w - 2, thumbY + thumbH - 1, 0, 0, 0, nullptr, kFrame);
  }
}

void ScrollDialog(ListScreen* s, int lines) {
  s->scroll = std::max(0, s->scroll + lines);  // the far end is clamped when drawn
  const int total = static_cast<int>(WrapDialog(s, ScreenWidth() - 10).size());
  s->scroll = std::min(s->scroll, std::max(0, total - DialogVisibleLines()));
  RequestRedraw();
}

// The program's key hook hears every key of a dialog first: a command as its number, any other
// key as its event (`kind`). What it leaves alone (0) is the dialog's own action, if any.
int DialogAction(ListScreen* s, std::optional<ListAction> action, int key, int kind) {
  int answer = 0;
  if (s->dialog != nullptr && s->dialog->onKey != nullptr) {
    const int command = action ? CommandNumber(*action) : 0;
    GuiMessage hookMessage;
    hookMessage.kind = static_cast<std::int16_t>(command != 0 ? command : kind);
    hookMessage.key = key;
    HandlerScope scope(s);
    answer = s->dialog->onKey(s, &hookMessage);
  }
  if (FindByHandle(s) == nullptr) return 0;
  if (s->closeRequested || answer == -1) return CloseFromKey(s);
  if (answer != 0) {
    RequestRedraw();
    return 0;
  }
  if (!action) return 0;
  switch (*action) {
    case ListAction::RightCommand:
    case ListAction::Close:
      return CloseFromKey(s);
    case ListAction::Up:
      ScrollDialog(s, -1);
      break;
    case ListAction::Down:
      ScrollDialog(s, 1);
      break;
    case ListAction::LeftCommand:
    case ListAction::CentreCommand:
      break;
  }
  return 0;
}

int DialogKey(ListScreen* s, GuiMessage* message) {
  const std::optional<KeyPress> press = KeyPressOf(message->kind);
  if (!press || *press == KeyPress::Release) return 0;
  return DialogAction(s, FindKeyAction(kListKeys, message->key, *press), message->key,
                      message->kind);
}

// ---- The pointer
// ---------------------------------------------------------------------------------

// A click on a row selects it, a double click selects it and gives the centre command, the wheel
// moves the selection (without wrapping) or scrolls a dialog, a click on a soft-key label gives
// that soft key's command. Answers as a key method does: 1 closes the screen.
int ListPointer(Gui* gui, const PointerEvent* event) {
  ListScreen* s = FindByGui(gui);
  if (s == nullptr || event == nullptr || s->closing) return 0;
  if (const int rowsUp = WheelRowsUp(*event); rowsUp != 0) {
    if (s->kind == ListKind::Menu) {
      if (s->rowCount > 0) {
        SelectMenuRow(s, std::clamp(s->selected - rowsUp, 0, s->rowCount - 1));
      }
    } else {
      ScrollDialog(s, -rowsUp);
    }
    return 0;
  }
  if (event->button != PointerButton::Left) return 0;
  if (event->action != PointerAction::Press && event->action != PointerAction::DoubleClick) {
    return 0;
  }
  if (const std::optional<ListAction> command =
          CommandOfLabel(SoftLabelAt(s->soft, event->x, event->y))) {
    if (event->action != PointerAction::Press) return 0;
    if (s->kind == ListKind::Menu) return MenuAction(s, *command);
    return DialogAction(s, command, KeyOfCommand(*command), KEY_DOWN);
  }
  if (s->kind != ListKind::Menu) return 0;
  const int row = MenuRowAt(s, event->y);
  if (row < 0) return 0;
  SelectMenuRow(s, row);
  if (event->action == PointerAction::DoubleClick) return MenuAction(s, ListAction::CentreCommand);
  return 0;
}

// ---- GUI methods
// ----------------------------------------------------------------------------------

void ListRedraw(Gui* gui) {
  ListScreen* s = FindByGui(gui);
  if (s == nullptr) return;
  if (s->kind == ListKind::Menu) {
    DrawTitleBar(s->title);
    DrawMenu(s);
  } else {
    // The title bar last: a program's backdrop stays on the body.
    DrawDialog(s);
    DrawTitleBar(s->title);
  }
  DrawSoftBar(s->soft);
}

void ListCreate(Gui* gui) {
  if (FindByGui(gui) != nullptr) gui->state = 1;
}

void ListFocus(Gui* gui) {
  ListScreen* s = FindByGui(gui);
  if (s == nullptr) return;
  gui->state = 2;
  if (s->kind == ListKind::Menu) {
    FillRows(s);
    if (FindByHandle(s) == nullptr) return;
    if (s->menu != nullptr && s->menu->eventHook != nullptr) {
      HandlerScope scope(s);
      s->menu->eventHook(s, GUI_EVENT_FOCUS);
    }
  } else if (s->dialog != nullptr && s->dialog->eventHook != nullptr) {
    HandlerScope scope(s);
    s->dialog->eventHook(s, GUI_EVENT_FOCUS);
  }
  if (FindByHandle(s) != nullptr && s->closeRequested) CloseLater(s);
}

void ListUnfocus(Gui* gui) {
  if (FindByGui(gui) != nullptr) gui->state = 1;
}

void ListClose(Gui* gui) {
  ListScreen* s = FindByGui(gui);
  if (s == nullptr) return;
  gui->state = 0;
  s->closing = true;
  if (s->kind == ListKind::Dialog && !s->closeEventSent) {
    s->closeEventSent = true;
    if (s->dialog != nullptr && s->dialog->eventHook != nullptr) {
      HandlerScope scope(s);
      s->dialog->eventHook(s, GUI_EVENT_CLOSE);
    }
  }
}

int ListKey(Gui* gui, GuiMessage* message) {
  ListScreen* s = FindByGui(gui);
  if (s == nullptr || message == nullptr || s->closing) return 0;
  return s->kind == ListKind::Menu ? MenuKey(s, message) : DialogKey(s, message);
}

void ListDestroy(void* data, FreeFunction) {
  auto it = std::find_if(lists.screens.begin(), lists.screens.end(),
                         [data](const auto& s) { return &s->gui == data; });
  if (it == lists.screens.end()) return;
  std::erase(lists.running, it->get());
  lists.screens.erase(it);
}

int AnswerZero() {
  return 0;
}

const GuiMethods kListMethods = {ListRedraw, ListCreate, ListClose,   ListFocus,  ListUnfocus,  //
                                 ListKey,    nullptr,    ListDestroy, AnswerZero, AnswerZero,   //
                                 nullptr};

ListScreen* NewScreen(ListKind kind, const MenuHeader* header) {
  EnsureUi();
  auto s = std::make_unique<ListScreen>();
  s->kind = kind;
  if (header != nullptr) s->title = Wide(header->title);
  SetRect(&s->canvas, 0, 0, ScreenWidth() - 1, ScreenHeight() - 1);
  s->gui.canvas = &s->canvas;
  s->gui.methods = &kListMethods;
  s->gui.freeFn = MemFreeAddress();
  s->gui.flag2 = GUI_FLAG2_STANDARD;
  s->gui.kind = kind == ListKind::Menu ? "menu" : "dialog";
  s->gui.itemData = s.get();
  s->gui.pointer = ListPointer;
  lists.screens.push_back(std::move(s));
  return lists.screens.back().get();
}

MenuItem* ItemOf(ListScreen* s, void* item) {
  for (auto& i : s->items) {
    if (i.get() == item) return i.get();
  }
  return nullptr;
}

}  // namespace

void ResetLists() {
  // The kernel may still call the methods of records it held before its own reset: keep them
  // alive one reset longer, unknown to the methods.
  static std::vector<std::unique_ptr<ListScreen>> previous;
  previous = std::move(lists.screens);
  lists = ListState{};
  scratchItem = MenuItem{};
  scratchText = WideString{};
}

}  // namespace ui

using ui::lists;

void CloseTopDialog(int) {
  using namespace ui;
  EnsureUi();
  ListScreen* target = nullptr;
  for (auto it = lists.running.rbegin(); it != lists.running.rend() && target == nullptr; ++it) {
    if (FindByHandle(*it) != nullptr && !(*it)->closing) target = *it;
  }
  if (target == nullptr) {
    if (Gui* top = TopGui(); top != nullptr) target = FindByGui(top);
  }
  if (target == nullptr) {
    for (auto it = lists.screens.rbegin(); it != lists.screens.rend(); ++it) {
      if (!(*it)->closing && (*it)->gui.id != 0) {
        target = it->get();
        break;
      }
    }
  }
  if (target == nullptr || target->closing) return;
  if (Running(target)) {
    target->closeRequested = true;  // carried out when its handler returns
    return;
  }
  target->closing = true;
  CloseGui(target->gui.id);
}

int OpenMenu(const MenuDescriptor* descriptor, const MenuHeader* header, int firstRow,
             int rowCount) {
  using namespace ui;
  ListScreen* s = NewScreen(ListKind::Menu, header);
  s->menu = descriptor;
  if (descriptor != nullptr) s->soft = LabelsOf(descriptor->softkeys, descriptor->softkeysTable);
  s->rowCount = std::clamp(rowCount, 0, kMaxRows);
  s->selected = s->rowCount > 0 ? std::clamp(firstRow, 0, s->rowCount - 1) : 0;
  s->rows.assign(s->rowCount, MenuItem{});
  return CreateGui(&s->gui);
}

void* MenuAllocItem(void* menu) {
  using namespace ui;
  ListScreen* s = FindByHandle(menu);
  if (s == nullptr) return &scratchItem;
  s->items.push_back(std::make_unique<MenuItem>());
  return s->items.back().get();
}

WideString* MenuAllocText(void* menu, int length) {
  using namespace ui;
  ListScreen* s = FindByHandle(menu);
  if (s == nullptr) {
    scratchText = WideString{};
    return &scratchText;
  }
  auto text = std::make_unique<WideString>();
  text->capacity = static_cast<std::uint16_t>(std::clamp(length, 0, 0xFFFF));
  s->texts.push_back(std::move(text));
  return s->texts.back().get();
}

void MenuSetItemText(void* menu, void* item, WideString* text, int row) {
  using namespace ui;
  ListScreen* s = FindByHandle(menu);
  if (s == nullptr || row < 0 || row >= s->rowCount) return;
  MenuItem* i = ItemOf(s, item);
  s->rows[row].text = text != nullptr ? text->text : std::u16string();
  if (i != nullptr) {
    i->row = row;
    s->rows[row].icon = i->icon;
  }
}

void MenuSetItemIcons(void* menu, void* item, const char* icon) {
  using namespace ui;
  ListScreen* s = FindByHandle(menu);
  if (s == nullptr) return;
  MenuItem* i = ItemOf(s, item);
  if (i == nullptr) return;
  i->icon = icon != nullptr ? std::string(icon) : std::string();
  if (i->row >= 0 && i->row < s->rowCount) s->rows[i->row].icon = i->icon;
}

const char* SymbolPicture(int code) {
  if (code == 0xE10B) return ui::kSymbolChecked;
  if (code == 0xE10C) return ui::kSymbolEmpty;
  return ui::kSymbolOther;
}

int MenuCurrentItem(void* menu) {
  using namespace ui;
  ListScreen* s = FindByHandle(menu);
  if (s == nullptr && !lists.running.empty()) s = FindByHandle(lists.running.back());
  return s != nullptr && s->kind == ListKind::Menu ? s->selected : 0;
}

void* DialogQueueCreate(AllocFunction, FreeFunction) {
  ui::EnsureUi();
  lists.queues.push_back(std::make_unique<ui::DialogQueue>());
  return lists.queues.back().get();
}

void DialogControlPrepare(DialogControl* control) {
  if (control != nullptr) *control = DialogControl{};
}

void DialogControlConstruct(DialogControl* control, int kind, int flags, const WideString* text,
                            int maxLength) {
  if (control == nullptr) return;
  control->kind = kind;
  control->flags = flags;
  // The control only refers to the text; the platform never writes through it.
  control->text = const_cast<WideString*>(text);
  control->maxLength = maxLength;
}

void DialogQueueAdd(void* queue, DialogControl* control, AllocFunction) {
  using namespace ui;
  auto it = std::find_if(lists.queues.begin(), lists.queues.end(),
                         [queue](const auto& q) { return q.get() == queue; });
  if (it == lists.queues.end() || control == nullptr) return;
  if (static_cast<int>((*it)->lines.size()) >= kMaxLines) return;
  // The line is copied: callers format every line into the same text object.
  Line line;
  line.kind = static_cast<DialogLineKind>(control->kind);
  if (control->text != nullptr) line.text = control->text->text;
  if (control->maxLength > 0 && static_cast<int>(line.text.size()) > control->maxLength) {
    line.text.resize(control->maxLength);
  }
  (*it)->lines.push_back(std::move(line));
}

int OpenTextDialog(const TextDialogDescriptor* descriptor, const MenuHeader* header, void* queue) {
  using namespace ui;
  ListScreen* s = NewScreen(ListKind::Dialog, header);
  s->dialog = descriptor;
  if (descriptor != nullptr) s->soft = LabelsOf(descriptor->softkeys, descriptor->softkeysTable);
  auto it = std::find_if(lists.queues.begin(), lists.queues.end(),
                         [queue](const auto& q) { return q.get() == queue; });
  if (it != lists.queues.end()) {
    s->lines = std::move((*it)->lines);
    lists.queues.erase(it);  // the dialog has taken the queue over
  }
  return CreateGui(&s->gui);
}

}  // namespace fw
