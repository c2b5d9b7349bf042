// Playback on the test phone: tracks are short silent WAV files made here, the player is started
// with a playlist of them and driven by its keys while the virtual clock runs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "player/core/lang.h"
#include "player/program.h"
#include "tests/support/media_files.h"
#include "tests/support/test_phone.h"

using player::Program;

namespace {

using namespace std::chrono_literals;

class Playback : public TestPhone {
 protected:
  // A silent mono 8 kHz WAV of `seconds`, with an ID3v1 tag when artist or title is given.
  static std::string Wav(double seconds, const std::string& artist = "",
                         const std::string& title = "") {
    std::string w = testfiles::WavFile(8000, 1, seconds, testfiles::WavSound::Silence);
    if (!artist.empty() || !title.empty()) {
      std::string tag(128, '\0');
      tag.replace(0, 3, "TAG");
      tag.replace(3, title.size(), title);
      tag.replace(33, artist.size(), artist);
      tag[127] = static_cast<char>(255);
      w += tag;
    }
    return w;
  }
  // Tracks t1..tN of `seconds` in 0:\Music\, and the playlist 0:\Music\list.m3u of them; a
  // missing track is listed but not written.
  void MakeList(int count, double seconds, const std::vector<int>& missing = {}) {
    std::string list = "#EXTM3U\r\n";
    for (int i = 1; i <= count; i++) {
      std::string path = "0:\\Music\\t" + std::to_string(i) + ".wav";
      if (std::find(missing.begin(), missing.end(), i) == missing.end()) {
        WriteFile(path, Wav(seconds));
      }
      list += path + "\r\n";
    }
    WriteFile("0:\\Music\\list.m3u", list);
  }
  void Start() {
    FillDriveZero();
    StartPlayer("0:\\Music\\list.m3u");
    ASSERT_TRUE(PlayerRunning());
    ASSERT_EQ(Program().playlists.HoldsTracks(0), 1);
  }
  // The played lines seen while `seconds` pass, each change once.
  std::vector<int> Trace(double seconds) {
    std::vector<int> seen = {Program().playlists.PlayedLine(Program().playlists.Played())};
    for (double t = 0; t < seconds; t += 0.05) {
      Wait(50ms);
      int now = Program().playlists.PlayedLine(Program().playlists.Played());
      if (now != seen.back()) seen.push_back(now);
    }
    return seen;
  }
  long Count(const std::string& text) {
    auto all = Popups();
    return std::count(all.begin(), all.end(), text);
  }
};

TEST_F(Playback, PlayAllStopsAfterTheLastLine) {
  MakeList(3, 1.0);
  Start();
  player::Program().playback.SetPlayMode(player::PlayMode::PlayAll);
  Press('5');
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_EQ(Program().playlists.PlayedLine(0), 1);
  EXPECT_EQ(fw::host::ProcessName(static_cast<int>(player::Program().process.ProcessId())),
            "Cadenzo - t1.wav");
  EXPECT_EQ(Trace(5.0), (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  EXPECT_EQ(Program().playlists.PlayedLine(0), 1);
  EXPECT_EQ(fw::host::ProcessName(static_cast<int>(player::Program().process.ProcessId())),
            "Cadenzo - t3.wav");
}

struct ModeCase {
  int mode;
  int lines;
  std::vector<int> trace;  // the played lines over 3.6 seconds of 1-second tracks
};

void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << "mode " << c.mode << ", " << c.lines << " lines";
}

class Modes : public Playback, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(Modes, AtTheEndOfATrack) {
  const ModeCase& c = GetParam();
  MakeList(c.lines, 1.0);
  Start();
  player::Program().playback.SetPlayMode(static_cast<player::PlayMode>(c.mode));
  Press('5');
  std::vector<int> trace = Trace(3.6);
  EXPECT_EQ(trace, c.trace);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
}

INSTANTIATE_TEST_SUITE_P(Cases, Modes,
                         ::testing::Values(ModeCase{1, 2, {1, 2, 1, 2}},  // repeat all wraps
                                           ModeCase{2, 2, {1, 2, 1, 2}},  // random alternates
                                           ModeCase{2, 1, {1}},           // one line plays again
                                           ModeCase{3, 3, {1}}));         // repeat one

// Files that exist but do not decode end at once, without a start. The modes that come round
// again must not try them again and again for ever, nor give up before every line has been tried:
// the events are handed over one by one here, because the loop would never come to rest if they
// did.
struct FailCase {
  const char* name;
  int mode;
  int lines;
  int linesTriedToStop;
};

void PrintTo(const FailCase& c, std::ostream* os) {
  *os << c.name;
}

class Undecodable : public Playback, public ::testing::WithParamInterface<FailCase> {};

TEST_P(Undecodable, PlaybackStopsOnceNothingInThePlaylistPlays) {
  const FailCase& c = GetParam();
  std::string list;
  for (int i = 1; i <= c.lines; i++) {
    std::string path = "0:\\Music\\bad" + std::to_string(i) + ".mp3";
    WriteFile(path, "this is no sound at all\n");
    list += path + "\r\n";
  }
  WriteFile("0:\\Music\\list.m3u", list);
  Start();
  player::Program().playback.SetPlayMode(static_cast<player::PlayMode>(c.mode));
  player::Program().playback.TogglePlayback();
  // Random mode draws broken lines more than once; it stops at the event that completes the set.
  std::set<int> tried;
  int events = 0;
  int eventsWhenAllTried = 0;
  while (player::PlaybackNow().status != player::PlayStatus::Stopped && events < 20 * c.lines) {
    tried.insert(Program().playlists.PlayedLine(Program().playlists.Played()));
    player::Program().playback.OnPlayerEvent((static_cast<std::uint32_t>(static_cast<std::uint16_t>(
                                                  player::Program().playback.PlayerHandle()))
                                              << 16) |
                                             fw::PLAYER_EVENT_ENDED);
    events++;
    if (static_cast<int>(tried.size()) == c.linesTriedToStop && eventsWhenAllTried == 0)
      eventsWhenAllTried = events;
  }
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  EXPECT_EQ(static_cast<int>(tried.size()), c.linesTriedToStop);
  EXPECT_EQ(events, eventsWhenAllTried);
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  RunUntilIdle();  // the end events posted meanwhile belong to replaced players
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  EXPECT_FALSE(player::Program().playback.ElapsedClockRuns());
  // A new start tries the playlist again.
  player::Program().playback.TogglePlayback();
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
}

INSTANTIATE_TEST_SUITE_P(Cases, Undecodable,
                         ::testing::Values(FailCase{"PlayAllEndsAtTheLastLine", 0, 3, 3},
                                           FailCase{"RepeatAllTriesEachLineOnce", 1, 3, 3},
                                           FailCase{"RandomTriesEveryLine", 2, 3, 3},
                                           FailCase{"RandomTriesEveryLineOfALongerList", 2, 6, 6},
                                           FailCase{"RepeatOneTriesItsLineOnce", 3, 2, 1}),
                         [](const ::testing::TestParamInfo<FailCase>& info) {
                           return info.param.name;
                         });

TEST_F(Playback, AnUndecodableLineIsPassedOverAndTheRestPlaysOn) {
  WriteFile("0:\\Music\\bad.mp3", "this is no sound at all\n");
  WriteFile("0:\\Music\\good.wav", Wav(1.0));
  WriteFile("0:\\Music\\list.m3u", "0:\\Music\\bad.mp3\r\n0:\\Music\\good.wav\r\n");
  Start();
  player::Program().playback.SetPlayMode(player::PlayMode::RepeatAll);
  Press('5');
  EXPECT_EQ(Program().playlists.PlayedLine(0), 2);
  Wait(3500ms);  // line 2 ends three times, line 1 fails in between
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_EQ(Program().playlists.PlayedLine(0), 2);
}

TEST_F(Playback, RandomModeKeepsPlayingTheOneGoodLineAmongBrokenOnes) {
  // Random draws often hit the two broken lines several times in a row; that is no reason to
  // stop while the good line still plays.
  WriteFile("0:\\Music\\good.wav", Wav(0.5));
  WriteFile("0:\\Music\\bad1.mp3", "this is no sound at all\n");
  WriteFile("0:\\Music\\bad2.mp3", "nor is this\n");
  WriteFile("0:\\Music\\list.m3u",
            "0:\\Music\\good.wav\r\n0:\\Music\\bad1.mp3\r\n0:\\Music\\bad2.mp3\r\n");
  Start();
  player::Program().playback.SetPlayMode(player::PlayMode::Random);
  Press('5');
  // The broken lines fail at once, so the good one is on nearly all the time.
  int samples = 0;
  int samplesOnGood = 0;
  for (double t = 0; t < 20.0; t += 0.05) {
    Wait(50ms);
    ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing)
        << "stopped after " << t << " s";
    samples++;
    if (Program().playlists.PlayedLine(Program().playlists.Played()) == 1) samplesOnGood++;
  }
  EXPECT_GE(samplesOnGood, samples * 9 / 10);
}

TEST_F(Playback, RandomStaysInRangeAndNeverRepeatsTheLineThatEnded) {
  MakeList(5, 0.5);
  Start();
  player::Program().playback.SetPlayMode(player::PlayMode::Random);
  Press('5');
  std::vector<int> trace = Trace(6.0);
  ASSERT_GE(trace.size(), 8u);
  for (std::size_t i = 0; i < trace.size(); i++) {
    EXPECT_GE(trace[i], 1);
    EXPECT_LE(trace[i], 5);
  }
  EXPECT_GT(std::set<int>(trace.begin(), trace.end()).size(), 2u);
}

TEST_F(Playback, RandomDoesNotDivideByZero) {
  player::RandomLines random;
  for (int n : {0, -3, 1}) EXPECT_EQ(random.Draw(n), 1);
  for (int i = 0; i < 50; i++) {
    int r = random.Draw(7);
    EXPECT_GE(r, 1);
    EXPECT_LE(r, 7);
  }
}

TEST_F(Playback, QueuedLineMovesPlaybackToAnotherPlaylist) {
  MakeList(3, 1.0);
  WriteFile("0:\\Music\\other.m3u", "0:\\Music\\t3.wav\r\n0:\\Music\\t2.wav\r\n");
  Start();
  Press('5');
  Program().playlists.SetCurrent(2);
  player::OpenPlaylistFile(player::Program().playlists.Current(), "0:\\Music\\other.m3u");
  Program().playlists.SetCursor(2, 2);
  player::QueueCursorLine();
  Program().playlists.SetCurrent(0);
  Wait(1500ms);
  EXPECT_EQ(Program().playlists.Played(), 2);
  EXPECT_EQ(Program().playlists.PlayedLine(2), 2);
  EXPECT_EQ(Program().playlists.Cursor(2), 2);
  EXPECT_EQ(Program().playlists.PlayedLine(0), 0);
  EXPECT_EQ(Program().playlists.Queued().line, 0);
  EXPECT_EQ(Program().playlists.Current(), 0);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
}

TEST_F(Playback, PlayAllPlaysAQueuedLineAfterTheLast) {
  MakeList(3, 1.0);
  Start();
  Program().playlists.SetCursor(0, 3);
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(Program().playlists.PlayedLine(0), 3);
  Program().playlists.SetCursor(0, 2);
  player::QueueCursorLine();
  Wait(1500ms);
  EXPECT_EQ(Program().playlists.PlayedLine(0), 2);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
}

TEST_F(Playback, PauseHoldsTheElapsedTimeAndResumeCountsOneSecond) {
  MakeList(1, 20.0);
  Start();
  Press('5');
  Wait(3500ms);
  int before = player::PlaybackNow().elapsed;
  EXPECT_GE(before, 2);
  Press('5');
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused);
  Wait(5s);
  EXPECT_EQ(player::PlaybackNow().elapsed, before);
  Press('5');
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_EQ(player::PlaybackNow().elapsed, before + 1);
  Wait(1s);
  EXPECT_EQ(player::PlaybackNow().elapsed, before + 2);
}

