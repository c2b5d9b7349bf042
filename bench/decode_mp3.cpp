// Decoding speed of the media layer beside its peers, in one run: a 10-minute MP3 decoded to
// nothing as fast as it goes, reported as times real time (audio seconds per wall second).
//
//   bench_decode_mp3 [--file F.mp3] [benchmark flags]   the side-by-side table
//   bench_decode_mp3 --decode F                          decodes F once (for callgrind)
//   bench_decode_mp3 --instructions                      instructions per audio-second under
//                                                        callgrind: (30 s file - 3 s file) / 27
//
// Without --file the 10-minute test file is made once with sox and lame in the temporary folder.
// Peers: the mpg123 command (-t: decode, no output) and the ffmpeg command (-f null).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/media/decoder.h"

namespace {

std::string benchFile;

// A test MP3 of `seconds`, made once in the temporary folder: tones and a little noise, so the
// encoder has something to do, CBR 128 kbps like the peers' figures.
std::string MakeMp3(int seconds) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("cadenzo-bench-" + std::to_string(seconds) + "s.mp3");
  if (std::filesystem::exists(file)) return file.string();
  const std::string tmp = file.string() + ".tmp.mp3";
  const std::string cmd = "sox -n -r 44100 -c 2 -t wav - synth " + std::to_string(seconds) +
                          " sine 220-880 sine 330 pinknoise gain -12 2>/dev/null"
                          " | lame --quiet -b 128 - '" +
                          tmp + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  std::filesystem::rename(tmp, file);
  return file.string();
}

// Instructions that callgrind counts for a command (its "Collected" total), or -1.
double Instructions(const std::string& command) {
  const std::string cmd =
      "valgrind --tool=callgrind --callgrind-out-file=/dev/null " + command + " 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  double collected = -1;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    const char* at = std::strstr(line, "Collected : ");
    if (at) collected = std::atof(at + 12);
  }
  pclose(p);
  return collected;
}

// Decodes the whole file through the media layer; returns the audio seconds.
double DecodeThroughMediaLayer(const std::string& file) {
  auto decoder = fw::media::OpenDecoder(file);
  if (!decoder) return -1;
  const int channels = decoder->Info().channels;
  std::vector<std::int16_t> buffer(4096 * static_cast<std::size_t>(channels));
  std::int64_t frames = 0;
  for (int got; (got = decoder->Read(buffer.data(), 4096)) > 0;) frames += got;
  benchmark::DoNotOptimize(buffer.data());
  return static_cast<double>(frames) / decoder->Info().rate;
}

double AudioSeconds(const std::string& file) {
  fw::media::StreamInfo info;
  return fw::media::ProbeStream(file, &info) ? info.durationMs / 1000.0 : 0;
}

void SetRealTime(benchmark::State& state, double audioSeconds) {
  state.counters["x_realtime"] = benchmark::Counter(
      audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CadenzoMediaLayer(benchmark::State& state) {
  double seconds = 0;
  for (auto _ : state) seconds = DecodeThroughMediaLayer(benchFile);
  if (seconds <= 0) state.SkipWithError("cannot decode");
  SetRealTime(state, seconds);
}

void RunCommand(benchmark::State& state, const std::string& cmd) {
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError(("failed: " + cmd).c_str());
  SetRealTime(state, AudioSeconds(benchFile));
}

void BM_Mpg123Command(benchmark::State& state) {
  RunCommand(state, "mpg123 -q -t '" + benchFile + "' >/dev/null 2>&1");
}

void BM_FfmpegCommand(benchmark::State& state) {
  RunCommand(state, "ffmpeg -v quiet -nostdin -i '" + benchFile + "' -f null - >/dev/null 2>&1");
}

int InstructionsTable(const std::string& self) {
  const std::string shortFile = MakeMp3(3);
  const std::string longFile = MakeMp3(30);
  if (shortFile.empty() || longFile.empty()) {
    std::fprintf(stderr, "cannot make the test files: install sox and lame\n");
    return 1;
  }
  struct Row {
    const char* who;
    std::string command;  // %s: the file
  };
  const Row rows[] = {
      {"cadenzo media layer", "'" + self + "' --decode '%s'"},
      {"mpg123 -t", "mpg123 -q -t '%s'"},
      {"ffmpeg -f null", "ffmpeg -v quiet -nostdin -i '%s' -f null -"},
  };
  std::printf("%-22s %16s %16s %14s\n", "", "Ir 30 s file", "Ir 3 s file", "M Ir / audio s");
  double ours = 0;
  for (const Row& row : rows) {
    auto with = [&row](const std::string& file) {
      std::string c = row.command;
      c.replace(c.find("%s"), 2, file);
      return c;
    };
    const double irLong = Instructions(with(longFile));
    const double irShort = Instructions(with(shortFile));
    const double perSecond = (irLong - irShort) / 27.0 / 1e6;
    if (&row == &rows[0]) ours = perSecond;
    std::printf("%-22s %16.0f %16.0f %14.2f", row.who, irLong, irShort, perSecond);
    if (&row != &rows[0] && perSecond > 0)
      std::printf("   cadenzo / this = %.2f", ours / perSecond);
    std::printf("\n");
  }
  return 0;
}

}  // namespace

BENCHMARK(BM_CadenzoMediaLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Mpg123Command)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_FfmpegCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--decode" && i + 1 < argc) {
      const double seconds = DecodeThroughMediaLayer(argv[i + 1]);
      std::printf("%.3f audio seconds\n", seconds);
      return seconds > 0 ? 0 : 1;
    }
    if (arg == "--instructions")
      return InstructionsTable(std::filesystem::read_symlink("/proc/self/exe").string());
    if (arg == "--file" && i + 1 < argc) {
      benchFile = argv[++i];
      continue;
    }
    rest.push_back(argv[i]);
  }
  if (benchFile.empty()) benchFile = MakeMp3(600);
  if (benchFile.empty()) {
    std::fprintf(stderr, "no test file: give --file, or install sox and lame\n");
    return 1;
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
