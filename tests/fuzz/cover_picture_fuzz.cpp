// Cover pictures: any bytes as a music file's own picture (the tag readers), then as a JPEG or PNG
// picture decoded and scaled into a cover box.
#include <cstdint>
#include <string>

#include "platform/gfx/picture.h"
#include "platform/tracks/tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string embedded = fw::tags::EmbeddedPictureFromBytes(data, size);
  fw::gfx::Picture picture;
  if (fw::gfx::DecodePicture({data, size}, 48, 48, &picture)) {
    if (picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height) {
      __builtin_trap();
    }
    const fw::gfx::Picture scaled = fw::gfx::ScalePictureToFit(picture, 48, 40);
    if (scaled.width > 48 || scaled.height > 40) __builtin_trap();
  }
  (void)embedded;
  return 0;
}
