// The requests of the "Control" peer beyond toggle/stop/next/previous, as the remote control and
// the desktop's media controls send them: each does what the matching key does.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/internal.h"
#include "player/input/actions.h"
#include "player/program.h"
#include "tests/core/core_phone.h"

using player::Program;

namespace coretest {
namespace {

using namespace std::chrono_literals;

// Fixture for the request tests: each test starts on the filled drive 0 with the player opened on
// the sample playlist. Requests go through Command, which requires the answer "ok" and then lets
// the player finish its pending work, so PlaybackNow already shows the request's effect when the
// checks run.
class ControlRequests : public CorePhone {
 protected:
  void SetUp() override {
    CorePhone::SetUp();
    // The drive is filled before StartPlayer, so the playlist named at start is opened from a
    // drive that already holds its files.
    FillDriveZero();
    StartPlayer("0:\\Sounds\\Playlist.m3u");
  }
  void Command(const std::string& command) {
    // ASSERT_EQ in a void helper returns only from Command, so a refused request skips
    // RunUntilIdle but the calling test goes on. The request text is streamed so the failure names
    // it.
    ASSERT_EQ(fw::internal::ControlCommand(command), "ok") << command;
    // The answer can come back before the player has acted on the request. Running until idle lets
    // the player take its turn first.
    RunUntilIdle();
  }
};

// play and pause each set one state rather than toggling. Repeating one leaves the state as it is,
// and pause with nothing playing leaves the player Stopped.
TEST_F(ControlRequests, PlayAndPauseOnlyEverGoOneWay) {
  Command("pause");
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);  // nothing to pause
  Command("play");
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  Command("play");
  EXPECT_EQ(player::PlaybackNow().status,
            player::PlayStatus::Playing);  // play while playing does not pause
  Command("pause");
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused);
  Command("pause");
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused);
  Command("play");
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
}

// Play after Stop from the desktop's controls plays the stopped track again; the keypad's play
// key keeps its rule (the first line).
struct PlayAfterStopCase {
  // Becomes the test's name suffix through the naming lambda and is what PrintTo shows, so it must
  // be a valid gtest name without spaces.
  const char* name;
  // Sends this case's play request. It gets the fixture as ControlRequests* and casts it down to
  // PlayAfterStop to reach the helpers made public there.
  std::function<void(ControlRequests*)> play;
  // Any other value is the literal line expected to play, as 1 for the keypad's play key.
  int expectedLine;  // 0: the line that was stopped
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const PlayAfterStopCase& c, std::ostream* os) {
  *os << c.name;
}

// The using-declarations make the fixture's protected helpers public, so the instantiation's
// lambdas, which hold only a fixture pointer, can call them.
class PlayAfterStop : public ControlRequests,
                      public ::testing::WithParamInterface<PlayAfterStopCase> {
 public:
  using ControlRequests::Command;
  using ControlRequests::Press;
  using ControlRequests::Wait;
};

TEST_P(PlayAfterStop, StartsTheRightLine) {
  Press(fw::DOWN_BUTTON);
  Press(fw::DOWN_BUTTON);
  Press(fw::ENTER_BUTTON);  // plays line 3
  ASSERT_EQ(Program().playlists.PlayedLine(), 3);
  Press(fw::UP_BUTTON);
  Press(fw::UP_BUTTON);  // the cursor on line 1
  // Playback runs 1.5 s before the stop, so the final check of elapsed 0 shows a restart from the
  // beginning and not a resume.
  Wait(1500ms);
  Command("stop");
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  GetParam().play(this);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  int expected = GetParam().expectedLine == 0 ? 3 : GetParam().expectedLine;
  EXPECT_EQ(Program().playlists.PlayedLine(), expected);
  EXPECT_EQ(player::PlaybackNow().elapsed, 0);  // from its start
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PlayAfterStop,
    ::testing::Values(
        PlayAfterStopCase{
            "RemotePlay",
            [](ControlRequests* t) { static_cast<PlayAfterStop*>(t)->Command("play"); }, 0},
        PlayAfterStopCase{
            "RemoteToggle",
            [](ControlRequests* t) { static_cast<PlayAfterStop*>(t)->Command("toggle"); }, 0},
        PlayAfterStopCase{"MediaKey",
                          [](ControlRequests* t) {
                            // The media key goes through PressMediaKey and not through Command, so
                            // no RunUntilIdle follows it. The short wait gives the player time to
                            // act.
                            player::PressMediaKey(player::MediaKey::PlayPause);
                            static_cast<PlayAfterStop*>(t)->Wait(100ms);
                          },
                          0},
        PlayAfterStopCase{
            "KeypadPlayKey",
            [](ControlRequests* t) { static_cast<PlayAfterStop*>(t)->Press(fw::KEY_0 + 5); }, 1}),
    [](const ::testing::TestParamInfo<PlayAfterStopCase>& info) {
      // Names each instantiated test after its case, for example StartsTheRightLine/RemotePlay.
      return std::string(info.param.name);
    });

