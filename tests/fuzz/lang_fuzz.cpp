// The language pack: any text as the file named by the settings, built into the table and freed.
#include <cstdint>

#include "player/core/config.h"
#include "player/core/lang.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/fuzz/fuzz_phone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Boot();
  fuzz::WriteFile(player::Program().config.LanguageFile(), data, size);
  player::Program().lang.Load(player::Program().config.LanguageFile());
  player::Program().lang.Free();
  return 0;
}
