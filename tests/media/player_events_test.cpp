// The media player on the null sink and the virtual clock: events at the right ticks, pause,
// position, stop, replacement, files that do not play, and what it tells about a stream.
#include <cstdlib>
#include <filesystem>

#include "platform/host_api.h"
#include "platform/media/decoder.h"
#include "tests/media/media_fixture.h"

namespace {

using namespace std::chrono_literals;

struct TrackCase {
  const char* name;
  std::int64_t durationMs;  // as the test file was made
  std::int64_t toleranceMs;
  std::uint8_t format;
  std::uint8_t rate;
  std::uint8_t channels;
};

std::ostream& operator<<(std::ostream& out, const TrackCase& c) {
  return out << c.name;
}

const TrackCase kTracks[] = {
    {"cbr.mp3", 3000, 30, fw::media::FORMAT_MP3, fw::media::RATE_44K, 0},
    {"vbr.mp3", 5000, 30, fw::media::FORMAT_MP3, fw::media::RATE_22K, 1},
    // Without a Xing frame the encoder's padding counts too: up to two frames more.
    {"noxing.mp3", 4000, 80, fw::media::FORMAT_MP3, fw::media::RATE_32K, 1},
    {"tone.m4a", 3500, 50, fw::media::FORMAT_3GP, fw::media::RATE_48K, 1},
    {"tone.wav", 2500, 2, fw::media::FORMAT_WAV, fw::media::RATE_48K, 0},
};

class TrackTest : public MediaPhone, public ::testing::WithParamInterface<TrackCase> {
 protected:
  void SetUp() override {
    MediaPhone::SetUp();
    WriteMedia("tone.wav", MakeWav(48000, 1, 2.5));
  }
};

TEST_P(TrackTest, StartsAtOnceAndEndsAtItsLength) {
  const TrackCase& c = GetParam();
  const std::uint64_t start = fw::CurrentTicks();
  const int handle = Play(c.name);
  ASSERT_GT(handle, 0);
  // Asked while it plays, as the player does: the length the end keeps to (a header-less VBR
  // file's is scanned for).
  const int length = DurationMs("0:\\Media\\" + std::string(c.name));
  EXPECT_NEAR(length, c.durationMs, c.toleranceMs);
  EXPECT_EQ(TickOf(handle, fw::PLAYER_EVENT_STARTED), static_cast<std::int64_t>(start));
  EXPECT_EQ(*fw::PlayerFormatAddress(), c.format);
  EXPECT_EQ(*fw::PlayerSampleRateAddress(), c.rate);
  EXPECT_EQ(*fw::PlayerChannelsAddress(), c.channels);

  const fw::Ticks end = TicksFor(length);
  Advance(end - fw::Ticks{1});
  EXPECT_EQ(TickOf(handle, fw::PLAYER_EVENT_ENDED), -1) << "ended a tick early";
  Advance(fw::Ticks{1});
  EXPECT_EQ(TickOf(handle, fw::PLAYER_EVENT_ENDED), static_cast<std::int64_t>(start) + end.count());
  Advance(10s);
  EXPECT_EQ(EventsOf(handle).size(), 2u) << "one start and one end, nothing more";
}

INSTANTIATE_TEST_SUITE_P(Files, TrackTest, ::testing::ValuesIn(kTracks));

class PlayerTest : public MediaPhone {};

TEST_F(PlayerTest, PauseHoldsThePositionAndResumeGoesOnFromIt) {
  const int h = Play("cbr.mp3");
  const fw::Ticks length = TicksFor(DurationMs("0:\\Media\\cbr.mp3"));
  Advance(1s);
  fw::PlayerPause(h);
  fw::PlayerPause(h);  // twice is once
  Advance(20s);
  EXPECT_EQ(TickOf(h, fw::PLAYER_EVENT_ENDED), -1) << "a paused track does not end";
  const std::uint64_t resumed = fw::CurrentTicks();
  fw::PlayerResume(h);
  Advance(length - 1s - fw::Ticks{2});
  EXPECT_EQ(TickOf(h, fw::PLAYER_EVENT_ENDED), -1);
  Advance(fw::Ticks{4});
  const std::int64_t ended = TickOf(h, fw::PLAYER_EVENT_ENDED);
  ASSERT_NE(ended, -1);
  // The second played on from where the pause held it: the rest took length - 1 s.
  EXPECT_NEAR(ended - static_cast<std::int64_t>(resumed), (length - 1s).count(), 1);
}

TEST_F(PlayerTest, SetPositionPlaysOnFromThereEvenWhenPaused) {
  const int h = Play("vbr.mp3");  // 5 s
  Advance(500ms);
  fw::PlayerPause(h);
  Advance(1s);
  const std::uint64_t moved = fw::CurrentTicks();
  fw::PlayerSetPosition(h, 4000);  // no resume: it plays on by itself
  const std::int64_t rest = DurationMs("0:\\Media\\vbr.mp3") - 4000;
  Advance(TicksFor(rest) + fw::Ticks{1});
  EXPECT_NEAR(TickOf(h, fw::PLAYER_EVENT_ENDED),
              static_cast<std::int64_t>(moved) + TicksFor(rest).count(), 1);
}

TEST_F(PlayerTest, PositionsBackwardAndBeyondTheEnd) {
  const int h = Play("cbr.mp3");
  Advance(2s);
  const std::uint64_t rewound = fw::CurrentTicks();
  fw::PlayerSetPosition(h, 0);  // the whole track again
  Advance(TicksFor(DurationMs("0:\\Media\\cbr.mp3")) + fw::Ticks{1});
  EXPECT_NEAR(
      TickOf(h, fw::PLAYER_EVENT_ENDED),
      static_cast<std::int64_t>(rewound) + TicksFor(DurationMs("0:\\Media\\cbr.mp3")).count(), 1);

  const int h2 = Play("cbr.mp3");
  const std::uint64_t at = fw::CurrentTicks();
  fw::PlayerSetPosition(h2, 60000);  // past the end: ends now, once
  RunUntilIdle();
  EXPECT_EQ(TickOf(h2, fw::PLAYER_EVENT_ENDED), static_cast<std::int64_t>(at));
  Advance(5s);
  EXPECT_EQ(EventsOf(h2).size(), 2u);
}

TEST_F(PlayerTest, StopEndsQuietly) {
  const int h = Play("cbr.mp3");
  Advance(1s);
  fw::PlayerStop(h);
  Advance(30s);
  EXPECT_EQ(TickOf(h, fw::PLAYER_EVENT_ENDED), -1);
  // A stopped handle no longer answers: resuming or moving it plays nothing.
  fw::PlayerResume(h);
  fw::PlayerSetPosition(h, 100);
  Advance(30s);
  EXPECT_EQ(EventsOf(h).size(), 1u);
}

TEST_F(PlayerTest, EachPlayGivesANewHandleAndStopsTheTrackBefore) {
  const int first = Play("vbr.mp3");
  Advance(1s);
  const int second = Play("cbr.mp3");
  EXPECT_GT(second, 0);
  EXPECT_NE(second, first);
  EXPECT_LE(second, 0x7FFF);
  fw::PlayerPause(first);  // the old handle does not reach the new track
  Advance(10s);
  EXPECT_EQ(TickOf(first, fw::PLAYER_EVENT_ENDED), -1);
  EXPECT_NE(TickOf(second, fw::PLAYER_EVENT_ENDED), -1);
}

TEST_F(PlayerTest, HandlesStayPositiveSixteenBitNumbers) {
  int previous = 0;
  for (int i = 0; i < 33000; ++i) {
    const int h = fw::PlayFile(0, nullptr, nullptr, 0, 0, fw::MSG_PLAYER, nullptr);
    ASSERT_GT(h, 0);
    ASSERT_LE(h, 0x7FFF);
    ASSERT_NE(h, previous);
    previous = h;
  }
}

struct BadCase {
  const char* label;
  const char* path;      // phone path played (folder and file split at the last backslash)
  const char* fileName;  // written into 0:\Media\ first, when not null
  std::string bytes;
};

std::ostream& operator<<(std::ostream& out, const BadCase& c) {
  return out << c.label;
}

class BadFileTest : public MediaPhone, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadFileTest, EndsAtOnceWithoutStarting) {
  const BadCase& c = GetParam();
  if (c.fileName) WriteMedia(c.fileName, c.bytes);
  const std::uint64_t at = fw::CurrentTicks();
  const int h = PlayPath(c.path);
  ASSERT_GT(h, 0);
  EXPECT_EQ(TickOf(h, fw::PLAYER_EVENT_STARTED), -1);
  EXPECT_EQ(TickOf(h, fw::PLAYER_EVENT_ENDED), static_cast<std::int64_t>(at));
  EXPECT_EQ(DurationMs(c.path), 0);
}

