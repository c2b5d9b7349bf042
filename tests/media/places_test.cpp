// Places in long files and bookmarks, heard through the capture sink on the virtual clock: the
// test file is a rising sweep (200 Hz at its start, 100 Hz more every second), so the pitch heard
// first after a start tells where in the file the sound began.
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host_api.h"
#include "platform/tracks/loudness.h"
#include "player/entry.h"
#include "player/input/actions.h"
#include "player/library/library_store.h"
#include "player/listening/listening.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/media/media_fixture.h"

namespace {

using namespace std::chrono_literals;

// Capture files are read as interleaved 16-bit stereo at this rate, so one frame is two samples
// and 44100 frames make one second.
constexpr int kCaptureRate = 44100;
// These constants must match the sox command in SetUp: 200 Hz plus 100 Hz for each of 90 seconds
// ends at 9200 Hz, the "sine 200:9200" there.
constexpr double kSweepSeconds = 90.0;
constexpr double kSweepStartHertz = 200.0;
constexpr double kSweepHertzPerSecond = 100.0;

// Wraps a host path in single quotes so that the shell commands built with it keep it as one word.
std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// Skips a fixed 44-byte WAV header and takes every byte after it as 16-bit samples. A file of 44
// bytes or less, or one that is missing, gives no samples, and an odd last byte is dropped.
std::vector<std::int16_t> ReadCapture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::size_t kWavHeader = 44;
  std::vector<std::int16_t> samples;
  if (bytes.size() <= kWavHeader) return samples;
  samples.resize((bytes.size() - kWavHeader) / 2);
  std::memcpy(samples.data(), bytes.data() + kWavHeader, samples.size() * 2);
  return samples;
}

// Where in the sweep the captured sound starts, in seconds: the pitch of its first 0.2 s.
double SweepPlaceOf(const std::vector<std::int16_t>& samples) {
  // Steps two samples at a time, so only the left channel is checked. The sound is taken to begin
  // at the first left sample above 64 in magnitude, which skips leading silence.
  std::size_t first = 0;
  while (first < samples.size() && std::abs(samples[first]) <= 64) first += 2;
  // 44100 / 5 = 8820 frames, the 0.2 s that the pitch is measured over.
  const std::size_t span = kCaptureRate / 5;
  int crossings = 0;
  // Counts rising zero crossings of the left channel, one per cycle of the tone, over at most span
  // frames; the bound is span * 2 because the samples are interleaved.
  for (std::size_t i = first + 2; i < samples.size() && i < first + span * 2; i += 2) {
    if (samples[i - 2] < 0 && samples[i] >= 0) ++crossings;
  }
  // Crossings in 0.2 s times 5 gives cycles per second. For example, sound that starts at 18 s has
  // 2010 Hz in the middle of its span (18.1 s); that is 402 crossings, so 2010 Hz, and (2010 -
  // 200) / 100 - 0.1 = 18.0.
  const double hertz = crossings * 5.0;
  return (hertz - kSweepStartHertz) / kSweepHertzPerSecond - 0.1;  // the middle of the span
}

