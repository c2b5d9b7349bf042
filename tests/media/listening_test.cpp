// What the loudness settings do to what is heard, through the capture sink on the virtual clock:
// files made with the real encoders and tagged by ffmpeg, opusenc or TagLib are played at the
// player's full volume with loudness off and on, and the captures' levels compared.
#include <ebur128.h>
#include <taglib/apetag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "platform/media/decoder.h"
#include "platform/media/media_player.h"
#include "platform/tracks/loudness.h"
#include "player/entry.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/media/media_fixture.h"
#include "tests/support/case_names.h"

namespace {

using namespace std::chrono_literals;

using casenames::PrintTo;

// Every capture is treated as having this rate when seconds become interleaved sample indices and
// when metering; it matches the rate sox makes tones at.
constexpr int kCaptureRate = 44100;
// Each capture is made at this volume, so levels from separate captures compare directly.
constexpr int kFullVolume = fw::CONTROL_VOLUME_MAX;
// PlayCaptured waits one second past this length so a non-repeating track has ended before the
// stop key.
constexpr double kToneSeconds = 2.0;

// The shell's `command -v` exits with 0 only when the tool is found; SetUp uses this to skip
// rather than fail.
bool HaveTool(const char* name) {
  const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Runs a command built from test-made paths (all in the test's own temporary folder).
void RunTool(const std::string& command) {
  // Output is discarded; a nonzero exit status fails with the whole command in the message.
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// Single quotes keep the shell from splitting a path at spaces.
std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// The capture sink's WAV (44-byte header, 16-bit stereo) as interleaved samples.
std::vector<std::int16_t> ReadCapture(const std::string& path) {
  // A missing or empty file yields no samples.
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples;
  // Each sample is read little-endian, low byte first: bytes 0x34 0x12 give 0x1234. The unsigned
  // char casts keep the low byte from sign-extending, and a trailing odd byte is dropped.
  for (std::size_t at = 44; at + 2 <= bytes.size(); at += 2) {
    samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                                (static_cast<unsigned char>(bytes[at + 1]) << 8)));
  }
  return samples;
}

// The left channel's level (RMS) over the sound's middle, away from its fades, in dB of full
// scale; and its peak.
struct Level {
  // -200 is left when the sound is too short to measure, which fails any check that the tone was
  // heard. The peak is a fraction of full scale.
  double rmsDb = -200;
  double peak = 0;
};
Level LevelOf(const std::vector<std::int16_t>& samples) {
  std::size_t first = samples.size();
  std::size_t last = 0;
  // Stepping by 2 reads only the left channel; 16 is the bound below which a sample counts as
  // silence. With no sound, first stays at the size and the level stays at its defaults.
  for (std::size_t i = 0; i < samples.size(); i += 2) {
    if (std::abs(samples[i]) > 16) {
      first = std::min(first, i);
      last = i;
    }
  }
  Level level;
  // A quarter second of stereo frames: 44100 / 4 * 2 = 22050 indices, cut from each end.
  const std::size_t margin = kCaptureRate / 4 * 2;
  // At least one second of sound is required (4 * 22050 indices), so a 2 s tone yields its middle
  // 1.5 s.
  if (first >= last || last - first < 4 * margin) return level;
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t i = first + margin; i < last - margin; i += 2) {
    const double x = samples[i] / 32768.0;
    sum += x * x;
    level.peak = std::max(level.peak, std::fabs(x));
    ++count;
  }
  // Mean square in dB; a sine of amplitude 0.25 has mean square 0.03125, about -15.05 dBFS. The
  // check above keeps count above zero.
  level.rmsDb = 10 * std::log10(sum / static_cast<double>(count));
  return level;
}

// The integrated loudness of a capture, by the same standard the player measures with.
double LoudnessOf(const std::vector<std::int16_t>& samples) {
  // Two channels at the capture rate, integrated loudness only; frames are samples / 2.
  ebur128_state* meter = ebur128_init(2, kCaptureRate, EBUR128_MODE_I);
  ebur128_add_frames_short(meter, samples.data(), samples.size() / 2);
  double lufs = 0;
  ebur128_loudness_global(meter, &lufs);
  ebur128_destroy(&meter);
  return lufs;
}

// The first two write tags through the encoder's command line; the TagLib ones edit the file after
// encoding.
enum class Tagger { FfmpegMetadata, Opusenc, TagLibMp4Freeform, TagLibApe };

struct TagCase {
  const char* name;
  const char* extension;
  Tagger tagger;
  const char* encode;  // IN, OUT and TAGS replaced
};

class LoudnessCapture : public MediaPhone {
 protected:
  // Skips the test when any of the three tools is missing.
  void SetUp() override {
    MediaPhone::SetUp();
    if (!HaveTool("sox") || !HaveTool("ffmpeg") || !HaveTool("opusenc"))
      GTEST_SKIP() << "needs sox, ffmpeg and opusenc (tools/deps.sh installs them)";
    FillDriveZero();
  }
  // Returns the host to null audio even when a test stopped before its own switch back.
  void TearDown() override {
    fw::host::UseNullAudio();
    MediaPhone::TearDown();
  }

