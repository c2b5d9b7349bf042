// The desktop's media controls against a real private session bus (a dbus-daemon started by the
// test) with the real clients a desktop uses: playerctl drives and reads the player, dbus-monitor
// sees the signals. The player runs in this process on the test phone; the loop is kept turning
// while a client waits for its answer, as the real loop would.
#include "host/desktop_bus.h"

#include <fcntl.h>
#include <sdbus-c++/sdbus-c++.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/internal.h"
#include "player/program.h"
#include "tests/support/test_phone.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

using std::chrono::milliseconds;

// Starts `args` as a command searched on PATH, with standard output sent to `outputFile` (created
// or truncated, owner-only) unless it is empty, when the child keeps this process's output. It
// returns the child's pid, or 0 when the spawn fails, so callers can test for a positive pid.
pid_t Spawn(const std::vector<std::string>& args, const std::string& outputFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outputFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  // posix_spawnp wants non-const `char*` arguments, so the strings are copied and their buffers
  // handed over.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0 ? pid : 0;
}

// Asks the child to end with SIGTERM and reaps it, so no zombie is left behind. Resetting the pid
// to 0 makes a second call on the same pid do nothing, as it also does when the child never
// started.
void Stop(pid_t* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  int status = 0;
  waitpid(*pid, &status, 0);
  *pid = 0;
}

std::string ReadAll(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DesktopBus : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    // The caller's bus address is kept so TearDown can put it back; the test points the variable
    // at its own daemon.
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (old != nullptr) saved_ = old;
    std::string socket = Root() + "/bus";
    address_ = "unix:path=" + socket;
    daemon_ =
        Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address_}, "");
    ASSERT_GT(daemon_, 0) << "dbus-daemon did not start";
    // The daemon creates its socket some time after the spawn. This waits at most 400 × 10 ms = 4
    // s for it, and fails the test if it never appears.
    for (int i = 0; i < 400 && !std::filesystem::exists(socket); ++i) {
      std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(socket));
    // Set only once the socket exists, so both the player in this process and every client started
    // later connect to the private daemon.
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    FillDriveZero();
  }
  void TearDown() override {
    // The player leaves the bus before the monitor and the daemon are stopped.
    host::StopDesktopBus();
    Stop(&monitor_);
    Stop(&daemon_);
    // An empty `saved_` stands for "no address before", so the variable is removed rather than set
    // to an empty value.
    if (saved_.empty()) {
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
      setenv("DBUS_SESSION_BUS_ADDRESS", saved_.c_str(), 1);
    }
    TestPhone::TearDown();
  }

  // Starts the player and publishes it on the bus.
  void StartPublished() {
    StartPlayer("0:\\Sounds\\Playlist.m3u");
    // The test expects the plain MPRIS name here because nothing else on the private bus holds it.
    ASSERT_TRUE(host::StartDesktopBus(false));
    ASSERT_EQ(host::DesktopBusName(), "org.mpris.MediaPlayer2.cadenzo");
  }

  // Runs a client command line while the loop turns; its standard output.
  std::string Client(const std::string& line) {
    // The thread only sets `done` and appends to `output`. The main thread reads `output` only
    // after join, so nothing is shared while both threads run.
    std::atomic<bool> done{false};
    std::string output;
    std::thread client([&] {
      FILE* pipe = ::popen((line + " 2>/dev/null").c_str(), "r");
      if (pipe != nullptr) {
        char buffer[1024];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        ::pclose(pipe);
      }
      done = true;
    });
    // The player answers bus calls only when the loop turns. Turning it here, while the client
    // blocks on popen, lets the client get its reply instead of waiting for a timeout.
    while (!done) {
      RunUntilIdle();
      std::this_thread::sleep_for(milliseconds(1));
    }
    client.join();
    // One more turn after the client ends handles whatever its call left queued, such as property
    // changes, before the caller checks the player.
    RunUntilIdle();
    // Only one trailing newline is stripped. For example, playerctl's "Playing\n" compares equal
    // to "Playing".
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
  }
  std::string Playerctl(const std::string& arguments) {
    return Client("playerctl --player=cadenzo " + arguments);
  }

  // Starts dbus-monitor on the player's signals, and waits (bounded) until it listens.
  void StartMonitor() {
    monitorFile_ = Root() + "/monitor.txt";
    // The match rule passes only signals on the MPRIS object path, so the file holds the player's
    // PropertiesChanged and Seeked signals and little else.
    monitor_ = Spawn(
        {"dbus-monitor", "--address", address_, "type='signal',path='/org/mpris/MediaPlayer2'"},
        monitorFile_);
    ASSERT_GT(monitor_, 0);
    // An empty file is taken to mean the monitor is not yet connected. This waits up to 4 s for
    // its first output and then goes on whether or not any came.
    for (int i = 0; i < 400 && ReadAll(monitorFile_).empty(); ++i) {
      std::this_thread::sleep_for(milliseconds(10));
    }
  }
  // Waits (bounded) until the monitor has seen `text`, turning the loop meanwhile.
  bool MonitorSees(const std::string& text) {
    // The whole file is re-read on each pass, up to 400 times 10 ms. The loop is turned first so
    // that a signal the player has queued can reach the monitor at all.
    for (int i = 0; i < 400; ++i) {
      RunUntilIdle();
      if (ReadAll(monitorFile_).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
  }

  std::string address_, saved_, monitorFile_;
  pid_t daemon_ = 0, monitor_ = 0;
};

TEST_F(DesktopBus, PlayerctlDrivesThePlayer) {
  StartPublished();
  EXPECT_EQ(Playerctl("status"), "Stopped");
  Playerctl("play-pause");
  // Each playerctl call has returned only after the loop handled it, so the player's own state can
  // be checked straight away.
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_EQ(Playerctl("status"), "Playing");
  Playerctl("play-pause");
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused);
  Playerctl("play");
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  Playerctl("next");
  // The line of the played playlist moves from 1 to 2 on "next", and back to 1 on "previous".
  EXPECT_EQ(player::Program().playlists.PlayedLine(player::Program().playlists.Played()), 2);
  Playerctl("previous");
  EXPECT_EQ(player::Program().playlists.PlayedLine(player::Program().playlists.Played()), 1);
  Playerctl("pause");
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused);
  Playerctl("stop");
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
}

