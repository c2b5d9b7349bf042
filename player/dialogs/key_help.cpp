// The key help: a screen of its own (the state document's "help") that lists what each key does
// on the screen that was on top when it was asked for. On the player's screen its lines come from
// the key tables in force at that moment (dispatch.cpp: the context the input state picks, the key
// map as the key-map file left it, the keys that work on every screen), so they always say what
// the keys do, whatever the key map or the mode. Keys are named as the desktop's keyboard has them.
//
// The screen scrolls with the arrows (2 and 8 by a page); any other key closes it, and so does
// asking for the help again.
#include "player/dialogs/key_help.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_table.h"
#include "player/core/lang.h"
#include "player/input/actions.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

constexpr int kHelpFont = 7;
constexpr int kMargin = 2;
constexpr const char* kHelpKind = "help";

struct KeyboardLabel {
  int key;
  const char* label;
};

// The keyboard's keys for the phone's keys (the desktop window's bindings).
constexpr KeyboardLabel kKeyboardLabels[] = {
    {fw::LEFT_SOFT, "F1"},      {fw::RIGHT_SOFT, "F2"},      {fw::GREEN_BUTTON, "F3"},
    {fw::RED_BUTTON, "F4/Esc"}, {fw::ENTER_BUTTON, "Enter"}, {fw::UP_BUTTON, "Up"},
    {fw::DOWN_BUTTON, "Down"},  {fw::LEFT_BUTTON, "Left"},   {fw::RIGHT_BUTTON, "Right"},
    {fw::VOL_UP_BUTTON, "+"},   {fw::VOL_DOWN_BUTTON, "-"},  {fw::PLAY_BUTTON, "Space"},
    {fw::KEY_STAR, "*"},        {fw::KEY_HASH, "#"},
};

struct ActionText {
  Action action;
  const char* english;
  const char* russian;  // UTF-8
};

// What each action does, as the help says it. Actions that only end a hold are not listed.
constexpr ActionText kActionTexts[] = {
    {Action::MainMenu, "menu", "меню"},
    {Action::Exit, "exit (asks first)", "выход (с вопросом)"},
    {Action::LoadDefaultPlaylists, "load the default playlists",
     "загрузить плейлисты по умолчанию"},
    {Action::PlayTrackUnderCursor, "play the line under the cursor", "играть строку под курсором"},
    {Action::CursorUp, "cursor up", "курсор вверх"},
    {Action::CursorDown, "cursor down", "курсор вниз"},
    {Action::CursorUpSix, "six lines up", "на шесть строк вверх"},
    {Action::CursorDownSix, "six lines down", "на шесть строк вниз"},
    {Action::NextPlaylist, "next of the five playlists", "следующий из пяти плейлистов"},
    {Action::PreviousPlaylist, "previous playlist", "предыдущий плейлист"},
    {Action::VolumeUp, "volume up", "громче"},
    {Action::VolumeDown, "volume down", "тише"},
    {Action::ToggleMute, "mute, or sound again", "без звука, или снова со звуком"},
    {Action::TogglePlayback, "play / pause", "играть / пауза"},
    {Action::StopPlayback, "stop", "стоп"},
    {Action::NextTrack, "next track", "следующий трек"},
    {Action::PreviousTrack, "previous track", "предыдущий трек"},
    {Action::StepPlayMode, "play mode: all, repeat all, random, repeat one",
     "режим: все, повтор всех, случайно, повтор одного"},
    {Action::FileManager, "file manager", "файловый менеджер"},
    {Action::QueueNextPlayed, "the cursor's line plays next",
     "строка под курсором играет следующей"},
    {Action::ClearPlaylist, "clear the playlist", "очистить плейлист"},
    {Action::WindToEnd, "wind forward while held", "перемотка вперёд, пока нажата"},
    {Action::WindToBegin, "wind back while held", "перемотка назад, пока нажата"},
    {Action::SavePlaylist, "save the playlist", "сохранить плейлист"},
    {Action::StepSleepTimer, "sleep timer: off, 15 ... 120 minutes",
     "таймер сна: выкл., 15 ... 120 минут"},
    {Action::ShowHelp, "this key help", "эта справка по клавишам"},
    {Action::StepSpeed, "speed: 1, 1.25, 1.5, 2, 0.75", "скорость: 1, 1.25, 1.5, 2, 0.75"},
    {Action::AddBookmark, "bookmark the played track here", "закладка на этом месте трека"},
    {Action::BookmarksList, "the bookmarks", "закладки"},
    {Action::UnknownKeyMapAction, "an unknown action of czkeys.cfg",
     "неизвестное действие из czkeys.cfg"},
    {Action::LockKeys, "lock the keys", "заблокировать клавиши"},
    {Action::UnlockKeys, "unlock the keys", "разблокировать клавиши"},
    {Action::EnterEditMode, "playlist edit mode", "режим правки плейлиста"},
    {Action::LeaveEditMode, "leave edit mode", "выйти из режима правки"},
    {Action::ToggleMoving, "arrows move the line, or the cursor again",
     "стрелки двигают строку, или снова курсор"},
    {Action::StartCopying, "copy the line, then move the copy", "копировать строку, затем двигать"},
    {Action::DeleteLine, "delete the line", "удалить строку"},
    {Action::MoveLineUp, "move the line up", "строку вверх"},
    {Action::MoveLineDown, "move the line down", "строку вниз"},
    {Action::MoveLineToPrevious, "move the line to the previous playlist",
     "строку в предыдущий плейлист"},
    {Action::MoveLineToNext, "move the line to the next playlist", "строку в следующий плейлист"},
    {Action::CursorUpFast, "cursor runs up while held", "курсор бежит вверх, пока нажата"},
    {Action::CursorDownFast, "cursor runs down while held", "курсор бежит вниз, пока нажата"},
};

