// The player on a real sound server: a private PulseAudio with a null sink (paced like a sound
// card), started by the test on a socket of its own. The server is killed while a track plays and
// started again: the player holds the track with a notice, and plays on from where its sound
// stopped once the server is back; the same holds for SDL's device reaching the server through
// ALSA. What the server plays is recorded from the null sink's monitor.
// Waits in real time (the server keeps real time), with the virtual clock moved along.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host_api.h"
#include "platform/media/media_player.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/media/media_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr double kToneAmplitude = 0.5;

bool HaveTool(const char* name) {
  const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// A private sound server: its own runtime folder, socket and null sink; killed and started again
// on the same socket.
class PrivateServer {
 public:
  explicit PrivateServer(const std::string& folder) : folder_(folder), socket_(folder + "/native") {
    std::filesystem::create_directories(folder_ + "/run");
    ::chmod((folder_ + "/run").c_str(), 0700);
  }
  ~PrivateServer() { Kill(); }
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  const std::string& Socket() const { return socket_; }

  bool Start() {
    std::filesystem::remove(socket_);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
      ::setenv("HOME", folder_.c_str(), 1);
      std::freopen("/dev/null", "w", stdout);
      std::freopen((folder_ + "/server.log").c_str(), "a", stderr);
      const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket_;
      ::execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
               "--use-pid-file=no", "--disable-shm=yes", "-L", protocol.c_str(), "-L",
               "module-null-sink sink_name=nullsink rate=44100 channels=2", nullptr);
      ::_exit(127);
    }
    if (pid_ < 0) return false;
    for (int i = 0; i < 100; ++i) {
      if (Answers()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // pactl, parec and the like talk to this server.
  std::string Client(const std::string& command) const {
    return "PULSE_SERVER=unix:" + socket_ + " " + command;
  }

  bool Answers() const { return std::system(Client("pactl info >/dev/null 2>&1").c_str()) == 0; }

 private:
  std::string folder_;
  std::string socket_;
  pid_t pid_ = -1;
};

class SoundServerTest : public MediaPhone {
 protected:
  void SetUp() override {
    MediaPhone::SetUp();
    if (!HaveTool("pulseaudio"))
      GTEST_SKIP() << "needs PulseAudio (tools/deps.sh installs pulseaudio)";
    ASSERT_TRUE(HaveTool("pactl") && HaveTool("parec") && HaveTool("sox"))
        << "pulseaudio-utils and sox come with PulseAudio in tools/deps.sh";
    server_ = std::make_unique<PrivateServer>(Root() + "/server");
    ASSERT_TRUE(server_->Start()) << "the private sound server did not start";
    savedDriver_ = Getenv("SDL_AUDIODRIVER");
    savedServer_ = Getenv("PULSE_SERVER");
    savedAlsaDevice_ = Getenv("AUDIODEV");
    ::setenv("PULSE_SERVER", ("unix:" + server_->Socket()).c_str(), 1);
    ChooseDriver();
    if (IsSkipped()) return;
    ASSERT_TRUE(fw::host::UseDeviceAudio());
  }

  // The player's own stream on the server.
  virtual void ChooseDriver() { ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1); }

  void TearDown() override {
    fw::host::UseNullAudio();
    Restore("SDL_AUDIODRIVER", savedDriver_);
    Restore("PULSE_SERVER", savedServer_);
    Restore("AUDIODEV", savedAlsaDevice_);
    server_.reset();
    MediaPhone::TearDown();
  }

  static std::string Getenv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
  }
  static void Restore(const char* name, const std::string& value) {
    if (value.empty()) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value.c_str(), 1);
    }
  }

  // Runs the loop in real time, the virtual clock moved along with it, until `done` holds or
  // `limit` has passed.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    constexpr auto kStep = std::chrono::milliseconds(20);
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      RunUntilIdle();
      if (done()) return true;
      std::this_thread::sleep_for(kStep);
      Advance(TicksFor(20));
    }
    RunUntilIdle();
    return done();
  }

  void RunFor(std::chrono::milliseconds time) {
    RunUntil([] { return false; }, time);
  }

  int PositionMs() const { return fw::PlayerPosition(player::Program().playback.PlayerHandle()); }

  // The peak of what the server plays in the next `time`, from its null sink's monitor.
  double PeakHeard(std::chrono::milliseconds time) {
    const std::string raw = Root() + "/heard.raw";
    const std::string command = server_->Client(
        "timeout " + std::to_string(std::chrono::duration<double>(time).count()) +
        " parec -d nullsink.monitor --format=s16le --rate=44100 --channels=2 --raw > " +
        Quoted(raw) + " 2>/dev/null");
    std::thread recorder([command] { (void)std::system(command.c_str()); });
    RunFor(time + 300ms);
    recorder.join();
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double peak = 0;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
      const auto low = static_cast<unsigned char>(bytes[at]);
      const auto high = static_cast<unsigned char>(bytes[at + 1]);
      peak = std::max(peak, std::fabs(static_cast<std::int16_t>(low | (high << 8)) / 32768.0));
    }
    return peak;
  }

  // The streams the server plays now (ours is the only client).
  int SinkInputs() const {
    const std::string command = server_->Client("pactl list short sink-inputs 2>/dev/null");
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    int lines = 0;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe))
      if (c == '\n') ++lines;
    ::pclose(pipe);
    return lines;
  }

  void StartTone();
  void LoseTheServerAndBringItBack();

  std::unique_ptr<PrivateServer> server_;
  std::string savedDriver_;
  std::string savedServer_;
  std::string savedAlsaDevice_;
};

