// Tag reading: any file as a track whose ID3v1 tag is read.
#include <cstdint>

#include "platform/platform.h"
#include "player/dialogs/track_info.h"
#include "player/player.h"
#include "tests/fuzz/fuzz_phone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Boot();
  const char* const path = "0:\\Music\\track.mp3";
  fuzz::WriteFile(path, data, size);
  fw::WideString* wide = fw::WideAlloc(64);
  fw::Utf8ToWide(wide, path, 64);
  player::ID3v1Tag tag;
  player::ReadID3v1(wide, &tag);
  fw::WideFree(wide);
  return 0;
}