  // A 1 kHz sine of `amplitude` made by sox, as a WAV in the test's folder.
  std::string Sine(double amplitude, double seconds = kToneSeconds) {
    // Each tone gets a fresh numbered name, so tones made in one test, like the quiet and loud
    // parts joined later, do not overwrite each other.
    const std::string wav = Root() + "/sine" + std::to_string(++made_) + ".wav";
    // sox synthesises from no input (-n) a 1000 Hz sine at 44100 Hz, two channels, 16 bits, scaled
    // by `vol`.
    RunTool("sox -n -r 44100 -c 2 -b 16 " + Quoted(wav) + " synth " + std::to_string(seconds) +
            " sine 1000 vol " + std::to_string(amplitude));
    return wav;
  }

  // Encodes `wav` into "0:\Media\NAME" with the tags given as KEY=VALUE pairs.
  void Encode(const TagCase& c, const std::string& wav, const std::string& name,
              const std::vector<std::pair<std::string, std::string>>& tags) {
    const std::string out = MediaHostPath(name);
    std::string tagArguments;
    // Each pair becomes " --comment 'K=V'" for opusenc or " -metadata 'K=V'" for ffmpeg.
    for (const auto& [key, value] : tags) {
      tagArguments +=
          (c.tagger == Tagger::Opusenc ? " --comment " : " -metadata ") + Quoted(key + "=" + value);
    }
    std::string command = c.encode;
    // Replaces only the first occurrence, so each encode string must contain every marker.
    auto put = [&](const std::string& marker, const std::string& text) {
      command.replace(command.find(marker), marker.size(), text);
    };
    put("IN", Quoted(wav));
    put("OUT", Quoted(out));
    const bool tagsByTool = c.tagger == Tagger::FfmpegMetadata || c.tagger == Tagger::Opusenc;
    // For TagLib taggers the marker is emptied and the tags are written after encoding.
    put("TAGS", tagsByTool ? tagArguments : "");
    RunTool(command);
    if (c.tagger == Tagger::TagLibMp4Freeform) {
      TagLib::MP4::File file(out.c_str());
      for (const auto& [key, value] : tags) {
        // Taggers write these atoms' names in small letters.
        std::string name = key;
        // REPLAYGAIN_TRACK_GAIN, for instance, is stored as the freeform atom
        // ----:com.apple.iTunes:replaygain_track_gain.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        file.tag()->setItem("----:com.apple.iTunes:" + name,
                            TagLib::StringList(TagLib::String(value)));
      }
      ASSERT_TRUE(file.save());
    }
    if (c.tagger == Tagger::TagLibApe) {
      TagLib::MPEG::File file(out.c_str());
      // APETag(true) creates the APE tag when absent; saving with StripNone leaves any other tags
      // in place.
      for (const auto& [key, value] : tags) file.APETag(true)->addValue(key, value);
      ASSERT_TRUE(file.save(TagLib::MPEG::File::APE, TagLib::File::StripNone));
    }
  }

  void Set(const std::string& key, const std::string& value) {
    // The command must answer exactly "ok".
    ASSERT_EQ(player::ListeningCommand("set " + key + " " + value), "ok");
  }

