// The device sink: the sound card through SDL2, fed by the playback engine; used when no sound
// server answers (sink_server.cpp) or SDL_AUDIODRIVER asks for another driver. SDL's audio thread
// calls Fill for the next buffer, which takes what the decoder thread has made ready and never
// waits for anything; missing sound is silence and an underrun.
//
// The device is opened (signed 16-bit stereo at 44.1 kHz, a buffer of 200 ms) by the
// decoder thread when there is something to play, and closed again once nothing has been audible
// for a few seconds (stopped or paused), so that an idle player costs the sound server nothing.
// Neither happens on the loop thread. Notes of the engine travel to the loop with RunOnLoop.
#include <SDL.h>

#include <mutex>

#include "platform/media/engine_sink.h"

namespace fw::media {
namespace {

// The sound server's work for a stream grows as its buffer shrinks (it wakes for every part of
// the buffer it asks to be refilled): the most a player's controls can lag behind without being
// felt as slow.
constexpr int kDeviceBufferFrames = kOutputRate / 5;

class DeviceSink final : public EngineSink, public OutputControl {
 public:
  ~DeviceSink() override {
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

 private:
  // Decoder thread.
  void Wake() override {
    std::lock_guard lock(deviceMutex_);
    if (closing_) return;
    if (device_ == 0) OpenDevice();
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
  }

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

  void Rest() override {
    std::lock_guard lock(deviceMutex_);
    CloseDevice();
  }

  void CloseDevice() {
    if (device_ == 0) return;
    SDL_PauseAudioDevice(device_, 1);
    SDL_CloseAudioDevice(device_);  // waits for the audio thread
    device_ = 0;
  }

  static void Callback(void* user, Uint8* bytes, int length) {
    auto* self = static_cast<DeviceSink*>(user);
    const int frames = length / static_cast<int>(sizeof(std::int16_t) * kOutputChannels);
    self->engine_->Render(reinterpret_cast<std::int16_t*>(bytes), frames, false);
  }

  std::mutex deviceMutex_;
  SDL_AudioDeviceID device_ = 0;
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
