// Skin packages: any bytes as a .zip handed to the installer, which must refuse or install a
// whole skin folder and never write outside the skins folder.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/skin_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path folder = [] {
    char pattern[] = "/tmp/cadenzo-fuzz-skin-package-XXXXXX";
    return fs::path(::mkdtemp(pattern));
  }();
  const fs::path zip = folder / "package.zip";
  const fs::path skins = folder / "skins";
  std::error_code error;
  fs::remove_all(skins, error);
  fs::create_directories(skins, error);
  std::ofstream(zip, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const host::SkinInstallResult result =
      host::InstallSkinPackage(zip.string(), skins.string(), false);
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    (void)entry;
    ++entries;
  }
  // The package and the skins folder, nothing beside them.
  if (entries != 2) __builtin_trap();
  int skinsInside = 0;
  for (const auto& entry : fs::directory_iterator(skins, error)) {
    if (!result.installed || entry.path().filename() != result.name) __builtin_trap();
    ++skinsInside;
  }
  if (result.installed != (skinsInside == 1)) __builtin_trap();
  return 0;
}
