// What is heard, through the capture sink on the virtual clock: files made here with the real
// encoders (sox, lame, ffmpeg) are played, the WAV the sink writes is read back and analysed with
// a small FFT and zero-crossing timing: pitch and spurs at every rate, gapless joins through the
// player's own sequencing, the MIDI level beside an MP3's, the fade where the user cuts, and a
// long header-less VBR MP3 whose start does not wait for a scan.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/host_api.h"
#include "platform/media/decoder.h"
#include "platform/media/media_player.h"
#include "player/entry.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/media/media_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCaptureRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// ---- Running the encoders ----------------------------------------------------------------------

bool HaveTool(const char* name) {
  const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Runs a command built from test-made paths (all in the test's own temporary folder).
void RunTool(const std::string& command) {
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// ---- Reading and analysing the capture ---------------------------------------------------------

struct Capture {
  std::vector<double> left;
  std::vector<double> right;
};

// The capture sink's WAV: 44-byte header, 16-bit stereo at 44.1 kHz.
Capture ReadCapture(const std::string& path) {
  Capture capture;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 44) return capture;
  for (std::size_t at = 44; at + 4 <= bytes.size(); at += 4) {
    auto sample = [&](std::size_t offset) {
      const auto low = static_cast<unsigned char>(bytes[offset]);
      const auto high = static_cast<unsigned char>(bytes[offset + 1]);
      return static_cast<std::int16_t>(low | (high << 8)) / 32768.0;
    };
    capture.left.push_back(sample(at));
    capture.right.push_back(sample(at + 2));
  }
  return capture;
}

// The frequency of a clean tone from the times of its upward zero crossings (each placed between
// its two samples), over the whole span given.
double ToneFrequency(const std::vector<double>& x, std::size_t from, std::size_t to) {
  double first = -1;
  double last = -1;
  long crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double at = static_cast<double>(i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return static_cast<double>(crossings - 1) * kCaptureRate / (last - first);
}

void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * kPi / static_cast<double>(length));
    for (std::size_t start = 0; start < n; start += length) {
      std::complex<double> turn = 1;
      for (std::size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> even = a[start + k];
        const std::complex<double> odd = a[start + k + length / 2] * turn;
        a[start + k] = even + odd;
        a[start + k + length / 2] = even - odd;
        turn *= step;
      }
    }
  }
}

// The strongest component away from the tone, in dB below it: a 65536-point FFT with a 7-term
// Blackman-Harris window (side lobes near -180 dB, so the window hides nothing at -90 dB).
double WorstSpurDb(const std::vector<double>& x, std::size_t from) {
  constexpr std::size_t kPoints = 65536;
  constexpr double kWindow[] = {0.27105140069342,  -0.43329793923448, 0.21812299954311,
                                -0.06592544638803, 0.01081174209837,  -0.00077658482522,
                                0.00001388721735};
  std::vector<std::complex<double>> spectrum(kPoints);
  for (std::size_t i = 0; i < kPoints; ++i) {
    double w = 0;
    for (int k = 0; k < 7; ++k) w += kWindow[k] * std::cos(2 * kPi * k * i / kPoints);
    spectrum[i] = x[from + i] * w;
  }
  Fft(spectrum);
  std::size_t peak = 1;
  for (std::size_t i = 1; i < kPoints / 2; ++i)
    if (std::abs(spectrum[i]) > std::abs(spectrum[peak])) peak = i;
  constexpr std::size_t kMainLobe = 16;  // bins each side taken by the tone itself
  double worst = 0;
  for (std::size_t i = 2; i < kPoints / 2; ++i) {
    if (i + kMainLobe >= peak && i <= peak + kMainLobe) continue;
    worst = std::max(worst, std::abs(spectrum[i]));
  }
  return 20 * std::log10(std::abs(spectrum[peak]) / std::max(worst, 1e-300));
}

double Rms(const std::vector<double>& x) {
  double sum = 0;
  for (double v : x) sum += v * v;
  return x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
}

double PeakOf(const std::vector<double>& x) {
  double peak = 0;
  for (double v : x) peak = std::max(peak, std::fabs(v));
  return peak;
}

double Db(double ratio) {
  return 20 * std::log10(std::max(ratio, 1e-12));
}

