// cadenzo --skin-preview SKIN_FOLDER OUT.png: a skin's main screen, drawn headless. The skin's
// files are copied into the skin folder of a fresh data root of their own (so the user's data
// root is never touched), and the player runs there on the virtual clock with the demo playlist
// playing until the screen is saved.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

#include "host/host_app.h"
#include "host/skin_package.h"
#include "platform/host_api.h"

extern char** environ;

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDemoPlaylist = "0:\\Sounds\\Playlist.m3u";
// Two seconds into the first demo track: the time, the progress bar and the play button show.
constexpr const char* kPreviewScript = "press 5\nwait 2\n";
// A preview process that has not finished by then is ended: the editor keeps its last preview.
constexpr auto kPreviewProcessLimit = std::chrono::seconds(30);
constexpr auto kPreviewProcessPoll = std::chrono::milliseconds(5);
// A skin folder holds a few dozen small files; a folder past these is no skin to preview.
constexpr int kPreviewMaxFiles = 256;
constexpr std::uintmax_t kPreviewMaxFileBytes = 8ull * 1024 * 1024;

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

namespace {

// Runs `args` with no standard input or output; true when it ended by itself with status 0 within
// kPreviewProcessLimit (else it is killed).
bool RunQuietly(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  const auto end = std::chrono::steady_clock::now() + kPreviewProcessLimit;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0) return false;
    if (std::chrono::steady_clock::now() > end) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(kPreviewProcessPoll);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string DrawEditedSkinPreview(const std::string& program, int width, int height,
                                  const std::string& skinFolder, const std::string& fileName,
                                  const std::vector<std::uint8_t>& bytes) {
  // The edited file is one name inside the folder, never a path.
  if (fileName.empty() || fileName == "." || fileName == ".." ||
      fileName.find('/') != std::string::npos) {
    return {};
  }
  char pattern[] = "/tmp/cadenzo-skin-edit-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return {};
  const fs::path work = pattern;
  const fs::path skin = work / "skin";
  std::error_code error;
  fs::create_directories(skin, error);
  int files = 0;
  bool copied = !error;
  for (const auto& entry : fs::directory_iterator(skinFolder, error)) {
    if (!copied || ++files > kPreviewMaxFiles) {
      copied = false;
      break;
    }
    if (!entry.is_regular_file(error) || entry.file_size(error) > kPreviewMaxFileBytes) continue;
    fs::copy_file(entry.path(), skin / entry.path().filename(), error);
  }
  std::string png;
  if (copied && !error) {
    std::ofstream(skin / fileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const fs::path out = work / "preview.png";
    const std::string screen = std::to_string(width) + "x" + std::to_string(height);
    if (RunQuietly({program, "--screen", screen, "--skin-preview", skin.string(), out.string()})) {
      png = ReadWholeFile(out);
    }
  }
  fs::remove_all(work, error);
  return png;
}

std::string PlayerProgramBesideThisOne() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return (self.parent_path() / "cadenzo").string();
}

void UseSkinPreviewProcess() {
  const std::string program = PlayerProgramBesideThisOne();
  if (program.empty()) {
    fw::host::SetSkinPreviewDrawer({});
    return;
  }
  const int width = fw::ScreenWidth();
  const int height = fw::ScreenHeight();
  fw::host::SetSkinPreviewDrawer([program, width, height](const std::string& folder,
                                                          const std::string& name,
                                                          const std::vector<std::uint8_t>& bytes) {
    return DrawEditedSkinPreview(program, width, height, folder, name, bytes);
  });
}

}  // namespace host
