// What the device, sound server and capture sinks share: a playback engine that plays the
// decoders, and the way its notes reach the loop thread. They differ in the output side that reads
// the engine (SDL's audio thread, the sound server's requests, or a timer of the platform clock
// writing a file) and in what that output does when the sound changes (AfterChange).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/internal.h"
#include "platform/media/decoder.h"
#include "platform/media/media_player.h"
#include "platform/media/playback_engine.h"

namespace fw::media {

// A call on the loop thread some ticks from now, made for a sink: it does not run once its sink has
// gone (a newer generation), and it is cancelled with its owner.
class SinkTimer {
 public:
  SinkTimer() = default;
  SinkTimer(const SinkTimer&) = delete;
  SinkTimer& operator=(const SinkTimer&) = delete;
  ~SinkTimer() { Cancel(); }

  bool Pending() const { return call_ != 0; }
  // A pending call is replaced.
  void Start(std::uint64_t ticksFromNow, std::function<void()> work) {
    Cancel();
    const std::uint64_t generation = Generation();
    call_ =
        internal::CallAt(CurrentTicks() + ticksFromNow, [this, generation, work = std::move(work)] {
          if (generation != Generation()) return;
          call_ = 0;
          work();
        });
  }
  void Cancel() {
    if (call_ != 0) internal::CancelAt(call_);
    call_ = 0;
  }

 private:
  std::uint64_t call_ = 0;
};

class EngineSink : public Sink {
 public:
  bool Start(const std::string& hostPath, std::int16_t handle, StreamInfo* info, bool join,
             float trackGain) override {
    std::unique_ptr<Decoder> decoder = OpenDecoder(hostPath);
    if (!decoder) return false;
    *info = decoder->Info();
    engine_->Play(std::move(decoder), hostPath, handle, join, trackGain);
    AfterChange();
    return true;
  }
  void Pause() override { engine_->Pause(); }
  void Resume() override {
    engine_->Resume();
    AfterChange();
  }
  void Stop() override { engine_->Stop(); }
  void SetPosition(std::int64_t ms) override {
    engine_->Seek(ms);
    AfterChange();
  }
  void SetGain(float gain) override { engine_->SetGain(gain); }
  void SetSpeed(float speed) override { engine_->SetSpeed(speed); }
  std::uint64_t Underruns() const override { return engine_->Underruns(); }
  std::int64_t PlayedMs(std::int16_t handle) override { return engine_->PlayedMs(handle); }

 protected:
  // The engine, its notes sent to the loop; `output` is told when to wake and rest (nullptr: an
  // output that reads the engine on its own schedule).
  void MakeEngine(OutputControl* output) {
    engine_ = std::make_unique<PlaybackEngine>([this](EngineNote note) { ToLoop(std::move(note)); },
                                               output);
  }
  // After a start, a resume or a jump: sound may be due again.
  virtual void AfterChange() {}

  std::unique_ptr<PlaybackEngine> engine_;

 private:
  void ToLoop(EngineNote note) {
    const std::uint64_t generation = Generation();
    internal::RunOnLoop([this, note = std::move(note), generation] {
      if (generation != Generation()) return;  // this sink has gone
      DeliverNote(note, engine_->Epoch());
    });
  }
};

}  // namespace fw::media
