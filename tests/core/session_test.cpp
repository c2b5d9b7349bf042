// The session kept between runs: the file's text (a round trip, and every damaged, cut or foreign
// file refused), the session handed over on every way out of the player, and the session put
// back at the next start, paused at its position.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "player/entry.h"
#include "player/program.h"
#include "tests/core/core_phone.h"
#include "tests/support/media_files.h"

using player::Program;

namespace coretest {
namespace {

using namespace std::chrono_literals;

using player::PlayStatus;
using player::Session;

// A session with values that differ from default in most fields and in several playlists, so a
// round trip catches fields that are swapped or dropped. Volume 0 with volumeBeforeMute 9 is a
// muted state.
Session SampleSession() {
  Session s;
  s.playlists[0].lines = {"0:\\Music\\t1.wav", "0:\\Music\\t2.wav", "0:\\Music\\t3.wav"};
  s.playlists[0].cursor = 3;
  s.playlists[0].played = 2;
  s.playlists[0].ready = 1;
  // Texts that need escaping: "%", control characters, Cyrillic, spaces at both ends.
  s.playlists[2].lines = {"1:\\100% \xD0\x96\\a\tb.mp3", "", " 1:\\x\r\ny ", "%41"};
  s.playlists[2].cursor = 1;
  s.playlists[2].ready = 1;
  // Playlist 3 has a cursor of 1 but no lines, so the format must keep a cursor even for an empty
  // playlist.
  s.playlists[3].cursor = 1;
  s.currentPlaylist = 2;
  s.playedPlaylist = 0;
  s.nextPlaylist = 2;
  s.nextLine = 4;
  s.volume = 0;
  s.volumeBeforeMute = 9;
  s.playMode = 2;
  s.status = PlayStatus::Playing;
  s.positionSeconds = 73;
  return s;
}

// Compares the sessions field by field. SCOPED_TRACE adds the playlist index to each failure.
// volumeRead and playModeRead are left out; the salvage test compares them itself.
void ExpectSameSession(const Session& a, const Session& b) {
  for (int p = 0; p < player::SESSION_PLAYLIST_COUNT; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(a.playlists[p].lines, b.playlists[p].lines);
    EXPECT_EQ(a.playlists[p].cursor, b.playlists[p].cursor);
    EXPECT_EQ(a.playlists[p].played, b.playlists[p].played);
    EXPECT_EQ(a.playlists[p].ready, b.playlists[p].ready);
  }
  EXPECT_EQ(a.currentPlaylist, b.currentPlaylist);
  EXPECT_EQ(a.playedPlaylist, b.playedPlaylist);
  EXPECT_EQ(a.nextPlaylist, b.nextPlaylist);
  EXPECT_EQ(a.nextLine, b.nextLine);
  EXPECT_EQ(a.volume, b.volume);
  EXPECT_EQ(a.volumeBeforeMute, b.volumeBeforeMute);
  EXPECT_EQ(a.playMode, b.playMode);
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.positionSeconds, b.positionSeconds);
}

// Wraps ParseSession and supplies throwaway output and reason when the caller passes none, so a
// bare Parses(text) asks only whether the text is accepted.
bool Parses(const std::string& text, Session* out = nullptr, std::string* why = nullptr) {
  Session ignored;
  std::string reason;
  bool ok = player::ParseSession(text.data(), text.size(), out != nullptr ? out : &ignored,
                                 why != nullptr ? why : &reason);
  return ok;
}

// ---- The file's text ----------------------------------------------------------------------------

TEST(SessionFile, ReadsBackWhatItWrote) {
  Session written = SampleSession();
  std::string text = player::FormatSession(written);
  // The text must start with the version-1 header and contain no '\r' or '\t'. The tab and CR in
  // the sample's lines must therefore be written escaped.
  EXPECT_EQ(text.rfind("cadenzo-session 1\n", 0), 0u) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.find('\t'), std::string::npos);
  Session read;
  std::string why;
  ASSERT_TRUE(Parses(text, &read, &why)) << why << "\n" << text;
  ExpectSameSession(read, written);
}