// Texts of the help that name no action, in both languages.
struct HelpText {
  const char* english;
  const char* russian;  // UTF-8
};
constexpr HelpText kTitle = {"Keys", "Клавиши"};
constexpr HelpText kHeld = {" held", " (удерж.)"};
constexpr HelpText kBack = {"Back", "Назад"};
constexpr HelpText kMenuRow = {"Key help", "Справка по клавишам"};
// The desktop window's own keys, which no table of the player holds.
constexpr HelpText kWindowKeys[] = {
    {"Home: the idle screen", "Home: экран ожидания"},
    {"F10, ?: this key help", "F10, ?: эта справка по клавишам"},
};
// The list screens of the firmware (menus, dialogs, the settings editor).
constexpr HelpText kListKeys[] = {
    {"Up, Down: choose a row", "Up, Down: выбрать строку"},
    {"Enter, F1: open the row", "Enter, F1: открыть строку"},
    {"F2, F4/Esc: back", "F2, F4/Esc: назад"},
};

bool Russian() {
  return std::string(LangText(TextId::LanguageCode)) == "ru";
}

std::string Say(const HelpText& text) {
  return Russian() ? text.russian : text.english;
}

std::string KeyLabel(int key) {
  if (key >= fw::KEY_0 && key <= fw::KEY_9) return std::string(1, static_cast<char>(key));
  for (const KeyboardLabel& label : kKeyboardLabels) {
    if (label.key == key) return label.label;
  }
  return "?";
}

const ActionText* TextOf(Action action) {
  for (const ActionText& text : kActionTexts) {
    if (text.action == action) return &text;
  }
  return nullptr;
}

// "KEY: what it does" for a row that does something; empty for one that does not.
std::string LineOf(const KeyRow& row) {
  const ActionText* text = TextOf(row.action);
  if (text == nullptr || row.kind == PressKind::Release) return {};
  std::string key = KeyLabel(row.key);
  if (row.kind == PressKind::Long) key += Say(kHeld);
  return key + ": " + (Russian() ? text->russian : text->english);
}

struct HelpScreen {
  fw::Gui gui;  // first: the platform hands this record to the methods
  fw::Rect canvas;
  std::vector<std::string> entries;   // one a key, UTF-8
  std::vector<std::u16string> lines;  // the entries wrapped to the screen's width
  int top = 0;                        // the first line shown
};

HelpScreen* ScreenOf(fw::Gui* gui) {
  return reinterpret_cast<HelpScreen*>(gui);
}

int LineHeight() {
  return fw::FontHeight(kHelpFont) + 1;
}

int VisibleLines() {
  int height = fw::ScreenHeight() - 2 * LineHeight() - 2 * kMargin;
  return height > LineHeight() ? height / LineHeight() : 1;
}