const std::string kText = [] {
  std::string s;
  for (int i = 0; i < 200; ++i) s += "this is no sound at all\n";
  return s;
}();

INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(BadCase{"missing", "0:\\Media\\nothing.mp3", nullptr, ""},
                      BadCase{"empty", "0:\\Media\\empty.mp3", "empty.mp3", ""},
                      BadCase{"text_as_mp3", "0:\\Media\\text.mp3", "text.mp3", kText},
                      BadCase{"text_as_wav", "0:\\Media\\text.wav", "text.wav", kText},
                      BadCase{"text_as_m4a", "0:\\Media\\text.m4a", "text.m4a", kText},
                      BadCase{"header_only_wav", "0:\\Media\\short.wav", "short.wav",
                              MakeWav(8000, 1, 0).substr(0, 30)},
                      BadCase{"broken_midi", "0:\\Media\\broken.mid", "broken.mid", "MThd\0\0"},
                      BadCase{"a_folder", "0:\\Media\\", nullptr, ""},
                      BadCase{"unmapped_drive", "3:\\Media\\cbr.mp3", nullptr, ""},
                      BadCase{"outside_the_drive", "0:\\..\\..\\cbr.mp3", nullptr, ""}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.label); });

TEST_F(PlayerTest, CyrillicFileNamesPlay) {
  // "Песня.mp3" in UTF-8 on the host; the phone path comes in as a wide string.
  std::filesystem::copy_file(MediaHostPath("cbr.mp3"),
                             std::filesystem::path(MediaHostPath("cbr.mp3")).parent_path() /
                                 "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.mp3");
  const int h = Play("\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.mp3");
  EXPECT_NE(TickOf(h, fw::PLAYER_EVENT_STARTED), -1);
  EXPECT_EQ(TickOf(h, fw::PLAYER_EVENT_ENDED), -1);
}

TEST_F(PlayerTest, ResetStopsEverything) {
  const int h = Play("cbr.mp3");
  fw::host::Reset();
  fw::host::UseVirtualClock();
  EXPECT_EQ(*fw::PlayerFormatAddress(), 0);
  fw::host::Advance(60s);
  fw::host::RunUntilIdle();
  EXPECT_EQ(TickOf(h, fw::PLAYER_EVENT_ENDED), -1);
}

}  // namespace
