// The true peak found by oversampling only the loud stretches is the one libebur128 finds when it
// oversamples the whole stream, however the stream comes in pieces.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/media/true_peak_gate.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr double kFullScale = 32767.0;

double TruePeakOfAll(const std::vector<std::int16_t>& pcm) {
  ebur128_state* meter = ebur128_init(kChannels, kRate, EBUR128_MODE_TRUE_PEAK);
  ebur128_add_frames_short(meter, pcm.data(), pcm.size() / kChannels);
  double peak = 0;
  for (unsigned channel = 0; channel < kChannels; ++channel) {
    double channelPeak = 0;
    ebur128_true_peak(meter, channel, &channelPeak);
    peak = std::max(peak, channelPeak);
  }
  ebur128_destroy(&meter);
  return peak;
}

// Quiet noise with a few short bursts of a quarter-rate square wave (whose true peak lies well
// above its samples) at random places, one channel each.
std::vector<std::int16_t> NoiseWithBursts(unsigned seed, std::size_t frames) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<std::int16_t> pcm(frames * kChannels);
  for (std::int16_t& sample : pcm) sample = static_cast<std::int16_t>(unit(random) * 1500);
  const int bursts = 1 + static_cast<int>(random() % 6);
  for (int burst = 0; burst < bursts; ++burst) {
    const std::size_t at = random() % (frames - 40);
    const int length = 2 + static_cast<int>(random() % 20);
    const int period = 1 + static_cast<int>(random() % 3);
    const double amplitude = 0.2 + 0.25 * (unit(random) + 1.0);
    const std::size_t channel = random() % kChannels;
    for (int i = 0; i < length; ++i) {
      const double sign = (i / period) % 2 == 0 ? 1.0 : -1.0;
      pcm[(at + static_cast<std::size_t>(i)) * kChannels + channel] =
          static_cast<std::int16_t>(sign * amplitude * kFullScale);
    }
  }
  return pcm;
}

std::vector<std::int16_t> Tone(double hertz, double amplitude, std::size_t frames) {
  std::vector<std::int16_t> pcm(frames * kChannels);
  for (std::size_t i = 0; i < frames; ++i) {
    const double value = amplitude * std::sin(2.0 * M_PI * hertz * static_cast<double>(i) / kRate);
    pcm[i * kChannels] = pcm[i * kChannels + 1] = static_cast<std::int16_t>(value * kFullScale);
  }
  return pcm;
}

double GatedPeak(const std::vector<std::int16_t>& pcm, std::size_t piece, double* share) {
  fw::TruePeakGate gate(kChannels, kRate);
  EXPECT_TRUE(gate.Ready());
  const std::size_t frames = pcm.size() / kChannels;
  for (std::size_t at = 0; at < frames; at += piece) {
    gate.Add(pcm.data() + at * kChannels, std::min(piece, frames - at));
  }
  if (share != nullptr) *share = gate.OversampledShare();
  return gate.Peak();
}

// Pieces as decoders give them (whole decode buffers, odd sizes) and smaller than the gate's
// blocks.
constexpr std::size_t kPieces[] = {8192, 1152, 1000, 64, 37, 31, 1};

TEST(TruePeakGate, FindsTheWholeStreamsTruePeakInNoiseWithInterSampleBursts) {
  for (unsigned seed = 0; seed < 60; ++seed) {
    const std::vector<std::int16_t> pcm = NoiseWithBursts(seed, 20000);
    const double expected = TruePeakOfAll(pcm);
    for (std::size_t piece : kPieces) {
      EXPECT_DOUBLE_EQ(GatedPeak(pcm, piece, nullptr), expected)
          << "seed " << seed << ", pieces of " << piece;
    }
  }
}

TEST(TruePeakGate, FindsTheTruePeakOfToneNearTheTopOfItsRange) {
  for (double hertz : {997.0, 11025.0, 19000.0}) {
    const std::vector<std::int16_t> pcm = Tone(hertz, 0.95, 30000);
    EXPECT_DOUBLE_EQ(GatedPeak(pcm, 8192, nullptr), TruePeakOfAll(pcm)) << hertz << " Hz";
  }
}

TEST(TruePeakGate, AfterALoudBurstOversamplesOnlyAroundTheLoudBursts) {
  std::vector<std::int16_t> pcm = NoiseWithBursts(7, 441000);
  for (std::size_t i = 0; i < 64; ++i) pcm[1000 + i] = i % 2 == 0 ? 30000 : -30000;
  double share = 1;
  GatedPeak(pcm, 8192, &share);
  EXPECT_LT(share, 0.03) << "ten seconds of quiet noise with a few bursts";
}

}  // namespace
