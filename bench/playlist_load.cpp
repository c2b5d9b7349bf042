// Loading a full playlist: a 511-line M3U file of typical paths (some Cyrillic) read into the
// current playlist and freed again, per iteration.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host_api.h"
#include "player/player.h"
#include "player/program.h"

namespace {

std::filesystem::path MakeDrive() {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("cadenzo-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "0" / "Music");
  std::ofstream out(root / "0" / "Music" / "big.m3u", std::ios::binary);
  out << "#EXTM3U\r\n";
  for (int i = 1; i <= player::PLAYLIST_DEFAULT_LINES; i++) {
    out << "#EXTINF:215,Artist " << i << " - Title " << i << "\r\n";
    out << "0:\\Music\\Artist " << i % 37 << "\\"
        << (i % 3 == 0 ? "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F " : "Song ") << i << ".mp3\r\n";
  }
  return root;
}

void BM_LoadFullPlaylist(benchmark::State& state) {
  std::filesystem::path root = MakeDrive();
  fw::host::Reset();
  fw::host::UseVirtualClock();
  fw::host::MapDrive(0, (root / "0").string());
  player::ResetPlaylistState();
  int lines = 0;
  for (auto _ : state) {
    lines = player::LoadPlaylist(player::Program().playlists.Current(), "0:\\Music\\big.m3u");
    benchmark::DoNotOptimize(lines);
    state.PauseTiming();
    player::ResetPlaylistState();
    state.ResumeTiming();
  }
  state.counters["lines"] = lines;
  state.SetItemsProcessed(state.iterations() * lines);
  fw::host::Reset();
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadFullPlaylist)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
