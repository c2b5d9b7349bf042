// Loading a full playlist: an M3U file of typical paths (some Cyrillic) read into the current
// playlist and freed again, per iteration; 511 lines (the default limit) and 100,000 (the most the
// setting playlist_lines allows).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host_api.h"
#include "player/player.h"
#include "player/program.h"

namespace {

// Writes an M3U with CRLF line ends and an #EXTINF line before each path, so the file holds 2 ×
// lines + 1 text lines; every third path has a non-ASCII UTF-8 name. The folder under root/0
// becomes drive 0.
std::filesystem::path MakeDrive(int lines) {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("cadenzo-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "0" / "Music");
  std::ofstream out(root / "0" / "Music" / "big.m3u", std::ios::binary);
  out << "#EXTM3U\r\n";
  for (int i = 1; i <= lines; i++) {
    out << "#EXTINF:215,Artist " << i << " - Title " << i << "\r\n";
    out << "0:\\Music\\Artist " << i % 37 << "\\"
        << (i % 3 == 0 ? "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F " : "Song ") << i << ".mp3\r\n";
  }
  return root;
}

// The line limit is set to the track count so the whole file is read. The state reset between
// iterations runs with timing paused, so only the load is measured. Items processed are iterations
// times the lines of the last load.
void BM_LoadFullPlaylist(benchmark::State& state) {
  const int fileLines = static_cast<int>(state.range(0));
  std::filesystem::path root = MakeDrive(fileLines);
  fw::host::Reset();
  fw::host::UseVirtualClock();
  fw::host::MapDrive(0, (root / "0").string());
  player::ResetPlaylistState();
  // With a lower limit the load would stop early and understate the larger case.
  player::Program().playlists.SetLineLimit(fileLines);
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
BENCHMARK(BM_LoadFullPlaylist)
    ->Arg(player::PLAYLIST_DEFAULT_LINES)
    ->Arg(player::PLAYLIST_MOST_LINES)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
