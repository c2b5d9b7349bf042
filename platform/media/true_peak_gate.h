// A file's true peak without oversampling all of it. libebur128's true peak comes from a 4x
// polyphase interpolator; each of its outputs is a sum of about a dozen samples around it,
// weighted by taps whose magnitudes add up to less than kTruePeakReach (loudness.h). So a stretch
// of sound whose loudest sample, times that reach, stays below the peak already found (true or
// sample peak) cannot hold a higher one, and is not oversampled. The other stretches are, each from
// one block before its first loud block to one block after its last, fed after a block of history,
// so the peak is the one the whole file oversampled gives.
#pragma once

#include <ebur128.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fw {

class TruePeakGate {
 public:
  // `channels` of interleaved 16-bit sound; Ready() is false when libebur128 refused.
  TruePeakGate(int channels, int rate);
  bool Ready() const { return meter_ != nullptr; }
  // The next frames of the stream.
  void Add(const std::int16_t* pcm, std::size_t frames);
  // The true peak (linear, full scale 1) of everything added.
  double Peak() const;
  // The share of the frames that were oversampled (0..1).
  double OversampledShare() const;

 private:
  struct MeterDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
  };
  void Oversample(const std::int16_t* pcm, std::size_t frames, bool counted);

  std::size_t channels_;
  std::unique_ptr<ebur128_state, MeterDeleter> meter_;
  // The stream as judged: the last two blocks of what was added before, then the frames added.
  std::vector<std::int16_t> window_;
  std::vector<int> loudest_;       // of each block of the window
  std::size_t carriedFrames_ = 0;  // frames of the window carried from before
  bool lastBlockCounted_ = false;  // the last block added was oversampled as part of a stretch
  bool tailOwed_ = false;          // the first block of the next frames ends a stretch
  double truePeak_ = 0;
  double samplePeak_ = 0;
  std::uint64_t frames_ = 0;
  std::uint64_t oversampled_ = 0;
};

}  // namespace fw