std::u16string Wide(const std::string& utf8) {
  const int capacity = static_cast<int>(utf8.size()) + 1;
  fw::WideText text(capacity);
  fw::Utf8ToWide(text, utf8.c_str(), capacity);
  return text.get()->text;
}

WideString AsWideString(const std::u16string& text) {
  WideString wide;
  wide.text = text;
  wide.capacity = static_cast<std::uint16_t>(text.size());
  return wide;
}

int WidthOf(const std::u16string& text) {
  const WideString wide = AsWideString(text);
  return fw::TextWidth(&wide, kHelpFont);
}

// Breaks a line at spaces into pieces that fit `width`; the pieces after the first are indented.
void AppendWrapped(const std::string& utf8, int width, std::vector<std::u16string>* out) {
  std::u16string rest = Wide(utf8);
  const std::u16string indent = u"  ";
  bool first = true;
  while (!rest.empty()) {
    std::u16string line = first ? rest : indent + rest;
    std::size_t cut = line.size();
    while (WidthOf(line.substr(0, cut)) > width) {
      std::size_t space = line.rfind(u' ', cut - 1);
      if (space == std::u16string::npos || space <= indent.size()) {
        cut = cut > 1 ? cut - 1 : 1;  // no space to break at: the word is cut
      } else {
        cut = space;
      }
    }
    out->push_back(line.substr(0, cut));
    std::size_t taken = first ? cut : cut - indent.size();
    rest = rest.substr(std::min(rest.size(), taken));
    while (!rest.empty() && rest.front() == u' ') rest.erase(0, 1);
    first = false;
  }
}

std::vector<std::string> HelpLines(bool playerScreen) {
  std::vector<std::string> lines;
  if (playerScreen) {
    for (const KeyRow& row : MainScreenKeyRows()) {
      if (std::string line = LineOf(row); !line.empty()) lines.push_back(line);
    }
  } else {
    for (const HelpText& text : kListKeys) lines.push_back(Say(text));
  }
  // The volume and play keys work on every screen.
  for (const KeyRow& row : GlobalKeyRows()) {
    if (std::string line = LineOf(row); !line.empty()) lines.push_back(line);
  }
  for (const HelpText& text : kWindowKeys) lines.push_back(Say(text));
  return lines;
}

void DrawWideLine(const std::u16string& text, int x, int y, fw::Colour pen) {
  const WideString wide = AsWideString(text);
  fw::DrawText(&wide, x, y, fw::ScreenWidth() - 1, y + LineHeight() - 1, kHelpFont, 0, pen,
               nullptr);
}

void OnRedraw(fw::Gui* gui) {
  HelpScreen* screen = ScreenOf(gui);
  const int w = fw::ScreenWidth();
  const int h = fw::ScreenHeight();
  const fw::Colour background = fw::PaletteColour(1);
  const fw::Colour text = fw::PaletteColour(0);
  fw::DrawFrame(0, 0, w - 1, h - 1, 0, 0, 0, background, background);
  DrawWideLine(Wide(Say(kTitle)), kMargin, kMargin, text);
  fw::DrawLine(0, kMargin + LineHeight(), w - 1, kMargin + LineHeight(), 0, text);
  int y = kMargin + LineHeight() + 2;
  const int count = static_cast<int>(screen->lines.size());
  for (int n = screen->top; n < count && n < screen->top + VisibleLines(); ++n) {
    DrawWideLine(screen->lines[static_cast<std::size_t>(n)], kMargin, y, text);
    y += LineHeight();
  }
  // The soft key that closes it.
  const std::u16string back = Wide(Say(kBack));
  DrawWideLine(back, w - kMargin - WidthOf(back), h - LineHeight(), text);
}

void OnCreate(fw::Gui* gui) {
  gui->state = fw::GUI_CREATED;
}

void OnClose(fw::Gui* gui) {
  gui->state = fw::GUI_CLOSED;
}

void OnFocus(fw::Gui* gui) {
  gui->state = fw::GUI_FOCUSED;
  fw::DisableIdleTimer();
}

void OnUnfocus(fw::Gui* gui) {
  if (gui->state == fw::GUI_FOCUSED) gui->state = fw::GUI_CREATED;
}

