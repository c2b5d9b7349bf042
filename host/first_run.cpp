// What a first run takes from the user's desktop: the language of the locale and the user's music
// folder. The configuration that the first run creates names the language pack of the locale,
// and, when drive 1 is the user's music folder, "1:\" as the music folder; every other setting
// keeps its built-in default. A configuration that exists is never touched.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "host/host_app.h"
#include "platform/host_api.h"
#include "player/entry.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRussianPack = "0:\\ZBin\\Cadenzo\\RU.txt";
constexpr const char* kEnglishPack = "0:\\ZBin\\Cadenzo\\EN.txt";
constexpr const char* kRussianCode = "ru";
constexpr const char* kEnglishCode = "en";
constexpr const char* kMusicDrive = "1:\\";
constexpr const char* kMusicKey = "XDG_MUSIC_DIR";
// The memory card's configuration folder, which the player prefers when it is there.
constexpr const char* kCardConfigurationFolder = "4:\\ZBin\\etc";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The value of XDG_MUSIC_DIR in a user-dirs.dirs file ("$HOME/Music" or an absolute path, in
// double quotes), with $HOME put in. Empty when the file does not name one, or names the home
// folder itself (which is how the file says "no music folder").
std::string MusicDirOfUserDirs(const fs::path& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    line = line.substr(start);
    if (line.compare(0, std::strlen(kMusicKey), kMusicKey) != 0) continue;
    std::size_t equals = line.find('=');
    if (equals == std::string::npos ||
        line.find_first_not_of(" \t", std::strlen(kMusicKey)) != equals) {
      continue;
    }
    std::string value = line.substr(equals + 1);
    while (!value.empty() &&
           (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
      value.pop_back();
    }
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      continue;
    }
    found = value;  // the last line that names it wins
  }
  if (found.empty()) return {};
  auto normal = [](const std::string& path) {
    fs::path folder = fs::path(path).lexically_normal();
    while (folder.string().size() > 1 && !folder.has_filename()) folder = folder.parent_path();
    return folder;
  };
  fs::path music = normal(found);
  if (!home.empty() && music == normal(home)) return {};
  return music.string();
}

// Writes `bytes` as `path`, whole or not at all.
bool WriteWhole(const fs::path& path, const std::string& bytes) {
  std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX"));
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back(0);
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(name.data(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(name.data());
  return ok;
}

}  // namespace

std::string LanguagePackForLocale() {
  // The first of them that is set decides, as for the C library's messages.
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = Environment(name);
    if (!locale.empty()) break;
  }
  bool russian = locale.size() >= 2 && (locale[0] == 'r' || locale[0] == 'R') &&
                 (locale[1] == 'u' || locale[1] == 'U') &&
                 (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
  return russian ? kRussianPack : kEnglishPack;
}

std::string LanguageCodeForLocale() {
  return LanguagePackForLocale() == kRussianPack ? kRussianCode : kEnglishCode;
}

std::string UserMusicFolder() {
  std::string home = Environment("HOME");
  std::string configHome = Environment("XDG_CONFIG_HOME");
  fs::path userDirs;
  if (!configHome.empty() && configHome[0] == '/') {
    userDirs = fs::path(configHome) / "user-dirs.dirs";
  } else if (!home.empty()) {
    userDirs = fs::path(home) / ".config" / "user-dirs.dirs";
  }
  std::string music = userDirs.empty() ? std::string() : MusicDirOfUserDirs(userDirs, home);
  if (music.empty() && !home.empty()) music = (fs::path(home) / "Music").string();
  std::error_code ec;
  if (music.empty() || !fs::is_directory(music, ec)) return {};
  return music;
}

void WriteFirstRunConfiguration(const std::string& drive0Folder, bool driveOneIsMusic) {
  // The player keeps its configuration on the memory card when the card has the folder for it,
  // else on the phone: the first one goes where the player will read and write it.
  std::error_code ec;
  fs::path etc = fs::path(drive0Folder) / "ZBin" / "etc";
  const std::string cardFolder = fw::host::HostPath(kCardConfigurationFolder);
  const bool onCard = !cardFolder.empty() && fs::is_directory(cardFolder, ec);
  if (onCard) etc = cardFolder;
  fs::path file = etc / "Cadenzo.bcfg";
  if (fs::exists(fs::symlink_status(file, ec))) return;
  std::string bytes = player::FirstRunConfiguration(LanguagePackForLocale().c_str(),
                                                    driveOneIsMusic ? kMusicDrive : nullptr);
  fs::create_directories(etc, ec);
  if (!WriteWhole(file, bytes)) {
    std::cerr << "cadenzo: the first configuration could not be written to " << file.string()
              << ": " << std::strerror(errno) << "\n";
  }
}

}  // namespace host
