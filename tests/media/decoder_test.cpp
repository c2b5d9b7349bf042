// The decoders themselves, decoding every sample: lengths, sound, seeking, MIDI timing, the
// FFmpeg module loaded only when needed, and the volume curve.
#include "platform/media/decoder.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/media/media_player.h"
#include "platform/media/modules.h"
#include "tests/media/media_fixture.h"

namespace {

using namespace std::chrono_literals;

using fw::media::Decoder;

struct Decoded {
  std::int64_t frames = 0;
  double rms = 0;
};

Decoded DecodeAll(Decoder& decoder, std::int64_t maxFrames = INT64_MAX) {
  const int channels = decoder.Info().channels;
  std::vector<std::int16_t> buffer(1024 * static_cast<std::size_t>(channels));
  Decoded d;
  double sum = 0;
  for (;;) {
    const int got = decoder.Read(buffer.data(), 1024);
    EXPECT_GE(got, 0) << "decoding error";
    if (got <= 0 || d.frames >= maxFrames) break;
    d.frames += got;
    for (int i = 0; i < got * channels; ++i) sum += double(buffer[i]) * buffer[i];
  }
  d.rms = d.frames ? std::sqrt(sum / double(d.frames * channels)) / 32768.0 : 0;
  return d;
}

struct DecodeCase {
  const char* name;
  std::int64_t durationMs;
  std::int64_t toleranceMs;
};

std::ostream& operator<<(std::ostream& out, const DecodeCase& c) {
  return out << c.name;
}

class DecodeTest : public MediaPhone, public ::testing::WithParamInterface<DecodeCase> {
 protected:
  void SetUp() override {
    MediaPhone::SetUp();
    WriteMedia("tone.wav", MakeWav(22050, 2, 1.75));
  }
};

// Opens a file with its exact length: where opening could only estimate it (an MP3 without a
// header that counts its frames), the scan the decoder thread would make runs here.
std::unique_ptr<fw::media::Decoder> OpenWithExactLength(const std::string& hostPath) {
  auto decoder = fw::media::OpenDecoder(hostPath);
  if (decoder && !decoder->Info().lengthExact) decoder->ExactLengthMs();
  return decoder;
}

TEST_P(DecodeTest, EverySampleDecodesToTheStatedLength) {
  const DecodeCase& c = GetParam();
  auto decoder = OpenWithExactLength(MediaHostPath(c.name));
  ASSERT_TRUE(decoder);
  const fw::media::StreamInfo info = decoder->Info();
  EXPECT_TRUE(info.lengthExact);
  EXPECT_NEAR(info.durationMs, c.durationMs, c.toleranceMs);
  const Decoded all = DecodeAll(*decoder);
  // What is decoded agrees with the length told beforehand, to within one MP3 frame.
  EXPECT_NEAR(all.frames * 1000 / info.rate, info.durationMs, 1152 * 1000 / info.rate + 1);
  EXPECT_GT(all.rms, 0.05) << "the test files hold tones, not silence";
  EXPECT_EQ(decoder->Read(std::vector<std::int16_t>(64).data(), 16), 0) << "stays at the end";
}

TEST_P(DecodeTest, SeekingLeavesTheRestOfTheTrack) {
  const DecodeCase& c = GetParam();
  auto decoder = OpenWithExactLength(MediaHostPath(c.name));
  ASSERT_TRUE(decoder);
  const fw::media::StreamInfo info = decoder->Info();
  DecodeAll(*decoder, info.rate / 4);  // a little way in first
  const std::int64_t target = info.durationMs / 2;
  ASSERT_TRUE(decoder->Seek(target));
  const Decoded rest = DecodeAll(*decoder);
  EXPECT_NEAR(rest.frames * 1000 / info.rate, info.durationMs - target, 60);
  ASSERT_TRUE(decoder->Seek(0));
  EXPECT_NEAR(DecodeAll(*decoder).frames * 1000 / info.rate, info.durationMs, 60);
}

// Opening reads the start of a file only: a header that counts the frames gives the exact length
// at once; without one the length is an estimate until a scan (on the decoder thread) finds it.
class LengthTest : public MediaPhone {};

TEST_F(LengthTest, OnlyAHeaderlessVariableBitrateFileNeedsAScan) {
  struct Case {
    const char* name;
    bool exactAtOpen;
    std::int64_t durationMs;
  } cases[] = {{"cbr.mp3", true, 3000}, {"vbr.mp3", true, 5000}, {"noxing.mp3", false, 4000}};
  for (const Case& c : cases) {
    auto decoder = fw::media::OpenDecoder(MediaHostPath(c.name));
    ASSERT_TRUE(decoder) << c.name;
    EXPECT_EQ(decoder->Info().lengthExact, c.exactAtOpen) << c.name;
    const std::int64_t scanned = decoder->ExactLengthMs();
    if (c.exactAtOpen) {
      EXPECT_EQ(scanned, -1) << c.name << ": nothing to scan";
      EXPECT_NEAR(decoder->Info().durationMs, c.durationMs, 30) << c.name;
    } else {
      EXPECT_NEAR(scanned, c.durationMs, 80) << c.name;
      EXPECT_GT(DecodeAll(*decoder).frames, 0) << c.name << ": decoding goes on after the scan";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DecodeTest,
                         ::testing::Values(DecodeCase{"cbr.mp3", 3000, 30},
                                           DecodeCase{"vbr.mp3", 5000, 30},
                                           DecodeCase{"noxing.mp3", 4000, 80},
                                           DecodeCase{"tone.m4a", 3500, 50},
                                           DecodeCase{"tone.wav", 1750, 2}));

TEST(DetectKind, FirstBytesWinOverTheName) {
  const std::string dir = ::testing::TempDir();
  struct Case {
    const char* file;
    std::string bytes;
    fw::media::DecoderKind kind;
  } cases[] = {
      {"a.mp3", "MThd\0\0\0\6", fw::media::DecoderKind::Midi},
      {"b.mp3", std::string("RIFF\0\0\0\0WAVEfmt ", 16), fw::media::DecoderKind::Ffmpeg},
      {"c.mp3",
       std::string("\0\0\0\x18"
                   "ftypM4A ",
                   12),
       fw::media::DecoderKind::Ffmpeg},
      {"d.wav", "ID3\4\0", fw::media::DecoderKind::Mp3},
      {"e.m4a", "\xFF\xFB\x90\x64", fw::media::DecoderKind::Mp3},
      {"f.mp3", "\xFF\xF1\x50\x80", fw::media::DecoderKind::Ffmpeg},  // AAC ADTS
      {"g.MID", "plain", fw::media::DecoderKind::Midi},
      {"h.Wav", "plain", fw::media::DecoderKind::Ffmpeg},
      {"i.txt", "plain", fw::media::DecoderKind::Mp3},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.file;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    EXPECT_EQ(fw::media::DetectKind(path), c.kind) << c.file;
    std::remove(path.c_str());
  }
}

TEST(MidiTiming, TempoChangesGiveTheLength) {
  // Eight quarters at 120 bpm (4 s), then three at 60 bpm (3 s).
  const std::string file = MakeMidi(480, 8, 3);
  fw::media::MidiTiming timing;
  ASSERT_TRUE(fw::media::ParseMidiTiming(reinterpret_cast<const std::uint8_t*>(file.data()),
                                         file.size(), &timing));
  EXPECT_EQ(timing.lastTick, 11 * 480);
  EXPECT_EQ(fw::media::MidiTickToMs(timing, timing.lastTick), 7000);
  EXPECT_EQ(fw::media::MidiTickToMs(timing, 8 * 480), 4000);
  for (std::int64_t ms : {0, 250, 3999, 4000, 5500, 7000})
    EXPECT_NEAR(fw::media::MidiTickToMs(timing, fw::media::MidiMsToTick(timing, ms)), ms, 1) << ms;
}

TEST(MidiTiming, DamagedFilesNeverReadPastTheirEnd) {
  const std::string file = MakeMidi(96, 16, 4);
  // Every cut of the file parses without reading past it (the sanitizer build checks) and never
  // claims more than the whole file holds.
  fw::media::MidiTiming whole;
  ASSERT_TRUE(fw::media::ParseMidiTiming(reinterpret_cast<const std::uint8_t*>(file.data()),
                                         file.size(), &whole));
  for (std::size_t cut = 0; cut < file.size(); ++cut) {
    std::vector<std::uint8_t> part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
    fw::media::MidiTiming timing;
    if (fw::media::ParseMidiTiming(part.data(), part.size(), &timing))
      EXPECT_LE(timing.lastTick, whole.lastTick) << cut;
    else
      EXPECT_LT(cut, 14u) << "only a cut header is refused";
  }
  // A header that claims more than there is, and a zero division.
  std::string liar = file;
  liar[5] = '\x7F';
  fw::media::MidiTiming timing;
  EXPECT_FALSE(fw::media::ParseMidiTiming(reinterpret_cast<const std::uint8_t*>(liar.data()),
                                          liar.size(), &timing));
  std::string zero = file;
  zero[12] = zero[13] = 0;
  EXPECT_FALSE(fw::media::ParseMidiTiming(reinterpret_cast<const std::uint8_t*>(zero.data()),
                                          zero.size(), &timing));
}

// A one-track file at the given division and tempo whose events are `events` text events, each
// `delta` ticks after the one before.
std::string MakeTimedMidi(int division, std::uint32_t microsPerQuarter, int events,
                          std::uint32_t delta) {
  std::string track;
  auto varlen = [&track](std::uint32_t v) {
    std::string bytes(1, static_cast<char>(v & 0x7F));
    while (v >>= 7) bytes.insert(bytes.begin(), static_cast<char>((v & 0x7F) | 0x80));
    track += bytes;
  };
  varlen(0);
  track += {'\xFF',
            '\x51',
            '\x03',
            static_cast<char>(microsPerQuarter >> 16),
            static_cast<char>(microsPerQuarter >> 8),
            static_cast<char>(microsPerQuarter)};
  for (int i = 0; i < events; ++i) {
    varlen(delta);
    track += {'\xFF', '\x01', '\x00'};
  }
  std::string out = "MThd";
  for (int byte : {0, 0, 0, 6, 0, 0, 0, 1, (division >> 8) & 0xFF, division & 0xFF})
    out += static_cast<char>(byte);
  out += "MTrk";
  const auto size = static_cast<std::uint32_t>(track.size());
  for (int shift : {24, 16, 8, 0}) out += static_cast<char>((size >> shift) & 0xFF);
  return out + track;
}

constexpr std::uint32_t kSlowestTempo = 0xFFFFFF;  // microseconds a quarter
constexpr std::uint32_t kLongestDelta = 0x0FFFFFFF;

struct AbsurdMidiCase {
  const char* name;
  int events;
  std::uint32_t delta;
  bool playable;
  std::int64_t lengthMs;  // when playable
};

std::ostream& operator<<(std::ostream& out, const AbsurdMidiCase& c) {
  return out << c.name;
}

class MidiTimingLimits : public ::testing::TestWithParam<AbsurdMidiCase> {};

TEST_P(MidiTimingLimits, AbsurdTimingIsABrokenFileAndNeverOverflows) {
  const AbsurdMidiCase& c = GetParam();
  const std::string file = MakeTimedMidi(1, kSlowestTempo, c.events, c.delta);
  fw::media::MidiTiming timing;
  const bool parsed = fw::media::ParseMidiTiming(reinterpret_cast<const std::uint8_t*>(file.data()),
                                                 file.size(), &timing);
  EXPECT_EQ(parsed, c.playable);
  if (parsed) {
    EXPECT_EQ(fw::media::MidiTickToMs(timing, timing.lastTick), c.lengthMs);
  }
  // Whatever was read, the conversions stay defined (the sanitizer build checks) and ordered.
  EXPECT_GE(fw::media::MidiTickToMs(timing, INT64_MAX), 0);
  EXPECT_GE(fw::media::MidiMsToTick(timing, INT64_MAX), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Crafted, MidiTimingLimits,
    ::testing::Values(
        // 1000 quarters of 16.78 s: four and a half hours, slow but real.
        AbsurdMidiCase{"HoursLongIsPlayable", 1, 1000, true, 16777215},
        // Beyond a day: refused.
        AbsurdMidiCase{"LongerThanADayIsBroken", 1, 6000, false, 0},
        // Maximal delta times: 2^40 ticks, whose microseconds overflow 64 bits.
        AbsurdMidiCase{"MaximalDeltasAreBroken", 4096, kLongestDelta, false, 0}),
    [](const ::testing::TestParamInfo<AbsurdMidiCase>& info) { return info.param.name; });

class MidiPlayTest : public MediaPhone {};

TEST_F(MidiPlayTest, PlaysWithASoundFontAndEndsAtOnceWithout) {
  WriteMedia("tune.mid", MakeMidi(480, 4, 1));  // 2 s + 1 s
  const int h = Play("tune.mid");
  if (fw::media::SoundFontPath().empty()) {
    EXPECT_EQ(TickOf(h, fw::PLAYER_EVENT_STARTED), -1);
    EXPECT_NE(TickOf(h, fw::PLAYER_EVENT_ENDED), -1);
    return;
  }
  EXPECT_EQ(DurationMs("0:\\Media\\tune.mid"), 3000);
  EXPECT_EQ(*fw::PlayerFormatAddress(), fw::media::FORMAT_MID);
  EXPECT_EQ(*fw::PlayerSampleRateAddress(), fw::media::RATE_44K);
  const std::uint64_t start = fw::CurrentTicks();
  Advance(TicksFor(3000));
  EXPECT_EQ(TickOf(h, fw::PLAYER_EVENT_ENDED),
            static_cast<std::int64_t>(start) + TicksFor(3000).count());

  auto decoder = fw::media::OpenDecoder(MediaHostPath("tune.mid"));
  ASSERT_TRUE(decoder);
  const Decoded all = DecodeAll(*decoder, 10 * 44100);
  EXPECT_GT(all.rms, 0.001) << "the synthesiser made sound";
  // The last note's release sounds a little beyond the last event.
  EXPECT_GE(all.frames * 1000 / 44100, 3000);
  EXPECT_LE(all.frames * 1000 / 44100, 3300);
}

// Whether a library is in the process shows in its memory map. Each check runs in a fresh
// process of its own, where nothing has loaded it yet.
bool LibraryMapped(const char* name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(name) != std::string::npos) return true;
  return false;
}

bool FfmpegMapped() {
  return LibraryMapped("libavcodec");
}

bool SynthMapped() {
  return LibraryMapped("libfluidsynth");
}

class ModuleTest : public MediaPhone {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MediaPhone::SetUp();
  }
  void TearDown() override {
    fw::media::SetModuleDirs({});
    MediaPhone::TearDown();
  }

  // The exit code of the check: 0 when MP3 leaves FFmpeg and the synthesiser out, M4A brings
  // FFmpeg in and MIDI the synthesiser.
  int LazyLoading() {
    if (FfmpegMapped() || SynthMapped()) return 1;
    const int h = Play("cbr.mp3");
    Advance(10s);
    if (TickOf(h, fw::PLAYER_EVENT_ENDED) == -1 || DurationMs("0:\\Media\\vbr.mp3") <= 0) return 2;
    if (FfmpegMapped() || fw::media::FfmpegModuleLoaded()) return 3;  // MP3 needs no FFmpeg
    if (DurationMs("0:\\Media\\tone.m4a") <= 0) return 4;
    if (!FfmpegMapped() || !fw::media::FfmpegModuleLoaded()) return 5;
    if (SynthMapped() || fw::media::SynthModuleLoaded()) return 6;  // nor any synthesiser
    if (fw::media::SoundFontPath().empty()) return 0;
    WriteMedia("tune.mid", MakeMidi(480, 4, 1));
    if (!fw::media::OpenDecoder(MediaHostPath("tune.mid"))) return 7;
    return SynthMapped() && fw::media::SynthModuleLoaded() ? 0 : 8;
  }

  // The exit code of the check: 0 when M4A ends at once without the module and MP3 still plays.
  int WithoutModule() {
    fw::media::SetModuleDirs({Root() + "/no-module-here"});
    const int h = Play("tone.m4a");
    if (TickOf(h, fw::PLAYER_EVENT_STARTED) != -1 || TickOf(h, fw::PLAYER_EVENT_ENDED) == -1)
      return 1;
    const int mp3 = Play("cbr.mp3");
    return TickOf(mp3, fw::PLAYER_EVENT_STARTED) != -1 ? 0 : 2;
  }
};

TEST_F(ModuleTest, LoadedOnlyForFilesThatNeedIt) {
  EXPECT_EXIT(std::exit(LazyLoading()), ::testing::ExitedWithCode(0), "");
}

TEST_F(ModuleTest, WithoutTheModuleSuchFilesEndAtOnce) {
  EXPECT_EXIT(std::exit(WithoutModule()), ::testing::ExitedWithCode(0), "");
}

TEST(VolumeGain, SilentAtZeroFullAtFifteenEvenStepsBetween) {
  EXPECT_EQ(fw::media::VolumeGain(0), 0.0f);
  EXPECT_EQ(fw::media::VolumeGain(15), 1.0f);
  EXPECT_EQ(fw::media::VolumeGain(-3), 0.0f);
  EXPECT_EQ(fw::media::VolumeGain(99), 1.0f);
  const double step = 20 * std::log10(fw::media::VolumeGain(2) / fw::media::VolumeGain(1));
  EXPECT_GT(step, 1.0);
  for (int v = 2; v <= 15; ++v)
    EXPECT_NEAR(20 * std::log10(fw::media::VolumeGain(v) / fw::media::VolumeGain(v - 1)), step,
                1e-3)
        << v;
}

}  // namespace