// A plain number seeks to that second and a signed number moves relative to now. Elapsed reads
// whole seconds: from 7, "seek -3.5" gives 3.5, checked as 3.
TEST_F(ControlRequests, SeekMovesWithinTheTrackAndAPausedTrackStaysPaused) {
  Command("play");
  Wait(1500ms);
  // The track must be longer than 8 s, so seeking to 5 and playing on to 7 stay inside it and are
  // not held at its end.
  ASSERT_GT(player::PlaybackNow().length, 8);
  Command("seek 5");
  EXPECT_EQ(player::PlaybackNow().elapsed, 5);
  Wait(2200ms);
  EXPECT_EQ(player::PlaybackNow().elapsed, 7);  // the elapsed time goes on from there
  Command("seek -3.5");
  EXPECT_EQ(player::PlaybackNow().elapsed, 3);
  Command("pause");
  // From 3 while paused, +2 gives 5, and the status stays Paused.
  Command("seek +2");
  EXPECT_EQ(player::PlaybackNow().elapsed, 5);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused);
  Wait(2s);
  EXPECT_EQ(player::PlaybackNow().elapsed, 5);  // still paused
  // Targets past either end are held there: past the end at length, before the start at 0.
  Command("seek 99999");
  EXPECT_EQ(player::PlaybackNow().elapsed, player::PlaybackNow().length);  // held at the end
  Command("seek -99999");
  EXPECT_EQ(player::PlaybackNow().elapsed, 0);
}

// With no track loaded, a seek changes neither the status nor the elapsed time.
TEST_F(ControlRequests, SeekWhileStoppedDoesNothing) {
  Command("seek 5");
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  EXPECT_EQ(player::PlaybackNow().elapsed, 0);
}

// "volume N" sets the level and "+N" or "-N" steps it, held within 0..CONTROL_VOLUME_MAX. 9 then
// +9 stops at the maximum, -3 gives max-3, and after mute +1 gives 1. -14 from 1 stops at 0.
TEST_F(ControlRequests, VolumeIsSetOrSteppedWithinItsRangeAsTheVolumeKeysStepIt) {
  Command("volume 9");
  EXPECT_EQ(player::PlaybackNow().volume, 9);
  Command("volume +9");
  EXPECT_EQ(player::PlaybackNow().volume, fw::CONTROL_VOLUME_MAX);
  Command("volume -3");
  EXPECT_EQ(player::PlaybackNow().volume, fw::CONTROL_VOLUME_MAX - 3);
  // Mute is toggled on the program directly, not through a request, so only the later volume
  // requests are under test.
  player::Program().playback.ToggleMute();  // mute
  ASSERT_EQ(player::PlaybackNow().volume, 0);
  Command("volume +1");  // from the muted level, as the volume-up key goes
  EXPECT_EQ(player::PlaybackNow().volume, 1);
  Command("volume -14");
  EXPECT_EQ(player::PlaybackNow().volume, 0);
}

// The remote is not the keypad: the key lock does not hold it back, and a request leaves no skin
// button drawn pressed (it has no release to put it back up).
TEST_F(ControlRequests, PassTheKeyLockAndLeaveTheButtonsUp) {
  // The lock is requested as if from the keypad, the source the lock is meant to hold back.
  player::RequestAction(player::Action::LockKeys, player::ActionSource::Keypad);
  ASSERT_TRUE(player::Program().input.KeysLocked());
  Command("play");
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  // The played line is taken before "next" so the check after it can see that the request moved
  // playback.
  int line = Program().playlists.PlayedLine(Program().playlists.Played());
  Command("next");
  EXPECT_NE(Program().playlists.PlayedLine(Program().playlists.Played()), line);
  Command("mode 3");
  EXPECT_EQ(player::PlaybackNow().playmode, 3);
  Command("volume 4");
  EXPECT_EQ(player::PlaybackNow().volume, 4);
  // Both Next and Mode were driven by requests above, so both buttons must be drawn up.
  EXPECT_EQ(player::Program().input.LookOf(player::SkinButton::Next), player::ButtonLook::Up);
  EXPECT_EQ(player::Program().input.LookOf(player::SkinButton::Mode), player::ButtonLook::Up);
  EXPECT_TRUE(player::Program().input.KeysLocked());
}

