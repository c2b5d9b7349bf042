// Key dispatch: the key lock, the playlist-edit mode, the normal state's long presses and the
// global key hook's short and long presses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/support/test_phone.h"

using player::Program;

namespace {

using namespace std::chrono_literals;

class Dispatch : public TestPhone {
 protected:
  // Builds a GUI message of the given kind and key and hands it to player::OnKey with a null first
  // argument, returning what OnKey returns: 0 for an ordinary key, 1 once a confirmed exit makes
  // every key close the screen.
  static int Key(int kind, int key) {
    fw::GuiMessage message;
    message.kind = static_cast<std::int16_t>(kind);
    message.key = key;
    return player::OnKey(nullptr, &message);
  }
  // A press, a long press and the release, as a held key gives them.
  static void Hold(int key) {
    Key(fw::KEY_DOWN, key);
    Key(fw::LONG_PRESS, key);
    Key(fw::KEY_UP, key);
  }
  static void Tap(int key) {
    Key(fw::KEY_DOWN, key);
    Key(fw::KEY_UP, key);
  }
  // Counts the popups in the host's history whose text equals `text` exactly, so a test can tell
  // one popup from two.
  static long Popups(const std::string& text) {
    auto all = fw::host::PopupHistory();
    return std::count(all.begin(), all.end(), text);
  }
  // Lines X, Y, Z in playlist 0 (current), the cursor on `cursor`.
  // The lines name files that exist (empty ones), so that playing them skips nothing.
  void Fill(int cursor) {
    // Each name gets a one-byte file on drive 0 and a playlist line "0:\X", "0:\Y" or "0:\Z", so
    // the lines are numbered 1 to 3 in that order.
    for (const char* name : {"X", "Y", "Z"}) {
      WriteFile(std::string("0:\\") + name, std::string(1, '\0'));
      std::string text = std::string("0:\\") + name;
      player::WideString* w = fw::WideAlloc(256);
      fw::Utf8ToWide(w, text.c_str(), 256);
      Program().playlists.Add(Program().playlists.Current(), w);
      fw::WideFree(w);
    }
    // The cursor is set only after all three lines exist, so Fill(2) puts it on Y.
    Program().playlists.SetCursor(0, cursor);
    Program().playlists.SetHoldsTracks(0, true);
  }
  // Drops the first three characters, the "0:\" prefix, leaving the bare name that the tests
  // compare.
  static std::string Line(int n) {
    return fw::Utf16ToUtf8(Program().playlists.Line(0, n)->text).substr(3);
  }
};

TEST_F(Dispatch, KeyLockEngagesAndReleasesOnHoldingHash) {
  Program().playback.SetPlayMode(player::PlayMode::RepeatAll);
  Hold('#');
  EXPECT_TRUE(Program().input.KeysLocked());
  EXPECT_EQ(player::PlaybackNow().playmode, 1);  // the press stepped it on, the hold back
  EXPECT_EQ(Program().input.LookOf(player::SkinButton::Mode), player::ButtonLook::Up);
  EXPECT_EQ(Popups("Keypad Lock"), 1);

  // With the lock on, taps of '#', '*' and '5' change nothing: the play mode stays 1, and the
  // volume stays 5, so '*' did not mute.
  Program().playback.SetVolume(5);
  Tap('#');
  Tap('*');
  Tap('5');
  EXPECT_TRUE(Program().input.KeysLocked());
  EXPECT_EQ(player::PlaybackNow().playmode, 1);
  EXPECT_EQ(player::PlaybackNow().volume, 5);

  // Holding '#' again unlocks without stepping the play mode.
  Hold('#');
  EXPECT_FALSE(Program().input.KeysLocked());
  EXPECT_EQ(Popups("Keypad Unlock"), 1);
  EXPECT_EQ(player::PlaybackNow().playmode, 1);
}

// A lone LONG_PRESS has no KEY_DOWN before it, so nothing steps the mode first; from play mode 0
// the lock leaves 3, and with showPopups at 0 no lock popup is shown.
TEST_F(Dispatch, KeyLockFromPlayModeZeroGoesBackToThree) {
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showPopups.value = 0; });
  Key(fw::LONG_PRESS, '#');  // a hold whose press went elsewhere
  EXPECT_TRUE(Program().input.KeysLocked());
  EXPECT_EQ(player::PlaybackNow().playmode, 3);
  EXPECT_EQ(Popups("Keypad Lock"), 0);
}

// Holding '*' enters edit mode without muting: the volume stays 7 and no volume is kept for an
// unmute; one tap of '*' then leaves edit mode.
TEST_F(Dispatch, HoldingStarEntersEditModeAndKeepsTheVolume) {
  Program().playback.SetVolume(7);
  Hold('*');
  EXPECT_TRUE(Program().input.InEditMode());
  EXPECT_EQ(player::PlaybackNow().volume, 7);
  EXPECT_EQ(Program().playback.VolumeBeforeMute(), 0);
  Tap('*');
  EXPECT_FALSE(Program().input.InEditMode());
  EXPECT_EQ(player::PlaybackNow().volume, 7);
}

