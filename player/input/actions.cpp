// Carrying out actions. Most actions are one call into the part that owns what changes (the
// playlist store, playback, the cursor); the rest change the input state kept here: the key lock,
// the playlist-edit mode with its moving and copying sub-modes, and which skin buttons are drawn
// pressed.
#include "player/input/actions.h"

#include "player/dialogs/skins_list.h"
#include "player/library/library_screen.h"
#include "player/listening/listening.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

UiFlags ui;

namespace {

void StopHolds() {
  Program().playback.StopWinding();
  StopFastScroll();
}

void ShowPopup(TextId text) {
  if (SHOW_POPUP != 0) fw::ShowMessage(fw::MESSAGE_NOTICE, lgp(text));
}

}  // namespace

void PerformAction(Action action) {
  switch (action) {
    case Action::None:
      break;
    case Action::MainMenu:
      ShowMainMenu();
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
      CursorUp();
      break;
    case Action::CursorDown:
      CursorDown();
      break;
    case Action::CursorUpSix:
      CursorUpSix();
      break;
    case Action::CursorDownSix:
      CursorDownSix();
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
      ui.N_keypressed = 1;
      Program().playback.NextInPlayMode();
      break;
    case Action::PreviousTrack:
      ui.P_keypressed = 1;
      Program().playback.Previous();
      break;
    case Action::StepPlayMode:
      Program().playback.StepPlayModeOn();
      ui.Mode_keypressed = 1;
      break;
    case Action::FileManager:
      ShowFM();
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
      ListeningPart().StepSleep();
      break;
    case Action::ShowHelp:
      ShowKeyHelp();
      break;
    case Action::SkinsList:
      ShowSkinsList();
      break;
    case Action::Library:
      library::OpenLibraryScreen(library::LibraryEntry::Menu);
      break;
    case Action::Search:
      library::OpenLibraryScreen(library::LibraryEntry::Search);
      break;
    case Action::StepSpeed:
      ListeningPart().StepSpeed();
      break;
    case Action::AddBookmark:
      ListeningPart().BookmarkHere();
      break;
    case Action::BookmarksList:
      ListeningPart().Places().ShowBookmarksList();
      break;
    case Action::UnknownKeyMapAction:
      ShowPopup(TextId::UnknownKeyAction);
      break;
    case Action::LockKeys:
      fw::KeypadLock();
      ui.Mode_keypressed = 0;
      ShowPopup(TextId::KeypadLocked);
      ui.KeyLock = 1;
      // The hold began with a press of "#", which steps the play mode on; the lock keeps the mode
      // the user had.
      Program().playback.StepPlayModeBack();
      break;
    case Action::UnlockKeys:
      fw::KeypadUnlock();
      ui.KeyLock = 0;
      ShowPopup(TextId::KeypadUnlocked);
      fw::RequestRedraw();
      break;
    case Action::EnterEditMode:
      ui.EditPL = 1;
      // The hold began with a press of "*", which toggles the mute; edit mode keeps the volume.
      Program().playback.ToggleMute();
      break;
    case Action::LeaveEditMode:
      ui.EditPL = 0;
      break;
    case Action::ToggleMoving:
      ui.move = ui.move == 0 ? 1 : 0;
      break;
    case Action::StartCopying:
      ui.move = 1;
      ui.copy = 1;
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
      FastScrollUp();
      break;
    case Action::CursorDownFast:
      FastScrollDown();
      break;
    case Action::StopHolds:
      StopHolds();
      break;
    case Action::ReleaseButtons:
      StopHolds();
      PerformAction(Action::ButtonsUp);
      break;
    case Action::ButtonsUp:
      ui.Stat_keypressed = 0;
      ui.P_keypressed = 0;
      ui.N_keypressed = 0;
      ui.Mode_keypressed = 0;
      break;
  }
}

bool RequestAction(Action action, ActionSource source) {
  bool lockable = source == ActionSource::Keypad || source == ActionSource::Mouse;
  if (lockable && KeysLocked() && action != Action::UnlockKeys) return false;
  // The desktop's controls play a stopped track again; the keypad keeps its own rule.
  bool fromDesktop = source == ActionSource::MediaKeys || source == ActionSource::Remote;
  if (fromDesktop && action == Action::TogglePlayback) {
    Program().playback.TogglePlaybackResumingStopped();
    return true;
  }
  PerformAction(action);
  return true;
}

void StepVolumeTo(int step, ActionSource source) {
  const Playback& playback = Program().playback;
  while (playback.Volume() != step) {
    const int before = playback.Volume();
    RequestAction(playback.Volume() < step ? Action::VolumeUp : Action::VolumeDown, source);
    if (playback.Volume() == before) break;
  }
}

bool KeysLocked() {
  return ui.KeyLock != 0;
}

bool InEditMode() {
  return ui.EditPL != 0;
}

void ToggleEditMode() {
  ui.EditPL = ui.EditPL == 0 ? 1 : 0;
}

bool MovingLines() {
  return ui.move != 0;
}

bool CopyingLine() {
  return ui.copy != 0;
}

void EndCopying() {
  ui.copy = 0;
}

}  // namespace player
