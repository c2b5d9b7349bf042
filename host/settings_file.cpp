// settings.txt in the data root: read once at the start of a player's run and handed to the
// player's listening part, which writes it back whole (a temporary file renamed over it) at every
// change. A line the player skips is said on stderr, one line each; a file too large to be ours
// is ignored. The remote's settings commands ("set KEY VALUE", "get KEY") are the part's own, but
// for "set skin NAME" and "get skin", which switch and name the skin as the Skins list does.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "host/host_app.h"
#include "platform/host_api.h"
#include "player/entry.h"

namespace host {

namespace {

constexpr const char* kSettingsFileName = "settings.txt";
// A settings file is a few dozen short lines; anything larger is not read into memory.
constexpr std::uintmax_t kMaxSettingsBytes = 1024 * 1024;

}  // namespace

std::string SettingsFilePath(const std::string& root) {
  return (std::filesystem::path(root) / kSettingsFileName).string();
}

void UseSettingsFile(const std::string& root) {
  const std::string path = SettingsFilePath(root);
  player::SettingsFile file;
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) {
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxSettingsBytes) {
      std::cerr << "cadenzo: the settings file " << path
                << " is ignored: " << (ec ? ec.message() : "too large") << "\n";
    } else {
      std::ifstream in(path, std::ios::binary);
      file.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  file.save = [path](const std::string& text, std::string* error) {
    return fw::host::WriteFileWhole(path, text.data(), text.size(), error);
  };
  for (const std::string& complaint : player::UseSettingsFile(std::move(file))) {
    std::cerr << "cadenzo: " << path << " " << complaint << "; the line is skipped\n";
  }
  fw::host::SetCommandProvider([](const std::string& command) {
    std::string reply = player::SkinCommand(command);
    return reply.empty() ? player::ListeningCommand(command) : reply;
  });
}

}  // namespace host