// A playlist header reads "playlist index cursor played ready count", and "next" gives the queued
// playlist and line. Formatting what was read must reproduce the text byte for byte, which fixes
// the order and spelling of every item.
TEST(SessionFile, AFileOfTheFirstPlayersReadsAsItIs) {
  // As a player whose playlists held at most 511 lines wrote it.
  std::string text =
      "cadenzo-session 1\nvolume 6\nvolume-before-mute 0\nplay-mode 1\ncurrent-playlist 0\n"
      "played-playlist 0\nnext 0 511\nstatus paused\nposition 12\nplaylist 0 511 2 1 511\n";
  // Each line item is the word "line", a space and the path.
  for (int n = 1; n <= 511; ++n) text += "line 0:\\Music\\" + std::to_string(n) + ".mp3\n";
  for (int p = 1; p < player::SESSION_PLAYLIST_COUNT; ++p)
    text += "playlist " + std::to_string(p) + " 0 0 0 0\n";
  text += "end\n";
  Session read;
  std::string why;
  ASSERT_TRUE(Parses(text, &read, &why)) << why;
  ASSERT_EQ(read.playlists[0].lines.size(), 511u);
  EXPECT_EQ(read.playlists[0].lines.back(), "0:\\Music\\511.mp3");
  EXPECT_EQ(read.playlists[0].cursor, 511);
  EXPECT_EQ(read.playlists[0].played, 2);
  EXPECT_EQ(read.nextLine, 511);
  EXPECT_EQ(player::FormatSession(read), text);
}

// Every proper prefix is refused, from the empty text up to the text missing only its final
// newline. Only the whole text is accepted.
TEST(SessionFile, EveryCutOfAFileIsRefused) {
  std::string text = player::FormatSession(SampleSession());
  for (std::size_t length = 0; length < text.size(); ++length) {
    EXPECT_FALSE(Parses(text.substr(0, length))) << "cut after " << length << " bytes";
  }
  EXPECT_TRUE(Parses(text));
}

// One damage: the first occurrence of `from` in the sample's formatted text is replaced by `to`.
struct DamageCase {
  const char* name;
  std::string from;  // replaced in the sample's text ...
  std::string to;    // ... by this
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class DamagedSession : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSession, IsRefusedWithAReason) {
  const DamageCase& c = GetParam();
  std::string text = player::FormatSession(SampleSession());
  std::size_t at = text.find(c.from);
  // Guards against a case whose `from` no longer appears in the formatted text, which would
  // otherwise test undamaged text and fail for the wrong reason.
  ASSERT_NE(at, std::string::npos) << c.from;
  text.replace(at, c.from.size(), c.to);
  std::string why;
  EXPECT_FALSE(Parses(text, nullptr, &why)) << text;
  // The reason must be non-empty and a single line.
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(why.find('\n'), std::string::npos);
}

