// Decoders of the media player. Each turns one host file into interleaved signed 16-bit frames at
// the file's own sample rate, mono or stereo. MP3 goes through libmpg123, MIDI through the
// synthesiser module (FluidSynth) and a General MIDI sound font, everything else (WAV, AAC in
// M4A/3GP) through the FFmpeg module. Both modules are loaded on first use only (modules.h), so
// that playing MP3 never pays for them.
//
// Probing tells what a file holds (rate, channels, duration, format byte) and proves that its
// first sound decodes, without keeping anything open: the null sink and MediaInfo use it. Opening
// gives a decoder that the device sink reads from its audio thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/tracks/tracks.h"

namespace fw {
struct FileSection;
}

namespace fw::media {

// The stream bytes of the playlist view's format line.
enum : std::uint8_t { FORMAT_3GP = 2, FORMAT_MID = 4, FORMAT_WAV = 8, FORMAT_MP3 = 10 };
enum : std::uint8_t { RATE_22K = 4, RATE_32K = 5, RATE_44K = 7, RATE_48K = 8 };
std::uint8_t RateCode(int rate);  // 0 for a rate without a code

struct StreamInfo {
  int rate = 0;
  int channels = 0;  // 1 or 2
  std::int64_t durationMs = 0;
  bool lengthExact = true;  // false: durationMs is an estimate until ExactLengthMs finds it
  std::uint8_t format = 0;  // FORMAT_*, 0 for anything else
};

class Decoder {
 public:
  virtual ~Decoder() = default;
  const StreamInfo& Info() const { return info_; }
  // Up to maxFrames frames into out (maxFrames * channels samples). Returns the frames written,
  // 0 at the end of the stream, -1 on an error that ends it.
  virtual int Read(std::int16_t* out, int maxFrames) = 0;
  // Moves to a position in milliseconds (clamped to the stream). False when it cannot.
  virtual bool Seek(std::int64_t ms) = 0;
  // The exact length in milliseconds where opening could only estimate it (a variable-bitrate
  // MP3 without a header that counts its frames): found by a scan, on the decoder thread, at the
  // same position afterwards. -1 when the length from opening is already exact.
  virtual std::int64_t ExactLengthMs() { return -1; }

 protected:
  StreamInfo info_;
};

enum class DecoderKind { Mp3, Midi, Ffmpeg };

// One row a decoder: what it is, the first bytes it knows its files by, the endings it plays (the
// file lists and the desktop's media types come from them) and how to open and probe a file. A
// file goes to the first row that knows its first bytes, else to the row of its ending, else to
// the first row, which refuses what it cannot decode quickly. `open` and `probe` take an open
// descriptor of the file (theirs to close). A new format is a new ending in its decoder's row.
struct DecoderEntry {
  DecoderKind kind;
  bool (*knowsHead)(std::span<const unsigned char> head);
  std::span<const PlayableFormat> endings;
  std::unique_ptr<Decoder> (*open)(const std::string& hostPath, int fd);
  bool (*probe)(const std::string& hostPath, StreamInfo* info, int fd);
};
std::span<const DecoderEntry> Decoders();

// By the file's first bytes, then by its extension, as above.
DecoderKind DetectKind(const std::string& hostPath);

// nullptr when the file is missing or cannot be decoded. MP3 and MIDI files are opened once:
// the descriptor that told the kind is the one decoded.
std::unique_ptr<Decoder> OpenDecoder(const std::string& hostPath);
bool ProbeStream(const std::string& hostPath, StreamInfo* info);

// A path that names no file but a track in one ("….cue#3", "….m4b#12"): its track. The stream
// of such a track is the file's sound from the track's start to its end, timed from its start.
// OpenDecoder and ProbeStream take these paths as they take files.
bool FindSectionOfReference(const std::string& hostPath, FileSection* section);
std::unique_ptr<Decoder> OpenSection(const FileSection& section);
bool ProbeSection(const FileSection& section, StreamInfo* info);

// Per decoder. The MP3 and MIDI ones take an open descriptor of the file (theirs to close), or -1
// to open it themselves.
std::unique_ptr<Decoder> OpenMp3(const std::string& hostPath, int fd = -1);
bool ProbeMp3(const std::string& hostPath, StreamInfo* info, int fd = -1);
std::unique_ptr<Decoder> OpenMidi(const std::string& hostPath, int fd = -1);
bool ProbeMidi(const std::string& hostPath, StreamInfo* info, int fd = -1);
std::unique_ptr<Decoder> OpenFfmpeg(const std::string& hostPath);
bool ProbeFfmpeg(const std::string& hostPath, StreamInfo* info);

// The chapters a file's header lists and the cue sheet comment it carries, as FFmpeg reads them
// (the FFmpeg module is loaded for it). False when the file cannot be opened.
struct FileChapter {
  std::int64_t start = 0;
  std::int64_t end = 0;
  int timeBaseNum = 1;
  int timeBaseDen = 1;
  std::string title;
};
struct FileChapters {
  std::vector<FileChapter> chapters;
  std::string cueSheet;
  std::int64_t lengthMs = 0;  // 0 when unknown
};
bool ReadFfmpegChapters(const std::string& hostPath, FileChapters* found);

// The General MIDI sound font in use, empty when none is installed.
std::string SoundFontPath();

// Whether the FFmpeg module and the synthesiser module are loaded. Once loaded a module stays for
// the life of the process.
bool FfmpegModuleLoaded();
bool SynthModuleLoaded();

// A Standard MIDI File's timing: its length and the tick at a position.
struct MidiTiming {
  int division = 0;  // ticks per quarter note (> 0), or SMPTE (< 0, as stored)
  std::int64_t lastTick = 0;
  struct Tempo {
    std::int64_t tick;
    std::int64_t microsPerQuarter;
  };
  std::vector<Tempo> tempos;  // sorted by tick
};
// False for a file that is not MIDI or whose timing is absurd (longer than a day, or more ticks
// than the synthesiser counts): such a file is broken.
bool ParseMidiTiming(const std::uint8_t* data, std::size_t size, MidiTiming* timing);
std::int64_t MidiTickToMs(const MidiTiming& timing, std::int64_t tick);
std::int64_t MidiMsToTick(const MidiTiming& timing, std::int64_t ms);

}  // namespace fw::media