// SDL's device on its ALSA driver, which reaches the same server through ALSA's pulse plugin:
// the way the player sounds when its own stream cannot be used, with a device that can go.
class SdlDeviceTest : public SoundServerTest {
 protected:
  void ChooseDriver() override {
    if (!std::filesystem::exists(kAlsaPulsePlugin))
      GTEST_SKIP() << "needs ALSA's pulse plugin (tools/deps.sh installs libasound2-plugins)";
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("AUDIODEV", "pulse", 1);
  }

  static constexpr const char* kAlsaPulsePlugin = "/usr/share/alsa/alsa.conf.d/50-pulseaudio.conf";
};

// The player playing a 30-second tone of amplitude 0.5 at volume 14 on the server.
void SoundServerTest::StartTone() {
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 " + Quoted(MediaHostPath("tone.wav")) +
                         " synth 30 sine 440 vol " + std::to_string(kToneAmplitude))
                            .c_str()),
            0);
  WriteMedia("list.m3u", "0:\\Media\\tone.wav\r\n");
  FillDriveZero();
  StartPlayer("0:\\Media\\list.m3u");
  ASSERT_TRUE(PlayerRunning());
  player::Program().playback.SetVolume(14);
  Press(fw::KEY_0 + 5);
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  ASSERT_TRUE(RunUntil([this] { return PositionMs() >= 2000; }, 10s))
      << "the sound did not start on the server";
}

// The server holds most of a second of sound for the player; a pause, a volume and a jump are
// heard at once all the same.
TEST_F(SoundServerTest, PauseVolumeAndJumpsAreHeardAtOnce) {
  StartTone();
  const double loud = PeakHeard(500ms);
  EXPECT_NEAR(loud, kToneAmplitude * fw::media::VolumeGain(14), 0.03);

  Press(fw::KEY_0 + 5);
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused);
  EXPECT_LT(PeakHeard(500ms), 0.001) << "the pause let the server's buffer play out";
  const int pausedAt = PositionMs();
  RunFor(1s);
  EXPECT_NEAR(PositionMs(), pausedAt, 50) << "a paused track does not move";

  Press(fw::KEY_0 + 5);
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_NEAR(PeakHeard(500ms), loud, 0.03) << "the track plays on";

  fw::PlayerSetVolume(player::Program().playback.PlayerHandle(), 4);
  const double quiet = PeakHeard(500ms);
  EXPECT_NEAR(quiet, kToneAmplitude * fw::media::VolumeGain(4), 0.01)
      << "the volume waited for the server's buffer";

  player::Program().playback.SeekTo(20000);
  ASSERT_TRUE(RunUntil([this] { return PositionMs() >= 20000; }, 2s))
      << "the jump waited for the server's buffer";
  EXPECT_LT(PositionMs(), 21500);
}

