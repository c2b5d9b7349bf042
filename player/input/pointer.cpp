// The pointer (the desktop's mouse) and the desktop's media keys on the player.
//
// The mouse never does what the keys cannot: every click runs one of the player's own key
// actions (for the right button: what the left soft key does), so the key lock and the
// playlist-edit mode hold for it as they hold for the keys. On the main screen a click on the
// previous / status / next image is the previous-track / play-pause / next-track action, on the
// play-mode image the mode switch; a click or a drag on the volume scale steps the volume to the
// step under the pointer; a click on the progress bar moves the playing track there (what
// winding does, in one go); a click on a row moves the cursor there, a double click then plays it;
// the wheel moves the cursor (over the volume scale: the volume). In the file manager a click
// moves its cursor, a double click is enter on it, the wheel moves it and the right button is the
// left soft key (back to the player). The "_down" pictures of the buttons show while the button is
// held, as for the keys.
#include <algorithm>
#include <cstdlib>

#include "player/dialogs/file_manager.h"
#include "player/entry.h"
#include "player/player.h"
#include "player/program.h"
#include "player/screen/hit_areas.h"

namespace player {

namespace {

// Runs one of the player's actions for the mouse (which the key lock holds back) or the media keys.
void RunAction(Action action, ActionSource source = ActionSource::Mouse) {
  RequestAction(action, source);
  fw::RequestRedraw();
}

// The cursor of the current playlist onto `line` by one-line moves, as the up and down keys move
// it (never more lines than the view shows).
void MoveCursorTo(int line) {
  const int list = Program().playlists.Current();
  if (line < 1 || line > Program().playlists.LineCount(list)) return;
  while (Program().playlists.Cursor(list) < line) {
    const int before = Program().playlists.Cursor(list);
    RunAction(Action::CursorDown);
    if (Program().playlists.Cursor(list) == before) break;
  }
  while (Program().playlists.Cursor(list) > line) {
    const int before = Program().playlists.Cursor(list);
    RunAction(Action::CursorUp);
    if (Program().playlists.Cursor(list) == before) break;
  }
}

// The wheel on the playlist: one line a notch, stopping at the ends (the keys wrap; a wheel that
// wraps would jump from the last line to the first).
void WheelCursor(int steps) {
  const int list = Program().playlists.Current();
  if (Program().playlists.LineCount(list) <= 0) return;
  const int target =
      std::clamp(Program().playlists.Cursor(list) - steps, 1, Program().playlists.LineCount(list));
  MoveCursorTo(target);
}

// The player's action of each of the desktop's media keys.
struct MediaKeyAction {
  MediaKey key;
  Action action;
};

constexpr MediaKeyAction kMediaKeyActions[] = {
    {MediaKey::PlayPause, Action::TogglePlayback}, {MediaKey::Stop, Action::StopPlayback},
    {MediaKey::Next, Action::NextTrack},           {MediaKey::Previous, Action::PreviousTrack},
    {MediaKey::Mute, Action::ToggleMute},          {MediaKey::VolumeUp, Action::VolumeUp},
    {MediaKey::VolumeDown, Action::VolumeDown},
};

void LeftPress(const fw::PointerEvent& event, bool doubleClick) {
  const HitArea area = AreaAt(event.x, event.y);
  if (Program().input.InEditMode()) {
    // Edit mode has only the cursor keys of these: rows move the cursor unless a line is moving.
    if (area == HitArea::PlaylistRow && !Program().input.MovingLines()) {
      const int list = Program().playlists.Current();
      MoveCursorTo(ListLineAt(Program().playlists.Cursor(list), Program().playlists.LineCount(list),
                              event.y));
    }
    return;
  }
  switch (area) {
    case HitArea::Previous:
      RunAction(Action::PreviousTrack);
      break;
    case HitArea::Status:
      RunAction(Action::TogglePlayback);  // its button shows pressed until the release
      break;
    case HitArea::Next:
      RunAction(Action::NextTrack);
      break;
    case HitArea::PlayMode:
      RunAction(Action::StepPlayMode);
      break;
    case HitArea::Progress:
      if (const int ms = ProgressMillisecondsAt(event.x); ms >= 0) Program().playback.SeekTo(ms);
      break;
    case HitArea::Volume:
      StepVolumeTo(VolumeStepAt(event.x, event.y), ActionSource::Mouse);
      break;
    case HitArea::PlaylistRow: {
      const int list = Program().playlists.Current();
      const int line = ListLineAt(Program().playlists.Cursor(list),
                                  Program().playlists.LineCount(list), event.y);
      if (line == 0) break;
      MoveCursorTo(line);
      if (doubleClick) RunAction(Action::PlayTrackUnderCursor);
      break;
    }
    case HitArea::None:
      break;
  }
}

}  // namespace

int OnPointer(fw::Gui*, const fw::PointerEvent* event) {
  if (event == nullptr || Program().process.QuitRequested() || !Program().screen.Images().Ready())
    return 0;
  Program().messages.NoteUserActivity();
  if (event->button == fw::PointerButton::Right && event->action == fw::PointerAction::Press) {
    // What the left soft key's press and release do: the key lock, edit mode and the key map
    // decide.
    RunAction(MainScreenActionFor(fw::LEFT_SOFT, PressKind::Press));
    RunAction(MainScreenActionFor(fw::LEFT_SOFT, PressKind::Release));
    return Program().process.QuitRequested() ? 1 : 0;
  }
  const Input& input = Program().input;
  if (input.KeysLocked()) return 0;
  switch (event->action) {
    case fw::PointerAction::Press:
    case fw::PointerAction::DoubleClick:
      if (event->button == fw::PointerButton::Left) {
        LeftPress(*event, event->action == fw::PointerAction::DoubleClick);
      }
      break;
    case fw::PointerAction::Drag:
      if (event->button == fw::PointerButton::Left && !input.InEditMode() &&
          AreaBox(HitArea::Volume).Contains(event->x, event->y)) {
        StepVolumeTo(VolumeStepAt(event->x, event->y), ActionSource::Mouse);
      }
      break;
    case fw::PointerAction::Release:
      // The skin's buttons back up once the mouse button that pressed them is let go.
      Program().input.PutButtonsUp();
      break;
    case fw::PointerAction::Wheel:
      if (!input.InEditMode() && AreaBox(HitArea::Volume).Contains(event->x, event->y)) {
        for (int i = std::abs(event->wheelSteps); i > 0; --i) {
          RunAction(event->wheelSteps > 0 ? Action::VolumeUp : Action::VolumeDown);
        }
      } else if (!input.InEditMode() || !input.MovingLines()) {
        WheelCursor(event->wheelSteps);
      }
      break;
  }
  fw::RequestRedraw();
  return 0;
}

int OnFileManagerPointer(fw::Gui*, const fw::PointerEvent* event) {
  if (event == nullptr) return 0;
  FileManager& fileManager = Program().fileManager;
  if (event->action == fw::PointerAction::Press && event->button == fw::PointerButton::Right) {
    return fileManager.Perform(FileManagerAction::Close) ? 1 : 0;
  }
  if (event->action == fw::PointerAction::Wheel) {
    if (fileManager.EntryCount() == 0) return 0;
    fileManager.ChooseRow(
        std::clamp(fileManager.Cursor() - event->wheelSteps, 1, fileManager.EntryCount()));
    fw::RedrawScreen();
    return 0;
  }
  if (event->button != fw::PointerButton::Left ||
      (event->action != fw::PointerAction::Press &&
       event->action != fw::PointerAction::DoubleClick)) {
    return 0;
  }
  const int line = ListLineAt(fileManager.Cursor(), fileManager.EntryCount(), event->y);
  if (line == 0 || event->x < Program().screen.Skin().Coord(SkinCoord::PlaylistX)) return 0;
  fileManager.ChooseRow(line);
  if (event->action == fw::PointerAction::DoubleClick) {
    fileManager.Perform(FileManagerAction::Open);
  }
  fw::RedrawScreen();
  return 0;
}

void PressMediaKey(MediaKey key) {
  if (!Program().process.Running() || !Program().screen.Images().Ready()) return;
  for (const MediaKeyAction& row : kMediaKeyActions) {
    if (row.key == key) RunAction(row.action, ActionSource::MediaKeys);
  }
  // A media key has no release that the main screen sees: its button shows up again at once.
  Program().input.PutButtonsUp();
}

bool AddDroppedPath(const char* phonePath) {
  if (!Program().process.Running() || phonePath == nullptr || Program().input.KeysLocked())
    return false;
  const int list = Program().playlists.Current();
  const int before = Program().playlists.LineCount(list);
  AddToCurrentPlaylist(phonePath);
  fw::RequestRedraw();
  return Program().playlists.LineCount(list) != before;
}

}  // namespace player