// Each mode from 3 down to 0 is set in turn and read back.
TEST_F(ControlRequests, ModeSetsThePlayMode) {
  for (int mode : {3, 2, 1, 0}) {
    Command("mode " + std::to_string(mode));
    EXPECT_EQ(player::PlaybackNow().playmode, mode);
  }
}

// Opening a folder adds its files, including those in subfolders. Here that is a.mp3 and Disc
// 2/b.mp3, so the count grows by 2 and the first added line, before + 1, plays.
TEST_F(ControlRequests, OpenAddsAFolderAsATreeAndPlaysItsFirstLine) {
  std::string album = MapDrive(1) + "/Album";
  std::filesystem::create_directories(album + "/Disc 2");
  std::filesystem::copy_file(HostPath("0:\\Sounds\\Little Waltz.mp3"), album + "/a.mp3");
  std::filesystem::copy_file(HostPath("0:\\Sounds\\Morning Walk.mp3"), album + "/Disc 2/b.mp3");
  int before = Program().playlists.LineCount(Program().playlists.Current());
  Command("open " + album);
  ASSERT_EQ(Program().playlists.LineCount(Program().playlists.Current()), before + 2);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_EQ(Program().playlists.PlayedLine(Program().playlists.Played()), before + 1);
  player::PlayerSnapshot snapshot = player::Snapshot();
  // rfind with position 0 is a starts-with test: the played path must begin with the drive-1 form
  // of the album folder.
  EXPECT_EQ(snapshot.playedPath.rfind("1:\\Album\\", 0), 0u) << snapshot.playedPath;

  // A file that vanished between the remote's check and the player's turn adds nothing, and the
  // answer says so.
  std::filesystem::remove(album + "/a.mp3");
  // ControlCommand is called directly because Command would fail on any answer other than "ok".
  EXPECT_EQ(
      fw::internal::ControlCommand("open " + album + "/a.mp3").rfind("error: nothing was added", 0),
      0u);
  // Lets the player take its turn, then shows the refused open added no line.
  RunUntilIdle();
  EXPECT_EQ(Program().playlists.LineCount(Program().playlists.Current()), before + 2);
}

// Two bad files: a zero-byte one and one holding only the three bytes "ID3". Each answer names the
// path and its reason, and neither file adds a line or starts playback.
TEST_F(ControlRequests, OpenRefusesASoundFileThatCannotBePlayedAndSaysWhy) {
  std::string folder = MapDrive(1);
  // The temporary ofstream creates the file and closes it at the end of the statement, leaving it
  // empty.
  std::ofstream(folder + "/empty.mp3");
  std::ofstream(folder + "/cut.mp3") << "ID3";
  int before = Program().playlists.LineCount(Program().playlists.Current());
  EXPECT_EQ(fw::internal::ControlCommand("open " + folder + "/empty.mp3"),
            "error: " + folder + "/empty.mp3 cannot be played: the file is empty");
  EXPECT_EQ(fw::internal::ControlCommand("open " + folder + "/cut.mp3"),
            "error: " + folder + "/cut.mp3 cannot be played: no sound could be read from it");
  RunUntilIdle();
  EXPECT_EQ(Program().playlists.LineCount(Program().playlists.Current()), before);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  // A good one is opened as before.
  std::filesystem::copy_file(HostPath("0:\\Sounds\\Little Waltz.mp3"), folder + "/good.mp3");
  // Uses Command, so the good file must be answered "ok".
  Command("open " + folder + "/good.mp3");
  EXPECT_EQ(Program().playlists.LineCount(Program().playlists.Current()), before + 1);
}

// Command already waited for idle. The further 500 ms gives the player time to end before
// PlayerRunning is checked.
TEST_F(ControlRequests, QuitEndsThePlayer) {
  Command("play");
  Command("quit");
  Wait(500ms);
  EXPECT_FALSE(PlayerRunning());
}

}  // namespace
}  // namespace coretest
