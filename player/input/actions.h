// What a user can ask of the player, whoever asks. Every request - a key of the keypad, the
// volume and play keys that work everywhere, a click on the skin, a media key of the desktop, a
// command of the remote control - ends as one Action, and PerformAction is the one place that
// carries an action out.
//
// Keys reach actions through tables of rows (key, press kind) -> action, one table per context
// (dispatch.cpp): the key lock, moving a line, playlist-edit mode, the normal screen and, under
// it, the key map, whose rows the key-map file (czkeys.cfg) rewrites (keymap.cpp). A context
// that has no row for a key hands the key on to the context it chains to; a row whose action is
// Action::None ends the search without doing anything.
//
// Sources other than the keypad call RequestAction with their source: the key lock applies to
// the keypad and the mouse, not to the volume and play keys or to remote commands.
#pragma once

#include <cstdint>

namespace player {

enum class Action : std::uint8_t {
  None,
  // The actions the key-map file can name, in the order of their names there (kActionNames).
  MainMenu,              // "mainmenu": the main menu
  Exit,                  // "exit": the exit question
  LoadDefaultPlaylists,  // "loaddefpl": the three default playlists again
  PlayTrackUnderCursor,  // "playtrack"
  CursorUp,              // "goup": the cursor one line up
  CursorDown,            // "godown"
  CursorUpSix,           // "go6up": the cursor six lines up
  CursorDownSix,         // "go6down"
  NextPlaylist,          // "nextpl": the next of the five playlists becomes current
  PreviousPlaylist,      // "prevpl"
  VolumeUp,              // "volup"
  VolumeDown,            // "voldown"
  ToggleMute,            // "togglevolume": silent, or back to the volume before
  TogglePlayback,        // "togglepb": play, pause or resume
  StopPlayback,          // "stopall"
  NextTrack,        // "nexttrack": the next track (a random one in random mode), next button down
  PreviousTrack,    // "prevtrack": the previous track, previous button down
  StepPlayMode,     // "switchmode": the next play mode, mode button down
  FileManager,      // "fm"
  QueueNextPlayed,  // "nextplayed": the line under the cursor plays next
  ClearPlaylist,    // "cleanpl"
  WindToEnd,        // "rewindtoend": wind forward while the key is held
  WindToBegin,      // "rewindtobegin": wind back while the key is held
  SavePlaylist,     // "savepl"
  StepSleepTimer,   // "sleep": the sleep timer's next time (off, 15 ... 120 minutes, off)
  ShowHelp,         // "help": the key help of the screen on top
  SkinsList,        // "skins": the list of installed skins
  Library,          // "library": the library screen
  Search,           // "search": the library's search
  StepSpeed,        // "speed": the next playing speed (1, 1.25, 1.5, 2, 0.75, 1 again)
  AddBookmark,      // "bookmark": bookmarks the played track where it is
  BookmarksList,    // "bookmarks": the list of bookmarks
  // What a key-map line binds when it names no known action: shows "Error_2!".
  UnknownKeyMapAction,

  // Fixed bindings of the contexts.
  LockKeys,            // engages the key lock and takes back the play-mode step of the press of "#"
  UnlockKeys,          // releases the key lock
  EnterEditMode,       // playlist-edit mode on; takes back the mute toggle of the press of "*"
  LeaveEditMode,       // playlist-edit mode off (the moving sub-mode is kept for next time)
  ToggleMoving,        // edit mode: arrows move the line instead of the cursor, or back
  StartCopying,        // edit mode: moving on, and the next move copies the line
  DeleteLine,          // edit mode: the line under the cursor goes
  MoveLineUp,          // moving: the line under the cursor one up (the first goes last)
  MoveLineDown,        // moving: one down (the last goes first)
  MoveLineToPrevious,  // moving: the line goes to the previous playlist
  MoveLineToNext,      // moving: the line goes to the next playlist
  CursorUpFast,        // the cursor runs up while the key is held
  CursorDownFast,      // the cursor runs down while the key is held
  StopHolds,           // ends winding and the running cursor
  ReleaseButtons,      // ends the holds and puts every pressed skin button back up
};

// When a row applies, seen from one key's life: press, perhaps a long press, release.
enum class PressKind : std::uint8_t {
  Press,    // at the press
  Long,     // at the long press of a held key (once per hold)
  Release,  // at every release
  Tap,      // at a release that had no long press before it (the global keys only)
};

// Who asks for an action.
enum class ActionSource : std::uint8_t {
  Keypad,      // the phone's keys on the main screen (the key tables)
  Mouse,       // a click on the skin
  GlobalKeys,  // the volume and play keys, which work on every screen
  MediaKeys,   // the desktop's media keys
  Remote,      // the remote control and the desktop's media commands
};

// Carries out one action, without looking at the key lock.
void PerformAction(Action action);

// Carries out an action for `source` unless the key lock holds it back: while the keys are
// locked, the keypad and the mouse get only Action::UnlockKeys through. True when it ran.
bool RequestAction(Action action, ActionSource source);

// Steps the volume to `step` by the volume-up and volume-down actions for `source`, as far as
// they go (the key lock may hold them back).
void StepVolumeTo(int step, ActionSource source);

}  // namespace player
