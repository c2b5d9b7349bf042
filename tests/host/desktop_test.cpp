// The desktop host as a user meets it: the real cadenzo program in a real SDL window on an Xvfb
// display, driven with real mouse and key input (xdotool); SIGTERM ends it the way "Exit" does;
// with no display it says so and runs headless; a key script ends when the player has ended.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "editor/editor.h"
#include "host/desktop_window.h"
#include "host/host_app.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/support/case_names.h"
#include "tests/support/test_phone.h"

extern char** environ;

namespace {

using casenames::PrintTo;

using namespace std::chrono_literals;

constexpr int kScale = 2;

// CADENZO_BINARY_DIR comes from the build and gives the folder of the built programs.
std::string Binary(const char* name) {
  return std::string(CADENZO_BINARY_DIR) + "/" + name;
}

// Returns an empty string when the file cannot be opened, which is how callers treat a file not
// yet written.
std::string ReadAll(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The environment of this process without the display variables, plus `extra` ("NAME=value").
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  // `rfind(prefix, 0) == 0` is a prefix test. The three display variables are dropped so a child
  // sees only the display or driver that the test adds in `extra`.
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        text.rfind("SDL_VIDEODRIVER=", 0) == 0) {
      continue;
    }
    env.push_back(text);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// A child process with its standard error in a file.
class Child {
 public:
  // `args` is taken by value so its buffers can be passed as the `char*` argv. posix_spawn does
  // not search PATH, so args[0] must be a full path, as Binary() returns.
  bool Start(std::vector<std::string> args, const std::vector<std::string>& env,
             const std::string& errorFile) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    std::vector<char*> envp;
    for (auto& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error goes to `errorFile`, truncated, so the test can search what the child said.
    // Standard output is discarded.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int result =
        posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0;
  }
  // Waits at most `limit` for the end; the raw wait status, or -1 when it is still running.
  int WaitFor(std::chrono::milliseconds limit) {
    // Polls without blocking every 10 ms until `limit` runs out.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // Once reaped, the pid is cleared, so the destructor neither kills nor waits on a pid that
        // may have been reused.
        pid_ = 0;
        return status;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }
  void Signal(int number) { kill(pid_, number); }
  // A child still running when a test fails part-way is killed and reaped here, so it cannot
  // outlive the test.
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = 0;
};

// An Xvfb server of its own (a free display number, told through -displayfd).
class Xvfb {
 public:
  bool Start() {
    // Xvfb picks a free display itself and writes its number, ended by a newline, to the
    // descriptor named after -displayfd. So the write end stays open in the child and the read end
    // is closed there.
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args{"/usr/bin/Xvfb", "-displayfd", fd,   "-screen", "0",
                                  "640x480x24",    "-nolisten",  "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const bool spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end. If Xvfb dies before writing, the read then sees end of file
    // instead of hanging.
    close(fds[1]);
    if (!spawned) {
      close(fds[0]);
      return false;
    }
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    display_ = ":" + number;
    // No digits means Xvfb never announced a display, which counts as a failed start.
    return !number.empty();
  }
  const std::string& Display() const { return display_; }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// Runs a shell command with DISPLAY set; its standard output.
std::string RunOnDisplay(const std::string& display, const std::string& command) {
  // DISPLAY is set for this one command only, through the shell's prefix assignment. Errors are
  // discarded, so a failing command yields an empty string.
  const std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(full.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
    pclose(pipe);
  }
  return output;
}

class Desktop : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // The caller's runtime directory is kept so TearDown can restore it. Each test gets its own
    // owner-only directory under Root(), and children are given it as well.
    savedRuntime_ = old != nullptr ? old : "";
    runtime_ = Root() + "/run";
    std::filesystem::create_directories(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    data_ = Root() + "/data";
  }
  void TearDown() override {
    if (savedRuntime_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    }
    TestPhone::TearDown();
  }
  std::string Status() {
    std::string reply;
    // An empty string stands for "no answer". For example, it is what is returned when no program
    // is listening on the data root.
    return fw::host::SendRemoteCommand(data_, "status", &reply) ? reply : std::string();
  }
  // Waits until the status document holds `text`; the last document.
  std::string AwaitStatus(const std::string& text, std::chrono::milliseconds limit = 10s) {
    // Asks every 25 ms until the reply contains `text` or `limit` passes. The last reply is
    // returned either way, so a failing check can print it.
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string status = Status();
    while (status.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(25ms);
      status = Status();
    }
    return status;
  }
  std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env = EnvironmentWith(extra);
    env.push_back("XDG_RUNTIME_DIR=" + runtime_);
    // The dummy audio driver lets a child run where no sound device exists.
    env.push_back("SDL_AUDIODRIVER=dummy");
    return env;
  }