// First and one past the last sample above `threshold`.
std::pair<std::size_t, std::size_t> SoundSpan(const std::vector<double>& x, double threshold) {
  std::size_t first = x.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::fabs(x[i]) > threshold) {
      first = std::min(first, i);
      last = i + 1;
    }
  }
  return {first, last};
}

// The phase, in samples, of a tone of angular step `omega` over a span, taken as time zero at
// sample 0: two spans of one unbroken tone agree; a gap, a lost or a repeated sample between them
// moves it by as many samples.
double PhaseInSamples(const std::vector<double>& x, std::size_t from, std::size_t to,
                      double omega) {
  double inPhase = 0;
  double quadrature = 0;
  for (std::size_t i = from; i < to; ++i) {
    inPhase += x[i] * std::cos(omega * static_cast<double>(i));
    quadrature += x[i] * std::sin(omega * static_cast<double>(i));
  }
  return std::atan2(-quadrature, inPhase) / omega;
}

// The longest run of samples below `threshold` inside a span.
std::size_t LongestQuiet(const std::vector<double>& x, std::size_t from, std::size_t to,
                         double threshold) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (std::size_t i = from; i < to; ++i) {
    run = std::fabs(x[i]) < threshold ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// ---- The fixture
// ---------------------------------------------------------------------------------

class CaptureTest : public MediaPhone {
 protected:
  void SetUp() override {
    MediaPhone::SetUp();
    if (!HaveTool("sox") || !HaveTool("lame") || !HaveTool("ffmpeg"))
      GTEST_SKIP() << "needs sox, lame and ffmpeg (tools/deps.sh installs them)";
    capturePath_ = Root() + "/capture.wav";
    ASSERT_TRUE(fw::host::UseCaptureAudio(capturePath_));
  }
  void TearDown() override {
    fw::host::UseNullAudio();
    MediaPhone::TearDown();
  }

  // Ends the capture (the file is completed) and reads it.
  Capture Finish() {
    fw::host::UseNullAudio();
    return ReadCapture(capturePath_);
  }

  std::string Media(const std::string& name) { return MediaHostPath(name); }

  // A sine made by sox: `seconds` at `rate` with `channels`, amplitude 0.5.
  void MakeSine(const std::string& wavPath, int rate, int channels, double frequency,
                double seconds) {
    RunTool("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 " +
            Quoted(wavPath) + " synth " + std::to_string(seconds) + " sine " +
            std::to_string(frequency) + " vol 0.5");
  }

  std::string capturePath_;
};

// ---- Pitch and spurs at every rate
// ---------------------------------------------------------------

struct PitchCase {
  const char* name;
  int rate;
  int channels;
  const char* format;  // wav, mp3, m4a
  double minSpurDb;    // how far below the tone everything else must be
};

void PrintTo(const PitchCase& c, std::ostream* out) {
  *out << c.name;
}

class PitchTest : public CaptureTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PitchTest, AOneKilohertzToneKeepsItsPitchAndNothingElseIsHeard) {
  const PitchCase& c = GetParam();
  const std::string source = Root() + "/source.wav";
  MakeSine(source, c.rate, c.channels, 1000.0, 3.0);
  const std::string name = std::string("tone.") + c.format;
  const std::string format(c.format);
  if (format == "wav") {
    std::filesystem::copy_file(source, Media(name));
  } else if (format == "mp3") {
    RunTool("lame --quiet -b 256 " + Quoted(source) + " " + Quoted(Media(name)));
  } else {
    std::filesystem::remove(Media(name));
    RunTool("ffmpeg -loglevel error -y -i " + Quoted(source) + " -c:a aac -b:a 256k " +
            Quoted(Media(name)));
  }
  fw::PlayerSetVolume(0, 15);
  const int handle = Play(name);
  Advance(4s);
  ASSERT_NE(TickOf(handle, fw::PLAYER_EVENT_ENDED), -1);
  const Capture capture = Finish();
  ASSERT_GT(capture.left.size(), static_cast<std::size_t>(2.9 * kCaptureRate));

