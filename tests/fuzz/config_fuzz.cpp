// The player's configuration file: read into the settings block as the start-up does, whatever
// its length or contents.
#include <cstdint>

#include "player/core/config.h"
#include "player/program.h"
#include "tests/fuzz/fuzz_phone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Boot();
  const char* const path = "0:\\ZBin\\etc\\Fuzz.bcfg";
  fuzz::WriteFile(path, data, size);
  player::Program().config.Load(path);
  player::Program().config.Reset();
  return 0;
}
