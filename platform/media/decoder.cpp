// The decoders' table and choosing a decoder for a file: its first bytes decide where they are
// telling, its extension otherwise.
#include "platform/media/decoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "platform/sections/sections.h"

namespace fw::media {

// Maps a sample rate to its stream byte. 22050 and 22000 both give RATE_22K, and any other rate
// (16000, say) gives 0.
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

// Only '/' counts as a separator. The result is empty when there is no dot or the last dot lies
// before the last slash. "/a/B.MP3" gives "mp3", and "/a.d/track" gives "".
std::string LowerExtension(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Enough bytes for the farthest marker tested: "WAVE" at offset 8 ends at byte 12.
constexpr std::size_t kHeadBytes = 12;

int OpenForReading(const std::string& hostPath) {
  return ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
}

// pread at offset 0 leaves the descriptor's position untouched for the decoder that is handed it.
// A negative descriptor, a read error or an empty file all give 0 bytes, and then only the
// extension decides.
std::size_t ReadHead(int fd, unsigned char* head) {
  if (fd < 0) return 0;
  const ssize_t got = ::pread(fd, head, kHeadBytes, 0);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// False when the bytes read are too few to hold the marker, so a short file is never compared past
// what was read.
bool HasAt(std::span<const unsigned char> head, std::size_t offset, std::string_view marker) {
  return head.size() >= offset + marker.size() &&
         std::memcmp(head.data() + offset, marker.data(), marker.size()) == 0;
}

// An MPEG audio frame sync; layer bits 00 mark an AAC ADTS header instead.
bool HasFrameSync(std::span<const unsigned char> head) {
  return head.size() >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
}
// Reads head[1] unchecked, so it is only called after HasFrameSync, which has proved two bytes.
// For example, FF FB has layer bits 0x02 and is MP3, while FF F1 has 0 and is ADTS.
bool HasAdtsLayer(std::span<const unsigned char> head) {
  return (head[1] & 0x06) == 0;
}

// An ID3 tag alone is enough for MP3, whatever follows it.
bool Mp3Head(std::span<const unsigned char> head) {
  return HasAt(head, 0, "ID3") || (HasFrameSync(head) && !HasAdtsLayer(head));
}
bool MidiHead(std::span<const unsigned char> head) {
  return HasAt(head, 0, "MThd");
}
bool FfmpegHead(std::span<const unsigned char> head) {
  return (HasAt(head, 0, "RIFF") && HasAt(head, 8, "WAVE")) || HasAt(head, 4, "ftyp") ||
         HasAt(head, 0, "OggS") || HasAt(head, 0, "fLaC") || HasAt(head, 0, "#!AM") ||
         (HasFrameSync(head) && HasAdtsLayer(head));
}

// The FFmpeg module opens the file through its own I/O layer.
std::unique_ptr<Decoder> OpenWithFfmpeg(const std::string& hostPath, int fd) {
  ::close(fd);
  // OpenFfmpeg takes only the path, so the descriptor is closed first to keep the rule that `open`
  // owns it.
  return OpenFfmpeg(hostPath);
}
bool ProbeWithFfmpeg(const std::string& hostPath, StreamInfo* info, int fd) {
  ::close(fd);
  return ProbeFfmpeg(hostPath, info);
}

// The four endings phones always had also match as a name's last three characters.
constexpr bool kNameTail = true;

constexpr PlayableFormat kMp3Endings[] = {
    {"mp3", "audio/mpeg", kNameTail},
};
constexpr PlayableFormat kFfmpegEndings[] = {
    {"wav", "audio/x-wav", kNameTail},
    {"aac", "audio/aac", kNameTail},
    {"m4a", "audio/mp4"},
    {"mp4", "audio/mp4"},
    {"3gp", "audio/3gpp"},
    {"3g2", "audio/3gpp2"},
    {"amr", "audio/amr"},
    {"ogg", "audio/ogg"},
    {"oga", "audio/ogg"},
    {"opus", "audio/opus"},
    {"flac", "audio/flac"},
    {"m4b", "audio/x-m4b"},
    {"mka", "audio/x-matroska"},
};
constexpr PlayableFormat kMidiEndings[] = {
    {"mid", "audio/midi", kNameTail},
    {"midi", "audio/midi"},
    {"kar", "audio/midi"},
};

// MP3 first: it takes what no row knows. The FFmpeg and synthesiser modules load only when their
// open or probe runs.
constexpr DecoderEntry kDecoders[] = {
    {DecoderKind::Mp3, Mp3Head, kMp3Endings, OpenMp3, ProbeMp3},
    {DecoderKind::Ffmpeg, FfmpegHead, kFfmpegEndings, OpenWithFfmpeg, ProbeWithFfmpeg},
    {DecoderKind::Midi, MidiHead, kMidiEndings, OpenMidi, ProbeMidi},
};

// All rows are asked about the first bytes before any ending is compared. So "x.mid" whose bytes
// begin "ID3" goes to MP3. With no bytes read, only the ending counts, and an unknown ending falls
// to the MP3 row.
const DecoderEntry& EntryFor(std::span<const unsigned char> head, const std::string& hostPath) {
  for (const DecoderEntry& entry : kDecoders) {
    if (entry.knowsHead(head)) return entry;
  }
  const std::string ext = LowerExtension(hostPath);
  for (const DecoderEntry& entry : kDecoders) {
    for (const PlayableFormat& format : entry.endings) {
      // An exact comparison with the lower-cased extension.
      if (ext == format.ending) return entry;
    }
  }
  return kDecoders[0];
}

// The entry for an open file, by its first bytes and its name.
const DecoderEntry& EntryForFile(int fd, const std::string& hostPath) {
  // The span covers only the bytes actually read, so the zeroed rest never matches a marker.
  unsigned char head[kHeadBytes] = {};
  const std::size_t got = ReadHead(fd, head);
  return EntryFor(std::span<const unsigned char>(head, got), hostPath);
}

}  // namespace

std::span<const DecoderEntry> Decoders() {
  return kDecoders;
}

// No open or probe takes this descriptor, so it is closed here. A file that fails to open is
// judged by its extension alone.
DecoderKind DetectKind(const std::string& hostPath) {
  const int fd = OpenForReading(hostPath);
  const DecoderKind kind = EntryForFile(fd, hostPath).kind;
  if (fd >= 0) ::close(fd);
  return kind;
}

// A path that cannot be opened is tried as a track reference such as "….cue#3". Otherwise the
// descriptor passes to the chosen row's `open`, which closes it.
std::unique_ptr<Decoder> OpenDecoder(const std::string& hostPath) {
  if (hostPath.empty()) return nullptr;
  const int fd = OpenForReading(hostPath);
  if (fd < 0) {
    FileSection section;
    return FindSectionOfReference(hostPath, &section) ? OpenSection(section) : nullptr;
  }
  return EntryForFile(fd, hostPath).open(hostPath, fd);
}

// The same order as OpenDecoder: the track reference when the file will not open, else the row's
// `probe` takes the descriptor.
bool ProbeStream(const std::string& hostPath, StreamInfo* info) {
  if (hostPath.empty()) return false;
  const int fd = OpenForReading(hostPath);
  if (fd < 0) {
    FileSection section;
    return FindSectionOfReference(hostPath, &section) && ProbeSection(section, info);
  }
  return EntryForFile(fd, hostPath).probe(hostPath, info, fd);
}

}  // namespace fw::media
