/*
 * Builds test tracks on disk by running command-line encoders through the shell. Encode uses sox
 * and LAME for an MP3 ending and FFmpeg for any other ending, passing each tag as a quoted shell
 * word. FourFormats gives the fixed list of tones the library tests encode. Encoder output is
 * thrown away, and only each command's exit status counts.
 */
#include "tests/library/music_library.h"

#include <cstdlib>
#include <filesystem>

namespace library_test {

namespace {

// Single-quotes text for the shell. Each quote inside becomes '\'' (close, escaped quote, reopen),
// so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

bool Encode(const std::string& folder, const TaggedTone& tone) {
  std::filesystem::path target = std::filesystem::path(folder) / tone.file;
  std::filesystem::create_directories(target.parent_path());
  std::string ending = target.extension().string();
  // std::to_string writes six decimals, so 1.0 becomes 1.000000.
  std::string seconds = std::to_string(tone.seconds);
  if (ending == ".mp3") {
    // The MP3 is made from a sox-made WAV next to the target, and the WAV is removed whether or
    // not lame succeeded.
    std::string wav = target.string() + ".source.wav";
    bool made = Run("sox -n -r 44100 -c 1 " + Quoted(wav) + " synth " + seconds + " sine 440") &&
                Run("lame --quiet --id3v2-only --tt " + Quoted(tone.title) + " --ta " +
                    Quoted(tone.artist) + " --tl " + Quoted(tone.album) + " --ty " +
                    std::to_string(tone.year) + " --tn " + std::to_string(tone.track) + " " +
                    Quoted(wav) + " " + Quoted(target.string()));
    std::filesystem::remove(wav);
    return made;
  }
  // Any ending other than .flac or .ogg, such as .m4a, gets AAC.
  std::string codec = ending == ".flac"  ? "-c:a flac"
                      : ending == ".ogg" ? "-c:a libvorbis"
                                         : "-c:a aac";
  std::string metadata =
      " -metadata title=" + Quoted(tone.title) + " -metadata artist=" + Quoted(tone.artist) +
      " -metadata album=" + Quoted(tone.album) + " -metadata date=" + std::to_string(tone.year) +
      " -metadata track=" + std::to_string(tone.track);
  return Run("ffmpeg -nostdin -y -f lavfi -i sine=frequency=440:duration=" + seconds + " " + codec +
             metadata + " " + Quoted(target.string()));
}

std::vector<TaggedTone> FourFormats() {
  return {
      {"Abba/01 Money.flac", "Money Money Money", "ABBA", "Arrival", 1976, 1, 1.0},
      {"Abba/02 Queen.mp3", "Dancing Queen", "ABBA", "Arrival", 1976, 2, 1.0},
      {"Other/troll.ogg", "Утекай", "Мумий Тролль", "Морская", 1997, 3, 1.0},
      {"Other/cafe.m4a", "Café del Mar", "Énergie", "Balearic", 2001, 4, 1.0},
  };
}

}  // namespace library_test
