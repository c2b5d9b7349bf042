// The endings the media player plays, read from its table of decoders: the media player picks its
// decoder by a file's first bytes and falls back on these endings, so anything listed decodes
// through one of its decoders.
#include <cctype>

#include "platform/media/decoder.h"
#include "platform/tracks/tracks.h"

namespace fw {

namespace {

bool SameIgnoringCase(std::string_view text, std::string_view lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (std::size_t n = 0; n < text.size(); ++n) {
    if (std::tolower(static_cast<unsigned char>(text[n])) != lowerCase[n]) return false;
  }
  return true;
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view lowerCase) {
  return name.size() >= lowerCase.size() &&
         SameIgnoringCase(name.substr(name.size() - lowerCase.size()), lowerCase);
}

}  // namespace

std::vector<PlayableFormat> PlayableFormats() {
  std::vector<PlayableFormat> formats;
  for (const media::DecoderEntry& decoder : media::Decoders()) {
    formats.insert(formats.end(), decoder.endings.begin(), decoder.endings.end());
  }
  return formats;
}

bool IsPlayableName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  for (const media::DecoderEntry& decoder : media::Decoders()) {
    for (const PlayableFormat& format : decoder.endings) {
      if (dot != std::string_view::npos && SameIgnoringCase(name.substr(dot + 1), format.ending)) {
        return true;
      }
      if (format.nameTail && EndsWithIgnoringCase(name, format.ending)) return true;
    }
  }
  return false;
}

}  // namespace fw