  // Plays the playlist's `line` in `mode` to its end (or a while, when it repeats) into a capture
  // of its own, at the player's full volume.
  std::vector<std::int16_t> PlayCaptured(int line, int mode) {
    const std::string capture = Root() + "/capture" + std::to_string(++captures_) + ".wav";
    EXPECT_TRUE(fw::host::UseCaptureAudio(capture));
    // Mode 3 is the one this helper treats as repeating and stops early.
    player::Program().playback.SetPlayMode(static_cast<player::PlayMode>(mode));
    // Full volume each time, so every capture of a test is scaled alike.
    player::StepVolumeTo(kFullVolume, player::ActionSource::Remote);
    player::Program().playlists.SetCursor(player::Program().playlists.Current(), line);
    Press(fw::ENTER_BUTTON);  // the line under the cursor, as the player's key
    if (mode != 3) {
      // Waits on the test's clock, not real time.
      Wait(std::chrono::duration<double>(kToneSeconds) + 1s);
    } else {
      // Repeat one plays on: the capture stops inside the first time.
      Wait(std::chrono::duration<double>(kToneSeconds) - 500ms);
    }
    Press(fw::KEY_0);  // stop
    // The sink is switched away before its file is read back.
    fw::host::UseNullAudio();
    return ReadCapture(capture);
  }

  void StartWithPlaylist(const std::vector<std::string>& names) {
    std::string list;
    // An M3U of phone paths, one per CRLF line, in the order given.
    for (const std::string& name : names) list += "0:\\Media\\" + name + "\r\n";
    WriteMedia("list.m3u", list);
    StartPlayer("0:\\Media\\list.m3u");
    ASSERT_TRUE(PlayerRunning());
  }

  int made_ = 0;
  int captures_ = 0;
};

// ---- A tagged gain is heard exactly, from every kind of tag

class TaggedGain : public LoudnessCapture, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TaggedGain, AFileTaggedMinusSixDecibelsPlaysSixDecibelsLower) {
  const TagCase& c = GetParam();
  const std::string name = std::string("tagged.") + c.extension;
  // R128 gains are in 1/256 dB: -2816 / 256 = -11 dB; the 5 dB between -23 and -18 LUFS makes it
  // -6 dB.
  if (c.tagger == Tagger::Opusenc) {
    // -11 dB towards -23 LUFS is -6 dB towards ReplayGain's -18.
    Encode(c, Sine(0.25), name, {{"R128_TRACK_GAIN", "-2816"}});
  } else {
    // The 0.25 peak matches the tone, so clip protection does not limit the -6 dB.
    Encode(c, Sine(0.25), name,
           {{"REPLAYGAIN_TRACK_GAIN", "-6.00 dB"}, {"REPLAYGAIN_TRACK_PEAK", "0.25"}});
  }
  StartWithPlaylist({name});
  Set("loudness", "off");
  // Loudness off gives the baseline against which the gain is measured.
  const Level off = LevelOf(PlayCaptured(1, 0));
  EXPECT_EQ(player::ListeningNow().gainSource, "none");
  Set("loudness", "track");
  const Level on = LevelOf(PlayCaptured(1, 0));
  EXPECT_EQ(player::ListeningNow().gainSource, "track");
  EXPECT_NEAR(player::ListeningNow().gainDb, -6.0, 1e-9);
  std::printf("  %s: %.3f dB with the gain against %.3f dB without\n", c.name, on.rmsDb, off.rmsDb);
  // A 0.25 tone is about -15 dBFS before volume, so below -30 dB nothing was heard.
  ASSERT_GT(off.rmsDb, -30.0) << "the tone was heard";
  // -6 dB is an amplitude ratio of about 0.501; 0.05 dB allows little error.
  EXPECT_NEAR(on.rmsDb - off.rmsDb, -6.0, 0.05);
}

// Six tag kinds; for ApeInMp3 ffmpeg writes no ID3v2 tag, so only the APE tag carries the gain.
INSTANTIATE_TEST_SUITE_P(
    Tags, TaggedGain,
    ::testing::Values(
        TagCase{"Id3v2Txxx", "mp3", Tagger::FfmpegMetadata,
                "ffmpeg -loglevel error -y -i IN -c:a libmp3lame -b:a 192k TAGS OUT"},
        TagCase{"VorbisCommentInFlac", "flac", Tagger::FfmpegMetadata,
                "ffmpeg -loglevel error -y -i IN TAGS OUT"},
        TagCase{"VorbisCommentInOgg", "ogg", Tagger::FfmpegMetadata,
                "ffmpeg -loglevel error -y -i IN -c:a libvorbis -q:a 6 TAGS OUT"},
        TagCase{"OpusR128", "opus", Tagger::Opusenc, "opusenc --quiet --bitrate 160 TAGS IN OUT"},
        TagCase{"Mp4Freeform", "m4a", Tagger::TagLibMp4Freeform,
                "ffmpeg -loglevel error -y -i IN -c:a aac -b:a 192k TAGS OUT"},
        TagCase{"ApeInMp3", "mp3", Tagger::TagLibApe,
                "ffmpeg -loglevel error -y -i IN -c:a libmp3lame -b:a 192k TAGS -write_id3v2 0 "
                "OUT"}),
    CaseName{});

