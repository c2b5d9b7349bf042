// Key dispatch. OnKey is the main screen's key method and knows three states: key lock (only a long
// press of "#" unlocks), playlist-edit mode (fixed edit keys, the key map is not consulted) and
// normal (each press runs the key map). my_keyhook sees every key event of the phone while the
// player runs and gives the volume keys and the play key player functions everywhere: a short press
// acts at its release, a hold changes the track once at its long press. The UI flags set here are
// what the main screen draws (pressed buttons, key-lock image).
#include "player/player.h"

namespace player {

UiFlags ui;

namespace {

void StopHolds() {
  StopRewind();
  StopFastScroll();
}

void NormalKey(int kind, int key) {
  switch (kind) {
    case fw::KEY_UP:
      StopHolds();
      ui.Stat_keypressed = 0;
      ui.P_keypressed = 0;
      ui.N_keypressed = 0;
      ui.Mode_keypressed = 0;
      break;
    case fw::KEY_DOWN:
      DoKey(key);
      break;
    case fw::LONG_PRESS:
      switch (key) {
        case fw::KEY_HASH:
          fw::KeypadLock();
          ui.Mode_keypressed = 0;
          if (SHOW_POPUP != 0) fw::ShowMessage(1, lgp(TextId::KeypadLocked));
          ui.KeyLock = 1;
          sequence.playmode = sequence.playmode == 0 ? 3 : sequence.playmode - 1;
          break;
        case fw::KEY_STAR:
          ui.EditPL = 1;
          ToggleVolume();
          break;
        case '2':
          CursorUpSix();
          break;
        case '8':
          CursorDownSix();
          break;
        case fw::UP_BUTTON:
          FastScrollUp();
          break;
        case fw::DOWN_BUTTON:
          FastScrollDown();
          break;
        case fw::LEFT_BUTTON:
          PreviousPlaylist();
          break;
        case fw::RIGHT_BUTTON:
          NextPlaylist();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void EditKeyPress(int key, bool moving) {
  switch (key) {
    case fw::LEFT_SOFT:
      ShowMainMenu();
      break;
    case fw::RIGHT_SOFT:
    case fw::RED_BUTTON:
      DoExit();
      break;
    case fw::GREEN_BUTTON:
      LoadDefPlaylist();
      break;
    case fw::ENTER_BUTTON:
      ui.move = ui.move == 0 ? 1 : 0;
      break;
    case fw::KEY_STAR:
      ui.EditPL = 0;
      break;
    case fw::KEY_0:
      DeleteLine();
      break;
    case '2':
      if (!moving) CursorUpSix();
      break;
    case '5':
      ui.move = 1;
      ui.copy = 1;
      break;
    case '8':
      if (!moving) CursorDownSix();
      break;
    case fw::UP_BUTTON:
      if (moving) {
        MoveLineUp();
      } else {
        CursorUp();
      }
      break;
    case fw::DOWN_BUTTON:
      if (moving) {
        MoveLineDown();
      } else {
        CursorDown();
      }
      break;
    case fw::LEFT_BUTTON:
      if (moving) {
        MoveLineLeft();
      } else {
        PreviousPlaylist();
      }
      break;
    case fw::RIGHT_BUTTON:
      if (moving) {
        MoveLineRight();
      } else {
        NextPlaylist();
      }
      break;
    default:
      break;
  }
}

void EditKey(int kind, int key) {
  bool moving = ui.move != 0;
  switch (kind) {
    case fw::KEY_UP:
      if ((key == fw::UP_BUTTON || key == fw::DOWN_BUTTON) && !moving) StopHolds();
      break;
    case fw::KEY_DOWN:
      EditKeyPress(key, moving);
      break;
    case fw::LONG_PRESS:
      switch (key) {
        case '2':
          CursorUpSix();
          break;
        case '8':
          CursorDownSix();
          break;
        case fw::UP_BUTTON:
          if (moving) {
            MoveLineUp();
          } else {
            FastScrollUp();
          }
          break;
        case fw::DOWN_BUTTON:
          if (moving) {
            MoveLineDown();
          } else {
            FastScrollDown();
          }
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void HookNextTrack() {
  if (sequence.playmode == 2) {
    RandomTrack();
  } else {
    NextTrack();
  }
}

}  // namespace

int OnKey(fw::Gui* /*gui*/, fw::GuiMessage* message) {
  if (fw::IsGuiOnTop(static_cast<int>(startup.MAINGUI_ID)) != 0) ipc.AutoExitCounter = 0;
  if (startup.Quit_Required != 0) return 1;
  if (message == nullptr) return 0;
  int kind = message->kind;
  int key = message->key;
  if (ui.KeyLock != 0) {
    if (kind == fw::LONG_PRESS && key == fw::KEY_HASH) {
      fw::KeypadUnlock();
      ui.KeyLock = 0;
      if (SHOW_POPUP != 0) fw::ShowMessage(1, lgp(TextId::KeypadUnlocked));
      fw::RequestRedraw();
    }
    return 0;
  }
  if (kind != fw::KEY_UP && kind != fw::KEY_DOWN && kind != fw::LONG_PRESS) return 0;
  if (ui.EditPL != 0) {
    EditKey(kind, key);
  } else {
    NormalKey(kind, key);
  }
  fw::RequestRedraw();
  return 0;
}

int my_keyhook(int key, int kind) {
  if (fw::IsGuiOnTop(static_cast<int>(startup.MAINGUI_ID)) != 0) ipc.AutoExitCounter = 0;
  if (key != fw::VOL_UP_BUTTON && key != fw::VOL_DOWN_BUTTON && key != fw::PLAY_BUTTON) return 0;
  switch (kind) {
    case fw::KEY_DOWN:
      return 2;
    case fw::LONG_PRESS:
      if (key == fw::VOL_DOWN_BUTTON) {
        if (ui.mode == 0) {
          PreviousTrack();
          ui.mode = 1;
        }
        ui.P_keypressed = 1;
      } else {
        if (ui.mode == 0) {
          HookNextTrack();
          ui.mode = 1;
        }
        ui.N_keypressed = 1;
      }
      break;
    case fw::KEY_UP:
      if (ui.mode == 0) {
        if (key == fw::VOL_UP_BUTTON) {
          VolumeUp();
        } else if (key == fw::VOL_DOWN_BUTTON) {
          VolumeDown();
        } else {
          TogglePlayback();
          ui.Stat_keypressed = 0;
        }
      } else {
        ui.mode = 0;
      }
      if (key == fw::VOL_DOWN_BUTTON) {
        ui.P_keypressed = 0;
      } else {
        ui.N_keypressed = 0;
      }
      break;
    default:
      return 0;
  }
  fw::RequestRedraw();
  return 2;
}

void NextTrackDown() {
  ui.N_keypressed = 1;
  HookNextTrack();
}

void PrevTrackDown() {
  ui.P_keypressed = 1;
  PreviousTrack();
}

void SwitchPlayModeDown() {
  sequence.playmode = sequence.playmode >= 3 ? 0 : sequence.playmode + 1;
  ui.Mode_keypressed = 1;
}

}  // namespace player
