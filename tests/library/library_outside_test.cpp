// The library from outside, as a user drives it: `cadenzo --scan` on a data root, and a running
// headless cadenzo answering cadenzo-remote's "search" and "library" and following new files.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "tests/library/music_library.h"
#include "tests/support/test_phone.h"

// Passed to posix_spawn so the child gets this process's environment, including the
// XDG_RUNTIME_DIR that SetUp sets.
extern char** environ;

namespace {

struct Outcome {
  // Stays -1 when the command cannot be started or does not exit normally.
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

Outcome RunCommand(const std::string& line) {
  Outcome outcome;
  // "2>&1" sends stderr into the same pipe, so the output holds both streams in the order they
  // were written.
  FILE* pipe = ::popen((line + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
  int status = ::pclose(pipe);
  // A child ended by a signal yields -1 rather than a made-up code.
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

class LibraryFromOutside : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    binary_ = std::string(CADENZO_BINARY_DIR) + "/cadenzo";
    remote_ = std::string(CADENZO_BINARY_DIR) + "/cadenzo-remote";
    // Skips the test instead of failing when the two programs are not present.
    if (!std::filesystem::exists(binary_) || !std::filesystem::exists(remote_)) {
      GTEST_SKIP() << "cadenzo or cadenzo-remote is not built";
    }
    // The caller's value is saved and restored in TearDown. Meanwhile the player and the remote
    // share a private 0700 folder under this test's root.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr) savedRuntime_ = runtime;
    std::string folder = Root() + "/run";
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    dataRoot_ = Root() + "/data";
    // Music goes in folder "1" of the data root; the replies name these files as drive 1 paths
    // such as 1:\Other\cafe.m4a.
    music_ = dataRoot_ + "/1";
    for (const library_test::TaggedTone& tone : library_test::FourFormats()) {
      ASSERT_TRUE(library_test::Encode(music_, tone)) << tone.file;
    }
  }
  void TearDown() override {
    // player_ is set only by a successful spawn. SIGTERM is followed by waitpid, so the child is
    // reaped before the environment is restored.
    if (player_ > 0) {
      kill(player_, SIGTERM);
      int status = 0;
      waitpid(player_, &status, 0);
    }
    if (savedRuntime_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    }
    TestPhone::TearDown();
  }
  // Paths are single-quoted so that spaces in them survive the shell that popen runs.
  Outcome Scan() { return RunCommand("'" + binary_ + "' --scan --root '" + dataRoot_ + "'"); }
  Outcome Remote(const std::string& arguments) {
    return RunCommand("'" + remote_ + "' --root '" + dataRoot_ + "' " + arguments);
  }
  void StartPlayerProcess() {
    std::vector<std::string> args{binary_,      "--root",       dataRoot_,
                                  "--headless", "--quit-after", "120"};
    std::vector<char*> argv;
    // The pointers refer into `args`, which stays alive until posix_spawn returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&player_, binary_.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  }
  // The remote's reply to `arguments` once it contains `text`, waiting (bounded) for it.
  std::string AwaitReply(const std::string& arguments, const std::string& text) {
    std::string reply;
    // Up to 600 tries, 25 ms apart (about 15 seconds plus each command's run time). The last reply
    // is returned even without a match, so the caller's assertion can show it.
    for (int i = 0; i < 600; ++i) {
      reply = Remote(arguments).output;
      if (reply.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return reply;
  }

  std::string binary_, remote_, dataRoot_, music_, savedRuntime_;
  pid_t player_ = 0;
};

TEST_F(LibraryFromOutside, ScanPrintsItsCountsAndARescanFindsNothingNew) {
  Outcome first = Scan();
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(first.output.rfind("4 tracks: 4 added, 0 updated, 0 removed in ", 0), 0u)
      << first.output;
  // The output must end in " s\n".
  EXPECT_EQ(first.output.substr(first.output.size() - 3), " s\n");
  // After one file is removed, the rescan reports 3 tracks, 0 added and 1 removed.
  std::filesystem::remove(music_ + "/Other/cafe.m4a");
  Outcome second = Scan();
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.output.rfind("3 tracks: 0 added, 0 updated, 1 removed in ", 0), 0u)
      << second.output;
}

TEST_F(LibraryFromOutside, ScanThatCannotWriteTheLibraryFailsWithTheReason) {
  std::filesystem::create_directories(dataRoot_ + "/library.db");  // a folder in the file's place
  Outcome outcome = Scan();
  // Exit code 1 and a "cadenzo: " message that names library.db.
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.output.rfind("cadenzo: ", 0), 0u) << outcome.output;
  EXPECT_NE(outcome.output.find("library.db"), std::string::npos);
}

TEST_F(LibraryFromOutside, RemoteSearchesTheRunningPlayersLibraryAndSeesNewFiles) {
  ASSERT_EQ(Scan().exitCode, 0);
  StartPlayerProcess();
  // Waits until the running player reports that no scan is in progress before its counts are
  // compared.
  std::string counts = AwaitReply("library", "\"scanning\": 0");
  EXPECT_EQ(counts, "{\"tracks\": 4, \"artists\": 3, \"albums\": 3, \"scanning\": 0}\n");

  Outcome search = Remote("search CAFE");
  EXPECT_EQ(search.exitCode, 0);
  EXPECT_EQ(search.output,
            "[{\"path\": \"1:\\\\Other\\\\cafe.m4a\", \"title\": \"Café del Mar\", \"artist\": "
            "\"Énergie\", \"album\": \"Balearic\", \"year\": 2001, \"track\": 4, "
            "\"play_count\": 0}]\n");
  // Lowercase Cyrillic words must find the title written with capitals.
  EXPECT_NE(Remote("search мумий тр").output.find("\"title\": \"Утекай\""), std::string::npos);
  EXPECT_EQ(Remote("search nothing-like-this").output, "[]\n");
  std::string status = Remote("status").output;
  EXPECT_NE(
      status.find("\"library\": {\"tracks\": 4, \"scanning\": 0, \"scanned\": 4, \"total\": 4}"),
      std::string::npos)
      << status;

  // A file copied in while the player runs is found within seconds.
  library_test::TaggedTone added{"New/song.ogg", "Brand New Song", "Newcomer", "Debut", 2024, 1};
  // The file is encoded in a staging folder and then renamed into the music folder, so it appears
  // there complete in one step.
  ASSERT_TRUE(library_test::Encode(Root() + "/staging", added));
  std::filesystem::create_directories(music_ + "/New");
  std::filesystem::rename(Root() + "/staging/New/song.ogg", music_ + "/New/song.ogg");
  EXPECT_NE(AwaitReply("search brand", "Brand New Song").find("1:\\\\New\\\\song.ogg"),
            std::string::npos);
}

}  // namespace