class Places : public MediaPhone {
 protected:
  void SetUp() override {
    MediaPhone::SetUp();
    // GTEST_SKIP only leaves this SetUp, so derived fixtures must check IsSkipped themselves.
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs sox";
    FillDriveZero();
    database_ = Root() + "/library.db";
    // The library file is set before any player starts, so that the player and KeptPlace both use
    // this test's own database.
    player::SetLibraryFile(database_);
    const std::string sweep = MediaHostPath("talk.flac");
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 " + Quoted(sweep) + " synth " +
                           std::to_string(kSweepSeconds) + " sine 200:9200 vol 0.5")
                              .c_str()),
              0);
    WriteMedia("list.m3u", "0:\\Media\\talk.flac\r\n0:\\Media\\cbr.mp3\r\n");
  }
  void TearDown() override {
    fw::host::UseNullAudio();
    player::SetLibraryFile({});
    MediaPhone::TearDown();
  }

  // A resume_minutes of 1 makes the 90 s sweep long enough to keep a place.
  // AShortFileAndAResumeMinutesOfZeroKeepNoPlace shows that 0, or a value longer than the file,
  // keeps none.
  void Start() {
    StartPlayer("0:\\Media\\list.m3u");
    ASSERT_TRUE(PlayerRunning());
    AwaitScanEnd();
    ASSERT_EQ(player::ListeningCommand("set resume_minutes 1"), "ok");
  }
  // Lets the library's scanning thread (real time) finish its start-up scan, bounded: the loop's
  // writes do not wait for it, they come again a (virtual) second later.
  void AwaitScanEnd() {
    // The wait is bounded at 400 × 25 ms, about 10 s of real time; if the scan has not ended by
    // then, the function returns anyway.
    for (int i = 0; i < 400; ++i) {
      RunUntilIdle();
      const player::LibrarySnapshot now = player::LibraryNow(false);
      if (now.available && !now.scanning) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  // Ends the player as its exit does.
  void EndSession() {
    player::QuitCallbackProc(0);
    fw::SendMessage(static_cast<int>(player::Program().process.ProcessId()), fw::MSG_IPC, 0, 0);
    RunUntilIdle();
    ASSERT_FALSE(PlayerRunning());
  }
  void PlayLine(int line) {
    player::Program().playlists.SetCursor(player::Program().playlists.Current(), line);
    Press(fw::ENTER_BUTTON);
  }
  std::string StartCapture() {
    // Each capture gets a numbered file, so several captures in one test do not overwrite each
    // other.
    const std::string capture = Root() + "/capture" + std::to_string(++captures_) + ".wav";
    EXPECT_TRUE(fw::host::UseCaptureAudio(capture));
    return capture;
  }
  std::vector<std::int16_t> EndCapture(const std::string& capture) {
    // The sink is switched back to null before the file is read.
    fw::host::UseNullAudio();
    return ReadCapture(capture);
  }
  // The resume point kept in the database, read on a read-only connection of the test's own
  // (-1: none).
  std::int64_t KeptPlace() {
    // place stays -1 when the database cannot be opened, the query fails, or there is no resume
    // row for the sweep.
    sqlite3* db = nullptr;
    std::int64_t place = -1;
    if (sqlite3_open_v2(database_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* find = nullptr;
      if (sqlite3_prepare_v2(db,
                             "SELECT position_ms FROM places WHERE kind = 'resume' AND path = "
                             "'0:\\Media\\talk.flac'",
                             -1, &find, nullptr) == SQLITE_OK &&
          sqlite3_step(find) == SQLITE_ROW) {
        place = sqlite3_column_int64(find, 0);
      }
      // finalize and close also run after a failed prepare or open; SQLite accepts a null
      // statement or connection for both.
      sqlite3_finalize(find);
    }
    sqlite3_close(db);
    return place;
  }
  int PositionSeconds() {
    // The position in milliseconds is truncated to whole seconds, so 38.9 s reads as 38.
    return fw::PlayerPosition(player::Program().playback.PlayerHandle()) / 1000;
  }

  std::string database_;
  int captures_ = 0;
};

TEST_F(Places, AfterARestartALongFilePlaysOnFromTwoSecondsBeforeWhereTheSessionEnded) {
  Start();
  PlayLine(1);
  Wait(20s);
  EndSession();  // the end of the session keeps the place
  Start();
  const std::string capture = StartCapture();
  PlayLine(1);
  Wait(1s);
  const double place = SweepPlaceOf(EndCapture(capture));
  std::printf("  left at 20 s, heard again from %.2f s\n", place);
  // Left at 20 s, the sweep is heard again from about 18 s, two seconds earlier, with 1 s of
  // tolerance for the pitch estimate.
  EXPECT_NEAR(place, 18.0, 1.0);
}

TEST_F(Places, WhilePlayingThePlaceIsWrittenEveryThirtySecondsAndStopKeepsIt) {
  Start();
  PlayLine(1);
  Wait(25s);
  EXPECT_EQ(KeptPlace(), -1) << "nothing written before 30 s";
  Wait(10s);
  // The first periodic write comes at 30 s of play, so it is found between 25 s and 35 s.
  EXPECT_NEAR(static_cast<double>(KeptPlace()), 30000.0, 1500.0) << "a crash now keeps 30 s";
  Wait(5s);
  Press(fw::KEY_0);  // stop
  EXPECT_NEAR(static_cast<double>(KeptPlace()), 40000.0, 1500.0);
  // --fresh or not, the place is the database's: a start plays on from it.
  PlayLine(1);
  Wait(500ms);
  // The place kept at stop, 40 s, less two seconds is 38 s.
  EXPECT_NEAR(PositionSeconds(), 38, 1);
}

TEST_F(Places, PlayedToItsEndAFileForgetsItsPlaceAndAPlacePastTheEndStartsAtTheBeginning) {
  Start();
  PlayLine(1);
  Wait(40s);
  Press(fw::KEY_0);
  ASSERT_GT(KeptPlace(), 0);
  PlayLine(1);
  // Waits the full 90 s of the sweep after a start at 38 s, so the file plays to its end and the
  // next line begins.
  Wait(std::chrono::duration<double>(kSweepSeconds));  // on to the end, and into the next line
  EXPECT_EQ(KeptPlace(), -1);

  {
    std::string notice;
    // The store is opened in its own block so its connection is closed again before the player
    // plays the line.
    auto store = player::library::LibraryStore::Open(database_, &notice);
    // 500000 ms is far past the 90 s sweep, so the start must fall back to 0 s.
    ASSERT_TRUE(store->SetResumePoint("0:\\Media\\talk.flac", 500000, 0));
  }
  const std::string capture = StartCapture();
  PlayLine(1);
  Wait(1s);
  EXPECT_NEAR(SweepPlaceOf(EndCapture(capture)), 0.0, 0.5);
}

TEST_F(Places, AShortFileAndAResumeMinutesOfZeroKeepNoPlace) {
  Start();
  ASSERT_EQ(player::ListeningCommand("set resume_minutes 0"), "ok");
  PlayLine(1);
  Wait(35s);
  Press(fw::KEY_0);
  EXPECT_EQ(KeptPlace(), -1);
  // 2 minutes is 120 s, longer than the 90 s sweep.
  ASSERT_EQ(player::ListeningCommand("set resume_minutes 2"), "ok");  // longer than the file
  PlayLine(1);
  Wait(35s);
  Press(fw::KEY_0);
  EXPECT_EQ(KeptPlace(), -1);
}

TEST_F(Places, BookmarksFromTheRemoteAreListedAsJsonAndPlayFromTheListWhereTheyWereMade) {
  Start();
  EXPECT_EQ(player::ListeningCommand("bookmark"), "error: nothing is played");
  PlayLine(1);
  Wait(12s);
  ASSERT_EQ(player::ListeningCommand("bookmark"), "ok");
  Wait(20s);
  ASSERT_EQ(player::ListeningCommand("bookmark"), "ok");
  const std::string json = player::ListeningCommand("bookmarks");
  // Backslashes are doubled in the JSON, and positions are in whole seconds: 12 s, then 12 + 20 =
  // 32 s.
  EXPECT_NE(json.find("\"path\": \"0:\\\\Media\\\\talk.flac\", \"position\": 12, \"title\": "
                      "\"talk.flac\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"position\": 32,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"created\": "), std::string::npos) << json;
  PlayLine(2);  // another track meanwhile
  Wait(1s);

  // The list: its first row is the first bookmark; the select key plays it from its place.
  char key[] = "9";
  char action[] = "bookmarks";
  player::BindKeyFromFile(key, action);
  Press(fw::KEY_9);
  ASSERT_EQ(TopKind(), "bookmarks");
  const std::string capture = StartCapture();
  Press(fw::ENTER_BUTTON);
  Wait(1s);
  EXPECT_NEAR(SweepPlaceOf(EndCapture(capture)), 12.0, 1.0);

  // 0 deletes the row under the cursor: the second bookmark is left.
  Press(fw::KEY_9);
  ASSERT_EQ(TopKind(), "bookmarks");
  Press(fw::KEY_0);
  const std::string left = player::ListeningCommand("bookmarks");
  EXPECT_EQ(left.find("\"position\": 12,"), std::string::npos) << left;
  EXPECT_NE(left.find("\"position\": 32,"), std::string::npos) << left;
}

TEST_F(Places, TheBookmarkActionSaysSoInAPopup) {
  Start();
  char key[] = "8";
  char action[] = "bookmark";
  player::BindKeyFromFile(key, action);
  PlayLine(1);
  Wait(3s);
  Press(fw::KEY_8);
  // The popup text depends on the interface language.
  const bool english = fw::InterfaceSpeaksEnglish();
  ASSERT_FALSE(Popups().empty());
  EXPECT_EQ(Popups().back(), english ? "Bookmark saved" : "Закладка сохранена");
  EXPECT_NE(player::ListeningCommand("bookmarks").find("\"position\": 3,"), std::string::npos);
}

// ---- Measured loudness, kept in the library

class KeptLoudness : public Places {
 protected:
  // A skip in Places::SetUp only leaves that function, so this check keeps the rest of this SetUp
  // from running.
  void SetUp() override {
    Places::SetUp();
    if (IsSkipped()) return;
    loud_ = MediaHostPath("loud.flac");
    ASSERT_EQ(
        std::system(
            ("sox -n -r 44100 -c 2 -b 16 " + Quoted(loud_) + " synth 3 sine 1000 vol 0.9").c_str()),
        0);
    WriteMedia("one.m3u", "0:\\Media\\loud.flac\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(loud_.c_str(), &st), 0);
    size_ = static_cast<std::int64_t>(st.st_size);
    // The modification time in nanoseconds, for example 1 s and 5 ns gives 1000000005. Together
    // with the size it is the key a kept measurement is looked up by, so a file of another size or
    // time misses it.
    modified_ = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  std::unique_ptr<player::library::LibraryStore> OpenStore() {
    std::string notice;
    return player::library::LibraryStore::Open(database_, &notice);
  }
  void PlayOnce() {
    player::Program().playlists.SetCursor(player::Program().playlists.Current(), 1);
    Press(fw::ENTER_BUTTON);
    Wait(500ms);
    Press(fw::KEY_0);
  }

  std::string loud_;
  std::int64_t size_ = 0;
  std::int64_t modified_ = 0;
};

TEST_F(KeptLoudness, AMeasurementMadeInTheBackgroundIsKeptInTheLibrary) {
  StartPlayer("0:\\Media\\one.m3u");
  AwaitScanEnd();
  // The first play finds no kept measurement; by the second play the background measurement is
  // used.
  PlayOnce();  // nothing to go by: measured in the background
  PlayOnce();
  EXPECT_EQ(player::ListeningNow().gainSource, "measured");
  const std::optional<fw::MeasuredLoudness> measured = fw::MeasureLoudness(loud_);
  ASSERT_TRUE(measured.has_value());
  const auto kept = OpenStore()->MeasuredLoudness("0:\\Media\\loud.flac", size_, modified_);
  ASSERT_TRUE(kept.has_value());
  EXPECT_DOUBLE_EQ(kept->lufs, measured->integratedLufs);
  EXPECT_DOUBLE_EQ(kept->peak, measured->truePeak);
  EXPECT_FALSE(OpenStore()->MeasuredLoudness("0:\\Media\\loud.flac", size_ + 1, modified_))
      << "a file that changed is measured again";
}

TEST_F(KeptLoudness, AKeptMeasurementLevelsTheFileFromItsFirstStartInARun) {
  ASSERT_TRUE(OpenStore()->PutMeasuredLoudness("0:\\Media\\loud.flac", size_, modified_,
                                               {-30.0, 0.2, true}));
  StartPlayer("0:\\Media\\one.m3u");
  AwaitScanEnd();
  PlayOnce();
  EXPECT_EQ(player::ListeningNow().gainSource, "measured");
  // The gain brings the kept -30 LUFS to a -18 LUFS target, so -18 - (-30) = 12 dB.
  EXPECT_NEAR(player::ListeningNow().gainDb, 12.0, 0.01);  // from -30 LUFS to -18
}

}  // namespace