// Even with '0' bound to StepPlayMode, in edit mode '0' removes the cursor line: from X, Y, Z with
// the cursor on 2, two lines remain with Z second, and the play mode stays 0.
TEST_F(Dispatch, EditModeKeysIgnoreTheKeyMap) {
  Fill(2);
  Program().input.BindKey('0', player::Action::StepPlayMode);
  Program().input.EnterEditMode();
  Tap('0');
  EXPECT_EQ(Program().playlists.LineCount(0), 2);
  EXPECT_EQ(Line(2), "Z");
  EXPECT_EQ(player::PlaybackNow().playmode, 0);
}

TEST_F(Dispatch, EditModeMovesLines) {
  Fill(2);
  Program().input.EnterEditMode();
  Tap(fw::ENTER_BUTTON);
  EXPECT_TRUE(Program().input.MovingLines());
  Tap(fw::UP_BUTTON);  // Y up
  EXPECT_EQ(Line(1), "Y");
  EXPECT_EQ(Program().playlists.Cursor(0), 1);
  Key(fw::KEY_DOWN, fw::DOWN_BUTTON);
  Key(fw::LONG_PRESS, fw::DOWN_BUTTON);  // a long press moves the line again
  Key(fw::KEY_UP, fw::DOWN_BUTTON);
  EXPECT_EQ(Line(3), "Y");
  EXPECT_EQ(Program().playlists.Cursor(0), 3);
  Tap(fw::ENTER_BUTTON);
  EXPECT_FALSE(Program().input.MovingLines());

  // "5" switches moving on with the copy flag: the next move duplicates.
  Tap('5');
  EXPECT_TRUE(Program().input.MovingLines());
  EXPECT_TRUE(Program().input.CopyingLine());
  Tap(fw::UP_BUTTON);
  EXPECT_EQ(Program().playlists.LineCount(0), 4);
  EXPECT_EQ(Line(3), "Y");
  EXPECT_EQ(Line(4), "Y");
  EXPECT_FALSE(Program().input.CopyingLine());

  // Leaving and coming back keeps the moving sub-mode.
  Tap('*');
  // Leaving edit mode does not clear the moving flag.
  EXPECT_FALSE(Program().input.InEditMode());
  EXPECT_TRUE(Program().input.MovingLines());
}

// Fill(1) puts the cursor on X; Right while moving takes X out of playlist 0 into playlist 1 as
// its only line and makes playlist 1 current.
TEST_F(Dispatch, EditModeRightMovesTheLineToTheNextPlaylist) {
  Fill(1);
  Program().input.EnterEditMode();
  Program().input.ToggleMoving();
  Tap(fw::RIGHT_BUTTON);
  EXPECT_EQ(Program().playlists.Current(), 1);
  EXPECT_EQ(Program().playlists.LineCount(1), 1);
  EXPECT_EQ(fw::Utf16ToUtf8(Program().playlists.Line(1, 1)->text), "0:\\X");
  EXPECT_EQ(Program().playlists.LineCount(0), 2);
}

// In edit mode the release of '6' leaves the looks as they were; after leaving, one release sets
// all four buttons to Up, the Winding look included.
TEST_F(Dispatch, ReleaseClearsThePressedButtonsInTheNormalStateOnly) {
  Program().input.SetButtonLook(player::SkinButton::Next, player::ButtonLook::Pressed);
  Program().input.SetButtonLook(player::SkinButton::Previous, player::ButtonLook::Winding);
  Program().input.SetButtonLook(player::SkinButton::Status, player::ButtonLook::Pressed);
  Program().input.SetButtonLook(player::SkinButton::Mode, player::ButtonLook::Pressed);
  Program().input.EnterEditMode();
  Key(fw::KEY_UP, '6');
  EXPECT_EQ(Program().input.LookOf(player::SkinButton::Next), player::ButtonLook::Pressed);
  Program().input.LeaveEditMode();
  Key(fw::KEY_UP, '6');
  for (auto button : {player::SkinButton::Next, player::SkinButton::Previous,
                      player::SkinButton::Status, player::SkinButton::Mode}) {
    EXPECT_EQ(Program().input.LookOf(button), player::ButtonLook::Up);
  }
}

