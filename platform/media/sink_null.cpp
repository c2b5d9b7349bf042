// The null sink: plays in silence at the pace of the platform clock. A track is a start tick, a
// position at that tick and a length; the end is one call scheduled on the clock, so on the
// virtual clock an hour passes in a moment and the end event still comes at its own tick. The
// file is probed at the start (its first sound decoded), so a file that would not play ends at
// once, as it would on the device.
#include "platform/internal.h"
#include "platform/media/media_player.h"

namespace fw::media {
namespace {

std::uint64_t MsToTicks(std::int64_t ms) {
  return ms <= 0 ? 0 : static_cast<std::uint64_t>((ms * TICKS_PER_SECOND + 999) / 1000);
}

class NullSink final : public Sink {
 public:
  ~NullSink() override { CancelEnd(); }

  bool Start(const std::string& hostPath, std::int16_t handle, StreamInfo* info, bool /*join*/,
             float /*trackGain*/) override {
    Stop();
    if (!ProbeForPlayback(hostPath, info)) return false;
    handle_ = handle;
    active_ = true;
    paused_ = false;
    durationMs_ = info->durationMs;
    basePosMs_ = 0;
    baseTick_ = CurrentTicks();
    StreamStarted(handle);
    ScheduleEnd();
    return true;
  }

  void Pause() override {
    if (!active_ || paused_) return;
    basePosMs_ = Position();
    paused_ = true;
    CancelEnd();
  }

  void Resume() override {
    if (!active_ || !paused_) return;
    paused_ = false;
    baseTick_ = CurrentTicks();
    ScheduleEnd();
  }

  void Stop() override {
    active_ = false;
    CancelEnd();
  }

  void SetPosition(std::int64_t ms) override {
    if (!active_) return;
    basePosMs_ = ms < 0 ? 0 : ms > durationMs_ ? durationMs_ : ms;
    baseTick_ = CurrentTicks();
    paused_ = false;
    ScheduleEnd();
  }

  void SetGain(float) override {}
  std::int64_t PlayedMs(std::int16_t handle) override {
    return active_ && handle == handle_ ? Position() : -1;
  }
  bool IsDevice() const override { return false; }

 private:
  std::int64_t Position() const {
    if (paused_) return basePosMs_;
    const std::uint64_t now = CurrentTicks();
    const std::int64_t played =
        now > baseTick_ ? static_cast<std::int64_t>((now - baseTick_) * 1000 / TICKS_PER_SECOND)
                        : 0;
    const std::int64_t pos = basePosMs_ + played;
    return pos > durationMs_ ? durationMs_ : pos;
  }

  void ScheduleEnd() {
    CancelEnd();
    const std::uint64_t at = baseTick_ + MsToTicks(durationMs_ - basePosMs_);
    const std::int16_t handle = handle_;
    const std::uint64_t gen = Generation();
    endCall_ = internal::CallAt(at, [this, handle, gen] {
      if (gen != Generation()) return;
      endCall_ = 0;
      active_ = false;
      StreamEnded(handle);
    });
  }

  void CancelEnd() {
    if (endCall_ != 0) internal::CancelAt(endCall_);
    endCall_ = 0;
  }

  std::int16_t handle_ = -1;
  bool active_ = false;
  bool paused_ = false;
  std::int64_t durationMs_ = 0;
  std::int64_t basePosMs_ = 0;
  std::uint64_t baseTick_ = 0;
  std::uint64_t endCall_ = 0;
};

}  // namespace

std::unique_ptr<Sink> MakeNullSink() {
  return std::make_unique<NullSink>();
}

}  // namespace fw::media
