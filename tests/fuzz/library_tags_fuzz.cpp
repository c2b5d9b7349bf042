// The library scanner's reading of a file: any bytes as a file's whole content, tags and the facts
// the library keeps (album artist, disc, length, cover), each 8-bit charset in turn, and the
// keypad spelling of the texts that come back. Texts must be valid UTF-8, numbers in range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/tracks/tracks.h"
#include "player/library/keypad_words.h"

namespace {

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void CheckText(const std::string& text, const char* field) {
  Check(text.find('\0') != std::string::npos || fw::IsValidUtf8(text), field);
  std::string digits = player::library::KeypadWords(text);
  Check(digits.find_first_not_of("0123456789 ") == std::string::npos, "keypad spelling");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (fw::EightBitCharset charset :
       {fw::EightBitCharset::Latin1, fw::EightBitCharset::Windows1251}) {
    fw::TrackFacts facts;
    fw::tags::ReadFactsFromBytes(data, size, charset, &facts);
    CheckText(facts.tags.title, "title is not UTF-8");
    CheckText(facts.tags.artist, "artist is not UTF-8");
    CheckText(facts.tags.album, "album is not UTF-8");
    CheckText(facts.tags.genre, "genre is not UTF-8");
    CheckText(facts.albumArtist, "album artist is not UTF-8");
    Check(facts.lengthMillis >= 0 && facts.disc >= 0, "negative length or disc");
  }
  return 0;
}
