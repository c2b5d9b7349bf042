// Start-up and shutdown scenarios: what the start loads, the process and its screen, leaving by
// the exit question and the clean-up of everything the player holds.
#include <chrono>
#include <cstring>
#include <vector>

#include "player/program.h"
#include "tests/core/core_phone.h"
#include "tests/support/case_names.h"

using player::Program;

namespace coretest {
namespace {

using namespace std::chrono_literals;

using casenames::PrintTo;

// Which playlists the start fills, by the parameter and the default playlist setting.
struct StartCase {
  const char* name;
  const char* parameterFile;  // written under Sounds\ when set; nullptr: no parameter
  int parameterLines;         // lines in that file
  bool defaultPlaylistSet;    // the first default playlist as configured, or an empty text
  int expectedCount[3];       // line counts of playlists 0..2
  int expectedReady[3];       // ready of playlists 0..2
};

class StartSequence : public CorePhone, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartSequence, FillsThePlaylists) {
  const StartCase& c = GetParam();
  WritePlaylist("0:\\Sounds\\Playlist.m3u", {"0:\\Sounds\\a.mp3", "0:\\Sounds\\b.mp3"});
  WritePlaylist("0:\\Sounds\\Playlist2.m3u", {"0:\\Sounds\\c.mp3"});
  // Playlist3.m3u is missing: its playlist stays empty but counts as loaded.
  if (!c.defaultPlaylistSet) settings_.defaultPlaylist.value[0] = 0;
  std::string parameter;
  if (c.parameterFile != nullptr) {
    std::vector<std::string> lines;
    for (int i = 0; i < c.parameterLines; ++i)
      lines.push_back("0:\\Music\\" + std::to_string(i) + ".mp3");
    WritePlaylist(std::string("0:\\Sounds\\") + c.parameterFile, lines);
    parameter = std::string("0:\\Sounds\\") + c.parameterFile;
  }
  StartWithSettings(c.parameterFile != nullptr ? parameter.c_str() : nullptr);

  ASSERT_TRUE(PlayerRunning());
  EXPECT_EQ(Program().playlists.Current(), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Program().playlists.LineCount(i), c.expectedCount[i]) << "playlist " << i;
    EXPECT_EQ(Program().playlists.HoldsTracks(i), c.expectedReady[i]) << "playlist " << i;
  }
  EXPECT_EQ(Program().playlists.LineCount(3), 0);
  EXPECT_FALSE(Program().playlists.HoldsTracks(3));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartSequence,
    ::testing::Values(
        StartCase{"NoParameter", nullptr, 0, true, {2, 1, 0}, {1, 1, 1}},
        StartCase{"ParameterWithLines", "mine.m3u", 3, true, {3, 0, 0}, {1, 0, 0}},
        StartCase{"ParameterWithoutLines", "empty.m3u", 0, true, {2, 1, 0}, {1, 1, 1}},
        StartCase{"EmptyDefaultPlaylist", nullptr, 0, false, {0, 0, 0}, {0, 0, 0}},
        StartCase{"EmptyDefaultWithParameter", "mine.m3u", 4, false, {4, 0, 0}, {1, 0, 0}}),
    CaseName{});

TEST_F(CorePhone, MissingParameterFileLoadsTheDefaults) {
  WritePlaylist("0:\\Sounds\\Playlist.m3u", {"0:\\Sounds\\a.mp3"});
  StartWithSettings("0:\\Sounds\\nowhere.m3u");
  EXPECT_EQ(Program().playlists.LineCount(0), 1);
  EXPECT_TRUE(Program().playlists.HoldsTracks(1));
  EXPECT_TRUE(Program().playlists.HoldsTracks(2));
}

TEST_F(CorePhone, StartSeedsRunValuesAndOpensThePlayerScreen) {
  settings_.playMode.value = 2;
  settings_.defaultVolume.value = 9;
  settings_.showNames.value = 1;
  StartWithSettings();

  EXPECT_EQ(player::PlaybackNow().playmode, 2);
  EXPECT_EQ(player::PlaybackNow().volume, 9);
  EXPECT_EQ(player::Program().screen.View().RowTextKind(), player::ROW_WHOLE_TEXT);
  EXPECT_EQ(player::Program().playback.PlayerHandle(), -1);
  ASSERT_NE(player::Program().process.ProcessId(), 0u);
  ASSERT_NE(player::Program().process.ScreenGuiId(), 0u);
  EXPECT_TRUE(fw::IsGuiOnTop(MainGui()));
  EXPECT_EQ(TopKind(), "player");
  EXPECT_EQ(fw::host::ProcessName(MainProcess()), "Cadenzo");
  fw::ProcessRecord* process = fw::FindProcess(MainProcess());
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->guiId, MainGui());
  // The main screen's rectangle is the whole screen.
  EXPECT_EQ(player::Program().process.ScreenArea().x, 0);
  EXPECT_EQ(player::Program().process.ScreenArea().y, 0);
  EXPECT_EQ(player::Program().process.ScreenArea().x2, fw::ScreenWidth() - 1);
  EXPECT_EQ(player::Program().process.ScreenArea().y2, fw::ScreenHeight() - 1);
  // The configuration was loaded from drive 0 (drive 4 is not mapped).
  EXPECT_STREQ(player::Program().config.FilePath(), "0:\\ZBin\\etc\\Cadenzo.bcfg");
  // A first start answers its own announcement with nobody: it stays, without a popup.
  EXPECT_EQ(player::Program().messages.AnnouncementAnswer(), std::nullopt);
  EXPECT_EQ(PopupCount("Already Started!"), 0);
  EXPECT_TRUE(player::Snapshot().running);
}