// A pause that lasts closes the player's stream, so that the server has nothing of ours to wake
// for; the track then plays on from where it was heard to stop, not from what the server held.
TEST_F(SoundServerTest, ALongPauseClosesTheStreamAndTheTrackGoesOnFromWhereItWasHeard) {
  StartTone();
  ASSERT_EQ(SinkInputs(), 1) << "the player plays through one stream of its own";

  Press(fw::KEY_0 + 5);
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused);
  const int pausedAt = PositionMs();
  RunFor(1s);
  EXPECT_EQ(SinkInputs(), 1) << "a short pause keeps the stream, corked";
  RunFor(3s);
  EXPECT_EQ(SinkInputs(), 0) << "the stream stayed open through a long pause";
  EXPECT_NEAR(PositionMs(), pausedAt, 50) << "the paused position moved when the stream went";

  Press(fw::KEY_0 + 5);
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  const auto resumed = std::chrono::steady_clock::now();
  EXPECT_GT(PeakHeard(1s), 0.1) << "the track did not sound again";
  // The new stream plays on from the sound last heard: the clock has moved on by no more than
  // the time since, not by the most of a second that the server held when the stream went.
  const double sinceMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - resumed).count();
  const int playedOnMs = PositionMs() - pausedAt;
  EXPECT_GE(playedOnMs, 300) << "the track did not play on";
  EXPECT_LE(playedOnMs, sinceMs + 200) << "the sound the server held was skipped";
  EXPECT_EQ(SinkInputs(), 1);
}

// The server is killed while the tone plays, and started again three seconds later.
void SoundServerTest::LoseTheServerAndBringItBack() {
  StartTone();
  EXPECT_GT(PeakHeard(500ms), 0.1) << "the server plays the tone";

  server_->Kill();
  ASSERT_TRUE(
      RunUntil([] { return player::PlaybackNow().status == player::PlayStatus::Paused; }, 5s))
      << "the player still says it plays";
  const std::vector<std::string> popups = fw::host::PopupHistory();
  ASSERT_FALSE(popups.empty());
  EXPECT_EQ(popups.back(), "Sound output lost");
  const int heldSeconds = player::PlaybackNow().elapsed;
  EXPECT_GE(heldSeconds, 2);
  RunFor(3s);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused);
  EXPECT_EQ(player::PlaybackNow().elapsed, heldSeconds) << "the clock ran on in silence";

  ASSERT_TRUE(server_->Start());
  ASSERT_TRUE(
      RunUntil([] { return player::PlaybackNow().status == player::PlayStatus::Playing; }, 5s))
      << "the track did not go on once the server was back";
  ASSERT_TRUE(RunUntil([this] { return PositionMs() >= 0; }, 5s));
  const int resumedMs = PositionMs();
  std::printf("  held at %d s, the sound went on at %.2f s\n", heldSeconds, resumedMs / 1000.0);
  // The sound goes on from where it stopped: what the server held when it went is lost, no more.
  EXPECT_GE(resumedMs, heldSeconds * 1000 - 1500);
  EXPECT_LE(resumedMs, heldSeconds * 1000 + 2500);
  // A device opened again may still be refused once by a server that is only starting (SDL's
  // ALSA path then loses it again); the player tries again each second, so the sound is back
  // within a few of them.
  constexpr int kSecondsToComeBack = 4;
  double heard = 0;
  for (int second = 0; second < kSecondsToComeBack && heard <= 0.1; ++second) heard = PeakHeard(1s);
  EXPECT_GT(heard, 0.1) << "the sound came back";
  EXPECT_GT(PositionMs(), resumedMs + 500) << "and plays on";
}

TEST_F(SoundServerTest, ALostServerPausesWithANoticeAndTheTrackGoesOnWhenItIsBack) {
  LoseTheServerAndBringItBack();
}

TEST_F(SdlDeviceTest, ALostDevicePausesWithANoticeAndTheTrackGoesOnWhenItIsBack) {
  LoseTheServerAndBringItBack();
}

}  // namespace