TEST_F(DesktopBus, PlayerctlReadsMetadataAndSetsVolumeModeAndPosition) {
  StartPublished();
  Playerctl("play");
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  std::string metadata = Playerctl(
      "metadata --format '{{mpris:trackid}}|{{xesam:title}}|{{mpris:length}}|{{xesam:url}}'");
  // The URL percent-encodes the space in the file name, "Evening%20Lights.mp3", while the title
  // keeps it.
  std::string url = "file://" + HostPath("0:\\Sounds") + "/Evening%20Lights.mp3";
  EXPECT_EQ(metadata,
            "'/org/cadenzo/track/playlist0/line1'|Evening Lights|" +
                std::to_string(static_cast<long long>(player::PlaybackNow().length) * 1000000) +
                "|" + url);

  Playerctl("volume 0.5");
  // The test expects the bus volume 0.5 to land on the player's volume 7, and the bus to read it
  // back as 0.500000.
  EXPECT_EQ(player::PlaybackNow().volume, 7);
  EXPECT_EQ(Playerctl("volume"), "0.500000");

  // Each loop or shuffle setting is checked against the player's own play mode: Track gives 3,
  // shuffle On gives 2, shuffle Off gives 1, and loop None gives 0.
  Playerctl("loop Track");
  EXPECT_EQ(player::PlaybackNow().playmode, 3);
  EXPECT_EQ(Playerctl("loop"), "Track");
  Playerctl("shuffle On");
  EXPECT_EQ(player::PlaybackNow().playmode, 2);
  EXPECT_EQ(Playerctl("shuffle"), "On");
  Playerctl("shuffle Off");
  EXPECT_EQ(player::PlaybackNow().playmode, 1);
  Playerctl("loop None");
  EXPECT_EQ(player::PlaybackNow().playmode, 0);

  Playerctl("position 6");
  EXPECT_EQ(player::PlaybackNow().elapsed, 6);
  EXPECT_NEAR(std::stod(Playerctl("position")), 6.0, 0.5);  // the client adds its own latency
  // A relative seek: "2-" from 6 s lands on 4 s.
  Playerctl("position 2-");
  EXPECT_EQ(player::PlaybackNow().elapsed, 4);
}