TEST_F(CorePhone, ProcessNameFollowsTheLatestTrack) {
  StartWithSettings();
  fw::WideString* name = fw::WideAlloc(64);
  fw::TextToWide(name, "track01.mp3", 64);
  player::Program().process.UpdateName(name);
  EXPECT_EQ(fw::host::ProcessName(MainProcess()), "Cadenzo - track01.mp3");
  fw::TextToWide(name, "\xC7\xE8\xEC\xE0.mp3", 64);  // "Зима.mp3" in the phone code page
  player::Program().process.UpdateName(name);
  EXPECT_EQ(fw::host::ProcessName(MainProcess()), "Cadenzo - \xD0\x97\xD0\xB8\xD0\xBC\xD0\xB0.mp3");
  fw::WideFree(name);
  player::Program().process.UpdateName(nullptr);
  EXPECT_EQ(fw::host::ProcessName(MainProcess()), "Cadenzo");
}

// Everything the clean-up must release, checked after the player has gone.
// What the track does when the player closes: it plays (the elapsed-time timer runs) or a wind
// key is held (the winding timer runs).
enum class TrackAtClose { Playing, Winding };

class CleanUp : public CorePhone, public ::testing::WithParamInterface<TrackAtClose> {};

TEST_P(CleanUp, StopsEveryTimerAndUnloadsTheProgram) {
  settings_.autoExitMinutes.value = 3;  // the auto-exit timer runs
  // The screen's animations outlast the test: their frames wait 100 seconds. The lines' names are
  // wider than the screen, so the cursor row's marquee runs.
  settings_.showAnimation.value = 1;
  settings_.showEffects.value = 1;
  settings_.playlistOpenSpeed.value = 100 * fw::TICKS_PER_SECOND;
  settings_.playlistSwitchSpeed.value = 100 * fw::TICKS_PER_SECOND;
  settings_.fastScrollSpeed.value = 10 * fw::TICKS_PER_SECOND;
  constexpr double kTrackSeconds = 30.0;
  const char* const tracks[] = {
      "0:\\Sounds\\A first track whose name runs far beyond the edge of the screen.wav",
      "0:\\Sounds\\A second track whose name runs far beyond the edge of the screen.wav"};
  for (const char* track : tracks)
    WriteFile(track, testfiles::WavFile(8000, 1, kTrackSeconds, testfiles::WavSound::Silence));
  WritePlaylist("0:\\Sounds\\Playlist.m3u", {tracks[0], tracks[1]});
  WriteFile("0:\\ZBin\\Cadenzo\\RU.txt", "Menu\r\n");
  StartWithSettings();
  ASSERT_TRUE(player::Program().lang.ReadFromFile());
  ASSERT_TRUE(player::Program().messages.AutoExitRuns());
  ASSERT_EQ(Program().playlists.LineCount(0), 2);
  player::Playback& playback = Program().playback;
  Press(fw::ENTER_BUTTON);  // plays the first line
  Wait(1500ms);
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  ASSERT_TRUE(playback.ElapsedClockRuns());
  if (GetParam() == TrackAtClose::Winding) {
    KeyDown(fw::KEY_3);  // held: winds towards the end
    ASSERT_TRUE(playback.WindingClockRuns());
  }
  // Every animation of the screen runs at the close. The cursor move's frames are short: it
  // starts last, and no time passes until the close. The switch there and back leaves the long
  // lines on screen, whose redraw starts the marquee again after the moves stopped it.
  const std::vector<player::Animation> viewAnimations = {
      player::Animation::Opening, player::Animation::PlaylistSwitch, player::Animation::FastScroll,
      player::Animation::CursorMove};
  player::ViewAnimations& animations = Program().screen.Animations();
  animations.StartOpening();
  animations.SwitchPlaylist(1);
  animations.SwitchPlaylist(-1);
  animations.FastScrollDown();
  animations.MoveCursorDown();
  RunUntilIdle();
  for (player::Animation animation : viewAnimations) ASSERT_TRUE(animations.Runs(animation));
  ASSERT_TRUE(Program().screen.View().Marquee().ticking);

  fw::CloseProcess(MainProcess());
  RunUntilIdle();

  EXPECT_FALSE(PlayerRunning());
  EXPECT_FALSE(player::Program().process.Running());
  EXPECT_FALSE(player::Program().messages.AutoExitRuns());
  for (player::Animation animation : viewAnimations) EXPECT_FALSE(animations.Runs(animation));
  EXPECT_FALSE(Program().screen.View().Marquee().ticking);
  EXPECT_FALSE(playback.ElapsedClockRuns());
  EXPECT_FALSE(playback.WindingClockRuns());
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  for (int i = 0; i < player::PLAYLIST_COUNT; ++i)
    EXPECT_EQ(Program().playlists.LineCount(i), 0) << i;
  EXPECT_FALSE(player::Program().lang.ReadFromFile());
  EXPECT_EQ(fw::FindProcess(MainProcess()), nullptr);

  // The key hook is gone: a volume key reaches nobody, and nothing of the player runs later.
  const int volumeBefore = player::PlaybackNow().volume;
  Press(fw::VOL_UP_BUTTON);
  Advance(200s);
  EXPECT_EQ(player::PlaybackNow().volume, volumeBefore);
  EXPECT_FALSE(PlayerRunning());
}

