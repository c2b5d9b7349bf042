// The device sink on SDL's dummy driver, which consumes sound at the pace of a real device: the
// decoders run on the audio thread and the events come back to the loop. Waits in real time, so
// the tracks are short or moved close to their end.
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "platform/host_api.h"
#include "platform/media/decoder.h"
#include "tests/media/media_fixture.h"

namespace {

class DeviceSinkTest : public MediaPhone {
 protected:
  void SetUp() override {
    MediaPhone::SetUp();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!fw::host::UseDeviceAudio()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  }
  void TearDown() override {
    fw::host::UseNullAudio();
    MediaPhone::TearDown();
  }

  // Runs the loop in real time until the handle's event comes, or `seconds` have passed.
  bool WaitFor(int handle, int code, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      RunUntilIdle();
      if (TickOf(handle, code) != -1) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    RunUntilIdle();
    return TickOf(handle, code) != -1;
  }
};

TEST_F(DeviceSinkTest, EveryDecoderPlaysToTheEnd) {
  WriteMedia("short.wav", MakeWav(22050, 1, 0.3));
  WriteMedia("short.mid", MakeMidi(96, 1, 0));  // half a second
  struct Case {
    const char* name;
    int seekTo;  // ms before the end to move to, or 0 to play it all
  } cases[] = {
      {"short.wav", 0}, {"cbr.mp3", 300}, {"noxing.mp3", 300}, {"tone.m4a", 300}, {"short.mid", 0}};
  for (const Case& c : cases) {
    if (std::string(c.name).find(".mid") != std::string::npos && fw::media::SoundFontPath().empty())
      continue;
    const int h = Play(c.name);
    ASSERT_TRUE(WaitFor(h, fw::PLAYER_EVENT_STARTED, 5)) << c.name;
    if (c.seekTo)
      fw::PlayerSetPosition(h, DurationMs("0:\\Media\\" + std::string(c.name)) - c.seekTo);
    EXPECT_TRUE(WaitFor(h, fw::PLAYER_EVENT_ENDED, 5)) << c.name;
    // One start and one end; a header-less VBR file's scanned length may come between them.
    std::map<int, int> counts;
    for (const PlayerEvent& e : EventsOf(h)) counts[e.code]++;
    EXPECT_EQ(counts[fw::PLAYER_EVENT_STARTED], 1) << c.name;
    EXPECT_EQ(counts[fw::PLAYER_EVENT_ENDED], 1) << c.name;
    const int lengthEvents = std::string(c.name) == "noxing.mp3" ? 1 : 0;
    EXPECT_LE(counts[fw::PLAYER_EVENT_LENGTH_KNOWN], lengthEvents) << c.name;
    EXPECT_EQ(EventsOf(h).size(),
              2u + static_cast<std::size_t>(counts[fw::PLAYER_EVENT_LENGTH_KNOWN]))
        << c.name;
  }
}

// The end is told a little (a third of a second) before the last sound, so that the next track
// joins without a gap: the track is long enough for the pause and the stop to come before that.
TEST_F(DeviceSinkTest, PauseHoldsAndStopIsQuiet) {
  WriteMedia("short.wav", MakeWav(44100, 2, 1.2));
  const int h = Play("short.wav");
  ASSERT_TRUE(WaitFor(h, fw::PLAYER_EVENT_STARTED, 5));
  fw::PlayerPause(h);
  EXPECT_FALSE(WaitFor(h, fw::PLAYER_EVENT_ENDED, 1.0)) << "a paused track does not end";
  fw::PlayerResume(h);
  EXPECT_TRUE(WaitFor(h, fw::PLAYER_EVENT_ENDED, 5));

  const int again = Play("short.wav");
  ASSERT_TRUE(WaitFor(again, fw::PLAYER_EVENT_STARTED, 5));
  fw::PlayerStop(again);
  EXPECT_FALSE(WaitFor(again, fw::PLAYER_EVENT_ENDED, 1.0)) << "stopping sends no end";
}

TEST_F(DeviceSinkTest, FilesThatDoNotPlayEndAtOnce) {
  WriteMedia("bad.mp3", "no sound here");
  const int h = Play("bad.mp3");
  EXPECT_NE(TickOf(h, fw::PLAYER_EVENT_ENDED), -1);
  EXPECT_EQ(TickOf(h, fw::PLAYER_EVENT_STARTED), -1);
}

}  // namespace
