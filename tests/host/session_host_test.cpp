// The session through whole runs of the host: kept in the data root's session file, written whole
// on the way out, read back at a start without a playlist (paused at its position), left alone by
// scripted runs unless they ask with --resume, not read with --fresh, and a damaged file ignored
// with one line on stderr.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/host_app.h"
#include "player/entry.h"
#include "tests/support/test_phone.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so a
// missing session file and an empty one look the same to the checks.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of a number field of the state document ("\"volume\": 7").
int Field(const std::string& json, const std::string& name) {
  // The pattern is the quoted name, a colon and a space, so the number starts name.size() + 4
  // characters after the match. For "volume" the pattern is 10 characters long, and atoi reads "7"
  // and stops at the comma. Only the first match counts. A missing field gives -1, and a field
  // that holds no digits gives 0.
  std::size_t at = json.find("\"" + name + "\": ");
  if (at == std::string::npos) return -1;
  return std::atoi(json.c_str() + at + name.size() + 4);
}

// Tries the three statuses in order and returns the first one found. A document with none of them
// gives "?", which fails any comparison against a real status.
std::string Status(const std::string& json) {
  for (const char* status : {"stopped", "paused", "playing"}) {
    if (json.find(std::string("\"status\": \"") + status + "\"") != std::string::npos) {
      return status;
    }
  }
  return "?";
}

// Each test gets its own data root under Root(). The session path comes from the host's own
// SessionFilePath, so the tests look wherever the host keeps the file.
class SessionHost : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    data_ = Root() + "/data";
    sessionFile_ = host::SessionFilePath(data_);
  }
  // Runs the host on the data root with a script of `lines`; returns the exit status.
  int Run(const std::string& lines, bool resume, bool fresh = false,
          const std::string& argument = "") {
    // The pre-increment numbers the scripts run1, run2 and so on, so a later run never overwrites
    // the script of an earlier one in the same test.
    std::string script = Root() + "/run" + std::to_string(++runs_) + ".script";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before RunHost reads it.
    std::ofstream(script) << lines;
    host::Options options;
    options.root = data_;
    options.script = script;
    options.resume = resume;
    options.fresh = fresh;
    options.argument = argument;
    return host::RunHost(options, false);
  }
  std::string StateFile(const std::string& name) { return Root() + "/" + name + ".json"; }
  // Uses the player's own parser. A parse failure records a test failure with the reason and the
  // raw text, but it still returns the default session, so the caller's checks run and report too.
  player::Session SavedSession() {
    std::string text = Slurp(sessionFile_);
    player::Session session;
    std::string why;
    EXPECT_TRUE(player::ParseSession(text.data(), text.size(), &session, &why)) << why << text;
    return session;
  }
  std::string data_;
  std::string sessionFile_;
  int runs_ = 0;
};

TEST_F(SessionHost, AResumedScriptComesBackPausedWhereTheLastOneEnded) {
  // The first run plays the demo playlist for a while and ends with the player still running.
  ASSERT_EQ(Run("press 5\nwait 2.3\npress volup\npress #\n", true), 0);
  ASSERT_TRUE(fs::exists(sessionFile_));
  player::Session first = SavedSession();
  EXPECT_EQ(first.status, player::PlayStatus::Playing);
  // The 2.3-second wait is kept as 2 whole seconds.
  EXPECT_EQ(first.positionSeconds, 2);
  // The configured volume is 6, as the other tests show, so the one volup brings it to 7.
  EXPECT_EQ(first.volume, 7);
  EXPECT_EQ(first.playMode, 1);
  ASSERT_FALSE(first.playlists[0].lines.empty());
  EXPECT_EQ(first.playlists[0].played, 1);

  // The first state is dumped before any key, so it shows only what the start restored. Pressing 5
  // and waiting 1 second then shows that play carries on from there.
  ASSERT_EQ(Run("state " + StateFile("back") + "\npress 5\nwait 1\nstate " + StateFile("on") + "\n",
                true),
            0);
  std::string back = Slurp(StateFile("back"));
  EXPECT_EQ(Status(back), "paused") << back;
  EXPECT_EQ(Field(back, "elapsed"), 2) << back;
  EXPECT_EQ(Field(back, "volume"), 7) << back;
  EXPECT_EQ(Field(back, "playmode"), 1) << back;
  const std::string& line = first.playlists[0].lines[0];
  // The check looks for the part of the first playlist line after its last backslash, so
  // "0:\Sounds\a.mp3" is looked for as "a.mp3". With no backslash, rfind gives npos, npos + 1
  // wraps to 0, and the whole line is used.
  EXPECT_NE(back.find(line.substr(line.rfind('\\') + 1)), std::string::npos) << back;
  std::string on = Slurp(StateFile("on"));
  EXPECT_EQ(Status(on), "playing") << on;
  // Play resumed at 2 seconds and then ran for one more, so at least 3 is expected; an exact value
  // would depend on timing.
  EXPECT_GE(Field(on, "elapsed"), 3) << on;
}