INSTANTIATE_TEST_SUITE_P(TrackAtClose, CleanUp,
                         ::testing::Values(TrackAtClose::Playing, TrackAtClose::Winding),
                         [](const ::testing::TestParamInfo<TrackAtClose>& info) {
                           return info.param == TrackAtClose::Playing ? "WhilePlaying"
                                                                      : "WhileWinding";
                         });

TEST_F(CorePhone, CleanUpTellsTheNameReceiverThatNothingPlays) {
  settings_.sendFileName.value = 1;
  StartWithSettings();
  player::Program().messages.SendNowPlaying("Some Artist - Song");
  RunUntilIdle();
  ASSERT_EQ(fw::host::NowPlaying(), "Some Artist - Song");

  fw::CloseProcess(MainProcess());
  RunUntilIdle();
  EXPECT_FALSE(PlayerRunning());
  EXPECT_EQ(fw::host::NowPlaying(), "");
}

TEST_F(CorePhone, ExitQuestionAnsweredNoKeepsThePlayer) {
  StartWithSettings();
  player::DoExit();
  RunUntilIdle();
  EXPECT_EQ(TopKind(), "question");
  ASSERT_GE(PopupCount("Exit?"), 1);
  Press(fw::RIGHT_SOFT);  // no
  EXPECT_FALSE(player::Program().process.QuitRequested());
  Advance(5s);
  EXPECT_TRUE(PlayerRunning());
  EXPECT_EQ(TopKind(), "player");
}

TEST_F(CorePhone, ExitQuestionAnsweredYesEndsAtTheNextKey) {
  StartWithSettings();
  player::DoExit();
  RunUntilIdle();
  Press(fw::LEFT_SOFT);  // yes
  EXPECT_TRUE(player::Program().process.QuitRequested());
  Press(fw::KEY_0 + 1);
  EXPECT_FALSE(PlayerRunning());
}

TEST_F(CorePhone, MenuExitQuitsWithoutAQuestion) {
  StartWithSettings();
  player::QuitCallbackProc(0);
  EXPECT_TRUE(player::Program().process.QuitRequested());
  EXPECT_EQ(PopupCount("Exit?"), 0);
  // Any message to the process now ends it.
  fw::SendMessage(MainProcess(), 1, 0, 0);
  RunUntilIdle();
  EXPECT_FALSE(PlayerRunning());
}

TEST_F(CorePhone, OtherAnswersLeaveTheQuitFlag) {
  for (int answer : {1, 2, -1}) {
    player::QuitCallbackProc(answer);
    EXPECT_FALSE(player::Program().process.QuitRequested()) << answer;
  }
}

TEST_F(CorePhone, ClosingTheMainScreenEndsTheProcess) {
  StartWithSettings();
  fw::CloseGui(MainGui());
  RunUntilIdle();
  EXPECT_FALSE(PlayerRunning());
}

TEST_F(CorePhone, ClosingAnotherScreenDoesNot) {
  StartWithSettings();
  fw::SendMessage(MainProcess(), fw::MSG_GUI_DESTROYED, 0,
                  static_cast<std::intptr_t>(player::Program().process.ScreenGuiId()) + 100);
  RunUntilIdle();
  EXPECT_TRUE(PlayerRunning());
}

TEST_F(CorePhone, StartAgainAfterAnExitBeginsFromTheStartState) {
  WritePlaylist("0:\\Sounds\\Playlist.m3u", {"0:\\Sounds\\a.mp3"});
  StartWithSettings();
  player::QuitCallbackProc(0);
  fw::SendMessage(MainProcess(), 1, 0, 0);
  RunUntilIdle();
  ASSERT_FALSE(PlayerRunning());

  StartWithSettings();
  EXPECT_TRUE(PlayerRunning());
  EXPECT_FALSE(player::Program().process.QuitRequested());
  EXPECT_EQ(Program().playlists.LineCount(0), 1);
  Advance(5s);
  EXPECT_TRUE(PlayerRunning());
}

}  // namespace
}  // namespace coretest
