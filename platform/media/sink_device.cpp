// The device sink: the sound card through SDL2, fed by the playback engine; used when no sound
// server answers (sink_server.cpp) or SDL_AUDIODRIVER asks for another driver. SDL's audio thread
// calls Fill for the next buffer, which takes what the decoder thread has made ready and never
// waits for anything; missing sound is silence and an underrun.
//
// The device is opened (signed 16-bit stereo at 44.1 kHz, a buffer of 200 ms) by the
// decoder thread when there is something to play, and closed again once nothing has been audible
// for a few seconds (stopped or paused), so that an idle player costs the sound server nothing.
// Neither happens on the loop thread. Notes of the engine travel to the loop with RunOnLoop.
//
// A device that goes while it is open (SDL stops it: the card was unplugged, the server behind
// the driver quit) or that cannot be opened when sound is due pauses the track with a notice to
// the player, as the sound server's sink does. The loop looks at the open device once a second;
// once it is lost, it tries to open it again once a second, and the track goes on from the sound
// last heard when it opens.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/media/engine_sink.h"

namespace fw::media {
namespace {

// The sound server's work for a stream grows as its buffer shrinks (it wakes for every part of
// the buffer it asks to be refilled): the most a player's controls can lag behind without being
// felt as slow.
constexpr int kDeviceBufferFrames = kOutputRate / 5;
constexpr std::int64_t kMillisecondsPerSecond = 1000;
// What the device holds beyond what the engine has given it: its buffer, not yet heard when the
// device went.
constexpr std::int64_t kDeviceBufferMs = kDeviceBufferFrames * kMillisecondsPerSecond / kOutputRate;

class DeviceSink final : public EngineSink, public OutputControl {
 public:
  ~DeviceSink() override {
    watch_.Cancel();
    {
      std::lock_guard lock(deviceMutex_);
      closing_ = true;
      if (!leftToExit_) CloseDevice();
    }
    engine_.reset();
    if (subsystem_ && !leftToExit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Once paused, SDL calls the callback no more, so the engine may go while the device stays.
  void LeaveDeviceToExit() override {
    watch_.Cancel();
    std::lock_guard lock(deviceMutex_);
    closing_ = true;
    leftToExit_ = true;
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
  }

  bool Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      *error = SDL_GetError();
      return false;
    }
    subsystem_ = true;
    // Opened here once to know that it opens; the engine lets it rest when nothing plays.
    if (!OpenDevice()) {
      *error = SDL_GetError();
      return false;
    }
    MakeEngine(this);
    return true;
  }

  bool IsDevice() const override { return true; }

  bool Start(const std::string& hostPath, std::int16_t handle, StreamInfo* info, bool join,
             float trackGain) override {
    if (!EngineSink::Start(hostPath, handle, info, join, trackGain)) return false;
    if (Lost()) {
      HoldAt(handle, 0);
      HoldWhileLost();
    }
    return true;
  }

  void Resume() override {
    if (Lost()) {
      HoldWhileLost();
      return;
    }
    EngineSink::Resume();
  }

  void SetPosition(std::int64_t ms) override {
    EngineSink::SetPosition(ms);
    if (Lost()) {
      HoldAt(engine_->CurrentHandle(), ms);
      HoldWhileLost();
    }
  }

 private:
  // ---- Decoder thread

  void Wake() override {
    std::lock_guard lock(deviceMutex_);
    // A lost device is opened again by the loop's once-a-second try, not at every command.
    if (closing_ || Lost()) return;
    if (device_ == 0 && !OpenDevice()) openFailed_ = true;
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
  }

  void Rest() override {
    std::lock_guard lock(deviceMutex_);
    CloseDevice();
  }

  // ---- Any thread, device mutex held

  bool OpenDevice() {
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = kOutputChannels;
    want.samples = kDeviceBufferFrames;
    want.callback = &DeviceSink::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts when the device differs; the engine always gives 44.1 kHz 16-bit stereo.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return device_ != 0;
  }

  void CloseDevice() {
    if (device_ == 0) return;
    SDL_PauseAudioDevice(device_, 1);
    SDL_CloseAudioDevice(device_);  // waits for the audio thread
    device_ = 0;
  }