TEST_F(SessionHost, TheExitQuestionDuringAScriptWritesTheSession) {
  // rsoft then lsoft goes through the exit question during the script. A position of 1 (from 1.5
  // seconds) rather than 2 shows the session was taken at that point, not after the last wait.
  ASSERT_EQ(Run("press 5\nwait 1.5\npress rsoft\npress lsoft\nwait 1\n", true), 0);
  player::Session saved = SavedSession();
  EXPECT_EQ(saved.status, player::PlayStatus::Playing);
  EXPECT_EQ(saved.positionSeconds, 1);
}

TEST_F(SessionHost, AScriptWithoutResumeNeitherReadsNorWritesIt) {
  // This run writes a session with volume 7, which the next run must neither load nor replace.
  ASSERT_EQ(Run("press 5\nwait 2.3\npress volup\n", true), 0);
  std::string before = Slurp(sessionFile_);
  ASSERT_FALSE(before.empty());
  // The state is dumped first, so volume 6 shows the configured value, not the saved 7. The two
  // volups that follow change the run's volume, yet the file must stay byte for byte as it was.
  ASSERT_EQ(Run("state " + StateFile("plain") + "\npress volup\npress volup\n", false), 0);
  std::string plain = Slurp(StateFile("plain"));
  EXPECT_EQ(Status(plain), "stopped") << plain;
  EXPECT_EQ(Field(plain, "volume"), 6) << plain;
  EXPECT_EQ(Slurp(sessionFile_), before);
}

TEST_F(SessionHost, FreshStartsWithoutTheSessionAndStillWritesItAtTheEnd) {
  ASSERT_EQ(Run("press 5\nwait 2.3\npress volup\n", true), 0);
  // With fresh set, the saved playing state and volume 7 are not loaded. The end of the run still
  // writes, so the file now holds the stopped state at volume 6.
  ASSERT_EQ(Run("state " + StateFile("fresh") + "\n", true, true), 0);
  std::string fresh = Slurp(StateFile("fresh"));
  EXPECT_EQ(Status(fresh), "stopped") << fresh;
  EXPECT_EQ(Field(fresh, "volume"), 6) << fresh;
  EXPECT_EQ(SavedSession().status, player::PlayStatus::Stopped);
  EXPECT_EQ(SavedSession().volume, 6);
}

TEST_F(SessionHost, APlaylistArgumentWinsOverTheSession) {
  ASSERT_EQ(Run("press 5\nwait 2.3\npress volup\n", true), 0);
  // A playlist argument starts the run stopped at the configured volume 6, even though a session
  // with volume 7 and a position is on disk.
  ASSERT_EQ(Run("state " + StateFile("arg") + "\n", true, false, "0:\\Sounds\\Playlist.m3u"), 0);
  std::string arg = Slurp(StateFile("arg"));
  EXPECT_EQ(Status(arg), "stopped") << arg;
  EXPECT_EQ(Field(arg, "volume"), 6) << arg;
}

// The phone path of a host path below the file system's drive.
std::string FileSystemDrivePath(const std::string& hostPath) {
  // Prefixes "9:" and turns every slash into a backslash, so "/tmp/r/Downloads/tune.mp3" becomes
  // "9:\tmp\r\Downloads\tune.mp3".
  std::string phone = "9:" + hostPath;
  std::replace(phone.begin(), phone.end(), '/', '\\');
  return phone;
}

// The same as the state document writes it.
std::string AsJson(const std::string& text) {
  // Only backslashes are doubled; quotes and control characters pass through unchanged. That is
  // enough for the paths built in these tests.
  std::string json;
  for (char c : text) json += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return json;
}

