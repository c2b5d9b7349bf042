// Choosing a decoder for a file: its first bytes decide where they are telling, its extension
// otherwise.
#include "platform/media/decoder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace fw::media {

std::uint8_t RateCode(int rate) {
  switch (rate) {
    case 22050:
    case 22000:
      return RATE_22K;
    case 32000:
      return RATE_32K;
    case 44100:
      return RATE_44K;
    case 48000:
      return RATE_48K;
    default:
      return 0;
  }
}

namespace {

std::string LowerExtension(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

DecoderKind DetectKind(const std::string& hostPath) {
  unsigned char head[12] = {};
  std::size_t got = 0;
  if (std::FILE* f = std::fopen(hostPath.c_str(), "rb")) {
    got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
  }
  if (got >= 4 && std::memcmp(head, "MThd", 4) == 0) return DecoderKind::Midi;
  if (got >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
    return DecoderKind::Ffmpeg;
  if (got >= 8 && std::memcmp(head + 4, "ftyp", 4) == 0) return DecoderKind::Ffmpeg;
  if (got >= 4 && (std::memcmp(head, "OggS", 4) == 0 || std::memcmp(head, "fLaC", 4) == 0 ||
                   std::memcmp(head, "#!AM", 4) == 0))
    return DecoderKind::Ffmpeg;
  if (got >= 3 && std::memcmp(head, "ID3", 3) == 0) return DecoderKind::Mp3;
  if (got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0) {
    // Layer bits 00 mark an AAC ADTS header; MPEG audio has a layer there.
    return (head[1] & 0x06) == 0 ? DecoderKind::Ffmpeg : DecoderKind::Mp3;
  }
  const std::string ext = LowerExtension(hostPath);
  if (ext == "mid" || ext == "midi" || ext == "kar") return DecoderKind::Midi;
  static const char* const kFfmpegExtensions[] = {"wav", "m4a", "3gp", "3g2",  "mp4", "aac",
                                                  "amr", "ogg", "oga", "opus", "flac"};
  for (const char* e : kFfmpegExtensions)
    if (ext == e) return DecoderKind::Ffmpeg;
  return DecoderKind::Mp3;
}

std::unique_ptr<Decoder> OpenDecoder(const std::string& hostPath) {
  if (hostPath.empty()) return nullptr;
  switch (DetectKind(hostPath)) {
    case DecoderKind::Mp3:
      return OpenMp3(hostPath);
    case DecoderKind::Midi:
      return OpenMidi(hostPath);
    case DecoderKind::Ffmpeg:
      return OpenFfmpeg(hostPath);
  }
  return nullptr;
}

bool ProbeStream(const std::string& hostPath, StreamInfo* info) {
  if (hostPath.empty()) return false;
  switch (DetectKind(hostPath)) {
    case DecoderKind::Mp3:
      return ProbeMp3(hostPath, info);
    case DecoderKind::Midi:
      return ProbeMidi(hostPath, info);
    case DecoderKind::Ffmpeg:
      return ProbeFfmpeg(hostPath, info);
  }
  return false;
}

}  // namespace fw::media
