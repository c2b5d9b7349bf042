// The remote control end to end, as a user drives it: a real headless cadenzo on its own data
// root and the real cadenzo-remote program, over the control socket. Also the socket under a
// hostile local client, and its folder when the shared one belongs to someone else.
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/internal.h"
#include "platform/tracks/tracks.h"
#include "player/entry.h"
#include "tests/support/test_phone.h"

extern char** environ;

namespace {

using std::chrono::milliseconds;

struct Outcome {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

// Runs a command line through the shell and gives its exit code and output.
Outcome RunCommand(const std::string& line) {
  Outcome outcome;
  FILE* pipe = ::popen((line + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
  int status = ::pclose(pipe);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// Where the value of the state document's field `name` starts, or npos.
std::size_t ValueAt(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\": ";
  const std::size_t at = json.find(key);
  return at == std::string::npos ? at : at + key.size();
}

// A number field of the state document, or -1.
long long Field(const std::string& json, const std::string& name) {
  const std::size_t at = ValueAt(json, name);
  if (at == std::string::npos) return -1;
  char* end = nullptr;
  const long long value = std::strtoll(json.c_str() + at, &end, 10);
  return end == json.c_str() + at ? -1 : value;
}

// A text field of the state document (as written, escapes kept), or empty.
std::string TextField(const std::string& json, const std::string& name) {
  const std::size_t at = ValueAt(json, name);
  if (at == std::string::npos || json[at] != '"') return {};
  const std::size_t close = json.find('"', at + 1);
  return close == std::string::npos ? std::string() : json.substr(at + 1, close - at - 1);
}

// The number of lines of the first playlist in a state document (its paths hold no quotes).
int FirstPlaylistLineCount(const std::string& json) {
  const std::size_t open = ValueAt(json, "lines");
  if (open == std::string::npos) return -1;
  const std::size_t close = json.find(']', open);
  if (close == std::string::npos) return -1;
  int quotes = 0;
  for (std::size_t at = open; at < close; ++at) quotes += json[at] == '"' ? 1 : 0;
  return quotes / 2;
}

// A running headless cadenzo on the data root Root()/data, with its own socket folder.
class RemoteControl : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    binary_ = std::string(CADENZO_BINARY_DIR) + "/cadenzo";
    remote_ = std::string(CADENZO_BINARY_DIR) + "/cadenzo-remote";
    if (!std::filesystem::exists(binary_) || !std::filesystem::exists(remote_)) {
      GTEST_SKIP() << "cadenzo or cadenzo-remote is not built";
    }
    Save("XDG_RUNTIME_DIR");
    std::string runtime = Root() + "/run";
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    dataRoot_ = Root() + "/data";
  }
  void TearDown() override {
    StopPlayer();
    for (auto& [name, value] : saved_) {
      if (value.has_value()) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    TestPhone::TearDown();
  }
  void Save(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  // Starts the player on the demo playlist and waits (bounded) until it answers.
  void StartPlayerProcess() {
    std::vector<std::string> args{binary_,
                                  "--root",
                                  dataRoot_,
                                  "--headless",
                                  "--quit-after",
                                  "120",
                                  "0:\\Sounds\\Playlist.m3u"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&player_, binary_.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    for (int i = 0; i < 400 && TextField(Status(), "top") != "player"; ++i) {
      std::this_thread::sleep_for(milliseconds(25));
    }
    ASSERT_EQ(TextField(Status(), "top"), "player");
  }
  void StopPlayer() {
    if (player_ <= 0) return;
    kill(player_, SIGTERM);
    int status = 0;
    waitpid(player_, &status, 0);
    player_ = 0;
  }
  Outcome RunRemote(const std::string& arguments) {
    return RunCommand("'" + remote_ + "' --root '" + dataRoot_ + "' " + arguments);
  }
  std::string Status() {
    std::string reply;
    return fw::host::SendRemoteCommand(dataRoot_, "status", &reply) ? reply : std::string();
  }
  // Waits (bounded) until the state document satisfies `condition`.
  template <typename Condition>
  std::string AwaitStatus(Condition condition) {
    std::string status = Status();
    for (int i = 0; i < 200 && !condition(status); ++i) {
      std::this_thread::sleep_for(milliseconds(25));
      status = Status();
    }
    return status;
  }

  std::string binary_, remote_, dataRoot_;
  pid_t player_ = 0;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(RemoteControl, CommandsDriveTheRunningPlayer) {
  StartPlayerProcess();
  EXPECT_EQ(RunRemote("play").exitCode, 0);
  std::string status =
      AwaitStatus([](const std::string& s) { return TextField(s, "status") == "playing"; });
  EXPECT_EQ(TextField(status, "played_path"), "0:\\\\Sounds\\\\Evening Lights.mp3");
  EXPECT_EQ(TextField(status, "title"), "Evening Lights");  // from the file's tags
  EXPECT_EQ(TextField(status, "artist"), "Cadenzo");

  EXPECT_EQ(RunRemote("pause").exitCode, 0);
  EXPECT_EQ(TextField(Status(), "status"), "paused");
  EXPECT_EQ(RunRemote("pause").exitCode, 0);  // pausing a paused player leaves it paused
  EXPECT_EQ(TextField(Status(), "status"), "paused");
  EXPECT_EQ(RunRemote("play").exitCode, 0);
  EXPECT_EQ(TextField(Status(), "status"), "playing");

  EXPECT_EQ(RunRemote("volume 3").exitCode, 0);
  EXPECT_EQ(Field(Status(), "volume"), 3);
  EXPECT_EQ(RunRemote("volume +2").exitCode, 0);
  EXPECT_EQ(Field(Status(), "volume"), 5);
  EXPECT_EQ(RunRemote("volume -9").exitCode, 0);
  EXPECT_EQ(Field(Status(), "volume"), 0);

  EXPECT_EQ(RunRemote("seek 7").exitCode, 0);
  long long position = Field(Status(), "position");
  EXPECT_GE(position, 7);
  EXPECT_LE(position, 9);
  EXPECT_EQ(RunRemote("seek -5").exitCode, 0);
  position = Field(Status(), "position");
  EXPECT_GE(position, 2);
  EXPECT_LE(position, 4);

  for (int mode : {2, 3, 0}) {
    EXPECT_EQ(RunRemote("mode " + std::to_string(mode)).exitCode, 0);
    EXPECT_EQ(Field(Status(), "playmode"), mode);
  }

  EXPECT_EQ(RunRemote("next").exitCode, 0);
  EXPECT_EQ(TextField(Status(), "played_path"), "0:\\\\Sounds\\\\Little Waltz.mp3");

  // A file inside a mapped drive is added to the current playlist and played.
  std::string track = dataRoot_ + "/0/Sounds/Morning Walk.mp3";
  EXPECT_EQ(RunRemote("open '" + track + "'").exitCode, 0);
  status = Status();
  EXPECT_EQ(TextField(status, "status"), "playing");
  // The fifth line (index 4) is the cursor's and the played one.
  const std::size_t listEnd = status.find(']', ValueAt(status, "lines"));
  ASSERT_NE(listEnd, std::string::npos) << status;
  const std::string cursorAndPlayed = "], \"cursor\": 4, \"played\": 4";
  EXPECT_EQ(status.compare(listEnd, cursorAndPlayed.size(), cursorAndPlayed), 0) << status;
  // Outside the data root's drives: added by its path on the file system's drive, and played.
  const std::string outsideFolder = dataRoot_ + "-outside";
  std::filesystem::create_directories(outsideFolder);
  std::filesystem::copy_file(track, outsideFolder + "/Walk.mp3");
  EXPECT_EQ(RunRemote("open '" + outsideFolder + "/Walk.mp3'").exitCode, 0);
  std::string outsidePhonePath = "9:" + outsideFolder + "/Walk.mp3";
  std::string outsideJson;
  for (char c : outsidePhonePath) outsideJson += c == '/' ? std::string("\\\\") : std::string(1, c);
  status = Status();
  EXPECT_EQ(TextField(status, "played_path"), outsideJson) << status;
  EXPECT_EQ(TextField(status, "status"), "playing");
  std::filesystem::remove_all(outsideFolder);
  // What is not there: refused, nothing added.
  Outcome missing = RunRemote("open '" + outsideFolder + "/gone.mp3'");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.output.find("does not exist"), std::string::npos) << missing.output;

  EXPECT_EQ(RunRemote("stop").exitCode, 0);
  EXPECT_EQ(TextField(Status(), "status"), "stopped");

  EXPECT_EQ(RunRemote("quit").exitCode, 0);
  int exitStatus = -1;
  for (int i = 0; i < 200; ++i) {
    if (waitpid(player_, &exitStatus, WNOHANG) == player_) {
      player_ = 0;
      break;
    }
    std::this_thread::sleep_for(milliseconds(25));
  }
  EXPECT_EQ(player_, 0) << "the player did not end on quit";
  EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0);
  // No running player: exit 1.
  Outcome none = RunRemote("status");
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.output.find("no player runs"), std::string::npos);
}

TEST_F(RemoteControl, APlaylistEditSurvivesAKilledPlayer) {
  StartPlayerProcess();
  const std::string sessionFile = dataRoot_ + "/session.txt";
  // Playlist 0 of the session file as it is on the disk now; empty while it cannot be read.
  auto keptLines = [&] {
    std::ifstream in(sessionFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    player::Session session;
    std::string why;
    return player::ParseSession(text.data(), text.size(), &session, &why)
               ? session.playlists[0].lines
               : std::vector<std::string>();
  };
  // Bounded waits for what the player writes while it runs; no timing is asserted.
  auto await = [](auto done) {
    for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(milliseconds(25));
  };
  // A start on a playlist is kept at once.
  await([&] { return !keptLines().empty(); });
  const std::vector<std::string> before = keptLines();
  ASSERT_FALSE(before.empty());
  std::string track = dataRoot_ + "/0/Sounds/Morning Walk.mp3";
  ASSERT_EQ(RunRemote("open '" + track + "'").exitCode, 0);
  auto added = [&] {
    std::vector<std::string> lines = keptLines();
    return lines.size() == before.size() + 1 && lines.back() == "0:\\Sounds\\Morning Walk.mp3";
  };
  await(added);
  kill(player_, SIGKILL);
  int status = 0;
  waitpid(player_, &status, 0);
  player_ = 0;
  EXPECT_TRUE(added());
}

struct BadUsageCase {
  const char* name;
  const char* arguments;
};

class RemoteUsage : public RemoteControl, public ::testing::WithParamInterface<BadUsageCase> {};

TEST_P(RemoteUsage, ExitsTwoWithTheUsage) {
  Outcome outcome = RunRemote(GetParam().arguments);
  EXPECT_EQ(outcome.exitCode, 2) << outcome.output;
  EXPECT_NE(outcome.output.find("usage: cadenzo-remote"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoteUsage,
                         ::testing::Values(BadUsageCase{"UnknownCommand", "reboot"},
                                           BadUsageCase{"NoCommand", ""},
                                           BadUsageCase{"VolumeAboveRange", "volume 15"},
                                           BadUsageCase{"VolumeNotANumber", "volume loud"},
                                           BadUsageCase{"VolumeMissing", "volume"},
                                           BadUsageCase{"SeekNotANumber", "seek 1:30"},
                                           BadUsageCase{"ModeOutOfRange", "mode 4"},
                                           BadUsageCase{"OpenWithoutPath", "open"},
                                           BadUsageCase{"PlayWithArgument", "play now"}),
                         [](const ::testing::TestParamInfo<BadUsageCase>& info) {
                           return info.param.name;
                         });

// ---- The socket under load -------------------------------------------------------------------

int ConnectRaw(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string TheSocket(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_socket()) return entry.path();
  }
  return {};
}

TEST_F(RemoteControl, OpenSaysWhatAFullPlaylistLeftOutAndFailsWhenNothingWasAdded) {
  StartPlayerProcess();
  const int demoLines = FirstPlaylistLineCount(Status());
  ASSERT_GT(demoLines, 0);
  // A playlist of 5,000 lines, more than the playlist takes.
  std::string text = "#EXTM3U\n";
  for (int n = 1; n <= 5000; ++n) text += "0:\\Sounds\\Morning Walk.mp3\n";
  const std::string big = dataRoot_ + "/0/Sounds/big.m3u";
  std::ofstream(big, std::ios::binary) << text;

  Outcome some = RunRemote("open '" + big + "'");
  EXPECT_EQ(some.exitCode, 0) << some.output;
  EXPECT_EQ(FirstPlaylistLineCount(Status()), 511);
  const std::string loaded = std::to_string(511 - demoLines) + " of 5,000 lines loaded";
  EXPECT_NE(some.output.find(loaded), std::string::npos) << some.output;

  // Into the full playlist nothing is added: that is a failure, and it says why.
  Outcome none = RunRemote("open '" + dataRoot_ + "/0/Sounds/Morning Walk.mp3'");
  EXPECT_EQ(none.exitCode, 1) << none.output;
  EXPECT_NE(none.output.find("nothing was added"), std::string::npos) << none.output;
  EXPECT_NE(none.output.find("0 of 1 lines loaded"), std::string::npos) << none.output;
  EXPECT_EQ(FirstPlaylistLineCount(Status()), 511);
}

TEST_F(RemoteControl, RaisedPlaylistLinesLetOpenTakeAWholeBigFile) {
  StartPlayerProcess();
  const int demoLines = FirstPlaylistLineCount(Status());
  ASSERT_GT(demoLines, 0);
  std::string text = "#EXTM3U\n";
  for (int n = 1; n <= 5000; ++n) text += "0:\\Sounds\\Morning Walk.mp3\n";
  const std::string big = dataRoot_ + "/0/Sounds/big.m3u";
  std::ofstream(big, std::ios::binary) << text;

  // Out of its range: refused, and the player keeps its limit.
  for (const char* refused : {"510", "100001"}) {
    Outcome outcome = RunRemote(std::string("set playlist_lines ") + refused);
    EXPECT_NE(outcome.exitCode, 0) << refused << ": " << outcome.output;
    EXPECT_NE(outcome.output.find("playlist_lines takes a whole number from 511 to 100000"),
              std::string::npos)
        << outcome.output;
  }
  EXPECT_EQ(RunRemote("get playlist_lines").output, "511\n");

  ASSERT_EQ(RunRemote("set playlist_lines 6000").exitCode, 0);
  EXPECT_EQ(RunRemote("get playlist_lines").output, "6000\n");
  Outcome whole = RunRemote("open '" + big + "'");
  EXPECT_EQ(whole.exitCode, 0) << whole.output;
  EXPECT_EQ(whole.output.find("lines loaded"), std::string::npos) << whole.output;
  EXPECT_EQ(FirstPlaylistLineCount(Status()), demoLines + 5000);
  EXPECT_NE(Status().find("\"playlist_lines\": \"6000\""), std::string::npos);
}

TEST_F(RemoteControl, HostileClientsDelayNobody) {
  StartPlayerProcess();
  ASSERT_EQ(RunRemote("play").exitCode, 0);
  std::string socket = TheSocket(Root() + "/run/cadenzo");
  ASSERT_FALSE(socket.empty());

  // 500 connections held open and idle by one client.
  std::vector<int> idle;
  for (int i = 0; i < 500; ++i) {
    int fd = ConnectRaw(socket);
    if (fd >= 0) idle.push_back(fd);
  }
  EXPECT_EQ(idle.size(), 500u);
  // Binary garbage without an end, and a 10 MB line, from two more.
  int garbage = ConnectRaw(socket);
  ASSERT_GE(garbage, 0);
  std::string bytes;
  for (int i = 0; i < 4000; ++i) bytes.push_back(static_cast<char>((i * 7919) % 256 | 0x80));
  ASSERT_GT(::send(garbage, bytes.data(), bytes.size(), MSG_NOSIGNAL), 0);
  std::thread longLine([&socket] {
    int fd = ConnectRaw(socket);
    if (fd < 0) return;
    std::string line(10 * 1024 * 1024, 'x');
    std::size_t sent = 0;
    while (sent < line.size()) {
      ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;  // the server refused the line and closed
      sent += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });

  // The remote still gets its answer, every time. A server that waited on each of those clients
  // in turn would leave it without one: the remote gives up long before 500 idle clients have
  // timed out one after the other.
  for (int round = 0; round < 3; ++round) {
    Outcome status = RunRemote("status");
    EXPECT_EQ(status.exitCode, 0) << "round " << round << ": " << status.output;
    EXPECT_EQ(TextField(status.output, "status"), "playing");
  }
  longLine.join();

  // Playback went on meanwhile: the elapsed time moves.
  long long before = Field(Status(), "elapsed");
  std::string later =
      AwaitStatus([before](const std::string& s) { return Field(s, "elapsed") > before; });
  EXPECT_GT(Field(later, "elapsed"), before);
  for (int fd : idle) ::close(fd);
  ::close(garbage);
}

// ---- The socket's folder ---------------------------------------------------------------------

// Without XDG_RUNTIME_DIR the folder is cadenzo-<uid> in the shared temporary folder; another
// user who made it first does not switch the remote control off: the host says so and both the
// host and the remote use a private folder under the user's cache folder.
TEST_F(RemoteControl, SharedFolderOfAnotherUserFallsBackToThePrivateCache) {
  unsetenv("XDG_RUNTIME_DIR");
  Save("TMPDIR");
  Save("XDG_CACHE_HOME");
  std::string shared = Root() + "/tmp";
  std::filesystem::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  setenv("TMPDIR", shared.c_str(), 1);
  setenv("XDG_CACHE_HOME", (Root() + "/cache").c_str(), 1);

  // First the usual case: the shared folder is made, private.
  std::filesystem::create_directories(dataRoot_);
  ASSERT_TRUE(fw::host::StartControlSocket(dataRoot_));
  std::string own = shared + "/cadenzo-" + std::to_string(::getuid());
  struct stat st;
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(TheSocket(own).empty());
  fw::host::StopControlSocket();

  // Then someone else's folder of that name (as root here: chown to another user).
  constexpr uid_t kOtherUser = 54321;
  ASSERT_EQ(::chown(own.c_str(), kOtherUser, kOtherUser), 0);
  if (::getuid() == kOtherUser) GTEST_SKIP();
  StartPlayerProcess();
  std::string fallback = Root() + "/cache/cadenzo/run";
  EXPECT_FALSE(TheSocket(fallback).empty());
  ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  EXPECT_TRUE(TheSocket(own).empty());  // nothing of ours in the other user's folder
  // The remote looks there too.
  Outcome status = RunRemote("status");
  EXPECT_EQ(status.exitCode, 0) << status.output;
  EXPECT_EQ(TextField(status.output, "top"), "player");
}

TEST_F(RemoteControl, HostSaysWhenTheSharedFolderIsNotItsOwn) {
  unsetenv("XDG_RUNTIME_DIR");
  Save("TMPDIR");
  Save("XDG_CACHE_HOME");
  std::string shared = Root() + "/tmp";
  std::string own = shared + "/cadenzo-" + std::to_string(::getuid());
  std::filesystem::create_directories(own);
  ::chmod(shared.c_str(), 01777);
  ASSERT_EQ(::chown(own.c_str(), 54321, 54321), 0);
  setenv("TMPDIR", shared.c_str(), 1);
  setenv("XDG_CACHE_HOME", (Root() + "/cache").c_str(), 1);
  std::filesystem::create_directories(dataRoot_);
  ::testing::internal::CaptureStderr();
  bool started = fw::host::StartControlSocket(dataRoot_);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(started);
  EXPECT_NE(said.find(own + " is not private to this user; using " + Root() + "/cache/cadenzo/run"),
            std::string::npos)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
  fw::host::StopControlSocket();
}

// ---- What the programs say of themselves --------------------------------------------------------

std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(CADENZO_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ProgramVersion, TheProgramsTheirManualPagesAndTheMetainfoNameTheSameVersion) {
  const std::string version = CADENZO_VERSION;
  for (const char* program : {"cadenzo", "cadenzo-remote", "cadenzo-cfg-editor"}) {
    const std::string binary = std::string(CADENZO_BINARY_DIR) + "/" + program;
    if (!std::filesystem::exists(binary)) GTEST_SKIP() << program << " is not built";
    EXPECT_EQ(RunCommand("'" + binary + "' --version").output,
              std::string(program) + " " + version + "\n");
    const std::string page = ReadSourceFile(std::string("docs/man/") + program + ".1");
    EXPECT_NE(page.find("\"Cadenzo " + version + "\""), std::string::npos) << program << ".1";
  }
  const std::string metainfo = ReadSourceFile("desktop/org.cadenzo.cadenzo.metainfo.xml");
  EXPECT_NE(metainfo.find("<release version=\"" + version + "\""), std::string::npos) << metainfo;
}

TEST(ProgramVersion, TheRemoteAndItsManualPageGiveTheVolumeRangeThePlayerTakes) {
  const std::string remote = std::string(CADENZO_BINARY_DIR) + "/cadenzo-remote";
  if (!std::filesystem::exists(remote)) GTEST_SKIP() << "cadenzo-remote is not built";
  const std::string range = "(0.." + std::to_string(fw::CONTROL_VOLUME_MAX) + ")";
  EXPECT_NE(RunCommand("'" + remote + "' --help").output.find(range), std::string::npos);
  EXPECT_NE(ReadSourceFile("docs/man/cadenzo-remote.1").find(range), std::string::npos);
}

// "Open with" offers the player for every type it reads, and hands it the files.
TEST(DesktopEntry, DeclaresEveryTypeThePlayerReadsAndTakesTheFilesAsUris) {
  const std::string entry = ReadSourceFile("desktop/cadenzo.desktop");
  EXPECT_NE(entry.find("\nExec=cadenzo %U\n"), std::string::npos) << entry;
  const std::size_t types = entry.find("\nMimeType=");
  ASSERT_NE(types, std::string::npos) << entry;
  const std::string line = entry.substr(types + 1, entry.find('\n', types + 1) - types - 1) + ";";
  std::vector<std::string> wanted{"audio/x-mpegurl", "application/vnd.apple.mpegurl"};
  for (const fw::PlayableFormat& format : fw::PlayableFormats())
    wanted.emplace_back(format.mimeType);
  for (const std::string& type : wanted) {
    EXPECT_TRUE(line.find("=" + type + ";") != std::string::npos ||
                line.find(";" + type + ";") != std::string::npos)
        << type << " in " << line;
  }
}

}  // namespace
