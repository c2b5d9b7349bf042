// Carrying out actions. Most actions are one call into the part that owns what changes (the
// playlists, playback, the cursor); the rest change the input part's state (input.h): the key
// lock, the playlist-edit mode with its moving and copying sub-modes, and which skin buttons are
// drawn pressed.
#include "player/input/actions.h"

#include "player/core/lang.h"
#include "player/core/process.h"
#include "player/dialogs/skins_list.h"
#include "player/library/library_screen.h"
#include "player/listening/listening.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

// Ends both kinds of hold a held key can start, winding and the running cursor. StopHolds and
// ReleaseButtons both come here.
void StopHolds() {
  Program().playback.StopWinding();
  Program().screen.Animations().StopFastScroll();
}

// The notice shows only while the configuration has popups on. Otherwise the action does its work
// silently.
void ShowPopup(TextId text) {
  if (Program().config.ShowPopups()) fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(text));
}

}  // namespace

// The key lock is not checked here; RequestAction does that. Buttons drawn pressed here stay
// pressed until ReleaseButtons puts them up at a key's release, or GlobalKeyHook does for the
// global keys.
void PerformAction(Action action) {
  switch (action) {
    case Action::None:
      break;
    case Action::MainMenu:
      Program().menus.ShowMain();
      break;
    case Action::Exit:
      DoExit();
      break;
    case Action::LoadDefaultPlaylists:
      LoadDefaultPlaylist(Program().playlists.Current());
      break;
    case Action::PlayTrackUnderCursor:
      Program().playback.PlayCursorLine();
      break;
    case Action::CursorUp:
      Program().screen.Animations().MoveCursorUp();
      break;
    case Action::CursorDown:
      Program().screen.Animations().MoveCursorDown();
      break;
    case Action::CursorUpSix:
      Program().screen.Animations().MoveCursorUpSix();
      break;
    case Action::CursorDownSix:
      Program().screen.Animations().MoveCursorDownSix();
      break;
    case Action::NextPlaylist:
      NextPlaylist();
      break;
    case Action::PreviousPlaylist:
      PreviousPlaylist();
      break;
    case Action::VolumeUp:
      Program().playback.VolumeUp();
      break;
    case Action::VolumeDown:
      Program().playback.VolumeDown();
      break;
    case Action::ToggleMute:
      Program().playback.ToggleMute();
      break;
    case Action::TogglePlayback:
      Program().playback.TogglePlayback();
      break;
    case Action::StopPlayback:
      Program().playback.StopAll();
      break;
    case Action::NextTrack:
      // The Next button is drawn pressed before the track changes. The next release, through
      // kNormalRows' any-key row, puts it back up.
      Program().input.SetButtonLook(SkinButton::Next, ButtonLook::Pressed);
      Program().playback.NextInPlayMode();
      break;
    case Action::PreviousTrack:
      Program().input.SetButtonLook(SkinButton::Previous, ButtonLook::Pressed);
      Program().playback.Previous();
      break;
    case Action::StepPlayMode:
      Program().playback.StepPlayModeOn();
      Program().input.SetButtonLook(SkinButton::Mode, ButtonLook::Pressed);
      break;
    case Action::FileManager:
      Program().fileManager.Show();
      break;
    case Action::QueueNextPlayed:
      QueueCursorLine();
      break;
    case Action::ClearPlaylist:
      CleanPlaylist(Program().playlists.Current());
      break;
    case Action::WindToEnd:
      Program().playback.StartWindingToEnd();
      break;
    case Action::WindToBegin:
      Program().playback.StartWindingToStart();
      break;
    case Action::SavePlaylist:
      SaveCurrentPlaylist();
      break;
    case Action::StepSleepTimer:
      Program().listening.StepSleep();
      break;
    case Action::ShowHelp:
      ShowKeyHelp();
      break;
    case Action::SkinsList:
      Program().skinsList.Show();
      break;
    case Action::Library:
      Program().library.Screen().Open(library::LibraryEntry::Menu);
      break;
    case Action::Search:
      Program().library.Screen().Open(library::LibraryEntry::Search);
      break;
    case Action::StepSpeed:
      Program().listening.StepSpeed();
      break;
    case Action::AddBookmark:
      Program().listening.BookmarkHere();
      break;
    case Action::BookmarksList:
      Program().listening.Places().ShowBookmarksList();
      break;
    case Action::UnknownKeyMapAction:
      ShowPopup(TextId::UnknownKeyAction);
      break;
    case Action::LockKeys:
      // The platform's keypad lock comes first. The Mode button goes back up because the press of
      // "#" that began this hold drew it pressed through StepPlayMode, and no release will reach
      // ReleaseButtons while the lock's context chains nowhere.
      fw::KeypadLock();
      Program().input.SetButtonLook(SkinButton::Mode, ButtonLook::Up);
      ShowPopup(TextId::KeypadLocked);
      Program().input.LockKeys();
      // The hold began with a press of "#", which steps the play mode on; the lock keeps the mode
      // the user had.
      Program().playback.StepPlayModeBack();
      break;
    case Action::UnlockKeys:
      fw::KeypadUnlock();
      Program().input.UnlockKeys();
      ShowPopup(TextId::KeypadUnlocked);
      // OnKey reads the lock before it runs the action and skips its redraw when the keys were
      // locked. The unlock must therefore ask for the redraw itself, or the screen would stay as
      // it was.
      fw::RequestRedraw();
      break;
    case Action::EnterEditMode:
      Program().input.EnterEditMode();
      // The hold began with a press of "*", which toggles the mute; edit mode keeps the volume.
      Program().playback.ToggleMute();
      break;
    case Action::LeaveEditMode:
      Program().input.LeaveEditMode();
      break;
    case Action::ToggleMoving:
      Program().input.ToggleMoving();
      break;
    case Action::StartCopying:
      Program().input.StartCopying();
      break;
    case Action::DeleteLine:
      player::DeleteLine();
      break;
    case Action::MoveLineUp:
      player::MoveLineUp();
      break;
    case Action::MoveLineDown:
      player::MoveLineDown();
      break;
    case Action::MoveLineToPrevious:
      MoveLineLeft();
      break;
    case Action::MoveLineToNext:
      MoveLineRight();
      break;
    case Action::CursorUpFast:
      Program().screen.Animations().FastScrollUp();
      break;
    case Action::CursorDownFast:
      Program().screen.Animations().FastScrollDown();
      break;
    case Action::StopHolds:
      StopHolds();
      break;
    case Action::ReleaseButtons:
      // Any release ends the holds as well. For example, releasing a key other than the one
      // winding still stops the winding.
      StopHolds();
      Program().input.PutButtonsUp();
      break;
  }
}