// ---- Album or track gain by the play mode

TEST_F(LoudnessCapture, AutoTakesTheAlbumGainInOrderAndTheTrackGainAtRandom) {
  const TagCase flac{"flac", "flac", Tagger::FfmpegMetadata,
                     "ffmpeg -loglevel error -y -i IN TAGS OUT"};
  const std::string wav = Sine(0.25);
  // Both files share one tone and one pair of gains, so each mode's level shows which gain was
  // taken.
  for (const char* name : {"a.flac", "b.flac"}) {
    Encode(flac, wav, name,
           {{"REPLAYGAIN_TRACK_GAIN", "-3.00 dB"}, {"REPLAYGAIN_ALBUM_GAIN", "-9.00 dB"}});
  }
  StartWithPlaylist({"a.flac", "b.flac"});
  Set("loudness", "off");
  const Level off = LevelOf(PlayCaptured(2, 1));
  Set("loudness", "auto");
  struct ModeCase {
    int mode;
    const char* source;
    double gainDb;
  };
  // Under auto, modes 0 and 1 are expected to take the album gain of -9 dB, modes 2 and 3 the
  // track gain of -3 dB.
  for (const ModeCase& m : {ModeCase{0, "album", -9.0}, ModeCase{1, "album", -9.0},
                            ModeCase{2, "track", -3.0}, ModeCase{3, "track", -3.0}}) {
    const Level level = LevelOf(PlayCaptured(2, m.mode));
    EXPECT_EQ(player::ListeningNow().gainSource, m.source) << "mode " << m.mode;
    EXPECT_NEAR(level.rmsDb - off.rmsDb, m.gainDb, 0.05) << "mode " << m.mode;
  }
}

// ---- Clip protection

TEST_F(LoudnessCapture, ClipProtectionLowersAGainThatWouldLiftThePeakAboveFullScale) {
  const TagCase flac{"flac", "flac", Tagger::FfmpegMetadata,
                     "ffmpeg -loglevel error -y -i IN TAGS OUT"};
  // +10 dB would lift the 0.5 peak to about 1.58, above full scale.
  Encode(flac, Sine(0.5), "loud.flac",
         {{"REPLAYGAIN_TRACK_GAIN", "+10.00 dB"}, {"REPLAYGAIN_TRACK_PEAK", "0.5"}});
  StartWithPlaylist({"loud.flac"});
  Set("loudness", "off");
  const Level off = LevelOf(PlayCaptured(1, 0));
  Set("loudness", "track");
  const Level protectedLevel = LevelOf(PlayCaptured(1, 0));
  // The gain is held to what brings the tagged 0.5 peak to 1.0: 20 * log10(1 / 0.5), about 6.02 dB
  // instead of 10.
  EXPECT_NEAR(protectedLevel.rmsDb - off.rmsDb, 20 * std::log10(2.0), 0.05);
  EXPECT_LT(protectedLevel.peak, 1.0) << "no sample at full scale";
  Set("clip_protect", "0");
  const Level clipped = LevelOf(PlayCaptured(1, 0));
  EXPECT_NEAR(player::ListeningNow().gainDb, 10.0, 1e-9);
  // 32767 / 32768 is the largest value a 16-bit sample can reach.
  EXPECT_GE(clipped.peak, 32767.0 / 32768.0) << "without protection the gain clips";
}

// ---- A lying tag is not applied

TEST_F(LoudnessCapture, AGainOfEightyDecibelsIsIgnoredAndTheFileMeasuredInstead) {
  const TagCase mp3{"mp3", "mp3", Tagger::FfmpegMetadata,
                    "ffmpeg -loglevel error -y -i IN -c:a libmp3lame -b:a 192k TAGS OUT"};
  // The tagged peak of 0 gives clip protection nothing to go by.
  Encode(mp3, Sine(0.25), "liar.mp3",
         {{"REPLAYGAIN_TRACK_GAIN", "+80 dB"}, {"REPLAYGAIN_TRACK_PEAK", "0"}});
  StartWithPlaylist({"liar.mp3"});
  Set("loudness", "track");
  PlayCaptured(1, 0);
  // After one play the gain is none: the tag is not taken, and a measurement is not yet ready.
  EXPECT_EQ(player::ListeningNow().gainSource, "none");
  EXPECT_EQ(player::ListeningNow().gainDb, 0.0);
}

