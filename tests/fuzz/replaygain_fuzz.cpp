// The texts of ReplayGain and R128 tags: any bytes give a number within the limits a gain or a
// peak may have, or nothing.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/tracks/loudness.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto gain = fw::replaygain::ParseGain(text)) {
    Require(std::isfinite(*gain) && std::fabs(*gain) <= fw::kGainLimitDb, "a gain beyond limits");
  }
  if (const auto gain = fw::replaygain::ParseR128Gain(text)) {
    Require(std::isfinite(*gain) && std::fabs(*gain) <= fw::kGainLimitDb,
            "an R128 gain beyond limits");
  }
  if (const auto peak = fw::replaygain::ParsePeak(text)) {
    Require(std::isfinite(*peak) && *peak > 0, "a peak that is not above 0");
  }
  return 0;
}