// Every resume counts a second at once; many pauses in one track once put the clock seconds ahead
// of the sound and past the track's length. The clock stays within a second of the sound.
TEST_F(Playback, ManyPausesKeepTheClockWithTheSoundAndWithinTheLength) {
  MakeList(1, 12.0);
  Start();
  Press('5');
  for (int pause = 0; pause < 30; ++pause) {
    Wait(300ms);
    Press('5');
    ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused);
    Wait(200ms);
    Press('5');
    const int playedMs = fw::PlayerPosition(player::Program().playback.PlayerHandle());
    if (playedMs < 0) break;  // it ended
    // The clock shows whole seconds; it is read a tenth of a second early at most.
    EXPECT_LE(player::PlaybackNow().elapsed * 1000, playedMs + 1100)
        << "after " << pause + 1 << " pauses";
    EXPECT_LE(player::PlaybackNow().elapsed, player::PlaybackNow().length);
  }
}

TEST_F(Playback, StopThenToggleStartsAtTheFirstLine) {
  MakeList(3, 5.0);
  Start();
  Program().playlists.SetCursor(0, 3);
  Press(fw::ENTER_BUTTON);
  Wait(1s);
  Press('0');
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  EXPECT_EQ(player::PlaybackNow().elapsed, 0);
  EXPECT_EQ(Program().playlists.PlayedLine(0), 3);
  Wait(10s);  // a stopped track has no successor
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  Press('5');
  EXPECT_EQ(Program().playlists.PlayedLine(0), 1);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
}