  std::string data_;
  std::string runtime_;
  std::string savedRuntime_;
};

// The centre of a skin picture, in window pixels: the skin's coordinates from skin.cfg in the data
// root and the picture's size.
struct WindowPoint {
  int x = 0;
  int y = 0;
};
WindowPoint PictureCentre(const std::string& dataRoot, int xSlot, int ySlot, const char* picture) {
  // skin.cfg is read as raw bytes. The byte for slot n sits at offset 3 + n, and `at` throws if
  // the file is shorter.
  const std::string img = dataRoot + "/0/ZBin/Cadenzo/img/";
  const std::string bytes = ReadAll(img + "skin.cfg");
  auto slot = [&](int n) { return static_cast<unsigned char>(bytes.at(3 + n)); };
  const int x = slot(xSlot);
  // A y value is the sum of two bytes. For example, bytes 200 and 40 give y = 240. A picture 20×16
  // at x = 10 then has its centre at ((10+10)·2, (240+8)·2) = (40, 496) with kScale 2.
  const int y = slot(ySlot) + slot(ySlot + 1);
  // Mapping drive 3 to the picture folder lets fw::ImageWidth and fw::ImageHeight read the PNG
  // through a phone path.
  fw::host::MapDrive(3, img);
  const std::string phone = std::string("3:\\") + picture + ".png";
  const int w = fw::ImageWidth(phone.c_str());
  const int h = fw::ImageHeight(phone.c_str());
  // Skin coordinates are unscaled, and the window is drawn at kScale, so the centre is multiplied
  // to give window pixels.
  return {(x + w / 2) * kScale, (y + h / 2) * kScale};
}

// The file's slots of the two pictures: an x slot, then the two parts of its y.
constexpr int kStatusSlot = editor::SkinSlot::StatusX;
constexpr int kNextSlot = editor::SkinSlot::NextTrackX;

TEST_F(Desktop, RealMouseAndMediaKeysDriveThePlayerAndSigtermEndsItCleanly) {
  if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xdotool")) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  Xvfb xvfb;
  ASSERT_TRUE(xvfb.Start());
  Child player;
  const std::string errors = Root() + "/errors.txt";
  // --quit-after puts a bound on how long the player runs, in case the test never signals it.
  ASSERT_TRUE(player.Start(
      {Binary("cadenzo"), "--root", data_, "--scale", std::to_string(kScale), "--quit-after", "60"},
      Environment({"DISPLAY=" + xvfb.Display()}), errors));
  // The status reply naming the player as top screen is taken as the sign that the program is up
  // and its control socket answers.
  ASSERT_NE(AwaitStatus("\"top\": \"player\"").find("\"top\": \"player\""), std::string::npos);
  const std::string window =
      RunOnDisplay(xvfb.Display(), "xdotool search --sync --name Cadenzo | head -1");
  ASSERT_FALSE(window.empty());
  // The ID xdotool printed is cut at its first newline and turned into a "--window ID" option for
  // the commands that follow.
  const std::string target = "--window " + window.substr(0, window.find('\n'));

  // A real click on the status picture plays; the window's zoom is taken off on the way.
  const WindowPoint status = PictureCentre(data_, kStatusSlot, kStatusSlot + 1, "stop");
  RunOnDisplay(xvfb.Display(), "xdotool mousemove " + target + " " + std::to_string(status.x) +
                                   " " + std::to_string(status.y) + " click 1");
  std::string state = AwaitStatus("\"status\": \"playing\"");
  EXPECT_NE(state.find("\"status\": \"playing\""), std::string::npos) << state;

  const WindowPoint next = PictureCentre(data_, kNextSlot, kNextSlot + 1, "next");
  RunOnDisplay(xvfb.Display(), "xdotool mousemove " + target + " " + std::to_string(next.x) + " " +
                                   std::to_string(next.y) + " click 1");
  state = AwaitStatus("\"played\": 2");
  EXPECT_NE(state.find("\"played\": 2"), std::string::npos) << state;

  // A media key: previous track.
  RunOnDisplay(xvfb.Display(),
               "xdotool windowfocus --sync " + target.substr(9) + " key XF86AudioPrev");
  state = AwaitStatus("\"played\": 1");
  EXPECT_NE(state.find("\"played\": 1"), std::string::npos) << state;

  // SIGTERM: the player ends through its own shutdown and the host exits with status 0.
  player.Signal(SIGTERM);
  // The raw wait status is checked in full: exited normally, with status 0.
  const int exit = player.WaitFor(5s);
  ASSERT_NE(exit, -1) << "still running after SIGTERM";
  EXPECT_TRUE(WIFEXITED(exit)) << exit;
  EXPECT_EQ(WEXITSTATUS(exit), 0);
  // After the program ends, a status request gets no answer, so Status() returns empty.
  EXPECT_TRUE(Status().empty());  // the control socket is gone with it
  EXPECT_EQ(ReadAll(errors).find("no display"), std::string::npos) << ReadAll(errors);
}

TEST_F(Desktop, TheHelpKeysOfTheKeyboardOpenAndCloseTheKeyHelp) {
  if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xdotool")) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  Xvfb xvfb;
  ASSERT_TRUE(xvfb.Start());
  Child player;
  ASSERT_TRUE(player.Start(
      {Binary("cadenzo"), "--root", data_, "--scale", std::to_string(kScale), "--quit-after", "60"},
      Environment({"DISPLAY=" + xvfb.Display()}), Root() + "/errors.txt"));
  ASSERT_NE(AwaitStatus("\"top\": \"player\"").find("\"top\": \"player\""), std::string::npos);
  const std::string window =
      RunOnDisplay(xvfb.Display(), "xdotool search --sync --name Cadenzo | head -1");
  ASSERT_FALSE(window.empty());
  const std::string focus =
      "xdotool windowfocus --sync " + window.substr(0, window.find('\n')) + " key ";
  // F10 opens it, "?" closes it again; opened by "?", Escape (any key) closes it.
  const struct {
    const char* key;
    const char* top;
  } steps[] = {{"F10", "help"}, {"question", "player"}, {"question", "help"}, {"Escape", "player"}};
  for (const auto& step : steps) {
    RunOnDisplay(xvfb.Display(), focus + step.key);
    const std::string expected = std::string("\"top\": \"") + step.top + "\"";
    const std::string state = AwaitStatus(expected);
    EXPECT_NE(state.find(expected), std::string::npos) << step.key << "\n" << state;
  }
  player.Signal(SIGTERM);
  EXPECT_NE(player.WaitFor(5s), -1);
}

struct NoDisplayCase {
  const char* name;
  bool withXvfb;
  const char* driver;  // SDL_VIDEODRIVER, or nullptr
};

class NoDisplay : public Desktop, public ::testing::WithParamInterface<NoDisplayCase> {};

TEST_P(NoDisplay, SaysSoAndRunsHeadless) {
  const NoDisplayCase c = GetParam();
  Xvfb xvfb;
  std::vector<std::string> extra;
  // The two driver cases start a real display, so a headless run there must come from the SDL
  // driver, not from a missing DISPLAY.
  if (c.withXvfb) {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb.Start());
    extra.push_back("DISPLAY=" + xvfb.Display());
  }
  if (c.driver != nullptr) extra.push_back(std::string("SDL_VIDEODRIVER=") + c.driver);
  Child player;
  const std::string errors = Root() + "/errors.txt";
  ASSERT_TRUE(player.Start({Binary("cadenzo"), "--root", data_, "--quit-after", "30"},
                           Environment(extra), errors));
  // It runs: the player answers, headless.
  const std::string state = AwaitStatus("\"top\": \"player\"");
  EXPECT_NE(state.find("\"top\": \"player\""), std::string::npos) << state;
  // This test ends the program with SIGINT and expects a normal exit with status 0.
  player.Signal(SIGINT);
  const int exit = player.WaitFor(5s);
  ASSERT_NE(exit, -1);
  EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << exit;
  EXPECT_NE(ReadAll(errors).find("no display is available; running headless"), std::string::npos)
      << ReadAll(errors);
}

