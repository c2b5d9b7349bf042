// The FFmpeg decoder module, loaded with dlopen the first time a file needs it. It is looked for
// beside the running program (a build folder), then in the installation's library folder relative
// to the program (bin/../lib/cadenzo). Until then no FFmpeg library is in the process. Without the
// module such files simply do not play.
#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "platform/media/decoder.h"
#include "platform/media/ffmpeg_module/ffmpeg_module.h"

// The installed module's folder relative to the installed programs' folder.
#ifndef CADENZO_MODULE_RELATIVE_DIR
#define CADENZO_MODULE_RELATIVE_DIR "../lib/cadenzo"
#endif

namespace fw::media {
namespace {

struct ModuleState {
  std::mutex mutex;
  void* library = nullptr;
  const CadenzoFfmpegApi* api = nullptr;
  bool tried = false;  // a failed load is not retried until the search places change
  std::vector<std::string> dirs;
};

std::vector<std::string> DefaultModuleFolders() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder.string(), (folder / CADENZO_MODULE_RELATIVE_DIR).lexically_normal().string()};
}

ModuleState& Module() {
  static ModuleState state;
  return state;
}

const CadenzoFfmpegApi* LoadModule() {
  ModuleState& m = Module();
  std::lock_guard<std::mutex> lock(m.mutex);
  if (m.api || m.tried) return m.api;
  m.tried = true;
  std::vector<std::string> dirs = m.dirs;
  if (dirs.empty()) dirs = DefaultModuleFolders();
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    const std::string file = dir + "/" + CADENZO_FFMPEG_MODULE_FILE;
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) continue;
    auto entry =
        reinterpret_cast<const CadenzoFfmpegApi* (*)()>(dlsym(library, CADENZO_FFMPEG_ENTRY));
    const CadenzoFfmpegApi* api = entry ? entry() : nullptr;
    if (!api || api->version != CADENZO_FFMPEG_API_VERSION) {
      dlclose(library);
      continue;
    }
    m.library = library;
    m.api = api;
    break;
  }
  return m.api;
}

class FfmpegDecoder final : public Decoder {
 public:
  FfmpegDecoder(const CadenzoFfmpegApi* api, CadenzoFfmpegStream* stream, const StreamInfo& info)
      : api_(api), stream_(stream) {
    info_ = info;
  }
  ~FfmpegDecoder() override { api_->close(stream_); }
  FfmpegDecoder(const FfmpegDecoder&) = delete;
  FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

  int Read(std::int16_t* out, int maxFrames) override {
    return api_->read(stream_, out, maxFrames);
  }
  bool Seek(std::int64_t ms) override { return api_->seek(stream_, ms) == 0; }

 private:
  const CadenzoFfmpegApi* api_;
  CadenzoFfmpegStream* stream_;
};

CadenzoFfmpegStream* OpenStream(const CadenzoFfmpegApi* api, const std::string& hostPath,
                                StreamInfo* info) {
  CadenzoFfmpegInfo found{};
  CadenzoFfmpegStream* stream = api->open(hostPath.c_str(), &found);
  if (!stream) return nullptr;
  if (found.rate <= 0 || (found.channels != 1 && found.channels != 2)) {
    api->close(stream);
    return nullptr;
  }
  info->rate = found.rate;
  info->channels = found.channels;
  info->durationMs = found.durationMs > 0 ? found.durationMs : 0;
  info->format = found.container == CADENZO_FFMPEG_WAV   ? FORMAT_WAV
                 : found.container == CADENZO_FFMPEG_ISO ? FORMAT_3GP
                                                         : 0;
  return stream;
}

}  // namespace

std::unique_ptr<Decoder> OpenFfmpeg(const std::string& hostPath) {
  const CadenzoFfmpegApi* api = LoadModule();
  if (!api) return nullptr;
  StreamInfo info;
  CadenzoFfmpegStream* stream = OpenStream(api, hostPath, &info);
  if (!stream) return nullptr;
  return std::make_unique<FfmpegDecoder>(api, stream, info);
}

bool ProbeFfmpeg(const std::string& hostPath, StreamInfo* info) {
  const CadenzoFfmpegApi* api = LoadModule();
  if (!api) return false;
  StreamInfo found;
  CadenzoFfmpegStream* stream = OpenStream(api, hostPath, &found);
  if (!stream) return false;
  api->close(stream);
  *info = found;
  return true;
}

bool FfmpegModuleLoaded() {
  ModuleState& m = Module();
  std::lock_guard<std::mutex> lock(m.mutex);
  return m.api != nullptr;
}

void SetFfmpegModuleDirs(const std::vector<std::string>& dirs) {
  ModuleState& m = Module();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.dirs = dirs;
  m.tried = false;
}

}  // namespace fw::media
