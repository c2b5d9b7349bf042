// The file manager on a folder of 20,000 entries: 15,000 MP3 files, 2,000 FLAC files, 2,900
// pictures and texts it leaves out and 100 subfolders. Opening the folder lists what the file
// manager's table holds (255 entries) and stops there. Beside it, in the same run, the floor: one
// pass of the host's own directory listing over the same folder, reading each entry's kind as the
// listing gives it.
#include "player/dialogs/file_manager.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host_api.h"
#include "player/player.h"
#include "player/program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMp3Files = 15000;
constexpr int kFlacFiles = 2000;
constexpr int kOtherFiles = 2900;
constexpr int kFolders = 100;

fs::path MakeBigFolder() {
  fs::path root = fs::temp_directory_path() / ("cadenzo-bench-fm-" + std::to_string(::getpid()));
  fs::path big = root / "0" / "Big";
  fs::create_directories(big);
  char name[96];
  for (int n = 0; n < kMp3Files; ++n) {
    std::snprintf(name, sizeof name, "Artist %03d - Track %05d.mp3", n % 400, n);
    std::ofstream(big / name).put('x');
  }
  for (int n = 0; n < kFlacFiles; ++n) {
    std::snprintf(name, sizeof name, "%05d Lossless.flac", n);
    std::ofstream(big / name).put('x');
  }
  for (int n = 0; n < kOtherFiles; ++n) {
    std::snprintf(name, sizeof name, n % 2 == 0 ? "cover %05d.jpg" : "notes %05d.txt", n);
    std::ofstream(big / name).put('x');
  }
  for (int n = 0; n < kFolders; ++n) {
    std::snprintf(name, sizeof name, "Album %03d", n);
    fs::create_directories(big / name);
  }
  return root;
}

struct Folder {
  fs::path root = MakeBigFolder();
  ~Folder() { fs::remove_all(root); }
};
Folder& BigFolder() {
  static Folder folder;
  return folder;
}

void BM_FileManagerOpensTwentyThousandEntries(benchmark::State& state) {
  Folder& folder = BigFolder();
  fw::host::Reset();
  fw::host::UseVirtualClock();
  fw::host::MapDrive(0, (folder.root / "0").string());
  player::ResetPlayerState();
  for (auto _ : state) {
    player::Program().fileManager.ListFolder("0:\\Big\\");
    benchmark::DoNotOptimize(player::Program().fileManager.EntryCount());
    state.PauseTiming();
    player::Program().fileManager.ClearEntries();
    state.ResumeTiming();
  }
  player::Program().fileManager.ListFolder("0:\\Big\\");
  state.counters["listed"] = player::Program().fileManager.EntryCount();
  player::ResetPlayerState();
  fw::host::Reset();
}
BENCHMARK(BM_FileManagerOpensTwentyThousandEntries)->Unit(benchmark::kMillisecond);

// The floor: the host lists the same folder once, nothing else.
void BM_HostListsTheSameFolder(benchmark::State& state) {
  std::string big = (BigFolder().root / "0" / "Big").string();
  int entries = 0;
  for (auto _ : state) {
    entries = 0;
    DIR* dir = ::opendir(big.c_str());
    while (dirent* entry = ::readdir(dir)) entries += entry->d_type == DT_DIR ? 2 : 1;
    ::closedir(dir);
    benchmark::DoNotOptimize(entries);
  }
}
BENCHMARK(BM_HostListsTheSameFolder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