  const std::size_t from = kCaptureRate / 2;
  const std::size_t to = from + 2 * kCaptureRate;
  const double frequency = ToneFrequency(capture.left, from, to);
  const double errorPercent = std::fabs(frequency - 1000.0) / 1000.0 * 100;
  const double spurDb = WorstSpurDb(capture.left, from);
  std::printf("  %-16s %6d Hz %d ch %-3s -> %.4f Hz (error %.5f %%), spurs %.1f dB below\n", c.name,
              c.rate, c.channels, c.format, frequency, errorPercent, spurDb);
  EXPECT_LT(errorPercent, 0.001);
  EXPECT_GT(spurDb, c.minSpurDb);
  EXPECT_NEAR(Db(PeakOf(capture.right)), Db(0.5), 1.0) << "mono plays on both sides at its level";
}

INSTANTIATE_TEST_SUITE_P(Rates, PitchTest,
                         ::testing::Values(PitchCase{"wav48k", 48000, 2, "wav", 90},
                                           PitchCase{"wav22k", 22050, 1, "wav", 90},
                                           PitchCase{"wav44k", 44100, 2, "wav", 90},
                                           PitchCase{"wav32k", 32000, 1, "wav", 90},
                                           PitchCase{"mp3_48k", 48000, 2, "mp3", 80},
                                           PitchCase{"mp3_22k", 22050, 1, "mp3", 80},
                                           PitchCase{"m4a_48k", 48000, 2, "m4a", 70}),
                         [](const ::testing::TestParamInfo<PitchCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Gapless joins through the player's sequencing
// -----------------------------------------------

struct JoinCase {
  const char* name;
  const char* encode;  // the encoder's command line, with IN and OUT
  const char* extension;
};

void PrintTo(const JoinCase& c, std::ostream* out) {
  *out << c.name;
}

class GaplessTest : public CaptureTest, public ::testing::WithParamInterface<JoinCase> {};

std::string WithFiles(std::string command, const std::string& in, const std::string& out) {
  command.replace(command.find("IN"), 2, Quoted(in));
  command.replace(command.find("OUT"), 3, Quoted(out));
  return command;
}

// A 4-second sine cut in two at a sample that is no zero crossing, each half encoded on its own,
// both on a playlist that the player plays: the sine comes out whole, as long as it went in.
TEST_P(GaplessTest, ASineSplitIntoTwoTracksComesOutWhole) {
  const JoinCase& c = GetParam();
  constexpr int kSplitFrame = 88237;
  constexpr double kSeconds = 4.0;
  const std::string whole = Root() + "/whole.wav";
  MakeSine(whole, kCaptureRate, 2, 1000.0, kSeconds);
  RunTool("sox " + Quoted(whole) + " " + Quoted(Root() + "/first.wav") + " trim 0 " +
          std::to_string(kSplitFrame) + "s");
  RunTool("sox " + Quoted(whole) + " " + Quoted(Root() + "/second.wav") + " trim " +
          std::to_string(kSplitFrame) + "s");
  const std::string first = std::string("first.") + c.extension;
  const std::string second = std::string("second.") + c.extension;
  RunTool(WithFiles(c.encode, Root() + "/first.wav", Media(first)));
  RunTool(WithFiles(c.encode, Root() + "/second.wav", Media(second)));
  WriteMedia("list.m3u", "0:\\Media\\" + first + "\r\n0:\\Media\\" + second + "\r\n");

  FillDriveZero();
  StartPlayer("0:\\Media\\list.m3u");
  ASSERT_TRUE(PlayerRunning());
  player::Program().playback.SetPlayMode(player::PlayMode::PlayAll);
  player::Program().playback.SetVolume(14);
  Press(fw::KEY_0 + 5);
  Wait(std::chrono::duration<double>(kSeconds) + 1500ms);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped) << "both tracks played";
  const Capture capture = Finish();

  const double amplitude = PeakOf(capture.left);
  ASSERT_GT(amplitude, 0.01);
  const auto [start, end] = SoundSpan(capture.left, amplitude * 0.2);
  const double lengthMs = static_cast<double>(end - start) * 1000.0 / kCaptureRate;
  // Sample-exact: the tone's phase after the join is where it was before it. (Near the join
  // itself each lossy codec has its own error where its input was cut off, so the phase is taken
  // away from it.)
  const double omega = 2 * kPi * 1000.0 / kCaptureRate;
  const std::size_t join = start + kSplitFrame;
  const std::size_t margin = kCaptureRate / 20;
  const double before = PhaseInSamples(capture.left, start + margin, join - margin, omega);
  const double after = PhaseInSamples(capture.left, join + margin, end - margin, omega);
  const double period = kCaptureRate / 1000.0;
  double shift = std::fmod(after - before + 1.5 * period, period) - period / 2;
  const std::size_t quiet = LongestQuiet(capture.left, start, end, amplitude * 0.05);
  std::printf(
      "  %s: %.2f ms of sound (the sine: %.0f ms); the join moves the tone by %.3f "
      "samples; longest quiet run %zu samples\n",
      c.name, lengthMs, kSeconds * 1000, shift, quiet);
  EXPECT_NEAR(lengthMs, kSeconds * 1000, 1.0);
  EXPECT_LT(std::fabs(shift), 0.25) << "samples lost or added at the join";
  EXPECT_LT(quiet, static_cast<std::size_t>(kCaptureRate / 1000)) << "a gap inside the sound";
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, GaplessTest,
    ::testing::Values(JoinCase{"mp3_cbr", "lame --quiet -b 192 IN OUT", "mp3"},
                      JoinCase{"mp3_vbr", "lame --quiet -V 2 IN OUT", "mp3"},
                      // The muxer's default movie timescale (1 ms) would round the edit list,
                      // which tells where the sound ends, to a millisecond.
                      JoinCase{"m4a",
                               "ffmpeg -loglevel error -y -i IN -c:a aac -b:a 192k "
                               "-movie_timescale 44100 OUT",
                               "m4a"}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

// Across a change of rate the join may not be exact, but the pause is short.
TEST_F(CaptureTest, ARateChangeBetweenTracksLeavesAtMostFiftyMillisecondsOfSilence) {
  MakeSine(Media("a.wav"), 48000, 2, 1000.0, 1.0);
  MakeSine(Media("b.wav"), 22050, 1, 1000.0, 1.0);
  WriteMedia("list.m3u", "0:\\Media\\a.wav\r\n0:\\Media\\b.wav\r\n");
  FillDriveZero();
  StartPlayer("0:\\Media\\list.m3u");
  player::Program().playback.SetPlayMode(player::PlayMode::PlayAll);
  player::Program().playback.SetVolume(14);
  Press(fw::KEY_0 + 5);
  Wait(3s);
  const Capture capture = Finish();
  const double amplitude = PeakOf(capture.left);
  const auto [start, end] = SoundSpan(capture.left, amplitude * 0.1);
  const std::size_t longestQuiet = LongestQuiet(capture.left, start, end, amplitude * 0.1);
  const double silenceMs = static_cast<double>(longestQuiet) * 1000.0 / kCaptureRate;
  std::printf("  longest silence between the tracks: %.2f ms\n", silenceMs);
  EXPECT_LE(silenceMs, 50.0);
  EXPECT_NEAR(static_cast<double>(end - start) / kCaptureRate, 2.0, 0.06);
}

// ---- MIDI level
// -------------------------------------------------------------------------------------

struct MidiNote {
  int startMs;
  int lengthMs;
  int channel;
  int key;
  int velocity;
};

// A Standard MIDI File (format 0, 480 ticks a quarter at 120 bpm, so one tick is 1/960 s) of the
// notes, with a program for each channel that sounds.
std::string MidiFile(const std::vector<MidiNote>& notes, int program) {
  struct Event {
    long tick;
    std::string bytes;
  };
  std::vector<Event> events;
  for (int channel = 0; channel < 16; ++channel)
    if (channel != 9)
      events.push_back({0, {static_cast<char>(0xC0 | channel), static_cast<char>(program)}});
  for (const MidiNote& n : notes) {
    const long on = n.startMs * 960L / 1000;
    const long off = (n.startMs + n.lengthMs) * 960L / 1000;
    events.push_back({on,
                      {static_cast<char>(0x90 | n.channel), static_cast<char>(n.key),
                       static_cast<char>(n.velocity)}});
    events.push_back(
        {off,
         {static_cast<char>(0x80 | n.channel), static_cast<char>(n.key), static_cast<char>(0)}});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick < b.tick; });
  std::string track;
  auto varlen = [&track](std::uint32_t v) {
    std::string bytes(1, static_cast<char>(v & 0x7F));
    while (v >>= 7) bytes.insert(bytes.begin(), static_cast<char>((v & 0x7F) | 0x80));
    track += bytes;
  };
  long at = 0;
  for (const Event& e : events) {
    varlen(static_cast<std::uint32_t>(e.tick - at));
    at = e.tick;
    track += e.bytes;
  }
  varlen(0);
  track += {'\xFF', '\x2F', '\x00'};
  auto be = [](std::uint32_t v, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
  };
  return "MThd" + be(6, 4) + be(0, 2) + be(1, 2) + be(480, 2) + "MTrk" +
         be(static_cast<std::uint32_t>(track.size()), 4) + track;
}

class MidiLevelTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    if (IsSkipped()) return;
    if (fw::media::SoundFontPath().empty()) GTEST_SKIP() << "no General MIDI sound font";
  }
  // Plays one file alone at full volume into a capture of its own.
  Capture PlayAlone(const std::string& name, std::chrono::seconds time) {
    const std::string path = Root() + "/" + name + ".capture.wav";
    EXPECT_TRUE(fw::host::UseCaptureAudio(path));
    fw::PlayerSetVolume(0, 15);
    Play(name);
    Advance(time);
    fw::host::UseNullAudio();
    return ReadCapture(path);
  }
};

