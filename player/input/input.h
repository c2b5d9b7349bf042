// Input: what the keys and the pointer find when they reach the player. It keeps the key map (what
// a press of each of the main screen's 23 keys does, as the key-map file left it), the key lock,
// the playlist-edit mode with its moving and copying sub-modes, whether a held volume or play key
// has acted, and how the skin's buttons look (up, pressed, or winding). Its operations only change
// this state; carrying out what a key asks for is PerformAction's (actions.h), and the way from a
// key event to an action is the key tables' (dispatch.cpp).
//
// The key map has one row per key of keyMapKeys, in its order, each the key's press; binding
// changes a row's action only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/platform.h"
#include "player/input/actions.h"

namespace player {

// One row of a context's key table: what a key does at one point of its life.
struct KeyRow {
  int key = 0;  // a fw::KeyCode
  PressKind kind = PressKind::Press;
  Action action = Action::None;
};

// The main screen's 23 keys of the key map, with their names in the key-map file and the actions
// they have when the file does not say otherwise.
constexpr int KEY_COUNT = 23;
struct KeyMapKey {
  fw::KeyCode code;
  const char* name;
  Action builtIn;
};
extern const KeyMapKey keyMapKeys[KEY_COUNT];

// The action names the key-map file knows.
constexpr int ACTION_NAME_COUNT = 33;
struct ActionName {
  const char* name;
  Action action;
};
extern const ActionName actionNames[ACTION_NAME_COUNT];

// The skin's buttons that a key or an action draws pressed, and how they look.
// The play-status (play / pause), play-mode, next-track and previous-track buttons; None: no
// button.
enum class SkinButton : std::uint8_t { Status, Mode, Next, Previous, None };
constexpr std::size_t kSkinButtonCount = static_cast<std::size_t>(SkinButton::None);
enum class ButtonLook : std::uint8_t {
  Up,
  Pressed,
  Winding,  // the next or previous button while the track winds
};

class Input {
 public:
  // The built-in key map; keys unlocked, edit mode off, every button up.
  Input();

  // ---- The key lock (the keypad and the mouse get only the unlock through) --------------------
  bool KeysLocked() const { return keysLocked_; }
  void LockKeys() { keysLocked_ = true; }
  void UnlockKeys() { keysLocked_ = false; }

  // ---- Playlist-edit mode ---------------------------------------------------------------------
  bool InEditMode() const { return editMode_; }
  void EnterEditMode() { editMode_ = true; }
  // Edit mode off; the moving sub-mode is kept for next time.
  void LeaveEditMode() { editMode_ = false; }
  void ToggleEditMode() { editMode_ = !editMode_; }
  // Edit mode moves lines with the arrows instead of the cursor.
  bool MovingLines() const { return moving_; }
  void ToggleMoving() { moving_ = !moving_; }
  // Moving on, and the next move copies the line.
  void StartCopying() {
    moving_ = true;
    copying_ = true;
  }
  // Whether the next move copies the line, and the end of that copy (the playlist editing calls
  // it once the copy is made).
  bool CopyingLine() const { return copying_; }
  void EndCopying() { copying_ = false; }

  // ---- The volume and play keys, which work on every screen -----------------------------------
  // Whether the hold of the key now down has run its action (the release then does nothing).
  bool GlobalKeyHoldActed() const { return globalKeyHoldActed_; }
  void NoteGlobalKeyHoldActed(bool acted) { globalKeyHoldActed_ = acted; }

  // ---- The skin's buttons ---------------------------------------------------------------------
  ButtonLook LookOf(SkinButton button) const;
  // Sets how `button` looks (nothing for SkinButton::None).
  void SetButtonLook(SkinButton button, ButtonLook look);
  // Every button back up.
  void PutButtonsUp() { buttonLooks_.fill(ButtonLook::Up); }

  // ---- The key map ----------------------------------------------------------------------------
  // The press row of each key of keyMapKeys, in its order.
  std::span<const KeyRow> KeyMapRows() const { return keyMapRows_; }
  // What a press of `key` does through the key map alone; Action::None for a key it has not.
  Action KeyMapActionOf(int key) const;
  // A press of `key` does `action` from now on (ignored for a key the key map has not).
  void BindKey(int key, Action action);

  // Everything back to the start state.
  void Reset() { *this = Input(); }

 private:
  std::array<KeyRow, KEY_COUNT> keyMapRows_;
  std::array<ButtonLook, kSkinButtonCount> buttonLooks_{};
  bool keysLocked_ = false;
  bool editMode_ = false;
  bool moving_ = false;
  bool copying_ = false;
  bool globalKeyHoldActed_ = false;
};

// The rows in force on the main screen now: along the chain of the context the input state
// picks, the first row of each key and press kind (the one a key finds), without the keys that
// work on every screen (GlobalKeyRows), which never reach the main screen.
std::vector<KeyRow> MainScreenKeyRows();
// The rows of the volume and play keys, which work on every screen.
std::vector<KeyRow> GlobalKeyRows();

// Reads the key-map file into the key map (while the settings say to load keys).
void LoadKeys();
// Calls perAssignment(name, value) for each "name=value" line of the file at path; names and
// values are cut at 255 characters. False (and "Czkeys error!" while popups are on) when the
// file cannot be opened.
bool ReadAssignments(const char* path, void (*perAssignment)(char* name, char* value));
// One key-map line: the key named `name` gets the action named `value` (either in any case).
void BindKeyFromFile(char* name, char* value);
// ASCII capitals of src into small letters in dst (which may be src), at most size - 1
// characters (no limit when size is negative), always terminated.
char* ToLowerAscii(const char* src, char* dst, int size);
// What a press of `key` does through the key map alone.
void RunKeyMapPress(int key);

// The main screen's key method.
int OnKey(fw::Gui* gui, fw::GuiMessage* message);
// What (key, kind) does on the main screen now: the key lock, edit mode and the key map decide.
Action MainScreenActionFor(int key, PressKind kind);
// The hook of every key event while the player runs: fw::KEY_HOOK_CONSUMED for the volume and
// play keys, else fw::KEY_HOOK_PASS_ON.
int GlobalKeyHook(int key, int event);
// The main screen's pointer method (the desktop's mouse): see input/pointer.cpp.
int OnPointer(fw::Gui* gui, const fw::PointerEvent* event);

}  // namespace player
