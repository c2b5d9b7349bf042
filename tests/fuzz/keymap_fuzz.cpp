// The key map: any text as the file named by the settings, read into the key tables.
#include <cstdint>

#include "player/core/config.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/fuzz/fuzz_phone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Boot();
  fuzz::WriteFile(player::Program().config.KeyMapFile(), data, size);
  player::LoadKeys();
  player::ResetInputState();
  return 0;
}