TEST_F(MidiLevelTest, MidiIsAsLoudAsAnMp3AndADenseFileNeverClips) {
  // Recorded music stands for the MP3s: plucked chords normalised to 1 dB below full scale.
  RunTool("sox -n -r 44100 -c 2 " + Quoted(Root() + "/music.wav") +
          " synth 4 pluck C3 pluck E3 pluck G3 pluck C4 norm -1");
  RunTool("lame --quiet -V 2 " + Quoted(Root() + "/music.wav") + " " + Quoted(Media("music.mp3")));
  // A piano piece: a chord and a melody at a moderate touch.
  std::vector<MidiNote> piece;
  for (int beat = 0; beat < 8; ++beat) {
    const int at = beat * 500;
    for (int key : {48, 52, 55}) piece.push_back({at, 480, 0, key + (beat % 2) * 5, 80});
    piece.push_back({at, 240, 0, 72 + (beat * 2) % 7, 90});
    piece.push_back({at + 250, 240, 0, 74 + (beat * 3) % 7, 90});
  }
  WriteMedia("piece.mid", MidiFile(piece, 0));
  // Dense: every melodic channel, eight keys each, full force, brass.
  std::vector<MidiNote> dense;
  for (int channel = 0; channel < 16; ++channel)
    if (channel != 9)
      for (int key = 0; key < 8; ++key) dense.push_back({0, 3000, channel, 40 + key * 5, 127});
  WriteMedia("dense.mid", MidiFile(dense, 61));

  const Capture music = PlayAlone("music.mp3", 5s);
  const Capture midi = PlayAlone("piece.mid", 5s);
  const Capture loud = PlayAlone("dense.mid", 4s);
  const double musicDb = Db(Rms(music.left));
  const double midiDb = Db(Rms(midi.left));
  const double densePeakDb = Db(PeakOf(loud.left));
  std::printf("  RMS: MP3 %.1f dBFS, MIDI %.1f dBFS; peak of the dense MIDI file %.2f dBFS\n",
              musicDb, midiDb, densePeakDb);
  EXPECT_NEAR(midiDb, musicDb, 8.0) << "MIDI at the level of the MP3s";
  EXPECT_LT(densePeakDb, -0.5) << "the limiter keeps below full scale";
  EXPECT_GT(densePeakDb, -6.0) << "and the dense file is loud";
}

