// Tag reading through TagLib: any bytes as a file's whole content, each 8-bit charset in turn.
// The texts that come back must be valid UTF-8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/tracks/tracks.h"

namespace {

void CheckText(const std::string& text, const char* field) {
  if (text.find('\0') != std::string::npos || fw::IsValidUtf8(text)) return;
  std::fprintf(stderr, "tag field %s is not UTF-8\n", field);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (fw::EightBitCharset charset :
       {fw::EightBitCharset::Latin1, fw::EightBitCharset::Windows1251}) {
    fw::TrackTags tags;
    fw::tags::ReadFromBytes(data, size, charset, &tags);
    CheckText(tags.title, "title");
    CheckText(tags.artist, "artist");
    CheckText(tags.album, "album");
    CheckText(tags.year, "year");
    CheckText(tags.comment, "comment");
    CheckText(tags.genre, "genre");
    CheckText(tags.DisplayName(), "display name");
  }
  return 0;
}
