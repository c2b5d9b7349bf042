// A skin's optional text file "skin.txt" beside "skin.cfg": `key = value` lines for what the two
// binary skin files cannot hold. Lines starting with '#' are comments; unknown keys and values
// that do not read are ignored, so a newer skin still loads in an older player.
//
//   cover = X Y W H            the album cover's box, in screen pixels
//   cover_default = FILE.png   drawn in the box when the played track has no cover
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace player {

// The file is read up to this size; the rest is ignored.
constexpr std::size_t SKIN_TEXT_MAX_BYTES = 64 * 1024;
// Coordinates and sizes of a box lie within this.
constexpr int SKIN_TEXT_MAX_COORD = 4096;

struct SkinTextLayout {
  bool hasCover = false;
  int coverX = 0;
  int coverY = 0;
  int coverWidth = 0;
  int coverHeight = 0;
  std::string coverDefault;  // a file name in the skin's folder; empty: none

  bool operator==(const SkinTextLayout&) const = default;
};

// Reads a skin.txt's bytes (any bytes).
SkinTextLayout ParseSkinText(std::string_view text);

}  // namespace player