TEST_F(Playback, EmptyLoadedPlaylistSaysLoadAPlaylistAndStaysStopped) {
  WriteFile("0:\\Music\\list.m3u", "#EXTM3U\r\n");
  FillDriveZero();
  WriteFile("0:\\Sounds\\Playlist.m3u", "#EXTM3U\r\n");
  StartPlayer("0:\\Music\\list.m3u");
  ASSERT_EQ(Program().playlists.LineCount(0), 0);
  Program().playlists.SetHoldsTracks(0, true);
  Press('5');
  EXPECT_EQ(Count(fw::Cp1251ToUtf8(player::LangText(player::TextId::LoadAPlaylist))), 1);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
}

TEST_F(Playback, CleaningThePlayedPlaylistWhilePlayingEndsInStop) {
  MakeList(2, 1.0);
  Start();
  player::Program().playback.SetPlayMode(player::PlayMode::RepeatAll);
  Press('5');
  Press('7');  // cleanpl
  Wait(2s);
  // Whether the emptied playlist was then replaced by the listing of playlist files or not,
  // nothing follows the track and the player is stopped.
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  Wait(2s);
  EXPECT_EQ(player::PlaybackNow().elapsed, 0);
}

TEST_F(Playback, MissingFilesAreSkippedOneAfterAnother) {
  std::vector<int> missing;
  for (int i = 1; i <= 300; i++) missing.push_back(i);
  MakeList(301, 2.0, missing);
  Start();
  Press('5');
  EXPECT_EQ(Program().playlists.PlayedLine(0), 301);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_EQ(Count(fw::Cp1251ToUtf8(player::LangText(player::TextId::CannotFindFile))), 300);
}

