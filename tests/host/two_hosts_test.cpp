// Two hosts on one data root, as a user who starts cadenzo twice: the second meets the first
// through the control socket, the first answers, and the second player ends at once while the
// first plays on undisturbed.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/test_phone.h"

extern char** environ;

namespace {

class TwoHosts : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    saved_ = old != nullptr ? old : "";
    std::string runtime = Root() + "/run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  void TearDown() override {
    if (first_ > 0) {
      kill(first_, SIGTERM);
      int status = 0;
      waitpid(first_, &status, 0);
    }
    if (saved_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    }
    TestPhone::TearDown();
  }
  std::string Status(const std::string& root) {
    std::string reply;
    return fw::host::SendRemoteCommand(root, "status", &reply) ? reply : std::string();
  }
  // Starts a headless cadenzo on `root` and waits (bounded) until it answers. False when it
  // did not.
  bool StartFirst(const std::string& binary, const std::string& root) {
    std::vector<std::string> args{binary, "--root", root, "--headless", "--quit-after", "60"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&first_, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      return false;
    }
    std::string status;
    for (int i = 0; i < 400 && status.find("\"Cadenzo\"") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      status = Status(root);
    }
    return status.find("\"process_name\": \"Cadenzo\"") != std::string::npos;
  }
  pid_t first_ = 0;
  std::string saved_;
};

// "Open with" on files outside every drive while the player runs: the second launch hands them
// over and ends; the running player adds them, plays the last one and comes to the front.
TEST_F(TwoHosts, ASecondLaunchWithFilesHandsThemToTheRunningPlayer) {
  const std::string binary = std::string(CADENZO_BINARY_DIR) + "/cadenzo";
  if (!std::filesystem::exists(binary)) GTEST_SKIP() << "cadenzo is not built";
  const std::string root = Root() + "/data";
  ASSERT_TRUE(StartFirst(binary, root));
  const std::string elsewhere = Root() + "/Downloads";
  std::filesystem::create_directories(elsewhere);
  for (const char* name : {"a song.mp3", "other song.mp3"}) {
    std::filesystem::copy_file(root + "/0/Sounds/Morning Walk.mp3", elsewhere + "/" + name);
  }
  // As a desktop passes them with %U: a path and a file URI. (A second host that kept them would
  // end at once through the double start, its files unplayed, or play them itself for ten
  // seconds at most: either way they would not be in the first one's playlist.)
  const std::string command =
      "'" + binary + "' --root '" + root + "' --headless --quit-after 10 '" + elsewhere +
      "/a song.mp3' 'file://" + elsewhere + "/other%20song.mp3' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  std::string phoneFolder = "9:" + elsewhere;
  for (char& c : phoneFolder) c = c == '/' ? '\\' : c;
  std::string jsonFolder;
  for (char c : phoneFolder) jsonFolder += c == '\\' ? std::string("\\\\") : std::string(1, c);
  // The opens were posted to the running player's loop: wait (bounded) for them to be done.
  const std::string played = "\"played_path\": \"" + jsonFolder + "\\\\other song.mp3\"";
  std::string status = Status(root);
  for (int i = 0; i < 200 && status.find(played) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    status = Status(root);
  }
  EXPECT_NE(status.find("\"" + jsonFolder + "\\\\a song.mp3\""), std::string::npos) << status;
  EXPECT_NE(status.find(played), std::string::npos) << status;
  EXPECT_NE(status.find("\"status\": \"playing\""), std::string::npos) << status;
}

TEST_F(TwoHosts, SecondPlayerEndsAndTheFirstPlaysOn) {
  const std::string binary = std::string(CADENZO_BINARY_DIR) + "/cadenzo";
  if (!std::filesystem::exists(binary)) GTEST_SKIP() << "cadenzo is not built";
  std::string root = Root() + "/data";
  std::vector<std::string> args{binary, "--root", root, "--headless", "--quit-after", "60"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ASSERT_EQ(posix_spawn(&first_, binary.c_str(), nullptr, nullptr, argv.data(), environ), 0);

  // Wait until the first host answers (bounded: it starts in well under a second).
  std::string status;
  for (int i = 0; i < 400 && status.find("\"Cadenzo\"") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    status = Status(root);
  }
  ASSERT_NE(status.find("\"process_name\": \"Cadenzo\""), std::string::npos) << status;
  std::string reply;
  ASSERT_TRUE(fw::host::SendRemoteCommand(root, "toggle", &reply));
  EXPECT_EQ(reply, "ok");

  // The second host runs a script: its player ends during its start-up, so its host quits and
  // the script stops before its first line (no state document is written).
  std::string script = Root() + "/second.script";
  std::string state = Root() + "/second.json";
  std::ofstream(script) << "wait 1\nstate " << state << "\n";
  std::string command = "'" + binary + "' --root '" + root + "' --script '" + script +
                        "' 0:\\\\Sounds\\\\Playlist.m3u 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(state));

  // The first still runs its player, playing, on top.
  status = Status(root);
  EXPECT_NE(status.find("\"status\": \"playing\""), std::string::npos) << status;
  EXPECT_NE(status.find("\"top\": \"player\""), std::string::npos) << status;
}

}  // namespace
