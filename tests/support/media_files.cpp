/*
 * Writes PNG files through libpng's simplified write API and builds 16-bit PCM WAV files as byte
 * strings in memory. WriteSolidPng fills an RGBA buffer and hands it to WritePng. WavFile writes a
 * fixed 44-byte RIFF header with PutLittleEndian and then appends either zero bytes or sine
 * samples.
 */
#include "tests/support/media_files.h"

#include <png.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace testfiles {

namespace {

// Appends the low `bytes` bytes of `value`, least significant first: 0x1234 with 2 bytes gives
// 0x34, then 0x12.
void PutLittleEndian(std::string* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool WritePng(const std::string& hostPath, int width, int height, const std::uint8_t* rgba) {
  png_image image;
  // The simplified API needs the struct zeroed, with `opaque` null, before a write.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 makes libpng take packed rows of width × 4 bytes; there is no colormap and
  // no 8-bit conversion.
  const int written = png_image_write_to_file(&image, hostPath.c_str(), 0, rgba, 0, nullptr);
  png_image_free(&image);
  return written != 0;
}

bool WriteSolidPng(const std::string& hostPath, int width, int height, std::uint8_t red,
                   std::uint8_t green, std::uint8_t blue) {
  // The multiply is done in size_t so large sizes do not overflow int; a 2×3 image takes 24 bytes.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t pixel = 0; pixel < rgba.size(); pixel += 4) {
    rgba[pixel] = red;
    rgba[pixel + 1] = green;
    rgba[pixel + 2] = blue;
    rgba[pixel + 3] = 255;
  }
  return WritePng(hostPath, width, height, rgba.data());
}

std::string WavFile(int rate, int channels, double seconds, WavSound sound) {
  constexpr int kBytesPerSample = 2;
  // The frame count is rounded: 8000 Hz for 0.5 s gives 4000 frames.
  const auto frames = static_cast<std::uint32_t>(std::lround(rate * seconds));
  const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * kBytesPerSample;
  std::string out = "RIFF";
  // The RIFF size counts everything after this field: "WAVE" (4), the format chunk (8 + 16) and
  // the data header (8) make 36, plus the samples.
  PutLittleEndian(&out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLittleEndian(&out, 16, 4);  // the format chunk's size
  PutLittleEndian(&out, 1, 2);   // PCM
  PutLittleEndian(&out, static_cast<std::uint32_t>(channels), 2);
  PutLittleEndian(&out, static_cast<std::uint32_t>(rate), 4);
  // Byte rate, then block align: at 8000 Hz in stereo these are 32000 and 4.
  PutLittleEndian(&out, static_cast<std::uint32_t>(rate * channels * kBytesPerSample), 4);
  PutLittleEndian(&out, static_cast<std::uint32_t>(channels * kBytesPerSample), 2);
  PutLittleEndian(&out, 16, 2);  // bits a sample
  out += "data";
  PutLittleEndian(&out, dataBytes, 4);
  if (sound == WavSound::Silence) return out + std::string(dataBytes, '\0');
  for (std::uint32_t frame = 0; frame < frames; ++frame) {
    const double level = 0.3 * std::sin(2 * std::numbers::pi * 440.0 * frame / rate);
    // A negative level passes through int16 so its two's-complement bits are kept; the peak is
    // about 0.3 × 32767 ≈ 9830.
    const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(level * 32767));
    // Every channel of a frame gets the same sample, interleaved.
    for (int channel = 0; channel < channels; ++channel) PutLittleEndian(&out, sample, 2);
  }
  return out;
}

}  // namespace testfiles
