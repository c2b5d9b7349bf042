// The test phone: a fixture that boots the platform headless on the virtual clock with null
// audio and a temporary data root (drive 0 mapped, removed afterwards), and brings the platform,
// the player and the skin editor back to their start state around every test.
//
//   class MyTest : public TestPhone {};
//   TEST_F(MyTest, PlaysFirstLine) {
//     FillDriveZero();                       // the default skin, key map, languages, demo tracks
//     StartPlayer("0:\\Sounds\\Playlist.m3u");
//     Press(fw::KEY_0 + 5);
//     Wait(1500ms);
//     EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
//   }
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "editor/entry.h"
#include "platform/host_api.h"
#include "player/entry.h"
#include "player/player.h"

class TestPhone : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The temporary data root; drive N is Root()/N.
  const std::string& Root() const { return root_; }
  // Makes Root()/N and maps drive N to it (drive 0 is mapped from the start). Returns the folder.
  std::string MapDrive(int drive);
  // Fills drive 0 as the first run does: skin, language packs, key map, the editor's marker,
  // Playlists and etc folders, demo tracks. Existing files are kept.
  void FillDriveZero();

  // Starts the player (and the editor) as the host does, then lets start-up finish.
  void StartPlayer(const char* parameter = nullptr);
  void StartEditor(const char* parameter);
  bool PlayerRunning() const;
  bool EditorRunning() const;

  // Keys, each followed by running the loop until idle. Press is a press and a release at the
  // same tick; Hold keeps the key down for `time` of virtual time (one long press after 600 ms).
  void Press(int key);
  template <class Rep, class Period>
  void Hold(int key, std::chrono::duration<Rep, Period> time) {
    KeyDown(key);
    Wait(time);
    KeyUp(key);
  }
  void KeyDown(int key);
  void KeyUp(int key);
  // Lets `time` of virtual time pass, rounded to whole ticks (Wait(1500ms), Wait(fw::Ticks{3})):
  // timers fire in order, tracks play and end.
  template <class Rep, class Period>
  void Wait(std::chrono::duration<Rep, Period> time) {
    fw::host::Advance(time);
  }
  void RunUntilIdle();

  // Files by phone path ("0:\\ZBin\\etc\\Cadenzo.bcfg"); WriteFile makes the folders.
  void WriteFile(const std::string& phonePath, const std::string& bytes);
  std::string ReadFile(const std::string& phonePath);  // empty when missing
  bool FileExists(const std::string& phonePath);
  std::string HostPath(const std::string& phonePath);

  // What the phone shows: the popups and questions since start (UTF-8, oldest first), and the
  // state document's "top" ("player", "splash", "menu", "question", ...).
  std::vector<std::string> Popups();
  std::string TopKind();

 private:
  std::string root_;
};
