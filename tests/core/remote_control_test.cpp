// The requests of the "Control" peer beyond toggle/stop/next/previous, as the remote control and
// the desktop's media controls send them: each does what the matching key does.
#include <filesystem>

#include "platform/internal.h"
#include "player/input/actions.h"
#include "tests/core/core_phone.h"

namespace coretest {
namespace {

using player::playback;
using player::store;

class ControlRequests : public CorePhone {
 protected:
  void SetUp() override {
    CorePhone::SetUp();
    FillDriveZero();
    StartPlayer("0:\\Sounds\\Playlist.m3u");
  }
  void Command(const std::string& command) {
    ASSERT_EQ(fw::internal::ControlCommand(command), "ok") << command;
    RunUntilIdle();
  }
};

TEST_F(ControlRequests, PlayAndPauseOnlyEverGoOneWay) {
  Command("pause");
  EXPECT_EQ(playback.PlayingStatus, 0);  // nothing to pause
  Command("play");
  EXPECT_EQ(playback.PlayingStatus, 2);
  Command("play");
  EXPECT_EQ(playback.PlayingStatus, 2);  // play while playing does not pause
  Command("pause");
  EXPECT_EQ(playback.PlayingStatus, 1);
  Command("pause");
  EXPECT_EQ(playback.PlayingStatus, 1);
  Command("play");
  EXPECT_EQ(playback.PlayingStatus, 2);
}

TEST_F(ControlRequests, SeekMovesWithinTheTrackAndAPausedTrackStaysPaused) {
  Command("play");
  Wait(1.5);
  ASSERT_GT(playback.lengthSeconds, 8);
  Command("seek 5");
  EXPECT_EQ(playback.elapsedSeconds, 5);
  Wait(2.2);
  EXPECT_EQ(playback.elapsedSeconds, 7);  // the elapsed time goes on from there
  Command("seek -3.5");
  EXPECT_EQ(playback.elapsedSeconds, 3);
  Command("pause");
  Command("seek +2");
  EXPECT_EQ(playback.elapsedSeconds, 5);
  EXPECT_EQ(playback.PlayingStatus, 1);
  Wait(2);
  EXPECT_EQ(playback.elapsedSeconds, 5);  // still paused
  Command("seek 99999");
  EXPECT_EQ(playback.elapsedSeconds, playback.lengthSeconds);  // held at the end
  Command("seek -99999");
  EXPECT_EQ(playback.elapsedSeconds, 0);
}

TEST_F(ControlRequests, SeekWhileStoppedDoesNothing) {
  Command("seek 5");
  EXPECT_EQ(playback.PlayingStatus, 0);
  EXPECT_EQ(playback.elapsedSeconds, 0);
}

TEST_F(ControlRequests, VolumeIsSetOrSteppedWithinItsRangeAsTheVolumeKeysStepIt) {
  Command("volume 9");
  EXPECT_EQ(player::volume.SoundVolume, 9);
  Command("volume +9");
  EXPECT_EQ(player::volume.SoundVolume, fw::CONTROL_VOLUME_MAX);
  Command("volume -3");
  EXPECT_EQ(player::volume.SoundVolume, fw::CONTROL_VOLUME_MAX - 3);
  player::ToggleVolume();  // mute
  ASSERT_EQ(player::volume.SoundVolume, 0);
  Command("volume +1");  // from the muted level, as the volume-up key goes
  EXPECT_EQ(player::volume.SoundVolume, 1);
  Command("volume -14");
  EXPECT_EQ(player::volume.SoundVolume, 0);
}

// The remote is not the keypad: the key lock does not hold it back, and a request leaves no skin
// button drawn pressed (it has no release to put it back up).
TEST_F(ControlRequests, PassTheKeyLockAndLeaveTheButtonsUp) {
  player::RequestAction(player::Action::LockKeys, player::ActionSource::Keypad);
  ASSERT_TRUE(player::KeysLocked());
  Command("play");
  EXPECT_EQ(playback.PlayingStatus, 2);
  int line = store.PlayedTrack[store.PlayedPlaylist];
  Command("next");
  EXPECT_NE(store.PlayedTrack[store.PlayedPlaylist], line);
  Command("mode 3");
  EXPECT_EQ(player::sequence.playmode, 3);
  Command("volume 4");
  EXPECT_EQ(player::volume.SoundVolume, 4);
  EXPECT_EQ(player::ui.N_keypressed, 0);
  EXPECT_EQ(player::ui.Mode_keypressed, 0);
  EXPECT_TRUE(player::KeysLocked());
}

TEST_F(ControlRequests, ModeSetsThePlayMode) {
  for (int mode : {3, 2, 1, 0}) {
    Command("mode " + std::to_string(mode));
    EXPECT_EQ(player::sequence.playmode, mode);
  }
}

TEST_F(ControlRequests, OpenAddsAFolderAsATreeAndPlaysItsFirstLine) {
  std::string album = MapDrive(1) + "/Album";
  std::filesystem::create_directories(album + "/Disc 2");
  std::filesystem::copy_file(HostPath("0:\\Sounds\\Little Waltz.mp3"), album + "/a.mp3");
  std::filesystem::copy_file(HostPath("0:\\Sounds\\Morning Walk.mp3"), album + "/Disc 2/b.mp3");
  int before = store.LineCount[store.CurrentPlaylist];
  Command("open " + album);
  ASSERT_EQ(store.LineCount[store.CurrentPlaylist], before + 2);
  EXPECT_EQ(playback.PlayingStatus, 2);
  EXPECT_EQ(store.PlayedTrack[store.PlayedPlaylist], before + 1);
  player::PlayerSnapshot snapshot = player::Snapshot();
  EXPECT_EQ(snapshot.playedPath.rfind("1:\\Album\\", 0), 0u) << snapshot.playedPath;

  // A file that vanished between the remote's check and the player's turn adds nothing.
  std::filesystem::remove(album + "/a.mp3");
  Command("open " + album + "/a.mp3");
  EXPECT_EQ(store.LineCount[store.CurrentPlaylist], before + 2);
}

TEST_F(ControlRequests, QuitEndsThePlayer) {
  Command("play");
  Command("quit");
  Wait(0.5);
  EXPECT_FALSE(PlayerRunning());
}

}  // namespace
}  // namespace coretest