// Each case damages one item. "%2541" is the escaped sample line "%41", since "%" is written as
// "%25". RepeatedPlaylist turns the header of playlist 1 into a second playlist 0. ZeroByte builds
// its string with an explicit length 14, because the const char* constructor would stop at the
// embedded NUL.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedSession,
    ::testing::Values(
        DamageCase{"ForeignFirstLine", "cadenzo-session 1", "[Session]"},
        DamageCase{"AnotherVersion", "cadenzo-session 1", "cadenzo-session 2"},
        DamageCase{"VolumeOutOfRange", "volume 0\n", "volume 16\n"},
        DamageCase{"NegativeNumber", "position 73", "position -1"},
        DamageCase{"HugeNumber", "position 73", "position 99999999999999999999"},
        DamageCase{"NumberWithTrailingText", "play-mode 2", "play-mode 2x"},
        DamageCase{"PlayModeOutOfRange", "play-mode 2", "play-mode 4"},
        DamageCase{"PlaylistOutOfRange", "current-playlist 2", "current-playlist 5"},
        DamageCase{"UnknownStatus", "status playing", "status rewinding"},
        DamageCase{"UnknownItem", "position 73\n", "position 73\ncolour red\n"},
        DamageCase{"RepeatedItem", "position 73\n", "position 73\nposition 1\n"},
        DamageCase{"MissingItem", "volume-before-mute 9\n", ""},
        DamageCase{"RepeatedPlaylist", "playlist 1 ", "playlist 0 "},
        DamageCase{"MorePlaylistLinesThanAllowed", "playlist 1 0 0 0 0", "playlist 1 0 0 0 100001"},
        DamageCase{"FewerLinesThanCounted", "playlist 0 3 2 1 3", "playlist 0 3 2 1 4"},
        DamageCase{"MoreLinesThanCounted", "playlist 0 3 2 1 3", "playlist 0 3 2 1 2"},
        DamageCase{"LineWithoutItsName", "line 0:\\Music\\t1.wav", "0:\\Music\\t1.wav"},
        DamageCase{"BadEscape", "%25", "%G5"}, DamageCase{"EscapeCutShort", "%2541\n", "%2\n"},
        DamageCase{"LineNotUtf8", "0:\\Music\\t1.wav", "0:\\Music\\\xFF.wav"},
        DamageCase{"EscapedLineNotUtf8", "0:\\Music\\t1.wav", "0:\\Music\\%FF.wav"},
        DamageCase{"WindowsLineEnds", "volume 0\n", "volume 0\r\n"},
        DamageCase{"TextAfterTheEnd", "end\n", "end\nvolume 3\n"}, DamageCase{"NoEnd", "end\n", ""},
        DamageCase{"ZeroByte", "status playing", std::string("status\0playing", 14)}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// ---- A damaged file: what is whole is read, the damaged item alone is skipped -------------------

struct SalvageCase {
  // Becomes the test's name suffix and what PrintTo prints.
  const char* name;
  std::string from;  // replaced in the sample's text ...
  std::string to;    // ... by this
  // The sample as it should be read from the damaged text.
  std::function<void(Session*)> expected;
  // Must occur in the first damage message. In "line N" the N counts text lines from 1: header 1,
  // volume 2, play-mode 4, status 8, an item inserted after position 10, and t2's line item 12.
  std::string damageNamed;  // in the first line of the damage named
  // When true the text is cut where `from` starts and `to` is not used.
  bool cutAtFrom = false;   // the text ends where `from` starts, instead
};

void PrintTo(const SalvageCase& c, std::ostream* os) {
  *os << c.name;
}

class SalvagedSession : public ::testing::TestWithParam<SalvageCase> {};

// The salvaging reader must accept the damaged text, return every whole item and report at least
// one damage. The strict reader must still refuse the same text.
TEST_P(SalvagedSession, KeepsEverythingButTheDamagedItem) {
  const SalvageCase& c = GetParam();
  std::string text = player::FormatSession(SampleSession());
  std::size_t at = text.find(c.from);
  ASSERT_NE(at, std::string::npos) << c.from;
  if (c.cutAtFrom) {
    text.resize(at);
  } else {
    text.replace(at, c.from.size(), c.to);
  }
  Session read;
  std::vector<std::string> damage;
  ASSERT_TRUE(player::SalvageSession(text.data(), text.size(), &read, &damage)) << text;
  Session expected = SampleSession();
  c.expected(&expected);
  ExpectSameSession(read, expected);
  // These flags are compared here because ExpectSameSession leaves them out.
  EXPECT_EQ(read.volumeRead, expected.volumeRead);
  EXPECT_EQ(read.playModeRead, expected.playModeRead);
  ASSERT_FALSE(damage.empty()) << text;
  EXPECT_NE(damage[0].find(c.damageNamed), std::string::npos) << damage[0];
  // The strict reader still refuses the same text.
  EXPECT_FALSE(Parses(text));
}

// A bad value drops only its item: volume keeps the sample's 0 but volumeRead is false, play mode
// falls to 0 and status to Stopped. A bad line item drops just t2. A bad playlist header empties
// all of playlist 2. Cutting before playlist 3 empties playlists 3 and 4.
INSTANTIATE_TEST_SUITE_P(
    Damages, SalvagedSession,
    ::testing::Values(
        SalvageCase{"VolumeOutOfRange", "volume 0\n", "volume 99\n",
                    [](Session* s) { s->volumeRead = false; }, "line 2"},
        SalvageCase{"PlayModeUnreadable", "play-mode 2", "play-mode two",
                    [](Session* s) {
                      // An unreadable play mode is read as 0 and marked unread.
                      s->playMode = 0;
                      s->playModeRead = false;
                    },
                    "line 4"},
        SalvageCase{"UnknownStatus", "status playing", "status rewinding",
                    [](Session* s) { s->status = PlayStatus::Stopped; }, "line 8"},
        SalvageCase{"UnknownItem", "position 73\n", "position 73\ncolour red\n", [](Session*) {},
                    "line 10"},
        SalvageCase{"DamagedLine", "line 0:\\Music\\t2.wav", "line 0:\\Music\\%G2.wav",
                    [](Session* s) {
                      s->playlists[0].lines = {"0:\\Music\\t1.wav", "0:\\Music\\t3.wav"};
                    },
                    "line 12"},
        SalvageCase{"DamagedPlaylistItem", "playlist 2 1 0 1 4", "playlist 2 1 0 yes 4",
                    [](Session* s) { s->playlists[2] = player::SessionPlaylist{}; }, "playlist"},
        SalvageCase{"FewerLinesThanCounted", "playlist 0 3 2 1 3", "playlist 0 3 2 1 4",
                    [](Session*) {}, "fewer lines"},
        SalvageCase{"CutShortBeforePlaylistThree", "playlist 3 ", "",
                    [](Session* s) {
                      // Both playlists after the cut come back empty, as default SessionPlaylist
                      // values.
                      s->playlists[3] = player::SessionPlaylist{};
                      s->playlists[4] = player::SessionPlaylist{};
                    },
                    "cut short", true},
        SalvageCase{"NoEnd", "end\n", "", [](Session*) {}, "cut short"}),
    [](const ::testing::TestParamInfo<SalvageCase>& info) { return std::string(info.param.name); });

// Empty text, an ini-style text and a different version are refused outright, each with exactly
// one damage message.
TEST(SessionFile, AFileThatIsNoSessionIsNotSalvaged) {
  for (std::string text : {std::string(), std::string("[Session]\nvolume=3\n"),
                           std::string("cadenzo-session 7\nvolume 3\nend\n")}) {
    Session read;
    std::vector<std::string> damage;
    EXPECT_FALSE(player::SalvageSession(text.data(), text.size(), &read, &damage)) << text;
    EXPECT_EQ(damage.size(), 1u) << text;
  }
}

// Neither parser input may be taken for a session: empty text, a lone NUL byte, a PNG signature,
// noise after a valid header, or a null pointer with length 0.
TEST(SessionFile, ArbitraryBytesAreRefused) {
  EXPECT_FALSE(Parses(""));
  EXPECT_FALSE(Parses(std::string(1, '\0')));
  EXPECT_FALSE(Parses("\x89PNG\r\n\x1A\n"));
  std::string noise;
  // A linear congruential generator with a fixed seed, so the 4096 noise bytes are the same every
  // run. Each byte is the top 8 bits of the state.
  std::uint32_t state = 12345;
  for (int i = 0; i < 4096; ++i) {
    state = state * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(state >> 24));
  }
  EXPECT_FALSE(Parses("cadenzo-session 1\n" + noise));
  Session out;
  std::string why;
  EXPECT_FALSE(player::ParseSession(nullptr, 0, &out, &why));
}

