// One full redraw of the player screen at 132 x 176 with the default skin, the marquee of a long
// cursor line running and a track playing: with a full playlist of 511 lines, with one of the most
// lines the setting playlist_lines allows (100,000) and with 6 lines. The redraw converts only the
// six visible lines, so all figures should be about the same. The
// same with a cover box in the skin (skin.txt) showing the played track's folder picture, made
// ready before the measurement.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "player/player.h"
#include "player/program.h"

using player::Program;

namespace {

namespace fs = std::filesystem;

// Shared by SetUpPhone, the benchmark loops and TearDownPhone.
struct Bench {
  fs::path root;
  fw::Gui* gui = nullptr;
};
Bench bench;

// A 400 x 400 JPEG picture of a gradient at `path`.
void WriteCoverPicture(const fs::path& path) {
  constexpr int kSide = 400;
  // Red grows with x, green with y, and blue stays fixed; for example x = 200 gives 200 × 255 /
  // 400 = 127.
  std::vector<unsigned char> rgb(static_cast<std::size_t>(kSide) * kSide * 3);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      unsigned char* p = &rgb[(static_cast<std::size_t>(y) * kSide + x) * 3];
      p[0] = static_cast<unsigned char>(x * 255 / kSide);
      p[1] = static_cast<unsigned char>(y * 255 / kSide);
      p[2] = 128;
    }
  }
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // A pitch of 0 means packed rows of kSide × 3 bytes, with 4:2:0 subsampling at quality 85;
  // turbojpeg allocates the output, and tjFree releases it.
  tjCompress2(handle, rgb.data(), kSide, 0, kSide, TJPF_RGB, &jpeg, &size, TJSAMP_420, 85, 0);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(jpeg, 1, size, file);
  std::fclose(file);
  tjFree(jpeg);
  tjDestroy(handle);
}

// Order matters: host and config are reset first, then the default skin is copied to 0/img, and
// with a cover box a skin.txt box at 4 70 48 48 is added. A cover picture goes in both music
// folders, so whichever track plays has one. Skin reading, image preloading and RunUntilIdle
// finish loading before anything is timed.
void SetUpPhone(int lines, bool coverBox = false) {
  fw::host::Reset();
  fw::host::UseVirtualClock();
  fw::host::SetScreenSize(132, 176);
  player::Program().config.Reset();
  player::ResetScreenState();

  bench.root = fs::temp_directory_path() / ("cadenzo_bench_redraw_" + std::to_string(::getpid()));
  fs::remove_all(bench.root);
  fs::path img = bench.root / "0" / "img";
  fs::create_directories(img);
  for (const auto& entry : fs::directory_iterator(CADENZO_ASSETS_DIR "/skin")) {
    fs::copy_file(entry.path(), img / entry.path().filename());
  }
  if (coverBox) {
    std::FILE* text = std::fopen((img / "skin.txt").c_str(), "w");
    std::fputs("cover = 4 70 48 48\n", text);
    std::fclose(text);
    fs::create_directories(bench.root / "0" / "Music" / "Album");
    fs::create_directories(bench.root / "0" / "Music" / "A rather long folder name");
    WriteCoverPicture(bench.root / "0" / "Music" / "A rather long folder name" / "cover.jpg");
    WriteCoverPicture(bench.root / "0" / "Music" / "Album" / "cover.jpg");
  }
  fw::host::MapDrive(0, (bench.root / "0").string());
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { fw::StrCpy(block.graphicsFolder.value, "0:\\img\\"); });
  player::Program().screen.Skin().ReadFiles();
  player::Program().screen.Images().Preload();
  fw::host::RunUntilIdle();

  player::Playlists& playlists = player::Program().playlists;
  // The max keeps the default limit for small lists such as 6 lines.
  playlists.SetLineLimit(std::max(lines, player::PLAYLIST_DEFAULT_LINES));
  for (int n = 1; n <= lines; ++n) {
    fw::WideString* line = fw::WideAlloc(256);
    char text[200];
    // Only track lines/2 gets the long name, and it also gets the cursor and the played mark
    // below, so the marquee runs on it; with 6 lines that is track 3, named "003 - …".
    std::snprintf(text, sizeof(text),
                  n == lines / 2 ? "0:\\Music\\A rather long folder name\\%03d - A track whose "
                                   "name is far too long for the screen.mp3"
                                 : "0:\\Music\\Album\\%03d - Track.mp3",
                  n);
    fw::TextToWide(line, text, 255);
    playlists.Add(0, line);
    fw::WideFree(line);
  }
  playlists.SetCursor(0, lines / 2);
  playlists.MarkPlayed(0, lines / 2);
  playlists.SetCurrent(0);
  player::Program().screen.View().ShowRowsAs(player::ROW_WHOLE_TEXT);
  player::Program().playback.ShowTrackState(player::PlayStatus::Playing, 75, 241);
  player::Program().playback.SetVolume(9);

  // The Gui is zeroed before its methods and free function are set; the rectangle 0..131 by 0..175
  // is inclusive, which makes 132 × 176.
  bench.gui = static_cast<fw::Gui*>(fw::MemAlloc(sizeof(fw::Gui)));
  fw::MemZero(bench.gui, sizeof(fw::Gui));
  bench.gui->methods = &player::gui_methods;
  bench.gui->freeFn = fw::MemFreeAddress();
  fw::Rect screenArea;
  fw::SetRect(&screenArea, 0, 0, 131, 175);
  player::Program().process.OpenScreen(bench.gui, screenArea);
  fw::host::RunUntilIdle();
  // Let the marquee start moving (and the cover be made).
  fw::host::Advance(fw::Ticks{432 + 27 * 3});
}

// Screen state is cleared before the host reset and the playlists after it; the files go last.
void TearDownPhone() {
  player::ResetScreenState();
  fw::host::Reset();
  player::Program().playlists.Reset();
  fs::remove_all(bench.root);
}

void BM_PlayerRedraw(benchmark::State& state) {
  SetUpPhone(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    player::OnRedraw(bench.gui);
    benchmark::ClobberMemory();
  }
  // Reported so a run can show the marquee had started moving.
  state.counters["marquee_offset"] = player::Program().screen.View().Marquee().offset;
  TearDownPhone();
}
BENCHMARK(BM_PlayerRedraw)
    ->Arg(player::PLAYLIST_DEFAULT_LINES)
    ->Arg(player::PLAYLIST_MOST_LINES)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);

// One redraw and RunUntilIdle before the loop let the cover be made outside the timed part.
// Afterwards DrawTrackCover is asked with the skin's box and the path of track range/2, the
// long-name one; for 511 that is 255, the same n the setup used.
void BM_PlayerRedrawWithCoverBox(benchmark::State& state) {
  SetUpPhone(static_cast<int>(state.range(0)), true);
  player::OnRedraw(bench.gui);
  fw::host::RunUntilIdle();
  for (auto _ : state) {
    player::OnRedraw(bench.gui);
    benchmark::ClobberMemory();
  }
  char played[200];
  std::snprintf(played, sizeof(played),
                "0:\\Music\\A rather long folder name\\%03d - A track whose name is far too "
                "long for the screen.mp3",
                static_cast<int>(state.range(0)) / 2);
  state.counters["cover_shown"] =
      fw::DrawTrackCover(4, 70, 48, 48, played) == fw::CoverState::Shown ? 1 : 0;
  TearDownPhone();
}
BENCHMARK(BM_PlayerRedrawWithCoverBox)->Arg(511)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
