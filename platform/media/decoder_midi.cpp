// MIDI through the synthesiser module (FluidSynth, loaded the first time a MIDI file plays) with a
// General MIDI sound font, rendered at 44.1 kHz stereo. Length and seeking come from our own
// reading of the file's tempo map: the synthesiser knows ticks, the phone wants milliseconds.
// Without a sound font or the module nothing plays.
//
// The synthesiser's own gain leaves General MIDI files far quieter than recorded music, so it is
// raised to a level comparable to MP3s, and a peak limiter (instant attack, slow release) keeps a
// dense file from ever clipping.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/media/decoder.h"
#include "platform/media/modules.h"
#include "platform/media/synth_module/synth_module.h"

namespace fw::media {
namespace {

constexpr int kMidiRate = 44100;
constexpr std::size_t kMaxMidiFile = 16u << 20;
constexpr std::int64_t kReleaseMs = 250;
// The synthesiser's default is 0.2; a single piano note struck firmly comes out within 9 dB of a
// moderately loud recording with this, and a piece with chords near one.
constexpr double kSynthGain = 2.8;
constexpr float kLimitCeiling = 0.89f;  // -1 dBFS
constexpr float kLimitReleaseSeconds = 0.3f;
// Timing past these is a broken or hostile file, not music: a day of playing, and the tick count
// the synthesiser's player keeps in an int.
constexpr std::int64_t kMaxMidiLengthMs = std::int64_t{24} * 3600 * 1000;
constexpr std::int64_t kMaxMidiTick = INT_MAX;
constexpr std::int64_t kDefaultMicrosPerQuarter = 500000;  // 120 bpm

// Ticks times tempo (up to 2^24 microseconds a quarter) can pass 64 bits for crafted files, so
// the timing sums are taken in 128 bits and the results clamped to 64.
using WideInt = __int128;

std::int64_t ClampToInt64(WideInt value) {
  if (value > INT64_MAX) return INT64_MAX;
  if (value < INT64_MIN) return INT64_MIN;
  return static_cast<std::int64_t>(value);
}

// Reads the file through `fd` (closed here), or opens it when fd is -1.
bool ReadWholeFile(const std::string& hostPath, int fd, std::vector<std::uint8_t>* data) {
  if (fd < 0) fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  data->clear();
  std::uint8_t chunk[16384];
  ssize_t got = 0;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0) {
    data->insert(data->end(), chunk, chunk + got);
    if (data->size() > kMaxMidiFile) break;
  }
  ::close(fd);
  return got >= 0 && data->size() <= kMaxMidiFile;
}

std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// A variable-length quantity; false when it runs past the end or is longer than four bytes.
bool ReadVarLen(const std::uint8_t* data, std::size_t end, std::size_t* pos, std::uint32_t* value) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (*pos >= end) return false;
    std::uint8_t b = data[(*pos)++];
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      *value = v;
      return true;
    }
  }
  return false;
}

// Walks one track: its last tick and its tempo changes. A damaged track ends where it breaks.
void ScanTrack(const std::uint8_t* data, std::size_t pos, std::size_t end, MidiTiming* timing) {
  std::int64_t tick = 0;
  std::uint8_t running = 0;
  while (pos < end) {
    std::uint32_t delta = 0;
    if (!ReadVarLen(data, end, &pos, &delta)) break;
    tick += delta;
    if (pos >= end) break;
    std::uint8_t status = data[pos];
    if (status & 0x80) {
      ++pos;
    } else if (running) {
      status = running;  // running status: this byte is already data
    } else {
      break;
    }
    if (status == 0xFF) {
      if (pos >= end) break;
      const std::uint8_t type = data[pos++];
      std::uint32_t length = 0;
      if (!ReadVarLen(data, end, &pos, &length) || length > end - pos) break;
      if (type == 0x51 && length == 3) {
        const std::int64_t us =
            (std::int64_t{data[pos]} << 16) | (std::int64_t{data[pos + 1]} << 8) | data[pos + 2];
        if (us > 0) timing->tempos.push_back({tick, us});
      }
      pos += length;
      if (type == 0x2F) break;
    } else if (status == 0xF0 || status == 0xF7) {
      std::uint32_t length = 0;
      if (!ReadVarLen(data, end, &pos, &length) || length > end - pos) break;
      pos += length;
    } else if (status >= 0xF0) {
      break;  // no other system message belongs in a file
    } else {
      running = status;
      const std::size_t dataBytes = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 1 : 2;
      if (dataBytes > end - pos) break;
      pos += dataBytes;
    }
    timing->lastTick = std::max(timing->lastTick, tick);
  }
  timing->lastTick = std::max(timing->lastTick, tick);
}