TEST_F(DesktopBus, KeyPressInThePlayerShowsUpAsPropertiesChanged) {
  StartPublished();
  StartMonitor();
  // The key press goes through the player's own input path, not the bus, so the test shows that
  // changes made inside the player are announced as signals.
  Press(fw::KEY_0 + 5);  // play
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_TRUE(MonitorSees("\"PlaybackStatus\"")) << ReadAll(monitorFile_);
  EXPECT_TRUE(MonitorSees("\"Playing\""));
  EXPECT_TRUE(MonitorSees("Evening Lights"));  // the metadata of the track that started
  Press(fw::VOL_UP_BUTTON);
  EXPECT_TRUE(MonitorSees("\"Volume\""));
  Press(fw::KEY_0 + 5);  // pause
  EXPECT_TRUE(MonitorSees("\"Paused\""));
}

TEST_F(DesktopBus, SeekingSendsSeeked) {
  StartPublished();
  StartMonitor();
  Press(fw::KEY_0 + 5);
  // "5+" seeks 5 s forward. Seeked carries the new position in microseconds, which is why the
  // monitor should show 5000000.
  Playerctl("position 5+");
  EXPECT_TRUE(MonitorSees("member=Seeked")) << ReadAll(monitorFile_);
  EXPECT_TRUE(MonitorSees("int64 5000000"));
}

TEST_F(DesktopBus, OpenUriAddsAFileInsideADriveAndPlaysIt) {
  StartPublished();
  std::string folder = MapDrive(1);
  // The copy gets a file name that differs from its tag, so the title checked below must come from
  // the tag and not from the name.
  std::filesystem::copy_file(HostPath("0:\\Sounds\\Morning Walk.mp3"), folder + "/My Song.mp3");
  int before = player::Program().playlists.LineCount(player::Program().playlists.Current());
  Playerctl("open 'file://" + folder + "/My%20Song.mp3'");
  EXPECT_EQ(player::Program().playlists.LineCount(player::Program().playlists.Current()),
            before + 1);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_EQ(Playerctl("metadata xesam:url"), "file://" + folder + "/My%20Song.mp3");
  EXPECT_EQ(Playerctl("metadata xesam:title"), "Morning Walk");  // the file's own tag
  // Outside every drive, or not a file URI: nothing is added.
  Playerctl("open file:///etc/hostname");
  Playerctl("open http://example.invalid/a.mp3");
  EXPECT_EQ(player::Program().playlists.LineCount(player::Program().playlists.Current()),
            before + 1);
}

// A cue sheet opened from the desktop: its tracks are shown by their own titles, performers and
// lengths, and `next` steps to the following track of the same file.
TEST_F(DesktopBus, TheTracksOfACueSheetAreShownByTheirOwnTitlesAndLengths) {
  // sox creates the audio for the cue sheet, so without sox the test is skipped rather than
  // failed.
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs sox";
  StartPublished();
  const std::string folder = MapDrive(1);
  // The command makes an 8 s stereo FLAC, so that the cue tracks below have known lengths.
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + folder +
                         "/Live.flac' synth 8 sine 300 vol 0.5 >/dev/null 2>&1")
                            .c_str()),
            0);
  // The cue times are MM:SS:FF. Track 2 starts at 00:03:00, so track 1 lasts 3 s (3000000 µs) and
  // track 2 lasts the remaining 8 − 3 = 5 s (5000000 µs). The album performer stands in for track
  // 1's artist, and "Guest" overrides it for track 2.
  std::ofstream(folder + "/Live.cue")
      << "PERFORMER \"The Band\"\nTITLE \"Live\"\nFILE \"Live.flac\" WAVE\n"
         " TRACK 01 AUDIO\n  TITLE \"Opening\"\n  INDEX 01 00:00:00\n"
         " TRACK 02 AUDIO\n  TITLE \"Middle\"\n  PERFORMER \"Guest\"\n  INDEX 01 00:03:00\n";
  Playerctl("open 'file://" + folder + "/Live.cue'");
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_EQ(Playerctl("metadata --format '{{xesam:title}}|{{xesam:artist}}|{{xesam:album}}'"),
            "Opening|The Band|Live");
  EXPECT_EQ(Playerctl("metadata mpris:length"), "3000000");
  Playerctl("next");
  EXPECT_EQ(Playerctl("metadata --format '{{xesam:title}}|{{xesam:artist}}|{{mpris:length}}'"),
            "Middle|Guest|5000000");
}

