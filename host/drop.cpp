// Files and folders dropped on the desktop window. A path inside a mapped drive is handed to the
// player as its phone path and added to the current playlist. The hosts map the whole file system
// as a drive of its own, so every path has one; where that drive is not mapped, a path outside
// every drive cannot be reached by the player at all (it sees drives only), and a popup says how
// to map its folder.
// A dropped .zip is a skin package: it is installed, and a popup says so or why not.
#include <cctype>
#include <filesystem>

#include "host/host_app.h"
#include "host/skin_package.h"
#include "platform/host_api.h"
#include "player/entry.h"

namespace host {

namespace {

constexpr int kFirstUserDrive = 1;
constexpr int kLastDrive = 4;

// The first drive that is not mapped, for the hint; drive 1 when all are.
int FreeDrive() {
  for (int drive = kFirstUserDrive; drive <= kLastDrive; ++drive) {
    if (fw::host::DriveFolder(drive).empty()) return drive;
  }
  return kFirstUserDrive;
}

// A file whose name ends in ".zip" (any case).
bool IsSkinPackageName(const std::string& hostPath) {
  std::string extension = std::filesystem::path(hostPath).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::error_code error;
  return extension == ".zip" && std::filesystem::is_regular_file(hostPath, error);
}

}  // namespace

std::string DropOutsideDrivesText(const std::string& hostPath) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::path(hostPath).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();  // a folder named with a final slash
  std::filesystem::path folder =
      std::filesystem::is_directory(path, error) ? path : path.parent_path();
  return path.filename().string() +
         " is outside every drive. Map its folder to add it: cadenzo --drive " +
         std::to_string(FreeDrive()) + "=" + folder.string();
}

bool DropOnWindow(const std::string& hostPath) {
  if (IsSkinPackageName(hostPath)) {
    const SkinInstallResult result =
        InstallSkinPackage(hostPath, InstalledSkinsFolder(), /*replace=*/false);
    fw::ShowMessage(fw::MESSAGE_NOTICE, fw::Utf8ToCp1251(result.message).c_str());
    fw::RequestRedraw();
    return result.installed;
  }
  const std::string phonePath = fw::host::PhonePath(hostPath);
  if (phonePath.empty()) {
    fw::ShowMessage(fw::MESSAGE_NOTICE, fw::Utf8ToCp1251(DropOutsideDrivesText(hostPath)).c_str());
    fw::RequestRedraw();
    return false;
  }
  const bool added = player::AddDroppedPath(phonePath.c_str());
  fw::RequestRedraw();
  return added;
}

}  // namespace host