TEST_F(SessionHost, AFileOutsideEveryDriveIsPlayedKeptInTheSessionAndPlayableAfterARestart) {
  // The first run fills drive 0 and leaves the demo playlist in the session, which the later runs
  // extend.
  ASSERT_EQ(Run("press 5\nwait 1\n", true), 0);
  const std::vector<std::string> before = SavedSession().playlists[0].lines;
  ASSERT_FALSE(before.empty());
  const std::string elsewhere = Root() + "/Downloads";
  fs::create_directories(elsewhere);
  // Copies a file that the first run put on drive 0, so the test has a playable file outside every
  // drive.
  fs::copy_file(data_ + "/0/Sounds/Morning Walk.mp3", elsewhere + "/tune.mp3");

  // `cadenzo tune.mp3`: played, added to the session's playlist, never read as a playlist.
  ASSERT_EQ(Run("wait 1\nstate " + StateFile("file") + "\n", true, false, elsewhere + "/tune.mp3"),
            0);
  const std::string file = Slurp(StateFile("file"));
  EXPECT_EQ(Status(file), "playing") << file;
  EXPECT_NE(file.find("\"played_path\": \"" + AsJson(FileSystemDrivePath(elsewhere + "/tune.mp3"))),
            std::string::npos)
      << file;
  std::vector<std::string> after = SavedSession().playlists[0].lines;
  // The file is appended exactly once, and every earlier line keeps its place and order.
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  // The session keeps the phone form of the path, not the host path given on the command line.
  EXPECT_EQ(after.back(), FileSystemDrivePath(elsewhere + "/tune.mp3")) << "kept as a phone path";

  // The next start comes back to it, and it plays.
  ASSERT_EQ(Run("press 5\nwait 1\nstate " + StateFile("again") + "\n", true), 0);
  const std::string again = Slurp(StateFile("again"));
  EXPECT_EQ(Status(again), "playing") << again;
  EXPECT_NE(
      again.find("\"played_path\": \"" + AsJson(FileSystemDrivePath(elsewhere + "/tune.mp3"))),
      std::string::npos)
      << again;
}

TEST_F(SessionHost, APlaylistFileThatIsNotTextIsRefusedAndTheSessionStays) {
  ASSERT_EQ(Run("press 5\nwait 1\n", true), 0);
  const player::Session before = SavedSession();
  const std::string garbage = Root() + "/song.m3u";
  // Twelve binary bytes under a playlist's name. The length is given explicitly so the NUL bytes
  // are written too.
  std::ofstream(garbage, std::ios::binary)
      << std::string("ID3\x04\x00\x00\x00\x00\x01\x7F\xFF\xFB", 12);
  ::testing::internal::CaptureStderr();
  // Refusing the argument does not fail the run, which still exits with 0. The reason must appear
  // both on stderr and in the state document.
  ASSERT_EQ(Run("state " + StateFile("refused") + "\n", true, false, garbage), 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("song.m3u is not a playlist: it is not text"), std::string::npos) << said;
  const std::string refused = Slurp(StateFile("refused"));
  EXPECT_NE(refused.find("song.m3u is not a playlist: it is not text"), std::string::npos)
      << refused;
  // The session loaded at the start is the one written back, so a refused argument changes neither
  // its lines nor its volume.
  EXPECT_EQ(SavedSession().playlists[0].lines, before.playlists[0].lines);
  EXPECT_EQ(SavedSession().volume, before.volume);
}

struct DamagedFile {
  const char* name;
  // A std::string rather than a char pointer, so that bytes after an embedded NUL are kept.
  std::string bytes;
};

// Lets gtest print a parameter by its name instead of dumping its raw bytes.
void PrintTo(const DamagedFile& d, std::ostream* os) {
  *os << d.name;
}

class DamagedSessionFile : public SessionHost, public ::testing::WithParamInterface<DamagedFile> {};

