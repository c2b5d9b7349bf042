// The endings the media player plays. The media player picks its decoder by a file's first bytes
// and falls back on these endings; anything listed here decodes through one of its decoders.
#include <array>
#include <cctype>

#include "platform/tracks/tracks.h"

namespace fw {

namespace {

constexpr std::array<PlayableFormat, 15> kPlayableFormats = {{
    {"mp3", "audio/mpeg"},
    {"wav", "audio/x-wav"},
    {"aac", "audio/aac"},
    {"mid", "audio/midi"},
    {"midi", "audio/midi"},
    {"kar", "audio/midi"},
    {"m4a", "audio/mp4"},
    {"mp4", "audio/mp4"},
    {"3gp", "audio/3gpp"},
    {"3g2", "audio/3gpp2"},
    {"amr", "audio/amr"},
    {"ogg", "audio/ogg"},
    {"oga", "audio/ogg"},
    {"opus", "audio/opus"},
    {"flac", "audio/flac"},
}};

// The endings the file list always matched on a name's last three characters alone.
constexpr std::array<std::string_view, 4> kThreeCharacterEndings = {"mp3", "wav", "aac", "mid"};

bool SameIgnoringCase(std::string_view text, std::string_view lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (std::size_t n = 0; n < text.size(); ++n) {
    if (std::tolower(static_cast<unsigned char>(text[n])) != lowerCase[n]) return false;
  }
  return true;
}

}  // namespace

std::span<const PlayableFormat> PlayableFormats() {
  return kPlayableFormats;
}

bool IsPlayableName(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string_view ending = name.substr(dot + 1);
    for (const PlayableFormat& format : kPlayableFormats) {
      if (SameIgnoringCase(ending, format.ending)) return true;
    }
  }
  if (name.size() < 3) return false;
  std::string_view tail = name.substr(name.size() - 3);
  for (std::string_view ending : kThreeCharacterEndings) {
    if (SameIgnoringCase(tail, ending)) return true;
  }
  return false;
}

}  // namespace fw
