// Choosing a decoder for a file: its first bytes decide where they are telling, its extension
// otherwise.
#include "platform/media/decoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

constexpr std::size_t kHeadBytes = 12;

int OpenForReading(const std::string& hostPath) {
  return ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
}

std::size_t ReadHead(int fd, unsigned char* head) {
  if (fd < 0) return 0;
  const ssize_t got = ::pread(fd, head, kHeadBytes, 0);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

DecoderKind KindOf(const unsigned char* head, std::size_t got, const std::string& hostPath) {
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

}  // namespace

DecoderKind DetectKind(const std::string& hostPath) {
  unsigned char head[kHeadBytes] = {};
  const int fd = OpenForReading(hostPath);
  const std::size_t got = ReadHead(fd, head);
  if (fd >= 0) ::close(fd);
  return KindOf(head, got, hostPath);
}

std::unique_ptr<Decoder> OpenDecoder(const std::string& hostPath) {
  if (hostPath.empty()) return nullptr;
  const int fd = OpenForReading(hostPath);
  if (fd < 0) return nullptr;
  unsigned char head[kHeadBytes] = {};
  switch (KindOf(head, ReadHead(fd, head), hostPath)) {
    case DecoderKind::Mp3:
      return OpenMp3(hostPath, fd);
    case DecoderKind::Midi:
      return OpenMidi(hostPath, fd);
    case DecoderKind::Ffmpeg:
      ::close(fd);  // the module opens it through its own I/O layer
      return OpenFfmpeg(hostPath);
  }
  ::close(fd);
  return nullptr;
}

bool ProbeStream(const std::string& hostPath, StreamInfo* info) {
  if (hostPath.empty()) return false;
  const int fd = OpenForReading(hostPath);
  if (fd < 0) return false;
  unsigned char head[kHeadBytes] = {};
  switch (KindOf(head, ReadHead(fd, head), hostPath)) {
    case DecoderKind::Mp3:
      return ProbeMp3(hostPath, info, fd);
    case DecoderKind::Midi:
      return ProbeMidi(hostPath, info, fd);
    case DecoderKind::Ffmpeg:
      ::close(fd);
      return ProbeFfmpeg(hostPath, info);
  }
  ::close(fd);
  return false;
}

}  // namespace fw::media
