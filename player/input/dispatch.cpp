// Key dispatch: from a key event to an action, through one table per context.
//
// The main screen's key method (OnKey) picks the context from the input state: the key lock while
// the keys are locked, "moving" while playlist-edit mode moves lines, "edit" in playlist-edit mode,
// else the normal screen. It looks for the row of (key, press kind) in that context's table; a
// context without such a row hands the search on to the context it chains to, and the key map
// (keymap.cpp) ends the normal screen's chain with the press of each of its 23 keys. The key lock
// and edit mode chain nowhere: while locked only a long "#" does something, and edit mode uses
// fixed keys whatever the key map says.
//
// A held key's press comes first, so a long press runs after the press's own action: the long "#"
// locks the keys after the press stepped the play mode on, the long "*" enters edit mode after the
// press toggled the mute. Those two long actions take the press's step back (actions.cpp).
//
// GlobalKeyHook sees every key event of the phone while the player runs and gives the volume keys
// and the play key player actions on every screen, whatever the key lock: a short press acts at
// its release (a tap), a hold acts once, at its long press. The skin buttons those actions press
// go back up at the release.
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "player/input/actions.h"
#include "player/player.h"

namespace player {

namespace {

using enum fw::KeyCode;
using enum PressKind;

// The key column of a row that matches every key.
constexpr int kAnyKey = -1;

enum class KeyContext : std::uint8_t {
  KeyLock,     // only the long "#" unlocks
  Moving,      // edit mode with moving on: the arrows move the line under the cursor
  Edit,        // playlist-edit mode
  Normal,      // the main screen: long presses and releases
  KeyMap,      // the main screen's presses, from the key map
  GlobalKeys,  // the volume and play keys, on every screen
  End,         // chains nowhere
};

constexpr KeyRow kKeyLockRows[] = {
    {KEY_HASH, Long, Action::UnlockKeys},
};

// Over edit mode: the arrows move the line, the keys that would move the cursor are quiet, and a
// release leaves nothing to stop.
constexpr KeyRow kMovingRows[] = {
    {UP_BUTTON, Press, Action::MoveLineUp},
    {UP_BUTTON, Long, Action::MoveLineUp},
    {UP_BUTTON, Release, Action::None},
    {DOWN_BUTTON, Press, Action::MoveLineDown},
    {DOWN_BUTTON, Long, Action::MoveLineDown},
    {DOWN_BUTTON, Release, Action::None},
    {LEFT_BUTTON, Press, Action::MoveLineToPrevious},
    {RIGHT_BUTTON, Press, Action::MoveLineToNext},
    {KEY_2, Press, Action::None},
    {KEY_8, Press, Action::None},
};

constexpr KeyRow kEditRows[] = {
    {LEFT_SOFT, Press, Action::MainMenu},
    {RIGHT_SOFT, Press, Action::Exit},
    {RED_BUTTON, Press, Action::Exit},
    {GREEN_BUTTON, Press, Action::LoadDefaultPlaylists},
    {ENTER_BUTTON, Press, Action::ToggleMoving},
    {KEY_STAR, Press, Action::LeaveEditMode},
    {KEY_0, Press, Action::DeleteLine},
    {KEY_5, Press, Action::StartCopying},
    {KEY_2, Press, Action::CursorUpSix},
    {KEY_2, Long, Action::CursorUpSix},
    {KEY_8, Press, Action::CursorDownSix},
    {KEY_8, Long, Action::CursorDownSix},
    {UP_BUTTON, Press, Action::CursorUp},
    {UP_BUTTON, Long, Action::CursorUpFast},
    {UP_BUTTON, Release, Action::StopHolds},
    {DOWN_BUTTON, Press, Action::CursorDown},
    {DOWN_BUTTON, Long, Action::CursorDownFast},
    {DOWN_BUTTON, Release, Action::StopHolds},
    {LEFT_BUTTON, Press, Action::PreviousPlaylist},
    {RIGHT_BUTTON, Press, Action::NextPlaylist},
};

constexpr KeyRow kNormalRows[] = {
    {kAnyKey, Release, Action::ReleaseButtons},  {KEY_HASH, Long, Action::LockKeys},
    {KEY_STAR, Long, Action::EnterEditMode},     {KEY_2, Long, Action::CursorUpSix},
    {KEY_8, Long, Action::CursorDownSix},        {UP_BUTTON, Long, Action::CursorUpFast},
    {DOWN_BUTTON, Long, Action::CursorDownFast}, {LEFT_BUTTON, Long, Action::PreviousPlaylist},
    {RIGHT_BUTTON, Long, Action::NextPlaylist},
};

constexpr KeyRow kGlobalKeyRows[] = {
    {VOL_UP_BUTTON, Tap, Action::VolumeUp},     {VOL_UP_BUTTON, Long, Action::NextTrack},
    {VOL_DOWN_BUTTON, Tap, Action::VolumeDown}, {VOL_DOWN_BUTTON, Long, Action::PreviousTrack},
    {PLAY_BUTTON, Tap, Action::TogglePlayback}, {PLAY_BUTTON, Long, Action::NextTrack},
};

struct ContextTable {
  std::span<const KeyRow> rows;
  KeyContext next;
};

ContextTable TableOf(KeyContext context) {
  switch (context) {
    case KeyContext::KeyLock:
      return {kKeyLockRows, KeyContext::End};
    case KeyContext::Moving:
      return {kMovingRows, KeyContext::Edit};
    case KeyContext::Edit:
      return {kEditRows, KeyContext::End};
    case KeyContext::Normal:
      return {kNormalRows, KeyContext::KeyMap};
    case KeyContext::KeyMap:
      return {keymap.rows, KeyContext::End};
    case KeyContext::GlobalKeys:
      return {kGlobalKeyRows, KeyContext::End};
    case KeyContext::End:
      break;
  }
  return {{}, KeyContext::End};
}

// The action of the first row for (key, kind) along the chain from `context`; nullptr when no
// context has one.
const Action* FindAction(KeyContext context, int key, PressKind kind) {
  for (; context != KeyContext::End; context = TableOf(context).next) {
    for (const KeyRow& row : TableOf(context).rows) {
      if ((row.key == key || row.key == kAnyKey) && row.kind == kind) return &row.action;
    }
  }
  return nullptr;
}

Action ActionFor(KeyContext context, int key, PressKind kind) {
  const Action* action = FindAction(context, key, kind);
  return action != nullptr ? *action : Action::None;
}

KeyContext MainScreenContext() {
  if (KeysLocked()) return KeyContext::KeyLock;
  if (!InEditMode()) return KeyContext::Normal;
  return MovingLines() ? KeyContext::Moving : KeyContext::Edit;
}

// The main screen's key events; other kinds (soft-key commands of menus) are not keys.
bool PressKindOf(int event, PressKind* kind) {
  switch (event) {
    case fw::KEY_DOWN:
      *kind = Press;
      return true;
    case fw::LONG_PRESS:
      *kind = Long;
      return true;
    case fw::KEY_UP:
      *kind = Release;
      return true;
    default:
      return false;
  }
}

// The skin button an action of the global keys draws pressed.
SkinButton ButtonPressedBy(Action action) {
  switch (action) {
    case Action::NextTrack:
      return SkinButton::Next;
    case Action::PreviousTrack:
      return SkinButton::Previous;
    case Action::TogglePlayback:
      return SkinButton::Status;
    default:
      return SkinButton::None;
  }
}

}  // namespace

Action MainScreenActionFor(int key, PressKind kind) {
  return ActionFor(MainScreenContext(), key, kind);
}

int OnKey(fw::Gui* /*gui*/, fw::GuiMessage* message) {
  NoteUserActivity();
  if (startup.Quit_Required != 0) return 1;
  if (message == nullptr) return 0;
  PressKind kind;
  if (!PressKindOf(message->kind, &kind)) return 0;
  bool locked = KeysLocked();
  RequestAction(MainScreenActionFor(message->key, kind), ActionSource::Keypad);
  if (!locked) fw::RequestRedraw();
  return 0;
}

int GlobalKeyHook(int key, int event) {
  NoteUserActivity();
  constexpr int kPassOn = 0;
  constexpr int kConsumed = fw::KEY_HOOK_CONSUMED;
  if (FindAction(KeyContext::GlobalKeys, key, Tap) == nullptr) return kPassOn;
  Action held = ActionFor(KeyContext::GlobalKeys, key, Long);
  switch (event) {
    case fw::KEY_DOWN:
      return kConsumed;
    case fw::LONG_PRESS:
      if (ui.globalKeyLongPressed == 0) {
        RequestAction(held, ActionSource::GlobalKeys);
        ui.globalKeyLongPressed = 1;
      }
      SetSkinButton(ButtonPressedBy(held), ButtonLook::Pressed);
      break;
    case fw::KEY_UP:
      if (ui.globalKeyLongPressed == 0) {
        Action tap = ActionFor(KeyContext::GlobalKeys, key, Tap);
        RequestAction(tap, ActionSource::GlobalKeys);
        // The tap's action ran at the release: what it pressed goes back up at once.
        SetSkinButton(ButtonPressedBy(tap), ButtonLook::Up);
      } else {
        ui.globalKeyLongPressed = 0;
      }
      SetSkinButton(ButtonPressedBy(held), ButtonLook::Up);
      break;
    default:
      return kPassOn;
  }
  fw::RequestRedraw();
  return kConsumed;
}

std::vector<KeyRow> MainScreenKeyRows() {
  const KeyContext start = MainScreenContext();
  std::vector<KeyRow> rows;
  for (KeyContext context = start; context != KeyContext::End; context = TableOf(context).next) {
    for (const KeyRow& row : TableOf(context).rows) {
      if (row.key == kAnyKey || FindAction(KeyContext::GlobalKeys, row.key, Tap) != nullptr) {
        continue;
      }
      if (FindAction(start, row.key, row.kind) == &row.action) rows.push_back(row);
    }
  }
  return rows;
}

std::vector<KeyRow> GlobalKeyRows() {
  return {std::begin(kGlobalKeyRows), std::end(kGlobalKeyRows)};
}

void SetSkinButton(SkinButton button, ButtonLook look) {
  auto value = static_cast<std::uint16_t>(look);
  switch (button) {
    case SkinButton::None:
      break;
    case SkinButton::Status:
      ui.Stat_keypressed = value;
      break;
    case SkinButton::Mode:
      ui.Mode_keypressed = value;
      break;
    case SkinButton::Next:
      ui.N_keypressed = value;
      break;
    case SkinButton::Previous:
      ui.P_keypressed = value;
      break;
  }
}

}  // namespace player
