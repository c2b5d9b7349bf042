// One track of a file (a cue sheet's track, a chapter) as a stream of its own: the file's decoder
// moved to the track's first sample, ending at its last, with positions and length counted from
// the track's start, so seeking never leaves the track.
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/media/decoder.h"
#include "platform/sections/sections.h"

namespace fw::media {
namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr int kSkipChunkFrames = 1024;

class SectionDecoder final : public Decoder {
 public:
  SectionDecoder(std::unique_ptr<Decoder> whole, std::int64_t startFrame, std::int64_t endFrame)
      : whole_(std::move(whole)), startFrame_(startFrame), endFrame_(endFrame) {
    info_ = whole_->Info();
    const int rate = info_.rate;
    const std::int64_t startMs = startFrame_ * kMillisecondsPerSecond / rate;
    info_.durationMs = endFrame_ >= 0 ? (endFrame_ - startFrame_) * kMillisecondsPerSecond / rate
                                      : std::max<std::int64_t>(0, info_.durationMs - startMs);
  }

  // Moves the file's decoder to the track's start; false when it cannot.
  bool Begin() { return MoveTo(startFrame_); }

  int Read(std::int16_t* out, int maxFrames) override {
    if (endFrame_ >= 0) {
      const std::int64_t left = endFrame_ - position_;
      if (left <= 0) return 0;
      maxFrames = static_cast<int>(std::min<std::int64_t>(maxFrames, left));
    }
    const int got = whole_->Read(out, maxFrames);
    if (got > 0) position_ += got;
    return got;
  }

  bool Seek(std::int64_t ms) override {
    std::int64_t frame =
        startFrame_ + std::max<std::int64_t>(0, ms) * info_.rate / kMillisecondsPerSecond;
    if (endFrame_ >= 0) frame = std::min(frame, endFrame_);
    return MoveTo(frame);
  }

  std::int64_t ExactLengthMs() override {
    if (endFrame_ >= 0) return -1;
    const std::int64_t whole = whole_->ExactLengthMs();
    if (whole < 0) return -1;
    return std::max<std::int64_t>(0, whole - startFrame_ * kMillisecondsPerSecond / info_.rate);
  }

 private:
  // The file's decoders move to a millisecond and land on its first frame (ms * rate / 1000);
  // what lies between that frame and the one asked for is read and dropped.
  bool MoveTo(std::int64_t frame) {
    const int rate = info_.rate;
    const std::int64_t ms = frame * kMillisecondsPerSecond / rate;
    if (!whole_->Seek(ms)) return false;
    std::int64_t landed = ms * rate / kMillisecondsPerSecond;
    scratch_.resize(static_cast<std::size_t>(kSkipChunkFrames) * std::max(1, info_.channels));
    while (landed < frame) {
      const int want = static_cast<int>(std::min<std::int64_t>(kSkipChunkFrames, frame - landed));
      const int got = whole_->Read(scratch_.data(), want);
      if (got <= 0) break;
      landed += got;
    }
    position_ = frame;
    return true;
  }

  std::unique_ptr<Decoder> whole_;
  std::int64_t startFrame_;
  std::int64_t endFrame_;  // -1: the end of the file
  std::int64_t position_ = 0;
  std::vector<std::int16_t> scratch_;
};

bool IsRegularFile(const std::string& hostPath) {
  struct stat st {};
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool FindSectionOfReference(const std::string& hostPath, FileSection* section) {
  std::string file;
  int number = 0;
  if (IsRegularFile(hostPath) || !SplitTrackReference(hostPath, &file, &number)) return false;
  if (!IsRegularFile(file)) return false;
  return FindTrackSection(file, number, section);
}

std::unique_ptr<Decoder> OpenSection(const FileSection& section) {
  std::unique_ptr<Decoder> whole = OpenDecoder(section.audioHostPath);
  if (!whole || whole->Info().rate <= 0) return nullptr;
  const int rate = whole->Info().rate;
  const std::int64_t start = section.start.Frame(rate);
  const std::int64_t end = section.toEnd ? -1 : section.end.Frame(rate);
  if (end >= 0 && end <= start) return nullptr;
  auto decoder = std::make_unique<SectionDecoder>(std::move(whole), start, end);
  if (!decoder->Begin()) return nullptr;
  return decoder;
}

bool ProbeSection(const FileSection& section, StreamInfo* info) {
  StreamInfo whole;
  if (!ProbeStream(section.audioHostPath, &whole) || whole.rate <= 0) return false;
  const std::int64_t startMs = section.start.Milliseconds();
  if (whole.durationMs > 0 && startMs >= whole.durationMs) return false;
  *info = whole;
  if (section.toEnd) {
    info->durationMs = std::max<std::int64_t>(0, whole.durationMs - startMs);
  } else {
    const int rate = whole.rate;
    info->durationMs =
        (section.end.Frame(rate) - section.start.Frame(rate)) * kMillisecondsPerSecond / rate;
    info->lengthExact = true;
  }
  return true;
}

}  // namespace fw::media