// ---- An untagged file is measured

TEST_F(LoudnessCapture, AnUntaggedLoudFileIsMeasuredAndThenPlaysAtTheReferenceLoudness) {
  const TagCase flac{"flac", "flac", Tagger::FfmpegMetadata,
                     "ffmpeg -loglevel error -y -i IN TAGS OUT"};
  // An empty tag list empties the TAGS marker, so the file carries no gain.
  Encode(flac, Sine(0.9, 4.0), "untagged.flac", {});
  StartWithPlaylist({"untagged.flac"});
  Set("loudness", "auto");
  // The first start finds nothing to go by and asks for a measurement.
  const std::vector<std::int16_t> first = PlayCaptured(1, 0);
  EXPECT_EQ(player::ListeningNow().gainSource, "none");
  // The second start uses the measurement asked for by the first.
  const std::vector<std::int16_t> second = PlayCaptured(1, 0);
  EXPECT_EQ(player::ListeningNow().gainSource, "measured");
  // At the player's full volume the reference loudness is the volume's step below -18 LUFS.
  const double volumeDb = 20 * std::log10(fw::media::VolumeGain(kFullVolume));
  std::printf("  unlevelled %.2f LUFS, levelled %.2f LUFS (volume %.2f dB)\n", LoudnessOf(first),
              LoudnessOf(second), volumeDb);
  // A 0.9 sine measured with no gain must be well above -10 LUFS.
  EXPECT_GT(LoudnessOf(first), -10.0) << "a loud file";
  EXPECT_NEAR(LoudnessOf(second), -18.0 + volumeDb, 0.5);
}

TEST_F(LoudnessCapture, AQuietUntaggedFileWithALoudMomentIsHeldBackByItsMeasuredTruePeak) {
  // Ten seconds of a quiet tone, then 20 ms near full scale: its gain towards -18 LUFS would lift
  // the loud moment far above full scale, so clip protection needs the file's true peak (no mere
  // bound of it).
  const std::string quiet = Sine(0.05, 10.0);
  const std::string loud = Sine(0.9, 0.02);
  const std::string joined = Root() + "/joined.wav";
  // sox joins the two tones end to end into one file.
  RunTool("sox " + Quoted(quiet) + " " + Quoted(loud) + " " + Quoted(joined));
  const TagCase flac{"flac", "flac", Tagger::FfmpegMetadata,
                     "ffmpeg -loglevel error -y -i IN TAGS OUT"};
  Encode(flac, joined, "moment.flac", {});
  std::optional<fw::MeasuredLoudness> measured = fw::MeasureLoudness(MediaHostPath("moment.flac"));
  ASSERT_TRUE(measured.has_value());
  // The gain towards -18 LUFS is positive here, so the true peak is measured rather than bounded.
  EXPECT_TRUE(measured->truePeakMeasured);
  // libebur128's true peak of the whole file, oversampled everywhere.
  std::vector<std::int16_t> pcm;
  {
    std::unique_ptr<fw::media::Decoder> decoder =
        fw::media::OpenDecoder(MediaHostPath("moment.flac"));
    ASSERT_NE(decoder, nullptr);
    // Room for 4096 stereo frames; Read returns frames, so got * 2 samples are kept.
    std::vector<std::int16_t> block(4096 * 2);
    for (int got; (got = decoder->Read(block.data(), 4096)) > 0;)
      pcm.insert(pcm.end(), block.begin(), block.begin() + got * 2);
  }
  ebur128_state* meter = ebur128_init(2, 44100, EBUR128_MODE_TRUE_PEAK);
  ebur128_add_frames_short(meter, pcm.data(), pcm.size() / 2);
  double left = 0, right = 0;
  ebur128_true_peak(meter, 0, &left);
  ebur128_true_peak(meter, 1, &right);
  ebur128_destroy(&meter);
  // Exact equality: the player's measurement must match libebur128's over the same decoded
  // samples.
  EXPECT_DOUBLE_EQ(measured->truePeak, std::max(left, right));

  StartWithPlaylist({"moment.flac"});
  Set("loudness", "track");
  PlayCaptured(1, 0);  // asks for the measurement
  PlayCaptured(1, 0);
  EXPECT_EQ(player::ListeningNow().gainSource, "measured");
  // The gain stops where the true peak reaches full scale: a peak of 0.9 would allow about +0.92
  // dB.
  EXPECT_NEAR(player::ListeningNow().gainDb, -20 * std::log10(std::max(left, right)), 0.01);
}