// For each damaged file: exactly one stderr line that mentions the session, a start from the
// stopped defaults at volume 6, and a parseable session written at the end.
TEST_P(DamagedSessionFile, IsIgnoredWithOneLineAndReplacedAtTheEnd) {
  // The data root may not exist before the host's first run, so it is created to hold the planted
  // file.
  fs::create_directories(data_);
  std::ofstream(sessionFile_, std::ios::binary) << GetParam().bytes;
  ::testing::internal::CaptureStderr();
  int status = Run("state " + StateFile("damaged") + "\n", true);
  std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("session"), std::string::npos) << errors;
  std::string damaged = Slurp(StateFile("damaged"));
  EXPECT_EQ(Status(damaged), "stopped") << damaged;
  EXPECT_EQ(Field(damaged, "volume"), 6) << damaged;
  // The run's own end wrote a whole session over it.
  EXPECT_EQ(SavedSession().volume, 6);
}

std::string CutSession() {
  player::Session s;
  // A volume of 12 differs from the configured 6, so the test can see that a value read before the
  // cut is kept.
  s.volume = 12;
  s.playlists[0].lines = {"0:\\Sounds\\a.mp3"};
  s.playlists[0].cursor = 1;
  std::string text = player::FormatSession(s);
  // Drops the last eight characters of a valid session, so the text stops before its end; the
  // volume line comes earlier and survives.
  return text.substr(0, text.size() - 8);
}

// The length 11 keeps the embedded NUL, which a plain char-pointer constructor would stop at. The
// lambda names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSessionFile,
    ::testing::Values(DamagedFile{"Garbage", std::string("\x01\xFF\x00garbage\n", 11)},
                      DamagedFile{"Empty", ""}, DamagedFile{"Foreign", "[Session]\nvolume=3\n"},
                      DamagedFile{"NewerVersion", "cadenzo-session 7\nend\n"}),
    [](const ::testing::TestParamInfo<DamagedFile>& info) { return std::string(info.param.name); });

TEST_F(SessionHost, OneBadValueLosesOnlyThatValueAndTheFileIsKeptAsFound) {
  fs::create_directories(data_);
  player::Session s;
  // Every playlist gets two lines, a cursor and a ready flag, so the check at the end can tell
  // these five playlists from the demo playlist.
  for (int p = 0; p < player::SESSION_PLAYLIST_COUNT; ++p) {
    s.playlists[p].lines = {"0:\\Sounds\\list" + std::to_string(p) + ".mp3", "0:\\Sounds\\x.mp3"};
    s.playlists[p].cursor = 2;
    s.playlists[p].ready = 1;
  }
  s.volume = 9;
  s.playMode = 2;
  s.currentPlaylist = 3;
  std::string text = player::FormatSession(s);
  // Nine is the length of "volume 9\n", so the whole line is swapped for "volume 99\n". The other
  // lines stay valid.
  text.replace(text.find("volume 9\n"), 9, "volume 99\n");
  std::ofstream(sessionFile_, std::ios::binary) << text;

  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Run("state " + StateFile("salvaged") + "\n", true), 0);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("line 2"), std::string::npos) << errors;
  EXPECT_NE(errors.find(host::SessionBackupPath(sessionFile_)), std::string::npos) << errors;
  // The backup holds the bytes exactly as they were found, including the bad line.
  EXPECT_EQ(Slurp(host::SessionBackupPath(sessionFile_)), text);

  std::string state = Slurp(StateFile("salvaged"));
  // Only the bad value falls back; play mode 2 and the playlists from the same file are still
  // read.
  EXPECT_EQ(Field(state, "volume"), 6) << state;  // the configured volume, in place of 99
  EXPECT_EQ(Field(state, "playmode"), 2) << state;
  // The run's end writes the five playlists back, not the demo playlist.
  player::Session saved = SavedSession();
  EXPECT_EQ(saved.currentPlaylist, 3);
  for (int p = 0; p < player::SESSION_PLAYLIST_COUNT; ++p) {
    EXPECT_EQ(saved.playlists[p].lines, s.playlists[p].lines) << p;
  }
}

TEST_F(SessionHost, AFileCutShortKeepsWhatCameBeforeTheCut) {
  fs::create_directories(data_);
  std::ofstream(sessionFile_, std::ios::binary) << CutSession();
  ::testing::internal::CaptureStderr();
  // The run continues from the part before the cut: one stderr line, volume 12 in the state, and
  // 12 written back at the end.
  ASSERT_EQ(Run("state " + StateFile("cut") + "\n", true), 0);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("cut short"), std::string::npos) << errors;
  EXPECT_EQ(Field(Slurp(StateFile("cut")), "volume"), 12);
  EXPECT_EQ(SavedSession().volume, 12);
}

