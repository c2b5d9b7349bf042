// The test phone with the player's state at its start values and the built-in language texts,
// plus helpers that the dialogs' tests share: files by drive-0 relative path, playlist lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "platform/platform.h"
#include "player/core/lang.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/support/test_phone.h"

namespace dialogs_test {

class DialogsTest : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    player::Program().lang.Load(
        player::Program().config.LanguageFile());  // no language file: the built-in texts
  }

  // A file on drive 0 by its path under the drive ("Music/a.mp3").
  void Write(const std::string& rel, const std::string& bytes) {
    std::string phone = "0:\\" + rel;
    for (char& ch : phone) ch = ch == '/' ? '\\' : ch;
    WriteFile(phone, bytes);
  }
  void MakeFolder(const std::string& rel) {
    std::string phone = "0:\\" + rel + "\\";
    for (char& ch : phone) ch = ch == '/' ? '\\' : ch;
    fw::MakeFolder(phone.c_str());
  }
  bool PopupShown(const std::string& text) {
    for (const auto& p : Popups()) {
      if (p.find(text) != std::string::npos) return true;
    }
    return false;
  }
  static std::string Utf8(const fw::WideString* ws) {
    return ws == nullptr ? std::string() : fw::Utf16ToUtf8(ws->text);
  }
  // The lines of playlist `pl`, as UTF-8.
  static std::vector<std::string> Lines(int pl) {
    std::vector<std::string> out;
    for (int n = 1; n <= player::Program().playlists.LineCount(pl); ++n) {
      out.push_back(Utf8(player::Program().playlists.Line(pl, n)));
    }
    return out;
  }
  // Appends a line to the current playlist.
  static void AddLine(const std::string& utf8) {
    fw::WideString* ws = fw::WideAlloc(256);
    fw::Utf8ToWide(ws, utf8.c_str(), 256);
    player::Program().playlists.Add(player::Program().playlists.Current(), ws);
    fw::WideFree(ws);
  }
};

}  // namespace dialogs_test