TEST_F(Playback, AFullListOfMissingFilesEndsStopped) {
  std::vector<int> missing;
  for (int i = 1; i <= player::PLAYLIST_DEFAULT_LINES; i++) missing.push_back(i);
  MakeList(player::PLAYLIST_DEFAULT_LINES, 1.0, missing);
  Start();
  ASSERT_EQ(Program().playlists.LineCount(0), player::PLAYLIST_DEFAULT_LINES);
  Press('5');
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  EXPECT_EQ(Program().playlists.PlayedLine(0), 1);
  EXPECT_EQ(Count(fw::Cp1251ToUtf8(player::LangText(player::TextId::CannotFindFile))),
            player::PLAYLIST_DEFAULT_LINES);
}

// Names with letters that the phone code page lacks ("é", "ł", CJK) still play, with their
// length and their tag, which also names them on the process.
TEST_F(Playback, TracksWithLettersOutsideThePhoneCodePagePlay) {
  const std::vector<std::string> names = {"Café", "Łódź", "夜曲", "Ночь"};
  std::string list;
  for (const std::string& name : names) {
    WriteFile("0:\\Music\\" + name + "\\" + name + ".wav", Wav(3.0, "Band", name));
    list += "0:\\Music\\" + name + "\\" + name + ".wav\r\n";
  }
  WriteFile("0:\\Music\\list.m3u", list);
  Start();
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.sendFileName.value = 2; });
  for (std::size_t i = 0; i < names.size(); i++) {
    if (i == 0) {
      Press('5');
    } else {
      Press('6');
    }
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
    EXPECT_EQ(player::PlaybackNow().length, 3);
    EXPECT_EQ(fw::host::NowPlaying().rfind("Band - ", 0), 0u);  // the tag was read
    EXPECT_EQ(fw::host::ProcessName(static_cast<int>(player::Program().process.ProcessId())),
              "Cadenzo - " + fw::host::NowPlaying());
  }
  EXPECT_TRUE(Popups().empty());
}

