// The FFmpeg decoder module's interface: one exported function gives a table of plain C
// functions, so the module can be loaded with dlopen and checked by its version.
#pragma once

#include <cstdint>

extern "C" {

struct CadenzoFfmpegStream;

enum : int { CADENZO_FFMPEG_OTHER = 0, CADENZO_FFMPEG_WAV = 1, CADENZO_FFMPEG_ISO = 2 };

struct CadenzoFfmpegInfo {
  int rate;
  int channels;  // 1 or 2: more are mixed down to stereo
  std::int64_t durationMs;
  int container;  // CADENZO_FFMPEG_*
};

// One chapter of a file: from `start` to `end` in units of timeBaseNum / timeBaseDen seconds.
struct CadenzoFfmpegChapter {
  std::int64_t start;
  std::int64_t end;
  int timeBaseNum;
  int timeBaseDen;
  const char* title;  // UTF-8, empty when it has none; valid during the call only
};

// What `sections` finds in a file, told through the caller's functions.
struct CadenzoFfmpegSectionSink {
  void* context;
  void (*chapter)(void* context, const CadenzoFfmpegChapter* chapter);
  void (*cueSheet)(void* context, const char* text);  // a CUESHEET comment's text
};

struct CadenzoFfmpegApi {
  int version;
  // Opens the file's best audio stream and decodes its first sound; nullptr when either fails.
  CadenzoFfmpegStream* (*open)(const char* path, CadenzoFfmpegInfo* info);
  // Interleaved signed 16-bit frames; 0 at the end, -1 on an error.
  int (*read)(CadenzoFfmpegStream* stream, std::int16_t* out, int maxFrames);
  int (*seek)(CadenzoFfmpegStream* stream, std::int64_t ms);  // 0 on success
  void (*close)(CadenzoFfmpegStream* stream);
  // Reads a file's header only and tells its chapters and the cue sheet comment it carries; the
  // file's length in milliseconds (0 when unknown), or -1 when it cannot be opened.
  std::int64_t (*sections)(const char* path, const CadenzoFfmpegSectionSink* sink);
};

constexpr int CADENZO_FFMPEG_API_VERSION = 2;
#define CADENZO_FFMPEG_ENTRY "cadenzo_ffmpeg_api"
#define CADENZO_FFMPEG_MODULE_FILE "cadenzo_ffmpeg.so"

const CadenzoFfmpegApi* cadenzo_ffmpeg_api(void);
}