TEST_F(LoudnessCapture, ALoudUntaggedFileIsMeasuredInOnePassWithItsPeakBounded) {
  const TagCase flac{"flac", "flac", Tagger::FfmpegMetadata,
                     "ffmpeg -loglevel error -y -i IN TAGS OUT"};
  // A 0.5 sine is loud enough that its gain towards -18 LUFS is negative.
  Encode(flac, Sine(0.5, 2.0), "loud.flac", {});
  std::optional<fw::MeasuredLoudness> measured = fw::MeasureLoudness(MediaHostPath("loud.flac"));
  ASSERT_TRUE(measured.has_value());
  EXPECT_FALSE(measured->truePeakMeasured) << "its gain is negative: no peak can reach full scale";
  // The unmeasured true peak is reported as the sample peak times fw::kTruePeakReach.
  EXPECT_NEAR(measured->truePeak, 0.5 * fw::kTruePeakReach, 0.01);
  // With a preamp that lifts it near full scale again, the true peak is measured.
  measured = fw::MeasureLoudness(MediaHostPath("loud.flac"), 12.0);
  ASSERT_TRUE(measured.has_value());
  EXPECT_TRUE(measured->truePeakMeasured);
  EXPECT_NEAR(measured->truePeak, 0.5, 0.01);
}

}  // namespace

// ---- The sleep timer

namespace sleeptimer {

// The left channel's RMS over `seconds` around `at` seconds after the sound's first sample.
double RmsAround(const std::vector<std::int16_t>& samples, double at, double seconds = 0.2) {
  // Sound starts at the first left sample above 16, matching LevelOf's silence bound.
  std::size_t start = 0;
  while (start < samples.size() && std::abs(samples[start]) <= 16) start += 2;
  // Seconds to interleaved index: 47.5 s is start + 2094750 * 2.
  const auto frame = [&](double t) {
    return start + static_cast<std::size_t>(t * kCaptureRate) * 2;
  };
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t i = frame(at - seconds / 2); i < frame(at + seconds / 2) && i < samples.size();
       i += 2) {
    sum += (samples[i] / 32768.0) * (samples[i] / 32768.0);
    ++count;
  }
  // Returns linear RMS, not dB, and 0 when the window lies past the capture's end.
  return count == 0 ? 0 : std::sqrt(sum / static_cast<double>(count));
}

}  // namespace sleeptimer

TEST_F(LoudnessCapture, TheSleepTimerFadesOutOverItsLastTenSecondsAndPauses) {
  const TagCase flac{"flac", "flac", Tagger::FfmpegMetadata,
                     "ffmpeg -loglevel error -y -i IN TAGS OUT"};
  Encode(flac, Sine(0.25, 5.0), "tone.flac", {});
  StartWithPlaylist({"tone.flac"});
  Set("loudness", "off");
  const std::string capture = Root() + "/sleep.wav";
  ASSERT_TRUE(fw::host::UseCaptureAudio(capture));
  // Repeating one keeps sound going for the whole minute of the timer.
  player::Program().playback.SetPlayMode(player::PlayMode::RepeatOne);  // the tone again and again
  player::StepVolumeTo(kFullVolume, player::ActionSource::Remote);
  Press(fw::ENTER_BUTTON);  // the line under the cursor, as the player's key
  // "sleep 1" sets one minute, 60 seconds remaining.
  ASSERT_EQ(player::ListeningCommand("sleep 1"), "ok");
  EXPECT_EQ(player::ListeningNow().sleepRemaining, 60);
  // After 45 of the 60 seconds, 15 remain and playback goes on.
  Wait(45s);
  EXPECT_EQ(player::ListeningNow().sleepRemaining, 15);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  // 61 s in all, one second past the timer's end.
  Wait(16s);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused) << "paused at the end";
  EXPECT_EQ(player::ListeningNow().sleepRemaining, 0);
  fw::host::UseNullAudio();
  const std::vector<std::int16_t> samples = ReadCapture(capture);
  std::printf("  %zu frames captured\n", samples.size() / 2);
  // Times count from the first sound, about when the timer was set. At 47.5 s the fade, over the
  // last ten seconds from 50 s, has not begun.
  const double full = sleeptimer::RmsAround(samples, 47.5);
  ASSERT_GT(full, 0.05);
  // A linear fade leaves 7.5 / 10 = 0.75 of the level here and 2.5 / 10 = 0.25 at 57.5 s.
  EXPECT_NEAR(sleeptimer::RmsAround(samples, 52.5) / full, 0.75, 0.05) << "7.5 s before the end";
  EXPECT_NEAR(sleeptimer::RmsAround(samples, 57.5) / full, 0.25, 0.05) << "2.5 s before the end";
  EXPECT_LT(sleeptimer::RmsAround(samples, 60.5), 0.001) << "silent after the end";
}

