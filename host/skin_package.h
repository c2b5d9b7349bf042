// Skin packages: a .zip holding one folder with a skin's files, installed into the skins folder
// of drive 0 (0:\ZBin\Cadenzo\skins\NAME\).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "host/host_app.h"

namespace host {

// What a package may hold at most.
constexpr int kSkinPackageMaxFiles = 256;
constexpr std::uint64_t kSkinPackageMaxUnpackedBytes = 20ull * 1024 * 1024;
constexpr std::uint64_t kSkinPackageMaxCompressionRatio = 100;
// A skin's name is a folder name of at most this many bytes.
constexpr std::size_t kSkinNameMaxBytes = 64;

struct SkinInstallResult {
  bool installed = false;
  std::string name;     // the skin's folder name, when the package names one
  std::string message;  // one line: what was installed, or why nothing was
};

// Installs the package `zipPath` into `skinsFolder` (a host folder, made when missing). Nothing
// is written unless the whole package is acceptable: every entry a plain file (or its folder)
// inside one folder of a usable name, no absolute path, no "..", no link, at most
// kSkinPackageMaxFiles files and kSkinPackageMaxUnpackedBytes unpacked, unpacked at most
// kSkinPackageMaxCompressionRatio times the package's size, a "skin.cfg" among the files, and a
// name that no installed skin has (unless `replace`). The files are unpacked into a temporary
// folder beside the skins and renamed into place, so a failure halfway leaves nothing.
SkinInstallResult InstallSkinPackage(const std::string& zipPath, const std::string& skinsFolder,
                                     bool replace);

// cadenzo --install-skin FILE.zip [--force]: installs into the data root's drive 0. One line on
// `out` naming the skin and 0, or one line on `errors` with the reason and 1.
int RunInstallSkin(const Options& options, std::ostream& out, std::ostream& errors);

// cadenzo --skin-preview SKIN_FOLDER OUT.png: draws the skin's main screen headless, with the
// demo playlist playing, into OUT.png. 0, or 1 with the reason on `errors`.
int RunSkinPreview(const Options& options, std::ostream& errors);

// The skin editor's live preview, drawn by the same code: the skin folder `skinFolder` (a host
// path) with its file `fileName` holding `bytes` is copied into a temporary folder and
// `program --skin-preview` draws it there at the screen's size (width × height). The PNG's bytes,
// empty when it could not be drawn. `program` is the player's executable.
std::string DrawEditedSkinPreview(const std::string& program, int width, int height,
                                  const std::string& skinFolder, const std::string& fileName,
                                  const std::vector<std::uint8_t>& bytes);
// The player's executable beside the running program (cadenzo beside cadenzo-cfg-editor, or a
// test program in the build folder).
std::string PlayerProgramBesideThisOne();
// Makes the skin editor's preview drawn by DrawEditedSkinPreview with the player beside this
// program, at the screen's present size.
void UseSkinPreviewProcess();

// The host folder of the installed skins on drive 0; empty when drive 0 is not mapped.
std::string InstalledSkinsFolder();

}  // namespace host