// One piano note at a firm touch beside a tone at a moderate level (an RMS of -10.5 dBFS), both
// at the same volume: the note is heard at a comparable level, and does not clip.
TEST_F(MidiLevelTest, APianoNoteIsWithinTenDecibelsOfAToneAtTheSameVolume) {
  constexpr double kToneRmsDb = -10.5;
  const double amplitude = std::sqrt(2.0) * std::pow(10.0, kToneRmsDb / 20);
  RunTool("sox -n -r 44100 -c 2 " + Quoted(Root() + "/tone.wav") + " synth 3 sine 440 vol " +
          std::to_string(amplitude));
  RunTool("lame --quiet -b 192 " + Quoted(Root() + "/tone.wav") + " " + Quoted(Media("tone.mp3")));
  constexpr int kNoteMs = 2000;
  // A piano note is loudest as it is struck and fades while held; its level is that of its first
  // half second, as the ear takes it.
  constexpr int kNoteLevelMs = 500;
  WriteMedia("note.mid", MidiFile({{0, kNoteMs, 0, 60, 100}}, 0));

  const Capture tone = PlayAlone("tone.mp3", 4s);
  const Capture note = PlayAlone("note.mid", 4s);
  // Each from where its sound starts.
  auto heard = [](const std::vector<double>& x, std::size_t frames) {
    const std::size_t from = SoundSpan(x, 0.001).first;
    const std::size_t to = std::min(x.size(), from + frames);
    return std::vector<double>(x.begin() + static_cast<std::ptrdiff_t>(std::min(from, to)),
                               x.begin() + static_cast<std::ptrdiff_t>(to));
  };
  const double toneDb = Db(Rms(heard(tone.left, 3 * kCaptureRate)));
  const double noteDb = Db(Rms(heard(note.left, kNoteLevelMs * kCaptureRate / 1000)));
  const double notePeakDb = Db(PeakOf(note.left));
  std::printf("  RMS: tone %.1f dBFS, piano note %.1f dBFS (peak %.1f dBFS)\n", toneDb, noteDb,
              notePeakDb);
  EXPECT_NEAR(toneDb, kToneRmsDb, 0.5);
  EXPECT_GT(noteDb, toneDb - 10.0) << "the note is far quieter than the tone";
  EXPECT_LT(notePeakDb, -0.5) << "and it does not clip";
}