// Each case's `name` becomes its test name through CaseName.
INSTANTIATE_TEST_SUITE_P(Desktop, NoDisplay,
                         ::testing::Values(NoDisplayCase{"NoDisplayVariables", false, nullptr},
                                           NoDisplayCase{"OnlyTheDummyDriver", true, "dummy"},
                                           NoDisplayCase{"OnlyTheOffscreenDriver", true,
                                                         "offscreen"}),
                         CaseName{});

// ---- The window's close button
// --------------------------------------------------------------------

TEST_F(Desktop, ClosingTheWindowEndsThePlayerThroughItsShutdown) {
  FillDriveZero();
  StartPlayer("0:\\Sounds\\Playlist.m3u");
  Press('5');
  Wait(1s);
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  // The dummy video driver opens a window without a display, yet its event queue is real, so the
  // pushed SDL_QUIT reaches the host as a close would.
  setenv("SDL_VIDEODRIVER", "dummy", 1);  // a window without a display: the events are real
  if (!host::OpenDesktopWindow(1)) GTEST_SKIP() << "SDL cannot open a window here";
  SDL_Event close;
  SDL_zero(close);
  close.type = SDL_QUIT;
  SDL_PushEvent(&close);
  fw::host::UseRealClock();  // the real loop waits on the window, where the close arrives
  fw::Timer guard;           // never wait forever
  // If the close never ends the loop, this timer makes it return after 10 s, so the test fails
  // instead of hanging.
  fw::StartTimer(&guard, 10 * fw::TICKS_PER_SECOND, [] { fw::host::Quit(); });
  fw::host::RunLoop();  // returns once no program is left
  fw::StopTimer(&guard);
  // The window's screen output and event source are detached, so later tests do not draw to this
  // window or read its events.
  fw::host::SetScreenOutput(nullptr);
  fw::host::SetEventSource(nullptr);
  EXPECT_FALSE(PlayerRunning());
  EXPECT_FALSE(player::Program().process.Running());  // its shutdown ran to the end
  EXPECT_EQ(player::PlaybackNow().status,
            player::PlayStatus::Stopped);  // and stopped the sound, as "Exit" does
}