// ---- Handed over on every way out ---------------------------------------------------------------

// The test phone with four 100-second tracks in 0:\Music\list.m3u; every session the player hands
// over is kept in saved_.
class SessionPhone : public CorePhone {
 protected:
  // Each of the four WAV files is silent and kTrackSeconds long. The playlist lists them in order
  // t1 to t4.
  void SetUp() override {
    CorePhone::SetUp();
    FillDriveZero();
    std::vector<std::string> tracks;
    for (int i = 1; i <= 4; ++i) {
      std::string path = "0:\\Music\\t" + std::to_string(i) + ".wav";
      WriteFile(path, testfiles::WavFile(8000, 1, kTrackSeconds, testfiles::WavSound::Silence));
      tracks.push_back(path);
    }
    WritePlaylist("0:\\Music\\list.m3u", tracks);
  }
  // The save lambdas capture this. Clearing the hooks before the base teardown keeps any later
  // save from reaching a fixture that is gone.
  void TearDown() override {
    player::SetSessionHooks({});
    CorePhone::TearDown();
  }
  // start is the session handed to the player when it starts, or none. Every session the player
  // saves is appended to saved_. Call this before StartPlayer.
  void KeepSessions(std::optional<Session> start = std::nullopt) {
    player::SessionHooks hooks;
    hooks.start = std::move(start);
    hooks.save = [this](const std::string& text) { saved_.push_back(text); };
    player::SetSessionHooks(std::move(hooks));
  }
  static constexpr double kTrackSeconds = 100;
  std::vector<std::string> saved_;
};

struct WayOut {
  const char* name;
  // Written to the settings file before the player starts. 0 is used by every way but AutoExit.
  int autoExitMinutes;
  std::function<void(SessionPhone*)> leave;
};

void PrintTo(const WayOut& w, std::ostream* os) {
  *os << w.name;
}

class EveryWayOut : public SessionPhone, public ::testing::WithParamInterface<WayOut> {
 public:
  using SessionPhone::Press;
  using SessionPhone::RunUntilIdle;
  using SessionPhone::Wait;
};