// ---- Cuts
// ------------------------------------------------------------------------------------------

struct CutCase {
  const char* name;
  void (*cut)(CaptureTest& test, int handle);
};

void PrintTo(const CutCase& c, std::ostream* out) {
  *out << c.name;
}

class CutTest : public CaptureTest, public ::testing::WithParamInterface<CutCase> {
 public:
  int PlayName(const std::string& name) { return Play(name); }
};

// The user's cut fades the sound out over 5 ms: from 90 % to 10 % of the level takes 3 to 6 ms,
// where a cut without a fade would fall in one sample.
TEST_P(CutTest, TheUsersCutFadesOut) {
  MakeSine(Media("long.wav"), kCaptureRate, 2, 1000.0, 5.0);
  RunTool("sox -n -r 44100 -c 2 -b 16 " + Quoted(Media("quiet.wav")) + " trim 0 2");
  fw::PlayerSetVolume(0, 15);
  const int handle = Play("long.wav");
  Advance(1s);
  GetParam().cut(*this, handle);
  Advance(1s);
  const Capture capture = Finish();
  ASSERT_GT(capture.left.size(), static_cast<std::size_t>(kCaptureRate / 2));

  // The envelope: the peak of each 1 ms (a whole period of the tone).
  constexpr std::size_t kPeriod = kCaptureRate / 1000;
  const double amplitude = 0.5;
  std::size_t lastLoud = 0;
  std::size_t firstQuiet = 0;
  for (std::size_t i = kPeriod; i + kPeriod < capture.left.size(); ++i) {
    double peak = 0;
    for (std::size_t k = 0; k < kPeriod; ++k) peak = std::max(peak, std::fabs(capture.left[i + k]));
    if (peak > 0.9 * amplitude) lastLoud = i + kPeriod;
    if (peak < 0.1 * amplitude && lastLoud != 0 && firstQuiet == 0) firstQuiet = i;
  }
  ASSERT_GT(firstQuiet, lastLoud) << "the sound stops";
  const double fadeMs = static_cast<double>(firstQuiet - lastLoud) * 1000.0 / kCaptureRate;
  std::printf("  %s: the level falls from 90 %% to 10 %% in %.2f ms\n", GetParam().name, fadeMs);
  EXPECT_GE(fadeMs, 2.5);
  EXPECT_LE(fadeMs, 6.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutTest,
    ::testing::Values(CutCase{"stop", [](CaptureTest&, int handle) { fw::PlayerStop(handle); }},
                      CutCase{"next_track",
                              [](CaptureTest& test, int) {
                                static_cast<CutTest&>(test).PlayName("quiet.wav");
                              }},
                      CutCase{"pause", [](CaptureTest&, int handle) { fw::PlayerPause(handle); }}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// ---- The level at a track's start
// ---------------------------------------------------------------

struct StartCase {
  const char* name;
  int volumeBefore;  // the volume of a track heard before, or -1 for none
  int volume;        // the volume the measured track starts at
};

void PrintTo(const StartCase& c, std::ostream* out) {
  *out << c.name;
}

class StartLevelTest : public CaptureTest, public ::testing::WithParamInterface<StartCase> {};

// The first 20 ms of a track are at the volume set, not louder and gliding down to it (nor
// quieter and gliding up), whatever was heard before.
TEST_P(StartLevelTest, ATrackStartsAtTheVolumeSet) {
  const StartCase& c = GetParam();
  MakeSine(Media("tone.wav"), kCaptureRate, 2, 1000.0, 1.0);
  if (c.volumeBefore >= 0) {
    fw::PlayerSetVolume(0, c.volumeBefore);
    const int before = Play("tone.wav");
    Advance(250ms);
    fw::PlayerStop(before);
    Advance(250ms);
  }
  fw::PlayerSetVolume(0, c.volume);
  Play("tone.wav");
  Advance(500ms);
  const Capture capture = Finish();
  // The track measured starts after the silence that follows the fade-out of the one before.
  constexpr std::size_t kSilenceAfterCut = 100;
  std::size_t from = 0;
  if (c.volumeBefore >= 0) {
    std::size_t quiet = 0;
    while (from < capture.left.size() && quiet < kSilenceAfterCut)
      quiet = capture.left[from++] == 0.0 ? quiet + 1 : 0;
  }
  while (from < capture.left.size() && capture.left[from] == 0.0) ++from;
  constexpr std::size_t kFirst = kCaptureRate / 50;  // 20 ms
  ASSERT_GT(capture.left.size(), from + 10 * kFirst);
  const std::vector<double> first(
      capture.left.begin() + static_cast<std::ptrdiff_t>(from),
      capture.left.begin() + static_cast<std::ptrdiff_t>(from + kFirst));
  const std::vector<double> later(
      capture.left.begin() + static_cast<std::ptrdiff_t>(from + 5 * kFirst),
      capture.left.begin() + static_cast<std::ptrdiff_t>(from + 10 * kFirst));
  const double expected = 0.5 * fw::media::VolumeGain(c.volume);
  std::printf("  %s: peak of the first 20 ms %.4f, later %.4f, set %.4f\n", c.name, PeakOf(first),
              PeakOf(later), expected);
  EXPECT_NEAR(Db(PeakOf(first)), Db(expected), 0.5);
  EXPECT_NEAR(Db(PeakOf(later)), Db(expected), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Starts, StartLevelTest,
                         ::testing::Values(StartCase{"first_track_at_volume_6", -1, 6},
                                           StartCase{"first_track_at_volume_12", -1, 12},
                                           StartCase{"after_a_louder_track", 15, 6},
                                           StartCase{"after_a_quieter_track", 3, 13}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- A long header-less VBR MP3
// ---------------------------------------------------------------------

// Twenty minutes of VBR MP3 without a Xing header: only a scan of every frame tells its length.
// Starting it reads the start of the file only (a small part of what the scan costs); the scan
// runs on the decoder thread afterwards and the length is told once known.
TEST_F(CaptureTest, ALongHeaderlessVbrMp3StartsBeforeItsLengthIsScanned) {
  constexpr int kCopies = 40;
  constexpr double kPieceSeconds = 30.0;
  RunTool("sox -n -r 44100 -c 2 " + Quoted(Root() + "/piece.wav") + " synth " +
          std::to_string(kPieceSeconds) + " pinknoise tremolo 0.3 80 vol 0.5");
  RunTool("lame --quiet -V 4 -t " + Quoted(Root() + "/piece.wav") + " " +
          Quoted(Root() + "/piece.mp3"));
  {
    std::ifstream piece(Root() + "/piece.mp3", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(piece)),
                            std::istreambuf_iterator<char>());
    std::ofstream out(Media("long.mp3"), std::ios::binary);
    for (int i = 0; i < kCopies; ++i) out << bytes;
  }
  using Clock = std::chrono::steady_clock;
  auto scanned = fw::media::OpenDecoder(Media("long.mp3"));
  ASSERT_TRUE(scanned);
  EXPECT_FALSE(scanned->Info().lengthExact);
  const auto scanStart = Clock::now();
  const double expectedMs = static_cast<double>(scanned->ExactLengthMs());
  const auto scanTime = Clock::now() - scanStart;
  // Each copy brings its encoder's delay and padding along: a little over 20 minutes.
  EXPECT_NEAR(expectedMs, kCopies * kPieceSeconds * 1000, kCopies * 60.0);
  scanned.reset();

  const auto playStart = Clock::now();
  const int handle = Play("long.mp3");
  const auto playTime = Clock::now() - playStart;
  std::printf("  starting took %.2f ms, a full scan %.2f ms\n",
              std::chrono::duration<double, std::milli>(playTime).count(),
              std::chrono::duration<double, std::milli>(scanTime).count());
  // The scan's length reaches the media player only through the loop, which has not run since
  // the start: a start that scanned would already give the exact length. (Not a comparison of
  // times, which a busy machine upsets.)
  EXPECT_GT(std::abs(DurationMs("0:\\Media\\long.mp3") - expectedMs), 1)
      << "the start waited for a scan";

  // The decoder thread fills its buffer, then scans; the length arrives on the loop.
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (std::abs(DurationMs("0:\\Media\\long.mp3") - expectedMs) > 1 && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RunUntilIdle();
  }
  EXPECT_NEAR(DurationMs("0:\\Media\\long.mp3"), expectedMs, 1);
  Advance(1s);
  EXPECT_NE(TickOf(handle, fw::PLAYER_EVENT_STARTED), -1);
  EXPECT_NE(TickOf(handle, fw::PLAYER_EVENT_LENGTH_KNOWN), -1) << "the exact length was not told";
  EXPECT_EQ(TickOf(handle, fw::PLAYER_EVENT_ENDED), -1);
}

// The player shows a header-less VBR file's estimated length at first, and its exact length as
// soon as the scan tells it. The file starts with silence, whose frames have the lowest bitrate,
// so the estimate from the first frame is several times too long.
TEST_F(CaptureTest, ThePlayerShowsTheExactLengthOnceTheScanTellsIt) {
  RunTool("sox -n -r 44100 -c 2 " + Quoted(Root() + "/quiet.wav") + " trim 0 3");
  RunTool("sox -n -r 44100 -c 2 " + Quoted(Root() + "/noise.wav") + " synth 20 pinknoise vol 0.5");
  RunTool("sox " + Quoted(Root() + "/quiet.wav") + " " + Quoted(Root() + "/noise.wav") + " " +
          Quoted(Root() + "/piece.wav"));
  RunTool("lame --quiet -V 2 -t " + Quoted(Root() + "/piece.wav") + " " +
          Quoted(Media("quiet-start.mp3")));
  auto scanned = fw::media::OpenDecoder(Media("quiet-start.mp3"));
  ASSERT_TRUE(scanned);
  ASSERT_FALSE(scanned->Info().lengthExact);
  const std::int64_t estimateMs = scanned->Info().durationMs;
  const int exactSeconds = static_cast<int>(scanned->ExactLengthMs() / 1000);
  scanned.reset();
  ASSERT_EQ(exactSeconds, 23);
  ASSERT_GT(estimateMs / 1000, 2 * exactSeconds) << "the estimate comes from the quiet first frame";

  WriteFile("0:\\Media\\list.m3u", "0:\\Media\\quiet-start.mp3\r\n");
  FillDriveZero();
  StartPlayer("0:\\Media\\list.m3u");
  ASSERT_TRUE(PlayerRunning());
  Press(fw::KEY_0 + 5);
  ASSERT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);

  // The scan may have ended already: the player shows the estimate at most until then.
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (player::PlaybackNow().length != exactSeconds && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RunUntilIdle();
  }
  EXPECT_EQ(player::PlaybackNow().length, exactSeconds);
  EXPECT_EQ(player::Snapshot().length, exactSeconds) << "what the remote and the bus are told";
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
}

}  // namespace
