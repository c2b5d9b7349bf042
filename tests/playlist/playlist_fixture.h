// The test phone with an empty playlist store; helpers to write files on drive 0 (paths relative
// to the drive, backslashes or slashes) and to read playlists back as UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/support/test_phone.h"

namespace playlist_test {

class PhoneFixture : public TestPhone {
 protected:
  // Host path of a path relative to drive 0, its folders created.
  std::filesystem::path Host(std::string relative) {
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    std::filesystem::path path = std::filesystem::path(Root()) / "0" / relative;
    std::filesystem::create_directories(path.parent_path());
    return path;
  }
  void Write(const std::string& relative, const std::string& bytes) {
    std::ofstream out(Host(relative), std::ios::binary);
    out << bytes;
  }
  std::string Read(const std::string& relative) {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& relative) { return std::filesystem::exists(Host(relative)); }

  // The lines of playlist p as UTF-8.
  static std::vector<std::string> Lines(int p) {
    std::vector<std::string> out;
    for (int n = 1; n <= player::Program().playlists.LineCount(p); n++) {
      const player::WideString* line = player::Program().playlists.Line(p, n);
      out.push_back(line == nullptr ? "<null>" : fw::Utf16ToUtf8(line->text));
    }
    return out;
  }
  // Appends UTF-8 lines to the current playlist.
  static void Add(const std::vector<std::string>& lines) {
    for (const auto& text : lines) {
      player::WideString* w = fw::WideAlloc(256);
      fw::Utf8ToWide(w, text.c_str(), 256);
      player::Program().playlists.Add(player::Program().playlists.Current(), w);
      fw::WideFree(w);
    }
  }
  static std::string Text(const player::WideString* w) {
    return w == nullptr ? "<null>" : fw::Utf16ToUtf8(w->text);
  }
};

}  // namespace playlist_test
