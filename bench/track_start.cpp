// The loop thread's time to start a track: PlayFile on the real clock with the device sink, from
// the call to its return (the decoder thread does the rest). Each file is started a number of
// times; the median and the worst start are printed. Not a test: bench/sound.sh runs it beside
// mpg123 with a paced sound server.
//
//   bench_track_start FILE.mp3...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/host_api.h"
#include "platform/internal.h"

namespace {

constexpr int kStarts = 11;

int IgnoreMessage(fw::ProcessRecord*, fw::Message*) {
  return 0;
}

fw::ProcessDescriptor listener{IgnoreMessage, nullptr, nullptr, nullptr};

double StartMs(int process, const std::string& phoneName) {
  fw::WideString* folder = fw::WideAlloc(256);
  fw::WideString* name = fw::WideAlloc(256);
  fw::Utf8ToWide(folder, "1:\\", 256);
  fw::Utf8ToWide(name, phoneName.c_str(), 256);
  const auto start = std::chrono::steady_clock::now();
  const int handle =
      fw::PlayFile(fw::PLAY_DRIVE_FILE, folder, name, 0, process, fw::MSG_PLAYER, nullptr);
  const auto end = std::chrono::steady_clock::now();
  fw::WideFree(folder);
  fw::WideFree(name);
  // Let it play a little, as a user would hear it, then stop.
  for (int i = 0; i < 20; ++i) {
    fw::host::RunUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fw::PlayerStop(handle);
  fw::host::RunUntilIdle();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  fw::host::Reset();
  fw::host::UseRealClock();
  if (!fw::host::UseDeviceAudio()) {
    std::fprintf(stderr, "no audio device: set SDL_AUDIODRIVER to a paced driver\n");
    return 1;
  }
  const int process = fw::CreateProcess(&listener);
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    fw::host::MapDrive(1, path.parent_path().string());
    std::vector<double> times;
    for (int k = 0; k < kStarts; ++k) times.push_back(StartMs(process, path.filename().string()));
    std::sort(times.begin(), times.end());
    std::printf("cadenzo PlayFile %-10s (%5.1f MB): median %.3f ms, worst %.3f ms\n",
                path.filename().c_str(),
                static_cast<double>(std::filesystem::file_size(path)) / 1e6,
                times[times.size() / 2], times.back());
  }
  fw::host::UseNullAudio();
  fw::host::Reset();
  return 0;
}
