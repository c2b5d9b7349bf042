// Album covers and skins, on the real clock with the cover worker thread:
// - a 1000 x 1000 JPEG folder picture: the time from the first ask to the cover drawn (latency),
//   and the loop thread's CPU time over that wait (what the loop pays: the ask, the delivery,
//   the keeping, and the polling of this benchmark);
// - the cover cache's bytes after the covers of 64 albums in a 120 x 120 box;
// - a skin switch: the new skin's first frame, its images decoded on that frame.
#include "platform/gfx/covers.h"

#include <benchmark/benchmark.h>
#include <time.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/host_api.h"
#include "player/dialogs/skins_list.h"
#include "player/player.h"
#include "player/program.h"

namespace {

namespace fs = std::filesystem;

// Fills a side x side RGB picture with patterns that shift with the seed, so each album gets
// different bytes. It then encodes the picture with TurboJPEG (4:2:0 subsampling, quality 90) and
// writes it to the path.
void WriteJpeg(const fs::path& path, int side, int seed) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(side) * side * 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      unsigned char* p = &rgb[(static_cast<std::size_t>(y) * side + x) * 3];
      // The cast keeps only the low 8 bits. For example, with side 1000 and seed 1, x = 999 gives
      // 1036 * 255 / 1000 = 264, which is stored as 8.
      p[0] = static_cast<unsigned char>((x + seed * 37) * 255 / side);
      p[1] = static_cast<unsigned char>((y * 7 + seed) & 0xFF);
      p[2] = static_cast<unsigned char>((x ^ y) & 0xFF);
    }
  }
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  tjCompress2(handle, rgb.data(), side, 0, side, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(jpeg, 1, size, file);
  std::fclose(file);
  tjFree(jpeg);
  tjDestroy(handle);
}

// Counts only the calling thread's CPU time, so the cover worker thread's decoding is left out of
// what the loop pays.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The process id in the name keeps two runs at the same time in separate folders.
fs::path Root(const char* name) {
  return fs::temp_directory_path() /
         (std::string("cadenzo_bench_") + name + "_" + std::to_string(::getpid()));
}

