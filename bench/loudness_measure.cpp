// The CPU time of measuring an untagged track's loudness (integrated loudness, and the true peak
// where clip protection needs it), on one core, beside the same decode into one meter that
// oversamples every sample for the true peak: 5-minute MP3s of loud music-like sound (tones and
// noise, compressed), a loud pure tone, and quiet swelling noise, whose gain towards -18 LUFS
// would lift its peaks near full scale, so its true peak is measured in a second pass.
//
//   bench_loudness_measure [--runs N]
//
// The test files are made once with sox and lame in the temporary folder.
#include <ebur128.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/media/decoder.h"
#include "platform/tracks/loudness.h"

namespace {

constexpr int kSeconds = 300;
constexpr int kReadFrames = 8192;

struct Material {
  const char* name;
  const char* synth;  // sox's effects after "synth SECONDS"
};

constexpr Material kMaterials[] = {
    {"music-like",
     "sine 220-880 sine 330 pinknoise compand 0.01,0.2 -60,-60,-30,-12,0,-3 0 gain -1"},
    {"pure tone", "sine 1000 gain -1"},
    {"quiet swells", "pinknoise tremolo 0.2 100 gain -22"},
};

std::string MakeMp3(const Material& material, int index) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("cadenzo-bench-loudness-" + std::to_string(index) + ".mp3");
  if (std::filesystem::exists(file)) return file.string();
  const std::string tmp = file.string() + ".tmp.mp3";
  const std::string command = "sox -n -r 44100 -c 2 -t wav - synth " + std::to_string(kSeconds) +
                              " " + material.synth + " 2>/dev/null | lame --quiet -b 192 - '" +
                              tmp + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::filesystem::rename(tmp, file);
  return file.string();
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Result {
  double seconds = 0;
  double lufs = 0;
  double peak = 0;
  bool truePeakMeasured = true;  // else `peak` is the bound above it
};

// The player's measurement.
Result Ours(const std::string& file) {
  const double start = ThreadSeconds();
  const std::optional<fw::MeasuredLoudness> measured = fw::MeasureLoudness(file);
  Result result;
  result.seconds = ThreadSeconds() - start;
  if (measured) {
    result.lufs = measured->integratedLufs;
    result.peak = measured->truePeak;
    result.truePeakMeasured = measured->truePeakMeasured;
  }
  return result;
}

// The same decode into one libebur128 meter that oversamples everything for the true peak.
Result AllOversampled(const std::string& file) {
  const double start = ThreadSeconds();
  std::unique_ptr<fw::media::Decoder> decoder = fw::media::OpenDecoder(file);
  Result result;
  if (!decoder) return result;
  const int channels = decoder->Info().channels >= 2 ? 2 : 1;
  ebur128_state* meter = ebur128_init(static_cast<unsigned>(channels),
                                      static_cast<unsigned long>(decoder->Info().rate),
                                      EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(kReadFrames) * channels);
  for (;;) {
    const int got = decoder->Read(pcm.data(), kReadFrames);
    if (got <= 0) break;
    ebur128_add_frames_short(meter, pcm.data(), static_cast<std::size_t>(got));
  }
  ebur128_loudness_global(meter, &result.lufs);
  for (int channel = 0; channel < channels; ++channel) {
    double peak = 0;
    ebur128_true_peak(meter, static_cast<unsigned>(channel), &peak);
    result.peak = std::max(result.peak, peak);
  }
  ebur128_destroy(&meter);
  result.seconds = ThreadSeconds() - start;
  return result;
}

Result Best(Result (*measure)(const std::string&), const std::string& file, int runs) {
  Result best;
  best.seconds = 1e9;
  for (int run = 0; run < runs; ++run) {
    const Result result = measure(file);
    if (result.seconds < best.seconds) best = result;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  std::printf("Measuring a %d-second MP3's loudness: CPU seconds of one core (best of %d)\n\n",
              kSeconds, runs);
  std::printf("%-13s %-22s %8s %10s %10s %8s\n", "sound", "how", "seconds", "LUFS", "true peak",
              "ratio");
  int index = 0;
  for (const Material& material : kMaterials) {
    const std::string file = MakeMp3(material, index++);
    if (file.empty()) {
      std::fprintf(stderr, "sox and lame are needed to make the test file\n");
      return 1;
    }
    const Result all = Best(AllOversampled, file, runs);
    const Result ours = Best(Ours, file, runs);
    std::printf("%-13s %-22s %8.3f %10.2f %10.5f %8s\n", material.name, "all oversampled",
                all.seconds, all.lufs, all.peak, "1.00");
    std::printf("%-13s %-22s %8.3f %10.2f %10.5f %8.2f\n", material.name,
                ours.truePeakMeasured ? "cadenzo, true peak" : "cadenzo, peak bound", ours.seconds,
                ours.lufs, ours.peak, ours.seconds / all.seconds);
  }
  return 0;
}
