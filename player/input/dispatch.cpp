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
#include <optional>
#include <span>
#include <vector>

#include "platform/key_table.h"
#include "player/input/actions.h"
#include "player/player.h"
#include "player/program.h"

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
      return {Program().input.KeyMapRows(), KeyContext::End};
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
  const Input& input = Program().input;
  if (input.KeysLocked()) return KeyContext::KeyLock;
  if (!input.InEditMode()) return KeyContext::Normal;
  return input.MovingLines() ? KeyContext::Moving : KeyContext::Edit;
}

// The skin buttons the actions of the global keys draw pressed while their key is held.
struct ButtonOfAction {
  Action action;
  SkinButton button;
};

constexpr ButtonOfAction kButtonsOfActions[] = {
    {Action::NextTrack, SkinButton::Next},
    {Action::PreviousTrack, SkinButton::Previous},
    {Action::TogglePlayback, SkinButton::Status},
};

SkinButton ButtonPressedBy(Action action) {
  for (const ButtonOfAction& row : kButtonsOfActions) {
    if (row.action == action) return row.button;
  }
  return SkinButton::None;
}

// The press kinds of the key events of a screen's key method.
struct PressKindOfKeyPress {
  fw::KeyPress press;
  PressKind kind;
};

constexpr PressKindOfKeyPress kPressKinds[] = {
    {fw::KeyPress::Press, Press},
    {fw::KeyPress::Long, Long},
    {fw::KeyPress::Release, Release},
};

// The press kind of a key event (KEY_DOWN, LONG_PRESS, KEY_UP); other events (the soft-key
// commands of menus) are no key's.
std::optional<PressKind> PressKindOfEvent(int event) {
  const std::optional<fw::KeyPress> press = fw::KeyPressOf(event);
  if (!press) return std::nullopt;
  for (const PressKindOfKeyPress& row : kPressKinds) {
    if (row.press == *press) return row.kind;
  }
  return std::nullopt;
}

}  // namespace

Action MainScreenActionFor(int key, PressKind kind) {
  return ActionFor(MainScreenContext(), key, kind);
}

int OnKey(fw::Gui* /*gui*/, fw::GuiMessage* message) {
  Program().messages.NoteUserActivity();
  if (Program().process.QuitRequested()) return 1;
  if (message == nullptr) return 0;
  const std::optional<PressKind> kind = PressKindOfEvent(message->kind);
  if (!kind) return 0;
  const bool locked = Program().input.KeysLocked();
  RequestAction(MainScreenActionFor(message->key, *kind), ActionSource::Keypad);
  if (!locked) fw::RequestRedraw();
  return 0;
}

int GlobalKeyHook(int key, int event) {
  Program().messages.NoteUserActivity();
  const std::optional<PressKind> kind = PressKindOfEvent(event);
  if (!kind || FindAction(KeyContext::GlobalKeys, key, Tap) == nullptr) {
    return fw::KEY_HOOK_PASS_ON;
  }
  // The press itself does nothing yet: whether it is a tap or a hold shows later.
  if (*kind == Press) return fw::KEY_HOOK_CONSUMED;
  Input& input = Program().input;
  const Action held = ActionFor(KeyContext::GlobalKeys, key, Long);
  if (*kind == Long) {
    if (!input.GlobalKeyHoldActed()) {
      RequestAction(held, ActionSource::GlobalKeys);
      input.NoteGlobalKeyHoldActed(true);
    }
    input.SetButtonLook(ButtonPressedBy(held), ButtonLook::Pressed);
  } else if (!input.GlobalKeyHoldActed()) {
    const Action tap = ActionFor(KeyContext::GlobalKeys, key, Tap);
    RequestAction(tap, ActionSource::GlobalKeys);
    // The tap's action ran at the release: what it pressed goes back up at once.
    input.SetButtonLook(ButtonPressedBy(tap), ButtonLook::Up);
    input.SetButtonLook(ButtonPressedBy(held), ButtonLook::Up);
  } else {
    input.NoteGlobalKeyHoldActed(false);
    input.SetButtonLook(ButtonPressedBy(held), ButtonLook::Up);
  }
  fw::RequestRedraw();
  return fw::KEY_HOOK_CONSUMED;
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

}  // namespace player