void BM_CoverOfA1000PixelJpeg(benchmark::State& state) {
  fw::host::Reset();
  fw::host::UseRealClock();
  fw::host::SetScreenSize(132, 176);
  const fs::path root = Root("cover");
  fs::create_directories(root / "0" / "Album");
  WriteJpeg(root / "0" / "Album" / "cover.jpg", 1000, 1);
  // An empty track beside the picture; the cover is asked for by this track's path on drive 0.
  std::fclose(std::fopen((root / "0" / "Album" / "01.mp3").c_str(), "wb"));
  fw::host::MapDrive(0, (root / "0").string());
  const char* track = "0:\\Album\\01.mp3";
  double loopMs = 0;
  double latencyMs = 0;
  for (auto _ : state) {
    // Emptying the covers each round makes every iteration measure a first ask, not a cached hit.
    fw::gfx::ResetCovers();
    const double cpuStart = ThreadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    // Each poll that does not show the cover sleeps 200 µs and then runs the loop's pending work,
    // which is where the worker's result can be delivered. The poll's CPU time is therefore part
    // of loop_cpu_ms.
    while (fw::DrawTrackCover(0, 0, 120, 120, track) != fw::CoverState::Shown) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      fw::host::RunUntilIdle();
    }
    latencyMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    loopMs += ThreadCpuMs() - cpuStart;
  }
  // Both sums are divided by the iteration count, giving a per-cover average.
  state.counters["latency_ms"] = latencyMs / static_cast<double>(state.iterations());
  state.counters["loop_cpu_ms"] = loopMs / static_cast<double>(state.iterations());
  fw::host::Reset();
  fs::remove_all(root);
}
BENCHMARK(BM_CoverOfA1000PixelJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CoverCacheOf64Albums(benchmark::State& state) {
  constexpr int kAlbums = 64;
  fw::host::Reset();
  // Only bytes are reported here, so the virtual clock is enough.
  fw::host::UseVirtualClock();
  fw::host::SetScreenSize(132, 176);
  const fs::path root = Root("cache");
  for (int album = 0; album < kAlbums; ++album) {
    const fs::path folder = root / "0" / ("Album" + std::to_string(album));
    fs::create_directories(folder);
    WriteJpeg(folder / "folder.jpg", 300, album);
  }
  fw::host::MapDrive(0, (root / "0").string());
  std::size_t largest = 0;
  for (auto _ : state) {
    fw::gfx::ResetCovers();
    for (int album = 0; album < kAlbums; ++album) {
      const std::string track = "0:\\Album" + std::to_string(album) + "\\01.mp3";
      // The first draw asks for the cover; running until idle lets it be delivered and kept. The
      // second draw then takes the kept cover before the cache size is read.
      fw::DrawTrackCover(0, 0, 120, 120, track.c_str());
      fw::host::RunUntilIdle();
      fw::DrawTrackCover(0, 0, 120, 120, track.c_str());
      // Holds the most bytes seen after any album in any of the 3 iterations, not the final size.
      largest = std::max(largest, fw::gfx::CoverCacheBytes());
    }
  }
  state.counters["cache_bytes"] = static_cast<double>(largest);
  // The cache's limit is reported beside the peak so the two can be compared.
  state.counters["cache_limit_bytes"] = static_cast<double>(fw::gfx::kCoverCacheBytes);
  fw::host::Reset();
  fs::remove_all(root);
}
BENCHMARK(BM_CoverCacheOf64Albums)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SkinSwitchFirstFrame(benchmark::State& state) {
  fw::host::Reset();
  fw::host::UseVirtualClock();
  fw::host::SetScreenSize(132, 176);
  player::Program().config.Reset();
  player::ResetScreenState();
  const fs::path root = Root("switch");
  for (const char* skin : {"Midnight", "Contrast"}) {
    fs::create_directories(root / "0" / "ZBin" / "Cadenzo" / "skins" / skin);
    for (const auto& entry :
         fs::directory_iterator(fs::path(CADENZO_ASSETS_DIR) / "skins" / skin)) {
      fs::copy_file(entry.path(),
                    root / "0" / "ZBin" / "Cadenzo" / "skins" / skin / entry.path().filename());
    }
  }
  fw::host::MapDrive(0, (root / "0").string());
  player::Program().screen.Images().SetProgress(player::SkinImages::IMAGE_COUNT, true);
  fw::Gui* gui = static_cast<fw::Gui*>(fw::MemAlloc(sizeof(fw::Gui)));
  // Zeroing first leaves every Gui field not set below empty.
  fw::MemZero(gui, sizeof(fw::Gui));
  gui->methods = &player::gui_methods;
  gui->freeFn = fw::MemFreeAddress();
  fw::Rect screenArea;
  // The corners are inclusive, so 0..131 by 0..175 covers the 132 x 176 screen set above.
  fw::SetRect(&screenArea, 0, 0, 131, 175);
  player::Program().process.OpenScreen(gui, screenArea);
  // Lets the work queued by opening the screen finish before the first timed switch.
  fw::host::RunUntilIdle();
  bool midnight = true;
  for (auto _ : state) {
    // Each switch draws a skin whose images are not decoded yet.
    state.PauseTiming();
    // Dropping the decoded images outside the timed part makes each timed frame decode its skin's
    // images afresh.
    fw::gfx::ResetImages();
    state.ResumeTiming();
    // Alternating the two folders makes every iteration a real change of skin.
    player::UseSkinFolder(midnight ? "0:\\ZBin\\Cadenzo\\skins\\Midnight\\"
                                   : "0:\\ZBin\\Cadenzo\\skins\\Contrast\\");
    fw::RedrawScreen();
    midnight = !midnight;
  }
  player::ResetScreenState();
  fw::host::Reset();
  fs::remove_all(root);
}
BENCHMARK(BM_SkinSwitchFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