TEST_F(LoudnessCapture, WithSleepExitTheSleepTimerEndsThePlayer) {
  const TagCase flac{"flac", "flac", Tagger::FfmpegMetadata,
                     "ffmpeg -loglevel error -y -i IN TAGS OUT"};
  Encode(flac, Sine(0.25, 5.0), "tone.flac", {});
  StartWithPlaylist({"tone.flac"});
  Set("sleep_exit", "1");
  player::Program().playback.SetPlayMode(player::PlayMode::RepeatOne);
  Press(fw::ENTER_BUTTON);  // the line under the cursor, as the player's key
  ASSERT_EQ(player::ListeningCommand("sleep 1"), "ok");
  // At 59 s the timer has a second left; by 61 s it has ended the player.
  Wait(59s);
  EXPECT_TRUE(PlayerRunning());
  Wait(2s);
  EXPECT_FALSE(PlayerRunning());
}

TEST_F(LoudnessCapture, TheSleepActionStepsThroughItsTimesWithAPopupEach) {
  StartWithPlaylist({"cbr.mp3"});
  // Writable arrays, as BindKeyFromFile takes non-const char pointers.
  char key[] = "0";
  char action[] = "sleep";
  player::BindKeyFromFile(key, action);
  std::vector<int> minutes;
  for (int press = 0; press < 7; ++press) {
    Press(fw::KEY_0);
    // Seconds rounded up to whole minutes: 899 s gives (899 + 59) / 60 = 15.
    minutes.push_back((player::ListeningNow().sleepRemaining + 59) / 60);
  }
  // Seven presses step through six times and then off.
  EXPECT_EQ(minutes, (std::vector<int>{15, 30, 45, 60, 90, 120, 0}));
  const std::vector<std::string> popups = Popups();
  ASSERT_GE(popups.size(), 7u);
  const bool english = fw::InterfaceSpeaksEnglish();
  // The seventh popup from the end belongs to the first press; the language follows the interface.
  EXPECT_EQ(popups[popups.size() - 7], english ? "Sleep in 15 min" : "Таймер сна: 15 мин");
  EXPECT_EQ(popups.back(), english ? "Sleep timer off" : "Таймер сна выключен");
  // Minutes outside 0 to 1440 are refused with this message.
  EXPECT_EQ(player::ListeningCommand("sleep 2000"),
            "error: sleep takes the minutes from 0 (off) to 1440");
}

// ---- The playing speed

namespace speed {

// The samples from the first sound on (left channel), to its last.
std::vector<std::int16_t> SoundOf(const std::vector<std::int16_t>& samples) {
  std::size_t first = samples.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < samples.size(); i += 2) {
    // Any nonzero sample counts, unlike LevelOf's bound of 16, so the sample-for-sample comparison
    // sees exact bounds.
    if (samples[i] != 0) {
      first = std::min(first, i);
      last = i;
    }
  }
  std::vector<std::int16_t> sound;
  // Only left-channel samples are kept; with no sound the result is empty.
  for (std::size_t i = first; i <= last && i < samples.size(); i += 2) sound.push_back(samples[i]);
  return sound;
}

// Upward zero crossings a second over the sound's middle half.
double FrequencyOf(const std::vector<std::int16_t>& sound) {
  // The middle half avoids the fades at either end.
  const std::size_t from = sound.size() / 4;
  const std::size_t to = sound.size() * 3 / 4;
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (sound[i - 1] < 0 && sound[i] >= 0) ++crossings;
  }
  // Crossings per second: 1000 crossings over 44100 samples give 1000 Hz.
  return crossings * static_cast<double>(kCaptureRate) / static_cast<double>(to - from);
}

}  // namespace speed