// ---- Key scripts and the host's end
// ----------------------------------------------------------------

TEST_F(Desktop, AScriptStopsWhenThePlayerEndsThroughTheExitQuestion) {
  const std::string script = Root() + "/exit.script";
  const std::string before = Root() + "/before.json";
  const std::string after = Root() + "/after.json";
  // The script saves a state file, answers the exit question with "red" then "lsoft", and tries a
  // second state file after that. The second file must not appear, because the script stops once
  // the player has ended.
  std::ofstream(script) << "wait 1\nstate " << before << "\npress red\npress lsoft\nwait 1\nstate "
                        << after << "\npress 5\n";
  host::Options options;
  options.root = data_;
  options.script = script;
  std::ostringstream errors;
  EXPECT_EQ(host::RunHost(options, false), 0);
  EXPECT_TRUE(std::filesystem::exists(before));
  EXPECT_FALSE(std::filesystem::exists(after));  // the lines after the end did not run
}

TEST_F(Desktop, ScriptPointerLinesReachTheScreens) {
  const std::string script = Root() + "/pointer.script";
  const std::string state = Root() + "/state.json";
  // A right click at (60, 100) is expected to bring the menu to the top, as the state file written
  // afterwards shows.
  std::ofstream(script) << "wait 1\nrclick 60 100\nstate " << state << "\n";
  host::Options options;
  options.root = data_;
  options.script = script;
  ASSERT_EQ(host::RunHost(options, false), 0);
  EXPECT_NE(ReadAll(state).find("\"top\": \"menu\""), std::string::npos) << ReadAll(state);
}

