// The test phone with what the application core's scenarios add: the configuration file written
// from a block the test edits, playlists, images, and time moved by single ticks.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "player/core/config.h"
#include "player/core/second_copy.h"
#include "player/entry.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/support/media_files.h"
#include "tests/support/test_phone.h"

namespace coretest {

constexpr const char* kConfigPath = "0:\\ZBin\\etc\\Cadenzo.bcfg";

// The process id of a copy of the player that runs in another host.
constexpr int kOtherHostCopyId = 0x7777;

// That copy as this host sees it: it answers every announcement of the player's name (another
// copy's, sent to "Cadenzo") with its own process id, as a running copy does.
inline int AnswerAnnouncementsAsOtherHostCopy(fw::ProcessRecord*, fw::Message* message) {
  fw::IpcRecord* record = fw::IpcRecordOf(*message);
  if (record == nullptr || fw::IpcSubmessageOf(*message) != fw::IpcSubmessage::Announce ||
      record->receiver == nullptr || std::strcmp(record->receiver, "Cadenzo") != 0) {
    return 1;
  }
  if (auto* answer = fw::IpcPayloadOf<fw::IpcAnnouncementAnswer>(*record)) {
    answer->runningProcessId = kOtherHostCopyId;
  }
  return 1;
}
inline const fw::ProcessDescriptor kOtherHostCopy{AnswerAnnouncementsAsOtherHostCopy, nullptr,
                                                  nullptr, nullptr};

class CorePhone : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    settings_ = player::kConfigDefaults;
  }

  // An M3U playlist of the given track paths.
  void WritePlaylist(const std::string& phonePath, const std::vector<std::string>& tracks) {
    std::string text = "#EXTM3U\r\n";
    for (const std::string& t : tracks) text += t + "\r\n";
    WriteFile(phonePath, text);
  }

  // The configuration file on drive 0 holding `settings_`.
  void WriteSettings() {
    WriteFile(kConfigPath,
              std::string(reinterpret_cast<const char*>(&settings_), sizeof settings_));
  }

  // A solid square PNG image.
  void WritePng(const std::string& phonePath, int size, std::uint8_t r, std::uint8_t g,
                std::uint8_t b) {
    WriteFile(phonePath, "");  // makes the folders
    ASSERT_TRUE(testfiles::WriteSolidPng(HostPath(phonePath), size, size, r, g, b));
  }

  // Starts the player as the loader does, with `settings_` as its configuration file.
  void StartWithSettings(const char* parameter = nullptr) {
    WriteSettings();
    StartPlayer(parameter);
    ASSERT_TRUE(PlayerRunning());
  }

  // Lets `time` of virtual time pass (rounded to whole ticks), then runs the loop until idle.
  template <class Rep, class Period>
  void Advance(std::chrono::duration<Rep, Period> time) {
    fw::host::Advance(time);
    RunUntilIdle();
  }

  int PopupCount(const std::string& text) {
    int count = 0;
    for (const std::string& p : Popups()) count += p == text ? 1 : 0;
    return count;
  }

  // From now on a copy of the player runs in another host on the same data root: a start
  // announced from here on learns its process id (kOtherHostCopyId).
  void RunCopyInAnotherHost() { fw::CreateProcess(&kOtherHostCopy); }

  int MainProcess() const { return static_cast<int>(player::Program().process.ProcessId()); }
  int MainGui() const { return static_cast<int>(player::Program().process.ScreenGuiId()); }

  player::ConfigBlock settings_{};
};

}  // namespace coretest
