// A skin's "skin.txt": any bytes read into a layout, and the main screen drawn with its cover box.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host_api.h"
#include "platform/platform.h"
#include "player/entry.h"
#include "player/player.h"
#include "player/program.h"
#include "player/screen/skin_text.h"
#include "tests/fuzz/fuzz_phone.h"

// Parses the bytes as a skin.txt layout, then has the running player read the same bytes as its
// skin.txt and draw the main screen with them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Boot();
  const player::SkinTextLayout layout =
      player::ParseSkinText(std::string_view(reinterpret_cast<const char*>(data), size));
  // The parser alone must report a cover box of positive width and height, and a default cover
  // name with no backslash; __builtin_trap stops the run otherwise.
  if (layout.hasCover && (layout.coverWidth <= 0 || layout.coverHeight <= 0)) __builtin_trap();
  if (layout.coverDefault.find('\\') != std::string::npos) __builtin_trap();
  // The player is started once and restarted only after it has stopped, so most inputs reuse the
  // running program.
  static bool started = false;
  if (!started || !fw::host::ProgramRunning(player::PROGRAM_FILE)) {
    fuzz::ResetPrograms();
    started = fuzz::StartPlayer("0:\\Sounds\\Playlist.m3u");
    if (!started) return 0;
  }
  fuzz::WriteFile(std::string(player::Program().config.GraphicsFolder()) + "skin.txt", data, size);
  // ReadFiles picks up the new skin.txt, and Snapshot draws the screen with its layout.
  player::Program().screen.Skin().ReadFiles();
  int width = 0;
  int height = 0;
  fw::host::Snapshot(&width, &height);
  return 0;
}
