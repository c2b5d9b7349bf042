// cadenzo --skin-preview SKIN_FOLDER OUT.png: a skin's main screen, drawn headless. The skin's
// files are copied into the skin folder of a fresh data root of their own (so the user's data
// root is never touched), and the player runs there on the virtual clock with the demo playlist
// playing until the screen is saved.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "host/host_app.h"
#include "host/skin_package.h"
#include "platform/host_api.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDemoPlaylist = "0:\\Sounds\\Playlist.m3u";
// Two seconds into the first demo track: the time, the progress bar and the play button show.
constexpr const char* kPreviewScript = "press 5\nwait 2\n";

// The host folder of SKIN_FOLDER: a phone path of the user's data root, or a host path.
std::string SkinHostFolder(const Options& options, const std::string& skinFolder) {
  if (skinFolder.size() >= 2 && skinFolder[0] >= '0' && skinFolder[0] <= '9' &&
      skinFolder[1] == ':') {
    fw::host::Reset();
    const std::string root = options.root.empty() ? DefaultDataRoot() : options.root;
    MapDataRoot(options, root);
    std::string folder = fw::host::HostPath(skinFolder.c_str());
    fw::host::UnmapDrives();
    return folder;
  }
  std::error_code error;
  return fs::absolute(skinFolder, error).string();
}

}  // namespace

int RunSkinPreview(const Options& options, std::ostream& errors) {
  std::error_code error;
  const std::string skin = SkinHostFolder(options, options.skinPreview);
  if (skin.empty() || !fs::is_regular_file(fs::path(skin) / "skin.cfg", error)) {
    errors << "cadenzo: " << options.skinPreview << " is no skin folder (it has no skin.cfg)\n";
    return 1;
  }
  const fs::path out = fs::absolute(options.skinPreviewOut, error);
  char pattern[] = "/tmp/cadenzo-skin-preview-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    errors << "cadenzo: cannot make a temporary folder\n";
    return 1;
  }
  const fs::path root = pattern;
  // The first run's files, then the skin in place of the default one.
  const fs::path drive0 = root / "0";
  fs::create_directories(drive0, error);
  FillDriveZero(drive0.string(), AssetsFolder());
  const fs::path images = drive0 / "ZBin" / "Cadenzo" / "img";
  fs::remove_all(images, error);
  fs::create_directories(images, error);
  for (const auto& entry : fs::directory_iterator(skin, error)) {
    if (entry.is_regular_file(error)) {
      fs::copy_file(entry.path(), images / entry.path().filename(), error);
    }
  }
  const fs::path script = root / "preview.script";
  std::ofstream(script) << kPreviewScript << "shot " << out.string() << "\n";

  Options run;
  run.root = root.string();
  run.drives = {{1, (root / "0").string()}};  // not the user's music folder
  run.width = options.width;
  run.height = options.height;
  run.script = script.string();
  run.headless = true;
  run.fresh = true;
  run.argument = kDemoPlaylist;
  const int status = RunHost(run, false);
  fs::remove_all(root, error);
  if (status != 0 || !fs::is_regular_file(out, error)) {
    errors << "cadenzo: the preview could not be drawn into " << out.string() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace host