TEST_F(LoudnessCapture, AtNormalSpeedTheSoundIsUntouchedSampleForSample) {
  const TagCase mp3{"mp3", "mp3", Tagger::FfmpegMetadata,
                    "ffmpeg -loglevel error -y -i IN -c:a libmp3lame -b:a 192k TAGS OUT"};
  Encode(mp3, Sine(0.25), "tone.mp3", {});
  StartWithPlaylist({"tone.mp3"});
  Set("loudness", "off");
  // Each capture is cut to its sound so the three can be compared by length and content.
  const std::vector<std::int16_t> plain = speed::SoundOf(PlayCaptured(1, 0));
  Set("speed", "1.5");
  const std::vector<std::int16_t> faster = speed::SoundOf(PlayCaptured(1, 0));
  Set("speed", "1");
  const std::vector<std::int16_t> again = speed::SoundOf(PlayCaptured(1, 0));
  ASSERT_GT(plain.size(), static_cast<std::size_t>(kCaptureRate));
  // At 1.5 times the sound would last two thirds as long; the check allows up to three quarters.
  EXPECT_LT(faster.size(), plain.size() * 3 / 4) << "1.5 times as fast is shorter";
  // Exact equality: speed 1 must leave the decoded samples untouched.
  EXPECT_TRUE(again == plain) << "back at speed 1 the sound is the decoder's, sample for sample";
}

TEST_F(LoudnessCapture, AtDoubleSpeedAToneLastsHalfAsLongAtItsOwnPitch) {
  const TagCase flac{"flac", "flac", Tagger::FfmpegMetadata,
                     "ffmpeg -loglevel error -y -i IN TAGS OUT"};
  Encode(flac, Sine(0.25, 4.0), "tone.flac", {});
  StartWithPlaylist({"tone.flac"});
  Set("loudness", "off");
  Set("speed", "2");
  const std::vector<std::int16_t> sound = speed::SoundOf(PlayCaptured(1, 0));
  const double seconds = static_cast<double>(sound.size()) / kCaptureRate;
  std::printf("  4 s at speed 2: %.3f s of sound at %.1f Hz\n", seconds, speed::FrequencyOf(sound));
  // 4 s at speed 2 must give 2 s of sound, still at 1000 Hz within 10 Hz.
  EXPECT_NEAR(seconds, 2.0, 0.05);
  EXPECT_NEAR(speed::FrequencyOf(sound), 1000.0, 10.0);
}

TEST_F(LoudnessCapture, AtDoubleSpeedThePositionIsTheTracksOwnTime) {
  const TagCase flac{"flac", "flac", Tagger::FfmpegMetadata,
                     "ffmpeg -loglevel error -y -i IN TAGS OUT"};
  Encode(flac, Sine(0.25, 12.0), "tone.flac", {});
  StartWithPlaylist({"tone.flac"});
  Set("speed", "2");
  ASSERT_TRUE(fw::host::UseCaptureAudio(Root() + "/capture.wav"));
  Press(fw::ENTER_BUTTON);
  Wait(2s);
  // Read while still playing, before the sink is switched back.
  const int position = fw::PlayerPosition(player::Program().playback.PlayerHandle());
  fw::host::UseNullAudio();
  EXPECT_NEAR(position, 4000, 250) << "two seconds heard at speed 2 are four of the track";
}

TEST_F(LoudnessCapture, TheSpeedActionStepsThroughItsSpeedsWithAPopupEach) {
  StartWithPlaylist({"cbr.mp3"});
  char key[] = "8";
  char action[] = "speed";
  player::BindKeyFromFile(key, action);
  std::vector<double> speeds;
  for (int press = 0; press < 5; ++press) {
    Press(fw::KEY_8);
    speeds.push_back(player::ListeningNow().speed);
  }
  // Five presses from speed 1 go round the action's steps and back to 1.
  EXPECT_EQ(speeds, (std::vector<double>{1.25, 1.5, 2.0, 0.75, 1.0}));
  const std::vector<std::string> popups = Popups();
  ASSERT_GE(popups.size(), 5u);
  const bool english = fw::InterfaceSpeaksEnglish();
  EXPECT_EQ(popups[popups.size() - 5], english ? "Speed 1.25" : "Скорость 1.25");
  EXPECT_EQ(popups.back(), english ? "Speed 1" : "Скорость 1");
  // 0.5 is not among the action's steps, so the next press returns to 1.
  Set("speed", "0.5");  // off the action's steps: the action goes back to 1
  Press(fw::KEY_8);
  EXPECT_EQ(player::ListeningCommand("get speed"), "1");
}
