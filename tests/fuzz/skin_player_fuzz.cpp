// The player's reader of "skin.cfg" and "colour.cfg", and the main screen drawn with whatever
// coordinates and colours they gave. The first byte picks the file; the rest is its bytes.
#include <cstdint>
#include <string>

#include "platform/host_api.h"
#include "platform/platform.h"
#include "player/core/config.h"
#include "player/entry.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/fuzz/fuzz_phone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Boot();
  if (size < 1) return 0;
  static bool started = false;
  if (!started || !fw::host::ProgramRunning(player::PROGRAM_FILE)) {
    fuzz::ResetPrograms();
    started = fuzz::StartPlayer("0:\\Sounds\\Playlist.m3u");
    if (!started) return 0;
  }
  const std::string path = std::string(player::Program().config.GraphicsFolder()) +
                           ((data[0] & 1) != 0 ? "skin.cfg" : "colour.cfg");
  fuzz::WriteFile(path, data + 1, size - 1);
  player::Program().screen.Skin().ReadFiles();
  int width = 0;
  int height = 0;
  fw::host::Snapshot(&width, &height);
  return 0;
}
