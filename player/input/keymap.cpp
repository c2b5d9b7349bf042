// The key map: 23 keys of the main screen, each bound to one action of a table of 25 (or to none).
// The bindings start with the compiled-in defaults; the key-map file at KEYCFG_PATH, read while
// LOAD_KEYS is on, changes them line by line ("key=action", lower or upper case, ";" starts a
// comment line). A key the file does not mention keeps its binding; an unknown action binds the key
// to DoErrKey, which shows "Error_2!".
#include <cstring>

#include "player/player.h"

namespace player {

const KeyName keynames[KEY_COUNT] = {
    {1, "lsoft"}, {4, "rsoft"}, {11, "green"}, {12, "red"},   {26, "enter"},   {59, "up"},
    {60, "down"}, {61, "left"}, {62, "right"}, {20, "volup"}, {21, "voldown"}, {48, "0"},
    {49, "1"},    {50, "2"},    {51, "3"},     {52, "4"},     {53, "5"},       {54, "6"},
    {55, "7"},    {56, "8"},    {57, "9"},     {42, "*"},     {35, "#"},
};

const KeyProc keyprocs[ACTION_COUNT] = {
    {"none", nullptr},
    {"mainmenu", ShowMainMenu},
    {"exit", DoExit},
    {"loaddefpl", LoadDefPlaylist},
    {"playtrack", PlayTrackUnderCursor},
    {"goup", CursorUp},
    {"godown", CursorDown},
    {"go6up", CursorUpSix},
    {"go6down", CursorDownSix},
    {"nextpl", NextPlaylist},
    {"prevpl", PreviousPlaylist},
    {"volup", VolumeUp},
    {"voldown", VolumeDown},
    {"togglevolume", ToggleVolume},
    {"togglepb", TogglePlayback},
    {"stopall", StopAllPlayback},
    {"nexttrack", NextTrackDown},
    {"prevtrack", PrevTrackDown},
    {"switchmode", SwitchPlayModeDown},
    {"fm", ShowFM},
    {"nextplayed", SetNextPlayed},
    {"cleanpl", CleanPlaylist},
    {"rewindtoend", StartRewindToEnd},
    {"rewindtobegin", StartRewindToBegin},
    {"savepl", SaveCurrentPlaylist},
};

namespace {

// The defaults, slot by slot in the order of keynames.
constexpr KeymapState DefaultKeymap() {
  return KeymapState{{
      ShowMainMenu,          // lsoft
      DoExit,                // rsoft
      LoadDefPlaylist,       // green
      DoExit,                // red
      PlayTrackUnderCursor,  // enter
      CursorUp,              // up
      CursorDown,            // down
      PreviousPlaylist,      // left
      NextPlaylist,          // right
      VolumeUp,              // volup
      VolumeDown,            // voldown
      StopAllPlayback,       // 0
      StartRewindToBegin,    // 1
      CursorUpSix,           // 2
      StartRewindToEnd,      // 3
      PrevTrackDown,         // 4
      TogglePlayback,        // 5
      NextTrackDown,         // 6
      CleanPlaylist,         // 7
      CursorDownSix,         // 8
      ShowFM,                // 9
      ToggleVolume,          // *
      SwitchPlayModeDown,    // #
  }};
}

constexpr int FIELD_BYTES = 256;

}  // namespace

KeymapState keymap = DefaultKeymap();

void LoadKeys() {
  if (LOAD_KEYS == 0) return;
  EnumIni(1, KEYCFG_PATH, KeysProc);
}

int EnumIni(int /*unused*/, const char* path, void (*perLine)(char* name, char* value)) {
  char* name = static_cast<char*>(fw::MemAlloc(FIELD_BYTES));
  char* value = static_cast<char*>(fw::MemAlloc(FIELD_BYTES));
  int f = -1;
  if (name != nullptr && value != nullptr && path != nullptr) {
    f = fw::FileOpen(path, fw::A_ReadOnly | fw::A_BIN, fw::P_READ);
  }
  if (f < 0) {
    if (SHOW_POPUP != 0) fw::ShowMessage(1, lgp(TextId::KeyMapUnreadable));
    fw::MemFree(name);
    fw::MemFree(value);
    return 0;
  }
  int size = fw::FileSeek(f, 0, fw::S_END);
  fw::FileSeek(f, 0, fw::S_SET);
  if (size < 0) size = 0;
  char* text = static_cast<char*>(fw::MemAlloc(static_cast<std::size_t>(size) + 1));
  if (text == nullptr) {
    fw::FileClose(f);
    fw::MemFree(name);
    fw::MemFree(value);
    return 1;
  }
  int got = size > 0 ? fw::FileRead(f, text, size) : 0;
  if (got < 0) got = 0;
  text[got] = 0;

  auto below20 = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
  const char* p = text;
  while (*p != 0) {
    if (below20(*p)) {  // line ends and runs of them
      p++;
      continue;
    }
    if (*p == ';') {  // a comment line, up to and including its line end
      while (!below20(*p)) p++;
      if (*p != 0) p++;
      continue;
    }
    int n = 0;
    while (!below20(*p) && *p != '=') {
      if (n < FIELD_BYTES - 1) name[n++] = *p;
      p++;
    }
    name[n] = 0;
    if (*p != '=') continue;  // the line ended before any "="
    p++;
    int v = 0;
    while (!below20(*p)) {
      if (v < FIELD_BYTES - 1) value[v++] = *p;
      p++;
    }
    value[v] = 0;
    if (perLine != nullptr) perLine(name, value);
  }

  fw::MemFree(text);
  fw::FileClose(f);
  fw::MemFree(name);
  fw::MemFree(value);
  return 1;
}

void KeysProc(char* name, char* value) {
  strtolower(name, name, -1);
  strtolower(value, value, -1);
  int slot = -1;
  for (int i = 0; i < KEY_COUNT; i++) {
    if (fw::StrCmp(name, keynames[i].name) == 0) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return;
  for (int i = 0; i < ACTION_COUNT; i++) {
    if (fw::StrCmp(value, keyprocs[i].name) == 0) {
      keymap.procmap[slot] = keyprocs[i].proc;
      return;
    }
  }
  keymap.procmap[slot] = DoErrKey;
}

char* strtolower(const char* src, char* dst, int size) {
  if (src == nullptr || dst == nullptr || size == 0) return dst;
  std::size_t limit = size < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(size - 1);
  std::size_t i = 0;
  for (; i < limit && src[i] != 0; i++) {
    char c = src[i];
    dst[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  dst[i] = 0;
  return dst;
}

void DoKey(int key) {
  for (int i = 0; i < KEY_COUNT; i++) {
    if (keynames[i].code == key) {
      KeyAction action = keymap.procmap[i];
      if (action != nullptr) action();
      return;
    }
  }
}

void DoErrKey() {
  if (SHOW_POPUP != 0) fw::ShowMessage(1, lgp(TextId::UnknownKeyAction));
}

void ResetInputState() {
  keymap = DefaultKeymap();
  ui = UiFlags{};
}

}  // namespace player
