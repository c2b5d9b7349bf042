// The key map: what a press of each of the main screen's 23 keys does. It is the last context of
// the normal screen's chain (dispatch.cpp), one row (key, press) -> action per key, starting with
// the built-in actions of kKeyMapKeys. The key-map file of the settings, read while loading keys is
// on, rewrites rows line by line ("key=action", lower or upper case, ";" starts a comment line).
// A key the file does not mention keeps its action; an action name the file gets wrong binds
// Action::UnknownKeyMapAction, which shows "Error_2!" when the key is pressed.
#include <string>
#include <vector>

#include "player/core/lang.h"
#include "player/input/actions.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

const KeyMapKey keyMapKeys[KEY_COUNT] = {
    {fw::LEFT_SOFT, "lsoft", Action::MainMenu},
    {fw::RIGHT_SOFT, "rsoft", Action::Exit},
    {fw::GREEN_BUTTON, "green", Action::LoadDefaultPlaylists},
    {fw::RED_BUTTON, "red", Action::Exit},
    {fw::ENTER_BUTTON, "enter", Action::PlayTrackUnderCursor},
    {fw::UP_BUTTON, "up", Action::CursorUp},
    {fw::DOWN_BUTTON, "down", Action::CursorDown},
    {fw::LEFT_BUTTON, "left", Action::PreviousPlaylist},
    {fw::RIGHT_BUTTON, "right", Action::NextPlaylist},
    {fw::VOL_UP_BUTTON, "volup", Action::VolumeUp},
    {fw::VOL_DOWN_BUTTON, "voldown", Action::VolumeDown},
    {fw::KEY_0, "0", Action::StopPlayback},
    {fw::KEY_1, "1", Action::WindToBegin},
    {fw::KEY_2, "2", Action::CursorUpSix},
    {fw::KEY_3, "3", Action::WindToEnd},
    {fw::KEY_4, "4", Action::PreviousTrack},
    {fw::KEY_5, "5", Action::TogglePlayback},
    {fw::KEY_6, "6", Action::NextTrack},
    {fw::KEY_7, "7", Action::ClearPlaylist},
    {fw::KEY_8, "8", Action::CursorDownSix},
    {fw::KEY_9, "9", Action::FileManager},
    {fw::KEY_STAR, "*", Action::ToggleMute},
    {fw::KEY_HASH, "#", Action::StepPlayMode},
};

const ActionName actionNames[ACTION_NAME_COUNT] = {
    {"none", Action::None},
    {"mainmenu", Action::MainMenu},
    {"exit", Action::Exit},
    {"loaddefpl", Action::LoadDefaultPlaylists},
    {"playtrack", Action::PlayTrackUnderCursor},
    {"goup", Action::CursorUp},
    {"godown", Action::CursorDown},
    {"go6up", Action::CursorUpSix},
    {"go6down", Action::CursorDownSix},
    {"nextpl", Action::NextPlaylist},
    {"prevpl", Action::PreviousPlaylist},
    {"volup", Action::VolumeUp},
    {"voldown", Action::VolumeDown},
    {"togglevolume", Action::ToggleMute},
    {"togglepb", Action::TogglePlayback},
    {"stopall", Action::StopPlayback},
    {"nexttrack", Action::NextTrack},
    {"prevtrack", Action::PreviousTrack},
    {"switchmode", Action::StepPlayMode},
    {"fm", Action::FileManager},
    {"nextplayed", Action::QueueNextPlayed},
    {"cleanpl", Action::ClearPlaylist},
    {"rewindtoend", Action::WindToEnd},
    {"rewindtobegin", Action::WindToBegin},
    {"savepl", Action::SavePlaylist},
    {"sleep", Action::StepSleepTimer},
    {"help", Action::ShowHelp},
    {"skins", Action::SkinsList},
    {"library", Action::Library},
    {"search", Action::Search},
    {"speed", Action::StepSpeed},
    {"bookmark", Action::AddBookmark},
    {"bookmarks", Action::BookmarksList},
};

namespace {

// A name or value longer than this is cut.
constexpr std::size_t kFieldChars = 255;

bool IsLineEnd(char c) {
  return static_cast<unsigned char>(c) < 0x20;  // CR, LF, tab and the other control characters
}

}  // namespace

void LoadKeys() {
  if (!Program().config.LoadKeys()) return;
  ReadAssignments(Program().config.KeyMapFile(), BindKeyFromFile);
}

bool ReadAssignments(const char* path, void (*perAssignment)(char* name, char* value)) {
  int file = path != nullptr ? fw::FileOpen(path, fw::A_ReadOnly | fw::A_BIN, fw::P_READ) : -1;
  if (file < 0) {
    if (Program().config.ShowPopups())
      fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::KeyMapUnreadable));
    return false;
  }
  int size = fw::FileSeek(file, 0, fw::S_END);
  fw::FileSeek(file, 0, fw::S_SET);
  if (size < 0) size = 0;
  std::vector<char> text(static_cast<std::size_t>(size) + 1, 0);  // read up to the first zero
  if (size > 0) fw::FileRead(file, text.data(), size);
  fw::FileClose(file);

  std::string name;
  std::string value;
  const char* at = text.data();
  while (*at != 0) {
    if (IsLineEnd(*at)) {  // line ends and runs of them
      at++;
      continue;
    }
    if (*at == ';') {  // a comment line, up to and including its line end
      while (!IsLineEnd(*at)) at++;
      if (*at != 0) at++;
      continue;
    }
    name.clear();
    for (; !IsLineEnd(*at) && *at != '='; at++) {
      if (name.size() < kFieldChars) name += *at;
    }
    if (*at != '=') continue;  // the line ended before any "="
    at++;
    value.clear();
    for (; !IsLineEnd(*at); at++) {
      if (value.size() < kFieldChars) value += *at;
    }
    if (perAssignment != nullptr) perAssignment(name.data(), value.data());
  }
  return true;
}

void BindKeyFromFile(char* name, char* value) {
  ToLowerAscii(name, name, -1);
  ToLowerAscii(value, value, -1);
  for (int slot = 0; slot < KEY_COUNT; slot++) {
    if (fw::StrCmp(name, keyMapKeys[slot].name) != 0) continue;
    Action action = Action::UnknownKeyMapAction;
    for (const ActionName& known : actionNames) {
      if (fw::StrCmp(value, known.name) == 0) action = known.action;
    }
    Program().input.BindKey(keyMapKeys[slot].code, action);
    return;
  }
}

char* ToLowerAscii(const char* src, char* dst, int size) {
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

void RunKeyMapPress(int key) {
  PerformAction(Program().input.KeyMapActionOf(key));
}

void ResetInputState() {
  Program().input.Reset();
}

}  // namespace player
