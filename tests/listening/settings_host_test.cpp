// settings.txt through whole runs of the host: read at the start (a bad line said on stderr and
// skipped), changed by the remote's "set" and by the settings list at the end of the settings
// menu, written back whole with the lines the player does not know, shown in the state document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/host_app.h"
#include "tests/support/test_phone.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SettingsHost : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    data_ = Root() + "/data";
    std::filesystem::create_directories(data_);
    settingsFile_ = host::SettingsFilePath(data_);
  }
  int Run(const std::string& lines) {
    const std::string script = Root() + "/run" + std::to_string(++runs_) + ".script";
    std::ofstream(script) << lines;
    host::Options options;
    options.root = data_;
    options.script = script;
    return host::RunHost(options, false);
  }
  std::string State() { return Slurp(Root() + "/state.json"); }
  std::string data_;
  std::string settingsFile_;
  int runs_ = 0;
};

TEST_F(SettingsHost, RemoteSetWritesTheFileWholeKeepingTheLinesItDoesNotKnow) {
  std::ofstream(settingsFile_) << "# mine\nfuture_key = 7\npreamp = 99\n";
  testing::internal::CaptureStderr();
  ASSERT_EQ(
      Run("remote set preamp -6\nremote set loudness album\nstate " + Root() + "/state.json\n"), 0);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("line 3: preamp takes a number from -12 to 12"), std::string::npos)
      << errors;
  EXPECT_EQ(Slurp(settingsFile_), "# mine\nfuture_key = 7\npreamp = -6\nloudness = album\n");
  EXPECT_NE(
      State().find("\"settings\": {\"loudness\": \"album\", \"preamp\": \"-6\", "
                   "\"clip_protect\": \"1\", \"sleep_exit\": \"0\", "
                   "\"folder_entries\": \"255\", \"playlist_lines\": \"511\", \"speed\": \"1\", "
                   "\"resume_minutes\": \"20\"}"),
      std::string::npos)
      << State();
}

TEST_F(SettingsHost, ARefusedValueFailsTheScriptLineAndLeavesTheFileAlone) {
  std::ofstream(settingsFile_) << "loudness = track\n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run("remote set loudness loudest\n"), 2);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("loudness takes off, track, album or auto"), std::string::npos) << errors;
  EXPECT_EQ(Slurp(settingsFile_), "loudness = track\n");
}

TEST_F(SettingsHost, RemoteGetPrintsTheValueInForce) {
  std::ofstream(settingsFile_) << "clip_protect = 0\n";
  testing::internal::CaptureStdout();
  ASSERT_EQ(Run("remote get clip_protect\nremote get loudness\n"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0\nauto\n");
}

TEST_F(SettingsHost, PlaylistLinesIsSetAndReadByTheRemoteWithinItsRange) {
  // Below the default and above the most the playlists take: refused, the file stays as it was.
  for (const char* refused : {"510", "100001", "5000.5", "many"}) {
    std::ofstream(settingsFile_) << "playlist_lines = 2000\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(std::string("remote set playlist_lines ") + refused + "\n"), 2) << refused;
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("playlist_lines takes a whole number from 511 to 100000"),
              std::string::npos)
        << refused << ": " << errors;
    EXPECT_EQ(Slurp(settingsFile_), "playlist_lines = 2000\n") << refused;
  }

  testing::internal::CaptureStdout();
  ASSERT_EQ(Run("remote get playlist_lines\nremote set playlist_lines 100000\n"
                "remote get playlist_lines\nstate " +
                Root() + "/state.json\n"),
            0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "2000\n100000\n");
  EXPECT_EQ(Slurp(settingsFile_), "playlist_lines = 100000\n");
  EXPECT_NE(State().find("\"playlist_lines\": \"100000\""), std::string::npos) << State();
}

TEST_F(SettingsHost, TheSettingsListAtTheEndOfTheSettingsMenuStepsTheRowUnderItsCursor) {
  // Menu, down to the settings menu, its third row from the end (the list; the Skins and
  // Bookmarks rows follow it), then the second row (preamp) stepped twice.
  ASSERT_EQ(Run("press lsoft\npress down\npress down\npress down\npress enter\n"
                "press up\npress up\npress up\npress enter\npress down\npress enter\npress enter\n"
                "state " +
                Root() + "/state.json\n"),
            0);
  EXPECT_EQ(Slurp(settingsFile_), "preamp = 2\n");
  EXPECT_NE(State().find("\"preamp\": \"2\""), std::string::npos) << State();
  EXPECT_NE(State().find("\"top\": \"menu\""), std::string::npos) << State();
}

}  // namespace