const CadenzoSynthApi* LoadSynthModule() {
  return static_cast<const CadenzoSynthApi*>(
      LoadModule(CADENZO_SYNTH_MODULE_FILE, CADENZO_SYNTH_ENTRY, CADENZO_SYNTH_API_VERSION));
}

bool ProbeTiming(const std::vector<std::uint8_t>& data, MidiTiming* timing, StreamInfo* info) {
  if (!ParseMidiTiming(data.data(), data.size(), timing)) return false;
  info->rate = kMidiRate;
  info->channels = 2;
  info->durationMs = MidiTickToMs(*timing, timing->lastTick);
  info->format = FORMAT_MID;
  return true;
}

class MidiDecoder final : public Decoder {
 public:
  explicit MidiDecoder(const CadenzoSynthApi* api) : api_(api) {}
  ~MidiDecoder() override { api_->close(synth_); }
  MidiDecoder(const MidiDecoder&) = delete;
  MidiDecoder& operator=(const MidiDecoder&) = delete;

  bool Open(const std::vector<std::uint8_t>& data, const std::string& soundFont) {
    if (!ProbeTiming(data, &timing_, &info_)) return false;
    synth_ = api_->open(data.data(), data.size(), soundFont.c_str(), kMidiRate, kSynthGain);
    if (!synth_) return false;
    limitRelease_ = 1.0f - std::exp(-1.0f / (kLimitReleaseSeconds * kMidiRate));
    return true;
  }

  // The track ends at its last event, with a short tail for the notes' release: the synthesiser's
  // player would go on for seconds after it.
  int Read(std::int16_t* out, int maxFrames) override {
    const std::int64_t end = (info_.durationMs + kReleaseMs) * kMidiRate / 1000;
    if (maxFrames <= 0 || rendered_ >= end) return 0;
    const int frames = static_cast<int>(std::min<std::int64_t>(maxFrames, end - rendered_));
    rendering_.resize(static_cast<std::size_t>(frames) * 2);
    float* buffer = rendering_.data();
    const int rendered = api_->render(synth_, buffer, frames);
    if (rendered <= 0) return rendered;
    Limit(buffer, frames, out);
    rendered_ += frames;
    return frames;
  }

  bool Seek(std::int64_t ms) override {
    ms = std::clamp<std::int64_t>(ms, 0, info_.durationMs);
    const std::int64_t tick = std::min(MidiMsToTick(timing_, ms), timing_.lastTick);
    rendered_ = MidiTickToMs(timing_, tick) * kMidiRate / 1000;
    return api_->seek(synth_, static_cast<int>(tick)) == 0;
  }

 private:
  // The peak limiter: the envelope follows a peak at once and lets go slowly; the gain keeps the
  // envelope at the ceiling, so no sample passes it.
  void Limit(const float* in, int frames, std::int16_t* out) {
    for (int i = 0; i < frames; ++i) {
      const float peak = std::max(std::fabs(in[i * 2]), std::fabs(in[i * 2 + 1]));
      if (peak > envelope_)
        envelope_ = peak;
      else
        envelope_ += (peak - envelope_) * limitRelease_;
      const float gain = envelope_ > kLimitCeiling ? kLimitCeiling / envelope_ : 1.0f;
      for (int channel = 0; channel < 2; ++channel) {
        const float value = in[i * 2 + channel] * gain * 32767.0f;
        out[i * 2 + channel] = static_cast<std::int16_t>(std::clamp(value, -32767.0f, 32767.0f));
      }
    }
  }

  MidiTiming timing_;
  std::vector<float> rendering_;
  float envelope_ = 0.0f;
  float limitRelease_ = 0.0f;
  std::int64_t rendered_ = 0;  // frames since the start of the track
  const CadenzoSynthApi* api_;
  CadenzoSynth* synth_ = nullptr;
};

}  // namespace

