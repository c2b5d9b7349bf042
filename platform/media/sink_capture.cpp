// The capture sink: what the device would play (after volume, resampling and gapless joining),
// written to a 16-bit stereo 44.1 kHz WAV file instead. The engine is the device sink's; the
// output side runs on the loop thread from a timer of the platform clock, so on the virtual clock
// an hour is written in moments and every event still comes at its own tick. Unlike the device,
// it waits for the decoder thread, so the file is the same on every run. Only time while
// something plays is written: a pause, or the silence after the last track, is not.
#include <cstdio>
#include <vector>

#include "platform/internal.h"
#include "platform/media/engine_sink.h"

namespace fw::media {
namespace {

constexpr std::uint64_t kRenderEveryTicks = 4;  // about 19 ms
constexpr std::uint32_t kWavHeaderBytes = 44;
constexpr std::uint32_t kBytesPerFrame = kOutputChannels * 2;

void PutLe32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutLe16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

class CaptureSink final : public EngineSink {
 public:
  ~CaptureSink() override {
    timer_.Cancel();
    engine_.reset();
    if (file_) {
      WriteHeader();
      std::fclose(file_);
    }
  }

  bool Open(const std::string& wavPath) {
    file_ = std::fopen(wavPath.c_str(), "wb");
    if (!file_) return false;
    WriteHeader();
    MakeEngine(nullptr);
    return true;
  }

  bool IsDevice() const override { return false; }
  bool IsCapture() const override { return true; }

 private:
  // Starts the timer when it is not running; the time written counts from now.
  void AfterChange() override {
    if (timer_.Pending()) return;
    baseTick_ = CurrentTicks();
    framesSinceBase_ = 0;
    Schedule();
  }

  void Schedule() {
    timer_.Start(kRenderEveryTicks, [this] { Tick(); });
  }

  void Tick() {
    const std::uint64_t due =
        (CurrentTicks() - baseTick_) * static_cast<std::uint64_t>(kOutputRate) / TICKS_PER_SECOND;
    const int frames = static_cast<int>(due - framesSinceBase_);
    if (frames > 0) {
      buffer_.resize(static_cast<std::size_t>(frames) * kOutputChannels);
      engine_->Render(buffer_.data(), frames, true);
      std::fwrite(buffer_.data(), kBytesPerFrame, static_cast<std::size_t>(frames), file_);
      framesSinceBase_ = due;
      framesWritten_ += static_cast<std::uint64_t>(frames);
    }
    if (engine_->Audible()) Schedule();
  }

  void WriteHeader() {
    const std::uint64_t dataBytes = framesWritten_ * kBytesPerFrame;
    const auto dataSize = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(dataBytes, 0xFFFFFFFFu - kWavHeaderBytes));
    std::uint8_t header[kWavHeaderBytes] = {'R', 'I', 'F', 'F', 0,   0,   0,   0, 'W', 'A', 'V',
                                            'E', 'f', 'm', 't', ' ', 0,   0,   0, 0,   0,   0,
                                            0,   0,   0,   0,   0,   0,   0,   0, 0,   0,   0,
                                            0,   0,   0,   'd', 'a', 't', 'a', 0, 0,   0,   0};
    PutLe32(header + 4, dataSize + kWavHeaderBytes - 8);
    PutLe32(header + 16, 16);  // the format chunk's size
    PutLe16(header + 20, 1);   // PCM
    PutLe16(header + 22, kOutputChannels);
    PutLe32(header + 24, kOutputRate);
    PutLe32(header + 28, kOutputRate * kBytesPerFrame);
    PutLe16(header + 32, kBytesPerFrame);
    PutLe16(header + 34, 16);
    PutLe32(header + 40, dataSize);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, file_);
    std::fseek(file_, 0, SEEK_END);
  }

  std::FILE* file_ = nullptr;
  SinkTimer timer_;
  std::uint64_t baseTick_ = 0;
  std::uint64_t framesSinceBase_ = 0;
  std::uint64_t framesWritten_ = 0;
  std::vector<std::int16_t> buffer_;
};

}  // namespace

std::unique_ptr<Sink> MakeCaptureSink(const std::string& wavPath, std::string* error) {
  auto sink = std::make_unique<CaptureSink>();
  if (!sink->Open(wavPath)) {
    *error = "cannot write " + wavPath;
    return nullptr;
  }
  return sink;
}

}  // namespace fw::media