// Only the keypad and the mouse are held back by the lock. The global keys, media keys and remote
// pass through it. For example, while locked, a click mapped to VolumeUp returns false, but the
// volume key's tap still raises the volume.
bool RequestAction(Action action, ActionSource source) {
  bool lockable = source == ActionSource::Keypad || source == ActionSource::Mouse;
  if (lockable && Program().input.KeysLocked() && action != Action::UnlockKeys) return false;
  // The desktop's controls play a stopped track again; the keypad keeps its own rule.
  bool fromDesktop = source == ActionSource::MediaKeys || source == ActionSource::Remote;
  // Media keys and the remote use the resuming toggle, so a stopped track plays again. The keypad
  // and the global play key go through PerformAction's plain TogglePlayback.
  if (fromDesktop && action == Action::TogglePlayback) {
    Program().playback.TogglePlaybackResumingStopped();
    return true;
  }
  PerformAction(action);
  return true;
}

// Volume changes are sent as single steps, so every step follows the same path as a key press,
// including the lock and its source. For example, from volume 3 to step 5 this sends two VolumeUp
// actions.
void StepVolumeTo(int step, ActionSource source) {
  const Playback& playback = Program().playback;
  // The loop runs until the volume equals `step`. The check after each request ends it early when
  // a request left the volume unchanged, at the end of the range or when the lock refused it.
  // Without that check, an unreachable step would loop forever.
  while (playback.Volume() != step) {
    const int before = playback.Volume();
    RequestAction(playback.Volume() < step ? Action::VolumeUp : Action::VolumeDown, source);
    if (playback.Volume() == before) break;
  }
}

}  // namespace player
