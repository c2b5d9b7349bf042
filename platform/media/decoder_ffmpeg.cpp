// WAV, AAC in M4A/3GP and the rest through the FFmpeg decoder module, loaded the first time a
// file needs it: until then no FFmpeg library is in the process.
#include "platform/media/decoder.h"
#include "platform/media/ffmpeg_module/ffmpeg_module.h"
#include "platform/media/modules.h"

namespace fw::media {
namespace {

const CadenzoFfmpegApi* LoadFfmpegModule() {
  return static_cast<const CadenzoFfmpegApi*>(
      LoadModule(CADENZO_FFMPEG_MODULE_FILE, CADENZO_FFMPEG_ENTRY, CADENZO_FFMPEG_API_VERSION));
}

class FfmpegDecoder final : public Decoder {
 public:
  FfmpegDecoder(const CadenzoFfmpegApi* api, CadenzoFfmpegStream* stream, const StreamInfo& info)
      : api_(api), stream_(stream) {
    info_ = info;
  }
  // Each decoder owns its stream and closes it here; copying is deleted so a stream is never
  // closed twice.
  ~FfmpegDecoder() override { api_->close(stream_); }
  FfmpegDecoder(const FfmpegDecoder&) = delete;
  FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

  int Read(std::int16_t* out, int maxFrames) override {
    return api_->read(stream_, out, maxFrames);
  }
  // The module's seek reports success as 0.
  bool Seek(std::int64_t ms) override { return api_->seek(stream_, ms) == 0; }

 private:
  const CadenzoFfmpegApi* api_;
  CadenzoFfmpegStream* stream_;
};

// Fills `info` only for a stream that passes the checks; a rejected stream is closed here so no
// handle is left open.
CadenzoFfmpegStream* OpenStream(const CadenzoFfmpegApi* api, const std::string& hostPath,
                                StreamInfo* info) {
  CadenzoFfmpegInfo found{};
  CadenzoFfmpegStream* stream = api->open(hostPath.c_str(), &found);
  if (!stream) return nullptr;
  // Only mono or stereo with a positive rate is accepted; for example, a 6-channel file is
  // refused.
  if (found.rate <= 0 || (found.channels != 1 && found.channels != 2)) {
    api->close(stream);
    return nullptr;
  }
  info->rate = found.rate;
  info->channels = found.channels;
  // A negative or zero duration from the module becomes 0.
  info->durationMs = found.durationMs > 0 ? found.durationMs : 0;
  // Containers other than WAV and ISO get format 0.
  info->format = found.container == CADENZO_FFMPEG_WAV   ? FORMAT_WAV
                 : found.container == CADENZO_FFMPEG_ISO ? FORMAT_3GP
                                                         : 0;
  return stream;
}

}  // namespace

std::unique_ptr<Decoder> OpenFfmpeg(const std::string& hostPath) {
  const CadenzoFfmpegApi* api = LoadFfmpegModule();
  if (!api) return nullptr;
  StreamInfo info;
  CadenzoFfmpegStream* stream = OpenStream(api, hostPath, &info);
  if (!stream) return nullptr;
  return std::make_unique<FfmpegDecoder>(api, stream, info);
}

// Opens and closes at once to read the stream's facts; `info` is written only on success.
bool ProbeFfmpeg(const std::string& hostPath, StreamInfo* info) {
  const CadenzoFfmpegApi* api = LoadFfmpegModule();
  if (!api) return false;
  StreamInfo found;
  CadenzoFfmpegStream* stream = OpenStream(api, hostPath, &found);
  if (!stream) return false;
  api->close(stream);
  *info = found;
  return true;
}

bool ReadFfmpegChapters(const std::string& hostPath, FileChapters* found) {
  *found = FileChapters{};
  const CadenzoFfmpegApi* api = LoadFfmpegModule();
  if (!api) return false;
  CadenzoFfmpegSectionSink sink{};
  sink.context = found;
  // Capture-free lambdas so they can serve as plain callbacks; `context` carries the result
  // object.
  sink.chapter = [](void* context, const CadenzoFfmpegChapter* chapter) {
    static_cast<FileChapters*>(context)->chapters.push_back(
        FileChapter{chapter->start, chapter->end, chapter->timeBaseNum, chapter->timeBaseDen,
                    chapter->title ? chapter->title : ""});
  };
  sink.cueSheet = [](void* context, const char* text) {
    static_cast<FileChapters*>(context)->cueSheet = text;
  };
  const std::int64_t lengthMs = api->sections(hostPath.c_str(), &sink);
  // A negative length means failure, though chapters passed in before that stay in `found`.
  if (lengthMs < 0) return false;
  found->lengthMs = lengthMs;
  return true;
}

bool FfmpegModuleLoaded() {
  // Does not call LoadFfmpegModule, unlike the functions above.
  return ModuleLoaded(CADENZO_FFMPEG_MODULE_FILE);
}

}  // namespace fw::media