TEST_F(SessionHost, AReadOnlyDataFolderIsSaidOnScreenAtTheStart) {
  fs::create_directories(data_ + "/0");
  // The superuser is not stopped by folder permissions, so the read-only case cannot happen and
  // the test is skipped.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  ASSERT_EQ(Run("", true), 0);  // a first run fills drive 0
  // Removes the owner's write permission from the data root only after the first run has filled
  // it.
  fs::permissions(data_, fs::perms::owner_write, fs::perm_options::remove);
  // The state file goes under Root(), outside the read-only data root, so it can still be written.
  std::string popups = Root() + "/popups.json";
  int status = Run("state " + popups + "\n", true);
  // Write permission is restored before any assertion, so an early return cannot leave a folder
  // that the fixture cannot clean up.
  fs::permissions(data_, fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(status, 0);
  EXPECT_NE(Slurp(popups).find("read-only"), std::string::npos) << Slurp(popups);
}

TEST_F(SessionHost, AFolderInPlaceOfTheFileIsIgnoredAndReportedAtTheEnd) {
  // A directory sits at the session file's path, so reading it fails at the start and replacing it
  // fails at the end.
  fs::create_directories(sessionFile_);
  ::testing::internal::CaptureStderr();
  int status = Run("state " + StateFile("folder") + "\n", true);
  std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Status(Slurp(StateFile("folder"))), "stopped");
  // Read: ignored; written at the end: the rename onto a folder fails and says so.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
  EXPECT_NE(errors.find("could not be saved"), std::string::npos) << errors;
  EXPECT_TRUE(fs::is_directory(sessionFile_));
  // No temporary file is left behind.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(data_)) {
    // Any name containing ".session" counts as a leftover temporary file.
    EXPECT_EQ(entry.path().filename().string().find(".session"), std::string::npos) << entry.path();
    ++entries;
  }
  // The first run filled the data root, so at least one entry exists and the loop above really
  // checked something.
  EXPECT_GT(entries, 0);
}

TEST_F(SessionHost, APlainRunReadsAndWritesTheSession) {
  fs::create_directories(data_);
  player::Session s;
  s.volume = 11;
  s.playMode = 2;
  s.playlists[2].lines = {"0:\\Sounds\\nothing.mp3"};
  s.playlists[2].cursor = 1;
  s.playlists[2].ready = 1;
  s.currentPlaylist = 2;
  std::ofstream(sessionFile_, std::ios::binary) << player::FormatSession(s);
  // Runs headless with no script and quits after 0.2 seconds, without setting resume. A plain run
  // reads the session and writes it back, unlike a scripted run.
  host::Options options;
  options.root = data_;
  options.headless = true;
  options.quitAfter = 0.2;
  ASSERT_EQ(host::RunHost(options, false), 0);
  player::Session saved = SavedSession();
  EXPECT_EQ(saved.volume, 11);
  EXPECT_EQ(saved.playMode, 2);
  EXPECT_EQ(saved.currentPlaylist, 2);
  EXPECT_EQ(saved.playlists[2].lines, s.playlists[2].lines);
}

TEST_F(SessionHost, TheWriteReplacesTheFileWhole) {
  fs::create_directories(data_);
  std::string error;
  // Two writes in a row check that the second replaces the first completely, with nothing of
  // "first" left.
  ASSERT_TRUE(host::WriteSessionFile(sessionFile_, "first\n", &error)) << error;
  ASSERT_TRUE(host::WriteSessionFile(sessionFile_, "second\n", &error)) << error;
  EXPECT_EQ(Slurp(sessionFile_), "second\n");
  // A full disk (here: a file-size limit) keeps the old file as it was, and no temporary file.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // A limit of 4 bytes is below the 17 bytes of the new text, so that write must fail partway.
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = host::WriteSessionFile(sessionFile_, "third and longer\n", &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(written);
  EXPECT_FALSE(error.empty());
  // The failed write leaves the earlier contents exactly as they were.
  EXPECT_EQ(Slurp(sessionFile_), "second\n");
  for (const auto& entry : fs::directory_iterator(data_)) {
    EXPECT_EQ(entry.path().filename().string().find(".session"), std::string::npos) << entry.path();
  }
}

}  // namespace