TEST_P(EveryWayOut, HandsTheSessionOverOnce) {
  const WayOut& way = GetParam();
  settings_.autoExitMinutes.value = way.autoExitMinutes;
  WriteSettings();
  KeepSessions();
  StartPlayer("0:\\Music\\list.m3u");
  Press(fw::DOWN_BUTTON);
  Press(fw::ENTER_BUTTON);  // plays line 2
  // 3.2 s of playback makes the saved position at least 3.
  Wait(3200ms);
  Press(fw::VOL_UP_BUTTON);
  Press(fw::KEY_HASH);      // play mode: repeat all
  Press(fw::RIGHT_BUTTON);  // playlist 1 becomes the current one
  Wait(500ms);
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  // The saved position must not fall behind the elapsed time read just before leaving.
  int before = player::PlaybackNow().elapsed;

  way.leave(this);
  EXPECT_FALSE(PlayerRunning());
  ASSERT_EQ(saved_.size(), 1u);
  Session s;
  std::string why;
  ASSERT_TRUE(Parses(saved_[0], &s, &why)) << why << "\n" << saved_[0];
  EXPECT_EQ(s.playlists[0].lines.size(), 4u);
  EXPECT_EQ(s.playlists[0].lines[1], "0:\\Music\\t2.wav");
  EXPECT_EQ(s.playlists[0].cursor, 2);
  EXPECT_EQ(s.playlists[0].played, 2);
  EXPECT_EQ(s.playlists[0].ready, 1);
  EXPECT_EQ(s.currentPlaylist, 1);
  EXPECT_EQ(s.playedPlaylist, 0);
  EXPECT_EQ(s.volume, 7);
  EXPECT_EQ(s.playMode, 1);
  EXPECT_EQ(s.status, PlayStatus::Playing);
  EXPECT_GE(s.positionSeconds, before);
  EXPECT_GE(s.positionSeconds, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EveryWayOut,
    ::testing::Values(WayOut{"ExitQuestionAnsweredYes", 0,
                             [](SessionPhone* phone) {
                               // RIGHT_SOFT brings up the exit question and LEFT_SOFT answers yes,
                               // the same pair the other tests use to end the player.
                               static_cast<EveryWayOut*>(phone)->Press(fw::RIGHT_SOFT);
                               static_cast<EveryWayOut*>(phone)->Press(fw::LEFT_SOFT);
                             }},
                      WayOut{"ExitRowOfTheMenu", 0,
                             [](SessionPhone* phone) {
                               // LEFT_SOFT opens the menu, six DOWNs reach its exit row and ENTER
                               // picks it. The AutoExit way sets 1 minute and waits 80 s, past its
                               // 60.
                               auto* p = static_cast<EveryWayOut*>(phone);
                               p->Press(fw::LEFT_SOFT);
                               for (int row = 0; row < 6; ++row) p->Press(fw::DOWN_BUTTON);
                               p->Press(fw::ENTER_BUTTON);
                             }},
                      WayOut{
                          "AutoExit", 1,
                          [](SessionPhone* phone) { static_cast<EveryWayOut*>(phone)->Wait(80s); }},
                      WayOut{"WindowClosed", 0,
                             [](SessionPhone* phone) {
                               // The host's window-close event is delivered, then RunUntilIdle
                               // lets the player act on it.
                               fw::host::WindowClosed();
                               static_cast<EveryWayOut*>(phone)->RunUntilIdle();
                             }}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

// Two direct saves while the player runs hand over one session. The player's own end afterwards
// adds none.
TEST_F(SessionPhone, TheHostsEndHandsItOverOnceWhileThePlayerRuns) {
  KeepSessions();
  StartPlayer("0:\\Music\\list.m3u");
  player::SaveSessionNow();
  player::SaveSessionNow();
  EXPECT_EQ(saved_.size(), 1u);
  // The player's own end afterwards hands nothing more over.
  Press(fw::RIGHT_SOFT);
  Press(fw::LEFT_SOFT);
  EXPECT_FALSE(PlayerRunning());
  EXPECT_EQ(saved_.size(), 1u);
}

TEST_F(SessionPhone, ACopyEndedForTheRunningCopyHandsNothingOver) {
  KeepSessions();
  StartPlayer("0:\\Music\\list.m3u");
  RunCopyInAnotherHost();
  // This copy announces its start to the copy running in the other host and ends on that copy's
  // answer, saving no session.
  player::Program().messages.AnnounceStart();  // the running copy answers: this one ends
  RunUntilIdle();
  ASSERT_TRUE(player::Program().messages.EndsForRunningCopy());
  EXPECT_FALSE(PlayerRunning());
  EXPECT_TRUE(saved_.empty());
}

// ---- Put back at the next start -----------------------------------------------------------------

Session TracksSession(int playedLine, int seconds, PlayStatus status) {
  Session s;
  for (int i = 1; i <= 4; ++i) {
    s.playlists[1].lines.push_back("0:\\Music\\t" + std::to_string(i) + ".wav");
  }
  s.playlists[1].cursor = 4;
  s.playlists[1].played = playedLine;
  s.playlists[1].ready = 1;
  s.playlists[3].lines = {"0:\\ZBin\\Cadenzo\\Playlists\\a.m3u"};
  s.playlists[3].cursor = 1;
  s.playlists[3].ready = 0;
  s.currentPlaylist = 3;
  s.playedPlaylist = 1;
  s.nextPlaylist = 1;
  s.nextLine = 1;
  s.volume = 0;
  s.volumeBeforeMute = 11;
  s.playMode = 3;
  s.status = status;
  s.positionSeconds = seconds;
  return s;
}

TEST_F(SessionPhone, ComesBackPausedAtItsPosition) {
  KeepSessions(TracksSession(2, 90, PlayStatus::Playing));
  StartPlayer();
  ASSERT_TRUE(PlayerRunning());
  EXPECT_EQ(Program().playlists.Current(), 3);
  EXPECT_EQ(Program().playlists.Played(), 1);
  EXPECT_EQ(Program().playlists.LineCount(1), 4);
  EXPECT_EQ(Program().playlists.Cursor(1), 4);
  EXPECT_EQ(Program().playlists.PlayedLine(1), 2);
  EXPECT_TRUE(Program().playlists.HoldsTracks(1));
  EXPECT_EQ(Program().playlists.LineCount(3), 1);
  EXPECT_FALSE(Program().playlists.HoldsTracks(3));
  EXPECT_EQ(Program().playlists.LineCount(0), 0);  // no default playlist in place of the session
  EXPECT_EQ(Program().playlists.Queued().playlist, 1);
  EXPECT_EQ(Program().playlists.Queued().line, 1);
  EXPECT_EQ(player::PlaybackNow().volume, 0);
  EXPECT_EQ(player::Program().playback.VolumeBeforeMute(), 11);
  EXPECT_EQ(player::PlaybackNow().playmode, 3);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused);
  EXPECT_EQ(player::PlaybackNow().elapsed, 90);
  EXPECT_EQ(player::PlaybackNow().length, 100);

  // Paused time counts nothing.
  Wait(5s);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused);
  EXPECT_EQ(player::PlaybackNow().elapsed, 90);

  // Resumed, it plays from second 90: the queued line 1 follows ten seconds later.
  Press(fw::KEY_0 + 5);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  Wait(9s);
  EXPECT_EQ(Program().playlists.PlayedLine(1), 2);
  Wait(1500ms);
  EXPECT_EQ(Program().playlists.PlayedLine(1), 1);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
}

// A Stopped session keeps its played line but does not start playing, even after 2 s.
TEST_F(SessionPhone, AStoppedSessionComesBackStopped) {
  KeepSessions(TracksSession(2, 0, PlayStatus::Stopped));
  StartPlayer();
  EXPECT_EQ(Program().playlists.PlayedLine(1), 2);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  Wait(2s);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
}

TEST_F(SessionPhone, AMissingPlayedTrackComesBackStoppedWithoutPlayingAnother) {
  KeepSessions(TracksSession(2, 12, PlayStatus::Paused));
  std::filesystem::remove(HostPath("0:\\Music\\t2.wav"));
  StartPlayer();
  Wait(2s);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  EXPECT_EQ(Program().playlists.PlayedLine(1), 2);
}

TEST_F(SessionPhone, AnUndecodablePlayedTrackComesBackStoppedWithoutPlayingAnother) {
  WriteFile("0:\\Music\\t2.wav", "not a sound file at all");
  KeepSessions(TracksSession(2, 12, PlayStatus::Paused));
  StartPlayer();
  Wait(2s);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  EXPECT_EQ(Program().playlists.PlayedLine(1), 2);
}

// Out-of-range numbers are brought into range: cursor 400 becomes 4 (the last line) and played 9
// becomes 0 (none). Playlist 2's played 1 becomes 0 because playlist 2 is not the played one, and
// its cursor 0 becomes 1. nextLine 300 becomes 0. With nothing played, the status is Stopped
// although the session said Paused.
TEST_F(SessionPhone, LineNumbersOutOfTheirPlaylistAreBroughtIntoRange) {
  Session s = TracksSession(2, 5, PlayStatus::Paused);
  s.playlists[1].cursor = 400;  // past the last line
  s.playlists[1].played = 9;    // past the last line
  s.playlists[2].played = 1;    // not the played playlist
  s.playlists[2].lines = {"0:\\a.mp3"};
  s.playlists[2].cursor = 0;
  s.nextLine = 300;
  KeepSessions(s);
  StartPlayer();
  EXPECT_EQ(Program().playlists.Cursor(1), 4);
  EXPECT_EQ(Program().playlists.PlayedLine(1), 0);
  EXPECT_EQ(Program().playlists.Cursor(2), 1);
  EXPECT_EQ(Program().playlists.PlayedLine(2), 0);
  EXPECT_EQ(Program().playlists.Queued().line, 0);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
}

// When a playlist is named at start, the session is not restored: the named list loads into
// playlist 0, playlist 1 stays empty and nothing plays.
TEST_F(SessionPhone, APlaylistNamedAtTheStartWinsOverTheSession) {
  KeepSessions(TracksSession(2, 20, PlayStatus::Playing));
  StartPlayer("0:\\Music\\list.m3u");
  EXPECT_EQ(Program().playlists.Current(), 0);
  EXPECT_EQ(Program().playlists.LineCount(0), 4);
  EXPECT_EQ(Program().playlists.LineCount(1), 0);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
}

// The session is handed over at the end through the exit question, then compared with the one
// given at start.
TEST_F(SessionPhone, ASessionRoundTripThroughThePlayer) {
  // What one run hands over, the next run puts back: the same session comes out again.
  KeepSessions(TracksSession(3, 17, PlayStatus::Paused));
  StartPlayer();
  Press(fw::RIGHT_SOFT);
  Press(fw::LEFT_SOFT);
  ASSERT_EQ(saved_.size(), 1u);
  Session again;
  std::string why;
  ASSERT_TRUE(Parses(saved_[0], &again, &why)) << why;
  ExpectSameSession(again, TracksSession(3, 17, PlayStatus::Paused));
}

// A session whose playlist 2 holds `lines` lines, the cursor near its end, its line 12,345 played
// and its last line but one queued.
Session LongSession(int lines) {
  // Each line adds a Cyrillic character to the path, so the long text also exercises non-ASCII
  // lines. Cursor lines-2 and queued line lines-1 sit near the end; played is fixed at 12345.
  Session s;
  for (int n = 1; n <= lines; ++n) {
    s.playlists[2].lines.push_back("0:\\Music\\" + std::to_string(n) + " \xD0\x96.mp3");
  }
  s.playlists[2].cursor = lines - 2;
  s.playlists[2].played = 12345;
  s.playlists[2].ready = 1;
  s.currentPlaylist = 2;
  s.playedPlaylist = 2;
  s.nextPlaylist = 2;
  s.nextLine = lines - 1;
  s.volume = 6;
  return s;
}

TEST_F(SessionPhone, TwentyThousandLinesComeBackWholeAndAreHandedOverWhole) {
  // The settings raise the playlist limit to 20000, so the whole session fits. No "lines loaded"
  // popup may appear, because nothing was cut.
  player::UseSettingsFile({"playlist_lines = 20000\n", {}});
  const Session start = LongSession(20000);
  ASSERT_TRUE(Parses(player::FormatSession(start)));
  KeepSessions(start);
  StartPlayer();
  ASSERT_EQ(Program().playlists.LineCount(2), 20000);
  EXPECT_EQ(Program().playlists.Cursor(2), 19998);
  EXPECT_EQ(Program().playlists.PlayedLine(2), 12345);
  EXPECT_EQ(Program().playlists.Queued().line, 19999);
  for (const std::string& popup : Popups())
    EXPECT_EQ(popup.find("lines loaded"), std::string::npos);
  Press(fw::RIGHT_SOFT);
  Press(fw::LEFT_SOFT);
  ASSERT_EQ(saved_.size(), 1u);
  Session again;
  std::string why;
  ASSERT_TRUE(Parses(saved_[0], &again, &why)) << why;
  ExpectSameSession(again, start);
}

// Under the default limit the playlist is cut to PLAYLIST_DEFAULT_LINES lines and the cursor is
// held at the last kept line. Played 12345 and queued 19999 lie past the cut and become 0. One
// popup reports the cut, whichever of the two languages the phone's pack uses.
TEST_F(SessionPhone, ASessionLongerThanTheLimitComesBackCutAndSaysSo) {
  KeepSessions(LongSession(20000));
  StartPlayer();
  ASSERT_EQ(Program().playlists.LineCount(2), player::PLAYLIST_DEFAULT_LINES);
  EXPECT_EQ(Program().playlists.Cursor(2), player::PLAYLIST_DEFAULT_LINES);
  EXPECT_EQ(Program().playlists.PlayedLine(2), 0);  // line 12,345 is not there
  EXPECT_EQ(Program().playlists.Queued().line, 0);
  // In the language of the phone's pack.
  EXPECT_EQ(PopupCount("511 of 20,000 lines loaded") + PopupCount("Загружено строк: 511 из 20 000"),
            1)
      << ::testing::PrintToString(Popups());
}

// ---- Kept while the player runs -----------------------------------------------------------------

class KeptSession : public SessionPhone {
 protected:
  // Like KeepSessions, but also collects what the player writes while running into kept_, apart
  // from saved_. readOnly tells the player its data folder cannot be written.
  void KeepWhileRunning(std::optional<Session> start = std::nullopt, bool readOnly = false) {
    player::SessionHooks hooks;
    hooks.start = std::move(start);
    hooks.save = [this](const std::string& text) { saved_.push_back(text); };
    hooks.keep = [this](const std::string& text) { kept_.push_back(text); };
    hooks.dataFolderReadOnly = readOnly;
    player::SetSessionHooks(std::move(hooks));
  }
  // Parses the latest kept text. If nothing was kept, it records a failure and returns a default
  // Session.
  Session LastKept() {
    Session s;
    std::string why;
    EXPECT_FALSE(kept_.empty());
    if (!kept_.empty()) {
      EXPECT_TRUE(Parses(kept_.back(), &s, &why)) << why;
    }
    return s;
  }
  std::vector<std::string> kept_;
};

// The start on a named playlist is kept at once, then 95 s without change writes nothing. A volume
// step is kept within 30 s, and clearing the playlist with key 7 is kept immediately.
TEST_F(KeptSession, APlaylistEditIsKeptAtOnceAndAnyOtherChangeWithinThirtySeconds) {
  KeepWhileRunning();
  StartPlayer("0:\\Music\\list.m3u");
  // A start on a named playlist replaces the session: kept at once.
  ASSERT_EQ(kept_.size(), 1u);
  EXPECT_EQ(LastKept().playlists[0].lines.size(), 4u);

  // Nothing changes: nothing is written, however long.
  Wait(95s);
  EXPECT_EQ(kept_.size(), 1u);

  Press(fw::VOL_UP_BUTTON);
  Wait(30s);
  ASSERT_EQ(kept_.size(), 2u);
  EXPECT_EQ(LastKept().volume, player::PlaybackNow().volume);

  // Clearing the playlist (key 7) is a playlist edit: kept before any time passes.
  Press(fw::KEY_0 + 7);
  ASSERT_EQ(kept_.size(), 3u);
  EXPECT_TRUE(LastKept().playlists[0].lines.empty());
  // None of it was the end's hand-over.
  EXPECT_TRUE(saved_.empty());
}

// After 61 s of play, the last kept session is Playing at 31 s or later. After the end's
// hand-over, another 61 s keeps nothing.
TEST_F(KeptSession, PlayingIsKeptWithItsPositionWithinThirtySeconds) {
  KeepWhileRunning();
  StartPlayer("0:\\Music\\list.m3u");
  Press(fw::KEY_0 + 5);
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  Wait(61s);
  Session s = LastKept();
  EXPECT_EQ(s.status, PlayStatus::Playing);
  EXPECT_GE(s.positionSeconds, 31);
  // The end hands the last session over as before, and nothing is kept after it.
  std::size_t kept = kept_.size();
  Press(fw::RIGHT_SOFT);
  Press(fw::LEFT_SOFT);
  EXPECT_EQ(saved_.size(), 1u);
  Wait(61s);
  EXPECT_EQ(kept_.size(), kept);
}

// A restored session is not rewritten in 65 s without change. Clearing with key 7 writes it at
// once.
TEST_F(KeptSession, ASessionThatCameBackIsNotWrittenAgainUntilItChanges) {
  KeepWhileRunning(TracksSession(2, 0, PlayStatus::Stopped));
  StartPlayer();
  Wait(65s);
  EXPECT_TRUE(kept_.empty());
  Press(fw::KEY_0 + 7);
  EXPECT_EQ(kept_.size(), 1u);
}

// Over 65 s the read-only notice appears exactly once, in either language.
TEST_F(KeptSession, AReadOnlyDataFolderIsSaidOnceOnScreenAtTheStart) {
  KeepWhileRunning(std::nullopt, true);
  StartPlayer("0:\\Music\\list.m3u");
  Wait(65s);
  int said = 0;
  for (const std::string& popup : Popups()) {
    if (popup.find("read-only") != std::string::npos ||
        popup.find("только для чтения") != std::string::npos) {
      ++said;
    }
  }
  EXPECT_EQ(said, 1);
}

// volumeRead false makes the player use the configured default volume instead of the session's 0.
// The rest of the session, such as playlist 1's four lines, is still restored.
TEST_F(KeptSession, ADamagedVolumeKeepsTheConfiguredOne) {
  Session s = TracksSession(2, 0, PlayStatus::Stopped);
  s.volume = 0;
  s.volumeRead = false;
  KeepWhileRunning(s);
  StartPlayer();
  EXPECT_EQ(player::PlaybackNow().volume, player::kConfigDefaults.defaultVolume.value);
  EXPECT_EQ(Program().playlists.LineCount(1), 4);
}

}  // namespace
}  // namespace coretest