// Before RequestQuit a press returns 0; after it, in the normal, locked and edit states alike,
// both a press and a release return 1, with Reset clearing the input state between rounds.
TEST_F(Dispatch, AfterConfirmedExitEveryKeyClosesTheScreen) {
  EXPECT_EQ(Key(fw::KEY_DOWN, '5'), 0);
  player::Program().process.RequestQuit();
  for (auto state : {0, 1, 2}) {
    Program().input.Reset();
    if (state == 1) Program().input.LockKeys();
    if (state == 2) Program().input.EnterEditMode();
    EXPECT_EQ(Key(fw::KEY_DOWN, '5'), 1);
    EXPECT_EQ(Key(fw::KEY_UP, fw::UP_BUTTON), 1);
  }
}

// From play mode 0 each step adds one up to 3, then wraps to 0.
TEST_F(Dispatch, SwitchModeCycles) {
  const int expected[] = {1, 2, 3, 0, 1};
  for (int want : expected) {
    player::PerformAction(player::Action::StepPlayMode);
    EXPECT_EQ(player::PlaybackNow().playmode, want);
  }
}

// The hook through the platform's key events: a short press acts at the release, a hold changes
// the track once, whatever the key lock.
class Hook : public Dispatch {
 protected:
  // Registers the hook so the host's KeyDown and KeyUp events pass through GlobalKeyHook.
  void SetUp() override {
    Dispatch::SetUp();
    fw::AddKeyHook(player::GlobalKeyHook);
  }
  // Keeps the key down for `time` on the host clock; RunUntilIdle after each event lets the queued
  // key work run before the next step.
  static void Press(int key, std::chrono::milliseconds time) {
    fw::host::KeyDown(key);
    fw::host::RunUntilIdle();
    fw::host::Advance(time);
    fw::host::KeyUp(key);
    fw::host::RunUntilIdle();
  }
};

// The volume is still 5 after the press and becomes 6 only at the release; two short presses of
// volume down then take 6 to 4.
TEST_F(Hook, ShortPressChangesTheVolumeAtTheRelease) {
  Program().playback.SetVolume(5);
  fw::host::KeyDown(fw::VOL_UP_BUTTON);
  fw::host::RunUntilIdle();
  EXPECT_EQ(player::PlaybackNow().volume, 5);
  fw::host::KeyUp(fw::VOL_UP_BUTTON);
  fw::host::RunUntilIdle();
  EXPECT_EQ(player::PlaybackNow().volume, 6);
  Press(fw::VOL_DOWN_BUTTON, 100ms);
  Press(fw::VOL_DOWN_BUTTON, 100ms);
  EXPECT_EQ(player::PlaybackNow().volume, 4);
}

TEST_F(Hook, HoldingSkipsOneTrackAndLeavesTheVolume) {
  Fill(1);
  Program().playlists.MarkPlayed(0, 1);
  Program().playback.SetVolume(5);
  Program().input.LockKeys();  // the hook does not look at the lock
  fw::host::KeyDown(fw::VOL_UP_BUTTON);
  fw::host::RunUntilIdle();
  fw::host::Advance(3s);
  EXPECT_EQ(Program().input.LookOf(player::SkinButton::Next), player::ButtonLook::Pressed);
  EXPECT_TRUE(Program().input.GlobalKeyHoldActed());
  fw::host::KeyUp(fw::VOL_UP_BUTTON);
  fw::host::RunUntilIdle();
  EXPECT_EQ(Program().playlists.PlayedLine(0), 2);
  EXPECT_EQ(player::PlaybackNow().volume, 5);
  EXPECT_EQ(Program().input.LookOf(player::SkinButton::Next), player::ButtonLook::Up);
  EXPECT_FALSE(Program().input.GlobalKeyHoldActed());

  Press(fw::VOL_DOWN_BUTTON, 2s);
  EXPECT_EQ(Program().playlists.PlayedLine(0), 1);
  EXPECT_EQ(player::PlaybackNow().volume, 5);
  EXPECT_EQ(Program().input.LookOf(player::SkinButton::Previous), player::ButtonLook::Up);
}

// The hook consumes KEY_DOWN of volume up and play, and passes on '5' and an event kind it does
// not know, such as 999, even on a key it handles.
TEST_F(Hook, OnlyItsThreeKeysAreConsumed) {
  EXPECT_EQ(player::GlobalKeyHook(fw::VOL_UP_BUTTON, fw::KEY_DOWN), fw::KEY_HOOK_CONSUMED);
  EXPECT_EQ(player::GlobalKeyHook(fw::PLAY_BUTTON, fw::KEY_DOWN), fw::KEY_HOOK_CONSUMED);
  EXPECT_EQ(player::GlobalKeyHook('5', fw::KEY_DOWN), fw::KEY_HOOK_PASS_ON);
  EXPECT_EQ(player::GlobalKeyHook('5', fw::LONG_PRESS), fw::KEY_HOOK_PASS_ON);
  EXPECT_EQ(player::GlobalKeyHook(fw::VOL_UP_BUTTON, 999), fw::KEY_HOOK_PASS_ON);
}

}  // namespace