TEST_F(Desktop, BadPointerLinesNameTheirLine) {
  // Each line is malformed, for example by too few numbers, letters where numbers belong, or one
  // number too many.
  for (const char* line :
       {"click 1\n", "dblclick a b\n", "wheel 0 5 5\n", "drag 1 2 3\n", "drop\n"}) {
    std::istringstream script(std::string("wait 0\n") + line);
    std::ostringstream errors;
    EXPECT_EQ(host::RunScript(script, errors), 2) << line;
    EXPECT_NE(errors.str().find("script line 2"), std::string::npos) << errors.str();
  }
}

}  // namespace

// ---- The editor's shortcuts on a real window -------------------------------------------------

TEST(DesktopEditor, CtrlZOnTheWindowUndoesAMoveOfTheSkinEditor) {
  if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xdotool")) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  // The pid makes the folder name unique to this process. Any leftover from an earlier run is
  // removed before the folder is recreated empty.
  const std::string data = ::testing::TempDir() + "/editor-shortcuts-" + std::to_string(getpid());
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  const std::string skinFile = data + "/0/ZBin/Cadenzo/img/skin.cfg";
  Xvfb xvfb;
  ASSERT_TRUE(xvfb.Start());
  Child editorProgram;
  ASSERT_TRUE(
      editorProgram.Start({Binary("cadenzo-cfg-editor"), "--root", data, "--scale",
                           std::to_string(kScale), "0:\\ZBin\\Cadenzo\\img\\skin.cfg"},
                          EnvironmentWith({"DISPLAY=" + xvfb.Display(), "SDL_AUDIODRIVER=dummy"}),
                          data + "/errors.txt"));
  const std::string window =
      RunOnDisplay(xvfb.Display(), "xdotool search --sync --name Cadenzo | head -1");
  ASSERT_FALSE(window.empty());
  // The file must already be in place once the window exists. The slot reads below rely on it
  // being at least this long.
  const std::string opened = ReadAll(skinFile);
  ASSERT_GE(opened.size(), 49u);
  // --delay 50 spaces out the keys of a sequence, so the editor sees each key on its own.
  const std::string keys =
      "xdotool windowfocus --sync " + window.substr(0, window.find('\n')) + " key --delay 50 ";
  // Reads the volume scale's y byte straight from the saved file, so only a save done with F3
  // changes what it sees.
  auto volumeY = [&] {
    const std::string bytes = ReadAll(skinFile);
    return static_cast<int>(static_cast<unsigned char>(bytes.at(3 + editor::SkinSlot::VolumeY)));
  };
  const int openedY = volumeY();
  // Polls every 25 ms for up to 10 s. It returns the last value read, so a failed check shows what
  // the file held.
  auto awaitVolumeY = [&](int expected) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (volumeY() != expected && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(25ms);
    }
    return volumeY();
  };
  // "*" to "Visual mode", down moves the volume scale, F3 (green) saves.
  RunOnDisplay(xvfb.Display(), keys + "KP_Multiply Down F3");
  EXPECT_EQ(awaitVolumeY(openedY + 1), openedY + 1);
  // Undo and save should bring y back to the opened value. ctrl+shift+z then redoes the move,
  // giving openedY + 1 again.
  RunOnDisplay(xvfb.Display(), keys + "ctrl+z F3");
  EXPECT_EQ(awaitVolumeY(openedY), openedY);
  RunOnDisplay(xvfb.Display(), keys + "ctrl+shift+z F3");
  EXPECT_EQ(awaitVolumeY(openedY + 1), openedY + 1);
  editorProgram.Signal(SIGTERM);
  editorProgram.WaitFor(5s);
  std::filesystem::remove_all(data);
}