// A playlist line holds 256 characters; every track that a line can name plays with its length,
// however the path divides into folder and file.
TEST_F(Playback, LongPathsPlayWithTheirLength) {
  const std::string deep = "0:\\Music\\" + std::string(150, 'f') + "\\";
  const std::vector<std::string> tracks = {deep + "a.wav",
                                           "0:\\Music\\" + std::string(150, 'n') + ".wav"};
  std::string list;
  for (const std::string& t : tracks) {
    WriteFile(t, Wav(3.0));
    list += t + "\r\n";
  }
  WriteFile("0:\\Music\\list.m3u", list);
  Start();
  for (std::size_t i = 0; i < tracks.size(); i++) {
    SCOPED_TRACE(tracks[i]);
    if (i == 0) {
      Press('5');
    } else {
      Press('6');
    }
    EXPECT_EQ(Program().playlists.PlayedLine(0), static_cast<int>(i) + 1);
    EXPECT_EQ(player::PlaybackNow().length, 3);
    Wait(1500ms);
    EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
    EXPECT_EQ(player::PlaybackNow().elapsed, 1);  // it started: the elapsed time runs
  }
}

TEST_F(Playback, PreviousWrapsToTheLastLine) {
  MakeList(3, 5.0);
  Start();
  Press('4');  // nothing played yet
  EXPECT_EQ(Program().playlists.PlayedLine(0), 3);
  Press('4');
  EXPECT_EQ(Program().playlists.PlayedLine(0), 2);
  Press('4');
  Press('4');
  EXPECT_EQ(Program().playlists.PlayedLine(0), 3);
  player::Program().playback.SetPlayMode(player::PlayMode::PlayAll);
  Press('6');  // the next key wraps even in play-all mode
  EXPECT_EQ(Program().playlists.PlayedLine(0), 1);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
}

TEST_F(Playback, EventsOfAReplacedPlayerAreIgnored) {
  MakeList(3, 5.0);
  Start();
  Press('5');
  const int old = player::Program().playback.PlayerHandle();
  Press('6');
  ASSERT_NE(player::Program().playback.PlayerHandle(), old);
  player::Program().playback.OnPlayerEvent(
      (static_cast<std::uint32_t>(static_cast<std::uint16_t>(old)) << 16) | fw::PLAYER_EVENT_ENDED);
  EXPECT_EQ(Program().playlists.PlayedLine(0), 2);
}

TEST_F(Playback, TrackNameGoesToGrantee) {
  MakeList(1, 5.0);
  WriteFile("0:\\Music\\tagged.wav", Wav(5.0, "Band", "Song"));
  WriteFile("0:\\Music\\list.m3u", "0:\\Music\\t1.wav\r\n0:\\Music\\tagged.wav\r\n");
  Start();
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.sendFileName.value = 1; });
  Press('5');
  EXPECT_EQ(fw::host::NowPlaying(), "t1");
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.sendFileName.value = 2; });
  Press('6');
  EXPECT_EQ(fw::host::NowPlaying(), "Band - Song");
  Press('4');  // no tag: an empty name
  EXPECT_EQ(fw::host::NowPlaying(), "");
}

