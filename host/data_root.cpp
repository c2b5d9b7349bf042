// The data root: drive N is the folder DIR/N when it exists; DIR/0 is made on the first run and
// filled from the assets folder. A fill that did not finish (a disk that ran full, a crash) is
// completed by the next start, which puts back what is missing or a cut copy; a file the user
// changed is never overwritten. Once a fill has finished, a marker written last says so and no
// later start touches the drive: a changed skin or key map, an emptied file or a deleted demo
// track stays as the user left it. Each file is copied to a temporary name and renamed into place.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "editor/entry.h"
#include "host/host_app.h"
#include "platform/host_api.h"
#include "player/entry.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// The file that says the first fill of a drive 0 has finished (hidden, and no file the player
// lists).
constexpr const char* kFillFinishedMarker = ".first-fill-finished";

// The fill's record of what it could not install, for stderr.
using Failures = std::vector<std::string>;

bool ReadWhole(const fs::path& file, std::uintmax_t length, std::string* bytes) {
  std::ifstream in(file, std::ios::binary);
  bytes->assign(static_cast<std::size_t>(length), '\0');
  return in.read(bytes->data(), static_cast<std::streamsize>(length)) &&
         in.gcount() == static_cast<std::streamsize>(length);
}

// A file of the drive stands unless it is missing or a cut copy of its asset (shorter, and the
// same as far as it goes): what a fill on a full disk used to leave. A file the user changed is
// theirs and stays.
bool NeedsInstall(const fs::path& asset, const fs::path& target) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(target, ec);
  if (!fs::exists(status)) return true;
  if (!fs::is_regular_file(status)) return false;
  const std::uintmax_t have = fs::file_size(target, ec);
  if (ec) return false;
  const std::uintmax_t want = fs::file_size(asset, ec);
  if (ec || have >= want) return false;
  std::string installed;
  std::string original;
  return ReadWhole(target, have, &installed) && ReadWhole(asset, have, &original) &&
         installed == original;
}

// Copies an asset into place through a temporary file, so the file is complete or not there.
void Install(const fs::path& asset, const fs::path& target, Failures* failures) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  std::string bytes;
  const std::uintmax_t length = fs::file_size(asset, ec);
  if (ec || !ReadWhole(asset, length, &bytes)) {
    failures->push_back(target.string() + ": cannot read " + asset.string());
    return;
  }
  std::string error;
  if (!fw::host::WriteFileWhole(target.string(), bytes.data(), bytes.size(), &error)) {
    failures->push_back(target.string() + ": " + error);
  }
}

void InstallMissing(const fs::path& from, const fs::path& to, Failures* failures) {
  std::error_code ec;
  if (fs::is_directory(from, ec)) {
    fs::create_directories(to, ec);
    for (const auto& entry : fs::directory_iterator(from, ec)) {
      InstallMissing(entry.path(), to / entry.path().filename(), failures);
    }
  } else if (fs::is_regular_file(from, ec) && NeedsInstall(from, to)) {
    Install(from, to, failures);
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

bool FillDriveZero(const std::string& drive0Folder, const std::string& assetsFolder) {
  fs::path drive(drive0Folder);
  fs::path zbin = drive / "ZBin" / "Cadenzo";
  std::error_code ec;
  // Written last: once it is there the fill has finished, and whatever the drive holds from then
  // on is the user's, removed demo tracks and emptied files included.
  const fs::path finished = zbin / kFillFinishedMarker;
  Failures failures;
  // The bundled skins come with the skins folder, also to a drive filled before there were any;
  // a skin the user removed stays removed.
  if (!assetsFolder.empty() && !fs::exists(fs::symlink_status(zbin / "skins", ec))) {
    InstallMissing(fs::path(assetsFolder) / "skins", zbin / "skins", &failures);
  }
  if (fs::exists(fs::symlink_status(finished, ec))) {
    for (const std::string& failure : failures) {
      std::cerr << "cadenzo: cannot install the default file " << failure << "\n";
    }
    return failures.empty();
  }
  fs::create_directories(zbin / "img", ec);
  fs::create_directories(zbin / "Playlists", ec);
  fs::create_directories(drive / "ZBin" / "etc", ec);
  fs::create_directories(drive / "Sounds", ec);
  fs::path marker = zbin / editor::PROGRAM_FILE;
  if (!fs::exists(fs::symlink_status(marker, ec))) {
    const std::string text =
        "Cadenzo cfg editor: the skin editor's marker for the program registry.\n";
    std::string error;
    if (!fw::host::WriteFileWhole(marker.string(), text.data(), text.size(), &error)) {
      failures.push_back(marker.string() + ": " + error);
    }
  }
  if (!assetsFolder.empty()) {
    fs::path assets(assetsFolder);
    InstallMissing(assets / "skin", zbin / "img", &failures);
    InstallMissing(assets / "lang" / "RU.txt", zbin / "RU.txt", &failures);
    InstallMissing(assets / "lang" / "EN.txt", zbin / "EN.txt", &failures);
    InstallMissing(assets / "czkeys.cfg", zbin / "czkeys.cfg", &failures);
    InstallMissing(assets / "sounds", drive / "Sounds", &failures);
  }
  if (failures.empty() && !assetsFolder.empty()) {
    const std::string text = "The first fill of this drive has finished.\n";
    std::string error;
    if (!fw::host::WriteFileWhole(finished.string(), text.data(), text.size(), &error)) {
      failures.push_back(finished.string() + ": " + error);
    }
  }
  for (const std::string& failure : failures) {
    std::cerr << "cadenzo: cannot install the default file " << failure << "\n";
  }
  if (!failures.empty()) {
    std::cerr << "cadenzo: drive 0 (" << drive0Folder
              << ") is incomplete; the next start tries again\n";
  }
  return failures.empty();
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
  // Whatever the user opens outside these drives is reached through the file system's own.
  fw::host::MapDrive(fw::host::FILE_SYSTEM_DRIVE, "/");
  // Drive 1 is the user's music folder unless DIR/1 or --drive 1= says otherwise.
  bool driveOneIsMusic = false;
  if (fw::host::DriveFolder(1).empty()) {
    std::string music = UserMusicFolder();
    if (!music.empty()) {
      fw::host::MapDrive(1, music);
      driveOneIsMusic = true;
    }
  }
  // The first run fills drive 0; a later one completes a fill that did not finish.
  std::string drive0 = fw::host::DriveFolder(0);
  if (!drive0.empty()) FillDriveZero(drive0, AssetsFolder());
  if (!drive0.empty()) WriteFirstRunConfiguration(drive0, driveOneIsMusic);
}

std::string ProgramArgument(const std::string& argument) {
  if (argument.size() >= 2 && argument[0] >= '0' && argument[0] <= '9' && argument[1] == ':') {
    return argument;
  }
  return fw::host::PhonePath(argument);
}

void RegisterPrograms(std::function<void()> onPlayerUnload) {
  fw::host::RegisterProgram(player::PROGRAM_FILE, player::PROGRAM_NAME, &player::main,
                            std::move(onPlayerUnload));
  fw::host::SetControlTarget(player::PROGRAM_NAME);
  fw::host::SetDefaultTitle(player::PROGRAM_NAME);
  fw::host::SetProgramFolder("0:\\ZBin\\Cadenzo\\");  // where FillDriveZero puts the markers
  fw::host::RegisterProgram(editor::PROGRAM_FILE, "Cadenzo cfg editor", &editor::main);
}

}  // namespace host