TEST_F(DesktopBus, OpenUriOfAFileOutsideTheUsersDrivesPlaysItThroughTheFileSystemDrive) {
  // Once the whole host file system is mapped, a file outside the user's drives can be reached
  // through that drive.
  fw::host::MapDrive(fw::host::FILE_SYSTEM_DRIVE, "/");  // as every host maps it
  StartPublished();
  const std::string outside = Root() + "-elsewhere";
  std::filesystem::create_directories(outside);
  std::filesystem::copy_file(HostPath("0:\\Sounds\\Morning Walk.mp3"), outside + "/A Song.mp3");
  const int list = player::Program().playlists.Current();
  const int before = player::Program().playlists.LineCount(list);
  Playerctl("open 'file://" + outside + "/A%20Song.mp3'");
  ASSERT_EQ(player::Program().playlists.LineCount(list), before + 1);
  // The expected playlist line is "9:" followed by the host path, with every '/' turned to '\\'.
  // For example, "/tmp/r-elsewhere/A Song.mp3" becomes "9:\\tmp\\r-elsewhere\\A Song.mp3".
  std::string phone = "9:" + outside + "/A Song.mp3";
  std::replace(phone.begin(), phone.end(), '/', '\\');
  EXPECT_EQ(fw::Utf16ToUtf8(player::Program().playlists.Line(list, before + 1)->text), phone);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_EQ(Playerctl("metadata xesam:url"), "file://" + outside + "/A%20Song.mp3");
  // The folder sits beside Root(), not inside it, so it is removed here.
  std::filesystem::remove_all(outside);
}

TEST_F(DesktopBus, RootInterfaceNamesThePlayer) {
  StartPublished();
  // busctl prints each value after its type signature. For example, the supported schemes come
  // back as "as 1 \"file\"", an array holding one string.
  std::string identity = Client("busctl --address=" + address_ +
                                " get-property org.mpris.MediaPlayer2.cadenzo "
                                "/org/mpris/MediaPlayer2 org.mpris.MediaPlayer2 Identity "
                                "DesktopEntry CanQuit SupportedUriSchemes");
  EXPECT_EQ(identity, "s \"Cadenzo\"\ns \"cadenzo\"\nb true\nas 1 \"file\"");
  std::string types = Client("busctl --address=" + address_ +
                             " get-property org.mpris.MediaPlayer2.cadenzo "
                             "/org/mpris/MediaPlayer2 org.mpris.MediaPlayer2 SupportedMimeTypes");
  for (const char* type : {"audio/mpeg", "audio/x-wav", "audio/aac", "audio/midi", "audio/flac"}) {
    EXPECT_NE(types.find(type), std::string::npos) << type << " in " << types;
  }
  // --all-players finds the player without naming it, and the call leaves it playing before it is
  // told to quit.
  Playerctl("--all-players play");  // any client may reach it by the name alone
  Client(
      "busctl --address=" + address_ +
      " call org.mpris.MediaPlayer2.cadenzo /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2 Quit");
  // Quit ends the player through the loop, so the test gives it 500 ms before checking.
  Wait(500ms);
  EXPECT_FALSE(PlayerRunning());
}

TEST_F(DesktopBus, ASecondPlayerTakesAnInstanceName) {
  // This connection takes the well-known name first. The player must then fall back to a name with
  // an ".instance" suffix and its pid; both share this process's pid.
  auto other = sdbus::createSessionBusConnection("org.mpris.MediaPlayer2.cadenzo");
  StartPlayer("0:\\Sounds\\Playlist.m3u");
  ASSERT_TRUE(host::StartDesktopBus(false));
  EXPECT_EQ(host::DesktopBusName(),
            "org.mpris.MediaPlayer2.cadenzo.instance" + std::to_string(::getpid()));
}

TEST_F(DesktopBus, WithoutASessionBusThePlayerSaysSoInOneLineAndRunsOn) {
  // The address names a socket that does not exist, so connecting fails the way it does with no
  // session bus.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + Root() + "/no-bus-here").c_str(), 1);
  StartPlayer("0:\\Sounds\\Playlist.m3u");
  ::testing::internal::CaptureStderr();
  bool started = host::StartDesktopBus(false);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(started);
  EXPECT_EQ(host::DesktopBusName(), "");
  // rfind with position 0 tests that the stderr output starts with the message. The count of '\n'
  // then checks that the output is a single line.
  EXPECT_EQ(said.rfind("cadenzo: no session bus", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
  // The player must keep working without the bus: a key press still starts playback.
  Press(fw::KEY_0 + 5);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
}

}  // namespace