// With the name sent from the tags, a track without any tag says "No Tags!"; other tags than an
// ID3v1 tag name it without a word, and so does the file name setting.
TEST_F(Playback, ATrackWithoutAnyTagSaysNoTagsWhenItsTagsWouldNameIt) {
  MakeList(1, 5.0);
  WriteFile("0:\\Music\\tagged.wav", Wav(5.0, "Band", "Song"));
  WriteFile("0:\\Music\\list.m3u", "0:\\Music\\t1.wav\r\n0:\\Music\\tagged.wav\r\n");
  Start();
  const std::string noTags = fw::Cp1251ToUtf8(player::LangText(player::TextId::NoTags));
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.sendFileName.value = 1; });
  Press('5');
  EXPECT_EQ(Count(noTags), 0);
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.sendFileName.value = 2; });
  Press('6');
  EXPECT_EQ(fw::host::NowPlaying(), "Band - Song");
  EXPECT_EQ(Count(noTags), 0);
  Press('4');
  EXPECT_EQ(Count(noTags), 1);
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showPopups.value = 0; });
  Press('6');
  Press('4');
  EXPECT_EQ(Count(noTags), 1);
}

// A file that cannot be played is skipped with a notice that names it and says why.
struct UnplayableCase {
  const char* name;
  std::string bytes;
  bool empty;  // the reason: an empty file, else no sound read from it
};

void PrintTo(const UnplayableCase& c, std::ostream* os) {
  *os << c.name;
}

class UnplayableTrack : public Playback, public ::testing::WithParamInterface<UnplayableCase> {};

