// A small music library for the library tests: short tones encoded by the real encoders (LAME for
// MP3, FFmpeg for FLAC, Vorbis and AAC), tagged by them.
#pragma once

#include <string>
#include <vector>

namespace library_test {

struct TaggedTone {
  std::string file;  // relative to the drive's folder, '/'-separated ("Abba/01.mp3")
  std::string title, artist, album;
  int year = 0;
  int track = 0;
  double seconds = 1.0;
};

// Encodes the tone into `folder`/file, by the file's ending. False when the encoder failed.
bool Encode(const std::string& folder, const TaggedTone& tone);

// Four tracks in four formats, with Latin, accented and Cyrillic tags.
std::vector<TaggedTone> FourFormats();

}  // namespace library_test