void Scroll(HelpScreen* screen, int lines) {
  const int last = std::max(0, static_cast<int>(screen->lines.size()) - VisibleLines());
  screen->top = std::clamp(screen->top + lines, 0, last);
  fw::RequestRedraw();
}

// What a key does on the help screen.
enum class HelpAction : std::uint8_t { LineUp, LineDown, PageUp, PageDown, Close };

using enum fw::KeyPress;

// The arrows scroll by a line, 2 and 8 by a page, held or not; any other press closes the help.
constexpr fw::KeyRow<HelpAction> kHelpKeyRows[] = {
    {fw::UP_BUTTON, Press, HelpAction::LineUp},     {fw::UP_BUTTON, Long, HelpAction::LineUp},
    {fw::DOWN_BUTTON, Press, HelpAction::LineDown}, {fw::DOWN_BUTTON, Long, HelpAction::LineDown},
    {fw::KEY_2, Press, HelpAction::PageUp},         {fw::KEY_2, Long, HelpAction::PageUp},
    {fw::KEY_8, Press, HelpAction::PageDown},       {fw::KEY_8, Long, HelpAction::PageDown},
    {fw::ANY_KEY, Press, HelpAction::Close},
};
constexpr fw::KeyTable<HelpAction> kHelpKeys{kHelpKeyRows};

// Carries out a key's action on the help; true when the help closes.
bool PerformHelpAction(HelpScreen* screen, HelpAction action) {
  switch (action) {
    case HelpAction::LineUp:
      Scroll(screen, -1);
      break;
    case HelpAction::LineDown:
      Scroll(screen, 1);
      break;
    case HelpAction::PageUp:
      Scroll(screen, -VisibleLines());
      break;
    case HelpAction::PageDown:
      Scroll(screen, VisibleLines());
      break;
    case HelpAction::Close:
      return true;
  }
  return false;
}

int OnKey(fw::Gui* gui, fw::GuiMessage* message) {
  const std::optional<HelpAction> action = fw::FindKeyAction(kHelpKeys, *message);
  return action && PerformHelpAction(ScreenOf(gui), *action) ? 1 : 0;
}

void Destroy(void* data, fw::FreeFunction) {
  delete static_cast<HelpScreen*>(data);
}

int Unused() {
  return 0;
}

const fw::GuiMethods kHelpMethods = {OnRedraw, OnCreate, OnClose, OnFocus, OnUnfocus, OnKey,
                                     nullptr,  Destroy,  Unused,  Unused,  nullptr};

}  // namespace

namespace {

void OpenHelpFor(bool playerScreen) {
  auto* screen = new HelpScreen();
  fw::SetRect(&screen->canvas, 0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1);
  screen->entries = HelpLines(playerScreen);
  for (const std::string& entry : screen->entries) {
    AppendWrapped(entry, fw::ScreenWidth() - 2 * kMargin, &screen->lines);
  }
  screen->gui.canvas = &screen->canvas;
  screen->gui.methods = &kHelpMethods;
  screen->gui.flag2 = fw::GUI_FLAG2_STANDARD;
  screen->gui.kind = kHelpKind;
  fw::CreateGui(&screen->gui);
}

}  // namespace

void ShowKeyHelp() {
  if (!Program().process.Running()) return;
  fw::Gui* top = fw::TopGui();
  // Asked for again while it shows: it closes.
  if (top != nullptr && top->methods == &kHelpMethods) {
    fw::CloseGui(top->id);
    return;
  }
  OpenHelpFor(top != nullptr &&
              static_cast<std::uint32_t>(top->id) == Program().process.ScreenGuiId());
}

void ShowPlayerKeyHelp() {
  if (Program().process.Running()) OpenHelpFor(true);
}

std::vector<std::string> KeyHelpLines() {
  fw::Gui* top = fw::TopGui();
  if (top == nullptr || top->methods != &kHelpMethods) return {};
  return ScreenOf(top)->entries;
}

const char* KeyHelpMenuRowText() {
  // Menu rows take the phone's code page: kMenuRow's Russian text in Windows-1251.
  static constexpr const char* kRussianRow =
      "\xD1\xEF\xF0\xE0\xE2\xEA\xE0 \xEF\xEE \xEA\xEB\xE0\xE2\xE8\xF8\xE0\xEC";
  return Russian() ? kRussianRow : kMenuRow.english;
}

}  // namespace player