bool ParseMidiTiming(const std::uint8_t* data, std::size_t size, MidiTiming* timing) {
  *timing = MidiTiming{};
  if (size < 14 || std::memcmp(data, "MThd", 4) != 0) return false;
  const std::uint32_t headerLength = Be32(data + 4);
  if (headerLength < 6 || headerLength > size - 8) return false;
  const int tracks = (data[10] << 8) | data[11];
  const auto division = static_cast<std::int16_t>((data[12] << 8) | data[13]);
  if (division == 0) return false;
  if (division < 0 && (-(division >> 8) <= 0 || (division & 0xFF) == 0)) return false;
  timing->division = division;
  std::size_t pos = 8 + headerLength;
  for (int seen = 0; seen < tracks && size - pos >= 8;) {
    const std::uint32_t length = Be32(data + pos + 4);
    const bool isTrack = std::memcmp(data + pos, "MTrk", 4) == 0;
    const std::size_t start = pos + 8;
    const std::size_t end = length > size - start ? size : start + length;
    if (isTrack) {
      ScanTrack(data, start, end, timing);
      ++seen;
    }
    pos = end;
  }
  std::stable_sort(
      timing->tempos.begin(), timing->tempos.end(),
      [](const MidiTiming::Tempo& a, const MidiTiming::Tempo& b) { return a.tick < b.tick; });
  return timing->lastTick <= kMaxMidiTick &&
         MidiTickToMs(*timing, timing->lastTick) <= kMaxMidiLengthMs;
}

std::int64_t MidiTickToMs(const MidiTiming& timing, std::int64_t tick) {
  if (tick <= 0 || timing.division == 0) return 0;
  if (timing.division < 0) {
    const WideInt fps = -(timing.division >> 8);  // 24, 25, 29 (29.97) or 30
    const WideInt perFrame = timing.division & 0xFF;
    return ClampToInt64(WideInt{tick} * 1000 / (fps * perFrame));
  }
  // Microseconds, segment by segment of constant tempo (120 bpm until the first change).
  WideInt micros = 0;
  std::int64_t at = 0;
  WideInt tempo = kDefaultMicrosPerQuarter;
  for (const MidiTiming::Tempo& t : timing.tempos) {
    if (t.tick >= tick) break;
    micros += (t.tick - at) * tempo / timing.division;
    at = t.tick;
    tempo = t.microsPerQuarter;
  }
  micros += (tick - at) * tempo / timing.division;
  return ClampToInt64(micros / 1000);
}

std::int64_t MidiMsToTick(const MidiTiming& timing, std::int64_t ms) {
  if (ms <= 0 || timing.division == 0) return 0;
  if (timing.division < 0) {
    const WideInt fps = -(timing.division >> 8);
    const WideInt perFrame = timing.division & 0xFF;
    return ClampToInt64(WideInt{ms} * fps * perFrame / 1000);
  }
  const WideInt target = WideInt{ms} * 1000;
  WideInt micros = 0;
  std::int64_t at = 0;
  WideInt tempo = kDefaultMicrosPerQuarter;
  for (const MidiTiming::Tempo& t : timing.tempos) {
    const WideInt segment = (t.tick - at) * tempo / timing.division;
    if (micros + segment >= target) break;
    micros += segment;
    at = t.tick;
    tempo = t.microsPerQuarter;
  }
  return ClampToInt64(at + (target - micros) * timing.division / tempo);
}

std::string SoundFontPath() {
  static const char* const kFonts[] = {"/usr/share/sounds/sf2/default-GM.sf2",
                                       "/usr/share/sounds/sf2/TimGM6mb.sf2",
                                       "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
  for (const char* font : kFonts)
    if (::access(font, R_OK) == 0) return font;
  return {};
}

std::unique_ptr<Decoder> OpenMidi(const std::string& hostPath, int fd) {
  const std::string font = SoundFontPath();
  std::vector<std::uint8_t> data;
  if (!ReadWholeFile(hostPath, fd, &data) || font.empty()) return nullptr;
  const CadenzoSynthApi* api = LoadSynthModule();
  if (!api) return nullptr;
  auto decoder = std::make_unique<MidiDecoder>(api);
  if (!decoder->Open(data, font)) return nullptr;
  return decoder;
}

bool ProbeMidi(const std::string& hostPath, StreamInfo* info, int fd) {
  std::vector<std::uint8_t> data;
  if (!ReadWholeFile(hostPath, fd, &data) || SoundFontPath().empty()) return false;
  MidiTiming timing;
  StreamInfo found;
  if (!ProbeTiming(data, &timing, &found)) return false;
  *info = found;
  return true;
}

bool SynthModuleLoaded() {
  return ModuleLoaded(CADENZO_SYNTH_MODULE_FILE);
}

}  // namespace fw::media
