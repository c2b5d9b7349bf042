// Small media files that tests write: the one PNG writer and the one WAV builder of the tests.
#pragma once

#include <cstdint>
#include <string>

namespace testfiles {

// An RGBA image (four bytes a pixel, rows top to bottom) as a PNG file at `hostPath`.
bool WritePng(const std::string& hostPath, int width, int height, const std::uint8_t* rgba);

// A PNG of one opaque colour.
bool WriteSolidPng(const std::string& hostPath, int width, int height, std::uint8_t red,
                   std::uint8_t green, std::uint8_t blue);

enum class WavSound { Silence, Tone440 };

// A 16-bit PCM WAV file: `seconds` of silence, or of a 440 Hz sine tone at 0.3 of full scale.
std::string WavFile(int rate, int channels, double seconds, WavSound sound);

}  // namespace testfiles
