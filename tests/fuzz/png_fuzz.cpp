// PNG skin images: any file under an image's name, decoded, measured and drawn at the screen's
// edges.
#include <cstdint>

#include "platform/gfx/gfx.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_phone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Boot();
  const char* const path = "0:\\ZBin\\Cadenzo\\img\\fuzz.png";
  fuzz::WriteFile(path, data, size);
  fw::gfx::ResetImages();
  const int width = fw::ImageWidth(path);
  const int height = fw::ImageHeight(path);
  for (int x : {0, -width / 2, 131 - width / 2, -30000, 30000})
    for (int y : {0, -height / 2, 175 - height / 2}) fw::DrawImage(x, y, path);
  return 0;
}