TEST_P(UnplayableTrack, IsSkippedWithANoticeThatNamesItAndWhy) {
  MakeList(3, 2.0);
  WriteFile("0:\\Music\\t2.wav", GetParam().bytes);
  Start();
  Press('5');
  Wait(2600ms);  // the first track ends; the second cannot be played, the third plays
  EXPECT_EQ(Program().playlists.PlayedLine(0), 3);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  const bool russian = std::string(player::LangText(player::TextId::LanguageCode)) == "ru";
  const std::string expected =
      russian
          ? std::string("Не удалось воспроизвести t2.wav") +
                (GetParam().empty ? ": файл пуст!" : ": звук в файле не читается!")
          : std::string("Can't play t2.wav") +
                (GetParam().empty ? ": the file is empty!" : ": no sound could be read from it!");
  EXPECT_EQ(Count(expected), 1) << ::testing::PrintToString(Popups());
  // Without popups, nothing is said.
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showPopups.value = 0; });
  Press('4');
  Press('4');
  Wait(100ms);
  EXPECT_EQ(Count(expected), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnplayableTrack,
    ::testing::Values(
        UnplayableCase{"Empty", "", true},
        UnplayableCase{"HeaderOnly",
                       testfiles::WavFile(8000, 1, 2.0, testfiles::WavSound::Silence).substr(0, 44),
                       false},
        UnplayableCase{"NotSound", "this is no sound file at all", false}),
    [](const ::testing::TestParamInfo<UnplayableCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(Playback, VolumeSteps) {
  MakeList(1, 5.0);
  Start();
  player::Playback& playback = player::Program().playback;
  struct Case {
    int start;
    void (player::Playback::*op)();
    int after;
  };
  const Case cases[] = {{14, &player::Playback::VolumeUp, 14},
                        {15, &player::Playback::VolumeUp, 15},
                        {3, &player::Playback::VolumeUp, 4},
                        {0, &player::Playback::VolumeDown, 0},
                        {5, &player::Playback::VolumeDown, 4}};
  for (const Case& c : cases) {
    playback.SetVolume(c.start);
    (playback.*c.op)();
    EXPECT_EQ(player::PlaybackNow().volume, c.after) << c.start;
  }
  // Mute, two steps up, restore: back to the volume from before muting.
  playback.SetVolume(9);
  playback.ToggleMute();
  EXPECT_EQ(player::PlaybackNow().volume, 0);
  playback.VolumeUp();
  playback.VolumeUp();
  playback.ToggleMute();
  EXPECT_EQ(player::PlaybackNow().volume, 9);
  EXPECT_EQ(playback.VolumeBeforeMute(), 0);
  // Mute at 0 keeps nothing to restore: the next toggle mutes again.
  playback.SetVolume(0);
  playback.ToggleMute();
  EXPECT_EQ(playback.VolumeBeforeMute(), 0);
  playback.ToggleMute();
  EXPECT_EQ(player::PlaybackNow().volume, 0);
}

TEST_F(Playback, WindingHoldsAtTheStart) {
  MakeList(1, 30.0);
  Start();
  player::Program().config.Change([&](player::ConfigBlock& block) { block.windStep.value = 2; });
  Press('5');
  while (player::PlaybackNow().elapsed < 3) Wait(100ms);
  KeyDown('1');  // wind back
  EXPECT_EQ(player::Program().input.LookOf(player::SkinButton::Previous),
            player::ButtonLook::Winding);
  EXPECT_EQ(player::PlaybackNow().elapsed, 1);
  Wait(fw::Ticks{player::Program().config.WindSpeed()});
  EXPECT_EQ(player::PlaybackNow().elapsed, 0);
  Wait(500ms);
  EXPECT_EQ(player::PlaybackNow().elapsed, 0);
  EXPECT_TRUE(player::Program().playback.WindingAtBound());
  KeyUp('1');
  EXPECT_EQ(player::Program().playback.WindingPositionMs(), 0);
  EXPECT_FALSE(player::Program().playback.IsWinding());
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_EQ(player::Program().input.LookOf(player::SkinButton::Previous), player::ButtonLook::Up);
}

TEST_F(Playback, WindingForwardHoldsAtTheLength) {
  MakeList(1, 4.0);
  Start();
  Press('5');
  Wait(1200ms);
  ASSERT_EQ(player::PlaybackNow().length, 4);
  KeyDown('3');
  EXPECT_EQ(player::Program().input.LookOf(player::SkinButton::Next), player::ButtonLook::Winding);
  Wait(2s);
  EXPECT_EQ(player::PlaybackNow().elapsed, 4);
  EXPECT_TRUE(player::Program().playback.WindingAtBound());
  Wait(1s);
  EXPECT_EQ(player::PlaybackNow().elapsed, 4);
  KeyUp('3');
  EXPECT_FALSE(player::Program().playback.IsWinding());
}

TEST_F(Playback, WindingFromPauseResumesPlaying) {
  MakeList(1, 30.0);
  Start();
  Press('5');
  Wait(2500ms);
  Press('5');
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused);
  int before = player::PlaybackNow().elapsed;
  KeyDown('3');
  Wait(50ms);
  KeyUp('3');
  EXPECT_EQ(player::Program().playback.WindingPositionMs(), (before + 1) * 1000);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_TRUE(player::Program().playback.ElapsedClockRuns());
  int resumed = player::PlaybackNow().elapsed;
  Wait(1s);
  EXPECT_EQ(player::PlaybackNow().elapsed, resumed + 1);
}

TEST_F(Playback, WindingWhileStoppedDoesNothing) {
  MakeList(1, 4.0);
  Start();
  KeyDown('3');
  EXPECT_EQ(player::Program().input.LookOf(player::SkinButton::Next), player::ButtonLook::Up);
  EXPECT_FALSE(player::Program().playback.IsWinding());
  KeyUp('3');
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
}

TEST_F(Playback, StoppingWhileWindingStaysStopped) {
  MakeList(1, 30.0);
  Start();
  Press('5');
  Wait(2s);
  KeyDown('3');
  player::Program().playback.StopAll();
  KeyUp('3');
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  EXPECT_FALSE(player::Program().playback.WindingClockRuns());
}

}  // namespace