  // SDL stops an open device that went, or the decoder thread could not open it when sound was
  // due.
  bool DeviceGone() {
    std::lock_guard lock(deviceMutex_);
    if (closing_) return false;
    const bool failed = openFailed_;
    openFailed_ = false;
    return failed || (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED);
  }

  static void Callback(void* user, Uint8* bytes, int length) {
    auto* self = static_cast<DeviceSink*>(user);
    const int frames = length / static_cast<int>(sizeof(std::int16_t) * kOutputChannels);
    self->engine_->Render(reinterpret_cast<std::int16_t*>(bytes), frames, false);
  }

  // ---- Loop thread

  // After a start, a resume or a jump the device is due: the loop looks at it once a second for
  // as long as it is open.
  void AfterChange() override { ScheduleWatch(); }

  bool Lost() const { return lost_.load(); }

  void ScheduleWatch() {
    if (!watch_.Pending()) watch_.Start(TICKS_PER_SECOND, [this] { Watch(); });
  }

  void Watch() {
    if (Lost()) {
      TryReopen();
      if (Lost()) ScheduleWatch();
      return;
    }
    if (DeviceGone()) {
      OnLost();
      ScheduleWatch();
      return;
    }
    bool open = false;
    {
      std::lock_guard lock(deviceMutex_);
      open = device_ != 0 && !closing_;
    }
    if (open) ScheduleWatch();  // a rested device is looked at again after the next change
  }

  // The device went: where the sound stopped is kept, the engine holds, the player is told.
  void OnLost() {
    lost_.store(true);
    bool wasOpen = false;
    {
      std::lock_guard lock(deviceMutex_);
      wasOpen = device_ != 0;
      CloseDevice();
    }
    if (heldPositionMs_ < 0) {
      heldHandle_ = engine_->PlayingHandle();
      if (heldHandle_ < 0) heldHandle_ = engine_->CurrentHandle();
      // What the device held when it went was not heard; a device that never opened played
      // nothing since the engine's place.
      const std::int64_t unheard = wasOpen ? kDeviceBufferMs : 0;
      heldPositionMs_ = std::max<std::int64_t>(0, engine_->PlayedMs(heldHandle_) - unheard);
    }
    HoldWhileLost();
  }

  void HoldAt(std::int16_t handle, std::int64_t ms) {
    heldHandle_ = handle;
    heldPositionMs_ = ms;
  }

  // A start, a resume or a jump while the device is away: the engine holds and the player hears
  // again that there is no sound.
  void HoldWhileLost() {
    engine_->Pause();
    SoundLost();
  }

  void TryReopen() {
    {
      std::lock_guard lock(deviceMutex_);
      if (closing_ || !OpenDevice()) return;
      openFailed_ = false;
    }
    OnBack();
  }

  // The device opens again: the track goes on from where its sound stopped, paused or playing as
  // the player has it (the player resumes a track the loss paused).
  void OnBack() {
    lost_.store(false);
    if (heldPositionMs_ >= 0 && heldHandle_ >= 0 && heldHandle_ == engine_->CurrentHandle()) {
      engine_->Seek(heldPositionMs_);
    } else if (engine_->CurrentHandle() >= 0) {
      engine_->Seek(0);
    }
    engine_->Pause();
    heldPositionMs_ = -1;
    heldHandle_ = -1;
    SoundBack();
  }

  SinkTimer watch_;                   // loop thread
  std::int64_t heldPositionMs_ = -1;  // loop thread: where the sound stopped when lost
  std::int16_t heldHandle_ = -1;      // loop thread
  std::atomic<bool> lost_{false};
  // Under the device mutex.
  std::mutex deviceMutex_;
  SDL_AudioDeviceID device_ = 0;
  bool openFailed_ = false;
  bool closing_ = false;
  bool leftToExit_ = false;
  bool subsystem_ = false;
};

}  // namespace

std::unique_ptr<Sink> MakeDeviceSink(std::string* error) {
  std::string serverError;
  if (std::unique_ptr<Sink> server = MakeServerSink(&serverError)) return server;
  auto sink = std::make_unique<DeviceSink>();
  if (!sink->Open(error)) return nullptr;
  return sink;
}

}  // namespace fw::media
