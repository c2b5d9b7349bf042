// The true peak of the loud stretches only: see true_peak_gate.h.
#include "platform/media/true_peak_gate.h"

#include <algorithm>
#include <cstdlib>

#include "platform/tracks/loudness.h"

namespace fw {

namespace {

// Frames judged together: more than the interpolator's reach on either side of an output (49
// taps over 4 phases: 13 frames).
constexpr std::size_t kBlockFrames = 32;
constexpr std::size_t kCarriedBlocks = 2;
constexpr double kFullScale = 32768.0;

}  // namespace

TruePeakGate::TruePeakGate(int channels, int rate)
    : channels_(static_cast<std::size_t>(channels)),
      meter_(ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate),
                          EBUR128_MODE_TRUE_PEAK)),
      // Before the stream, silence: as the interpolator starts.
      window_(kCarriedBlocks * kBlockFrames * channels_, 0),
      carriedFrames_(kCarriedBlocks * kBlockFrames) {}

void TruePeakGate::Oversample(const std::int16_t* pcm, std::size_t frames, bool counted) {
  if (frames == 0) return;
  ebur128_add_frames_short(meter_.get(), pcm, frames);
  if (!counted) return;  // history: its own outputs start from a stale one
  oversampled_ += frames;
  for (std::size_t channel = 0; channel < channels_; ++channel) {
    double peak = 0;
    if (ebur128_prev_true_peak(meter_.get(), static_cast<unsigned>(channel), &peak) ==
        EBUR128_SUCCESS) {
      truePeak_ = std::max(truePeak_, peak);
    }
  }
}

void TruePeakGate::Add(const std::int16_t* pcm, std::size_t frames) {
  if (!meter_ || frames == 0) return;
  // The window: the carried blocks (whole ones), then the new frames.
  window_.resize(carriedFrames_ * channels_);
  window_.insert(window_.end(), pcm, pcm + frames * channels_);
  const std::size_t total = carriedFrames_ + frames;
  const std::size_t carriedBlocks = carriedFrames_ / kBlockFrames;
  const std::size_t blocks = carriedBlocks + (frames + kBlockFrames - 1) / kBlockFrames;
  auto blockStart = [&](std::size_t block) {
    return block < carriedBlocks ? block * kBlockFrames
                                 : carriedFrames_ + (block - carriedBlocks) * kBlockFrames;
  };
  auto blockEnd = [&](std::size_t block) {
    return block + 1 < blocks ? blockStart(block + 1) : total;
  };
  loudest_.assign(blocks, 0);
  int loudestNew = 0;
  for (std::size_t block = 0; block < blocks; ++block) {
    int loud = 0;
    const std::int16_t* from = window_.data() + blockStart(block) * channels_;
    const std::int16_t* to = window_.data() + blockEnd(block) * channels_;
    for (const std::int16_t* sample = from; sample < to; ++sample) {
      loud = std::max(loud, std::abs(static_cast<int>(*sample)));
    }
    loudest_[block] = loud;
    if (block >= carriedBlocks) loudestNew = std::max(loudestNew, loud);
  }
  samplePeak_ = std::max(samplePeak_, loudestNew / kFullScale);
  const double bar = std::max(truePeak_, samplePeak_) / kTruePeakReach * kFullScale;
  auto loud = [&](std::size_t block) { return block < blocks && loudest_[block] > bar; };
  // A block is oversampled when it or a neighbour is loud; carried blocks only when they were not
  // before (the one just before the new frames).
  auto counted = [&](std::size_t block) {
    if (block + 1 < carriedBlocks) return false;
    if (block + 1 == carriedBlocks) return !lastBlockCounted_ && (loud(block) || loud(block + 1));
    if (block == carriedBlocks && tailOwed_) return true;
    return loud(block) || (block > 0 && loud(block - 1)) || loud(block + 1);
  };
  bool endCounted = false;
  std::size_t block = 0;
  while (block < blocks) {
    if (!counted(block)) {
      ++block;
      continue;
    }
    std::size_t end = block + 1;
    while (end < blocks && counted(end)) ++end;
    const bool historyFed = block == carriedBlocks && lastBlockCounted_;
    if (!historyFed && block > 0) {
      Oversample(window_.data() + blockStart(block - 1) * channels_,
                 blockEnd(block - 1) - blockStart(block - 1), false);
    }
    Oversample(window_.data() + blockStart(block) * channels_,
               blockEnd(end - 1) - blockStart(block), true);
    endCounted = end == blocks;
    block = end;
  }
  tailOwed_ = blocks > carriedBlocks && loud(blocks - 1);
  lastBlockCounted_ = endCounted;
  // Carry the last two blocks' frames.
  const std::size_t keep = kCarriedBlocks * kBlockFrames;
  window_.erase(window_.begin(),
                window_.begin() + static_cast<std::ptrdiff_t>((total - keep) * channels_));
  carriedFrames_ = keep;
  frames_ += frames;
}

double TruePeakGate::Peak() const {
  return std::max(truePeak_, samplePeak_);
}

double TruePeakGate::OversampledShare() const {
  return frames_ == 0 ? 0 : static_cast<double>(oversampled_) / static_cast<double>(frames_);
}

}  // namespace fw
