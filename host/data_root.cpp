// The data root: drive N is the folder DIR/N when it exists; DIR/0 is made on the first run and
// filled from the assets folder. Filling never overwrites a file, so a user's changed skin, key
// map or playlists survive every start.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "editor/entry.h"
#include "host/host_app.h"
#include "platform/host_api.h"
#include "player/entry.h"

namespace host {

namespace fs = std::filesystem;

namespace {

void CopyMissing(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::is_directory(from, ec)) {
    fs::create_directories(to, ec);
    for (const auto& entry : fs::directory_iterator(from, ec)) {
      CopyMissing(entry.path(), to / entry.path().filename());
    }
  } else if (fs::is_regular_file(from, ec) && !fs::exists(fs::symlink_status(to, ec))) {
    fs::create_directories(to.parent_path(), ec);
    fs::copy_file(from, to, fs::copy_options::skip_existing, ec);
  }
}

}  // namespace

std::string DefaultDataRoot() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/cadenzo";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != 0) return std::string(home) + "/.local/share/cadenzo";
  return ".cadenzo";
}

std::string AssetsFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  // An installation keeps them in share/cadenzo beside bin/; a build folder links them in.
  for (const fs::path& candidate :
       {exe.parent_path() / ".." / "share" / "cadenzo" / "assets", exe.parent_path() / "assets"}) {
    if (fs::is_directory(candidate, ec)) return candidate.lexically_normal().string();
  }
  return {};
}

void FillDriveZero(const std::string& drive0Folder, const std::string& assetsFolder) {
  fs::path drive(drive0Folder);
  fs::path zbin = drive / "ZBin" / "Cadenzo";
  std::error_code ec;
  fs::create_directories(zbin / "img", ec);
  fs::create_directories(zbin / "Playlists", ec);
  fs::create_directories(drive / "ZBin" / "etc", ec);
  fs::create_directories(drive / "Sounds", ec);
  fs::path marker = zbin / editor::PROGRAM_FILE;
  if (!fs::exists(fs::symlink_status(marker, ec))) {
    std::ofstream(marker) << "Cadenzo cfg editor: the skin editor's marker for the program "
                             "registry.\n";
  }
  if (assetsFolder.empty()) return;
  fs::path assets(assetsFolder);
  CopyMissing(assets / "skin", zbin / "img");
  CopyMissing(assets / "lang" / "RU.txt", zbin / "RU.txt");
  CopyMissing(assets / "lang" / "EN.txt", zbin / "EN.txt");
  CopyMissing(assets / "czkeys.cfg", zbin / "czkeys.cfg");
  CopyMissing(assets / "sounds", drive / "Sounds");
}

void MapDataRoot(const Options& options, const std::string& root) {
  std::error_code ec;
  bool overridden0 = false;
  for (const auto& [drive, folder] : options.drives) overridden0 |= drive == 0;
  for (int d = 0; d <= 4; ++d) {
    fs::path folder = fs::path(root) / std::to_string(d);
    if (d == 0 && !overridden0) fs::create_directories(folder, ec);
    if (fs::is_directory(folder, ec)) fw::host::MapDrive(d, folder.string());
  }
  for (const auto& [drive, folder] : options.drives) fw::host::MapDrive(drive, folder);
  // Drive 1 is the user's music folder unless DIR/1 or --drive 1= says otherwise.
  bool driveOneIsMusic = false;
  if (fw::host::DriveFolder(1).empty()) {
    std::string music = UserMusicFolder();
    if (!music.empty()) {
      fw::host::MapDrive(1, music);
      driveOneIsMusic = true;
    }
  }
  // The first run, or a drive 0 that never had the player's folder: fill it.
  std::string drive0 = fw::host::DriveFolder(0);
  if (!drive0.empty() && !fs::is_directory(fs::path(drive0) / "ZBin" / "Cadenzo", ec)) {
    FillDriveZero(drive0, AssetsFolder());
  }
  if (!drive0.empty()) WriteFirstRunConfiguration(drive0, driveOneIsMusic);
}

std::string ProgramArgument(const std::string& argument) {
  if (argument.size() >= 2 && argument[0] >= '0' && argument[0] <= '9' && argument[1] == ':') {
    return argument;
  }
  return fw::host::PhonePath(argument);
}

void RegisterPrograms(std::function<void()> onPlayerUnload) {
  fw::host::RegisterProgram(player::PROGRAM_FILE, "Cadenzo", &player::main,
                            std::move(onPlayerUnload));
  fw::host::RegisterProgram(editor::PROGRAM_FILE, "Cadenzo cfg editor", &editor::main);
}

}  // namespace host
