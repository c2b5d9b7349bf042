// The device sink: the sound card through SDL2. SDL calls Fill on its own audio thread whenever
// the device wants the next buffer (about 93 ms at 44.1 kHz), and Fill decodes just enough for
// it: no thread of ours, no polling. While nothing is audible the device is paused, so an idle or
// paused player costs nothing.
//
// Every change of level is a short ramp, so nothing clicks: a track fades in over 5 ms, pause,
// stop and seek fade out over 5 ms before they take effect, and volume changes glide over 20 ms.
// A stopped or replaced track keeps playing only for its fade-out beside the new one.
//
// The loop thread and the audio thread share the streams under SDL's device lock. The audio thread
// never frees anything and tells the loop about starts, ends and silence through RunOnLoop; the
// loop thread frees finished streams and posts the events, for handles that are still current.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/internal.h"
#include "platform/media/media_player.h"

namespace fw::media {
namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceBufferFrames = 4096;
constexpr int kDecodeFrames = 2048;
constexpr float kFadeSeconds = 0.005f;
constexpr float kGlideSeconds = 0.02f;

struct DeviceStream {
  std::unique_ptr<Decoder> decoder;
  SDL_AudioStream* converter = nullptr;
  std::int16_t handle = -1;
  float fade = 0.0f;  // 0..1: the fade of start, pause, seek and stop
  float fadeTarget = 1.0f;
  float gain = 1.0f;  // the volume, gliding toward gainTarget
  float gainTarget = 1.0f;
  bool paused = false;
  bool retiring = false;  // stopped or replaced: fades out, then is done
  bool decoderDone = false;
  bool started = false;      // the start was reported
  bool done = false;         // nothing more to play; the loop frees it
  bool quietTold = false;    // the loop was told that this stream went silent
  std::int64_t seekMs = -1;  // a seek waiting for the fade-out

  ~DeviceStream() {
    if (converter) SDL_FreeAudioStream(converter);
  }
  bool Silent() const { return done || (fade <= 0.0f && fadeTarget <= 0.0f && seekMs < 0); }
};

class DeviceSink final : public Sink {
 public:
  ~DeviceSink() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the audio thread
    device_ = 0;
    streams_.clear();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      *error = SDL_GetError();
      return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_F32SYS;
    want.channels = kDeviceChannels;
    want.samples = kDeviceBufferFrames;
    want.callback = &DeviceSink::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
      *error = SDL_GetError();
      return false;
    }
    rate_ = have.freq;
    channels_ = have.channels;
    const std::size_t frames = have.samples > 0 ? have.samples : kDeviceBufferFrames;
    mix_.resize(frames * static_cast<std::size_t>(channels_));
    decoded_.resize(static_cast<std::size_t>(kDecodeFrames) * 2);
    fadeStep_ = 1.0f / (kFadeSeconds * static_cast<float>(rate_));
    glideStep_ = 1.0f / (kGlideSeconds * static_cast<float>(rate_));
    return true;
  }

  bool Start(const std::string& hostPath, std::int16_t handle, StreamInfo* info) override {
    auto stream = std::make_unique<DeviceStream>();
    stream->decoder = OpenDecoder(hostPath);
    if (!stream->decoder) return false;
    const StreamInfo& found = stream->decoder->Info();
    stream->converter =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(found.channels), found.rate,
                           AUDIO_F32SYS, static_cast<Uint8>(channels_), rate_);
    if (!stream->converter) return false;
    stream->handle = handle;
    stream->gain = stream->gainTarget = gain_;
    *info = found;
    SDL_LockAudioDevice(device_);
    for (auto& old : streams_) Retire(*old);
    streams_.push_back(std::move(stream));
    SDL_UnlockAudioDevice(device_);
    Tidy();
    return true;
  }

  void Pause() override {
    Change([](DeviceStream& s) {
      s.paused = true;
      s.fadeTarget = 0.0f;
    });
  }

  void Resume() override {
    Change([](DeviceStream& s) {
      s.paused = false;
      s.quietTold = false;
      if (s.seekMs < 0) s.fadeTarget = 1.0f;
    });
  }

  void Stop() override {
    Change([this](DeviceStream& s) { Retire(s); });
  }

  void SetPosition(std::int64_t ms) override {
    Change([ms](DeviceStream& s) {
      s.paused = false;
      s.quietTold = false;
      s.seekMs = ms;
      s.fadeTarget = 0.0f;
    });
  }

  void SetGain(float gain) override {
    gain_ = gain;
    Change([gain](DeviceStream& s) { s.gainTarget = gain; });
  }

  bool IsDevice() const override { return true; }

 private:
  void Retire(DeviceStream& s) {
    s.retiring = true;
    s.fadeTarget = 0.0f;
    s.seekMs = -1;
  }

  // Applies a change to the live stream (the newest one not retiring), then tidies up.
  template <typename Fn>
  void Change(Fn fn) {
    SDL_LockAudioDevice(device_);
    for (auto& s : streams_)
      if (!s->retiring && !s->done) fn(*s);
    SDL_UnlockAudioDevice(device_);
    Tidy();
  }

  // Loop thread: frees what is finished and runs the device only while something is audible.
  void Tidy() {
    std::vector<std::unique_ptr<DeviceStream>> finished;
    bool audible = false;
    SDL_LockAudioDevice(device_);
    for (auto it = streams_.begin(); it != streams_.end();) {
      DeviceStream& s = **it;
      if (s.done || (s.retiring && s.Silent())) {
        finished.push_back(std::move(*it));
        it = streams_.erase(it);
        continue;
      }
      if (!s.Silent()) audible = true;
      ++it;
    }
    SDL_UnlockAudioDevice(device_);
    finished.clear();  // decoders are closed outside the lock
    if (audible != running_) {
      running_ = audible;
      SDL_PauseAudioDevice(device_, audible ? 0 : 1);
    }
  }

  void TellLoop(std::int16_t handle, int what) {
    const std::uint64_t gen = Generation();
    internal::RunOnLoop([this, handle, what, gen] {
      if (gen != Generation()) return;
      if (what == PLAYER_EVENT_STARTED) StreamStarted(handle);
      if (what == PLAYER_EVENT_ENDED) StreamEnded(handle);
      Tidy();
    });
  }

  static void Callback(void* user, Uint8* bytes, int length) {
    auto* self = static_cast<DeviceSink*>(user);
    self->Fill(reinterpret_cast<float*>(bytes),
               length / static_cast<int>(sizeof(float)) / self->channels_);
  }

  // Audio thread, device lock held.
  void Fill(float* out, int frames) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * channels_, 0.0f);
    for (auto& s : streams_)
      if (!s->done) Render(*s, out, frames);
  }

  // Converted frames of the stream into mix_, decoding as needed. Fewer than asked at its end.
  int Pull(DeviceStream& s, int frames) {
    frames = std::min(frames, static_cast<int>(mix_.size()) / channels_);
    const int frameBytes = static_cast<int>(sizeof(float)) * channels_;
    const int channels = s.decoder->Info().channels;
    while (SDL_AudioStreamAvailable(s.converter) < frames * frameBytes && !s.decoderDone) {
      const int got = s.decoder->Read(decoded_.data(), kDecodeFrames);
      if (got <= 0) {
        s.decoderDone = true;
        SDL_AudioStreamFlush(s.converter);
        break;
      }
      SDL_AudioStreamPut(s.converter, decoded_.data(), got * channels * 2);
    }
    const int bytes = SDL_AudioStreamGet(s.converter, mix_.data(), frames * frameBytes);
    return bytes > 0 ? bytes / frameBytes : 0;
  }

  void Render(DeviceStream& s, float* out, int frames) {
    int done = 0;
    while (done < frames) {
      if (s.fade <= 0.0f && s.fadeTarget <= 0.0f) {
        if (s.retiring) {
          s.done = true;
          TellLoop(s.handle, 0);
          return;
        }
        if (s.seekMs >= 0) {
          s.decoder->Seek(s.seekMs);
          SDL_AudioStreamClear(s.converter);
          s.decoderDone = false;
          s.seekMs = -1;
          s.fadeTarget = s.paused ? 0.0f : 1.0f;
          continue;
        }
        if (!s.quietTold) {
          s.quietTold = true;
          TellLoop(s.handle, 0);
        }
        return;
      }
      // While fading out, small steps: what is pulled beyond the fade's end is lost.
      const int want = std::min(frames - done, s.fadeTarget <= 0.0f ? 64 : frames - done);
      const int got = Pull(s, want);
      if (got <= 0) {
        s.done = true;
        TellLoop(s.handle, s.retiring ? 0 : PLAYER_EVENT_ENDED);
        return;
      }
      if (!s.started) {
        s.started = true;
        TellLoop(s.handle, PLAYER_EVENT_STARTED);
      }
      int used = got;
      float* dst = out + static_cast<std::ptrdiff_t>(done) * channels_;
      for (int i = 0; i < got; ++i) {
        if (s.fade < s.fadeTarget)
          s.fade = std::min(s.fadeTarget, s.fade + fadeStep_);
        else if (s.fade > s.fadeTarget)
          s.fade = std::max(s.fadeTarget, s.fade - fadeStep_);
        if (s.gain < s.gainTarget)
          s.gain = std::min(s.gainTarget, s.gain + glideStep_);
        else if (s.gain > s.gainTarget)
          s.gain = std::max(s.gainTarget, s.gain - glideStep_);
        const float g = s.fade * s.gain;
        for (int c = 0; c < channels_; ++c)
          dst[i * channels_ + c] += mix_[static_cast<std::size_t>(i * channels_ + c)] * g;
        if (s.fade <= 0.0f && s.fadeTarget <= 0.0f) {
          used = i + 1;
          break;
        }
      }
      done += used;
    }
  }

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  bool running_ = false;
  int rate_ = kDeviceRate;
  int channels_ = kDeviceChannels;
  float fadeStep_ = 0.005f;
  float glideStep_ = 0.001f;
  float gain_ = 1.0f;
  std::vector<std::unique_ptr<DeviceStream>> streams_;
  std::vector<float> mix_;
  std::vector<std::int16_t> decoded_;
};

}  // namespace

std::unique_ptr<Sink> MakeDeviceSink(std::string* error) {
  auto sink = std::make_unique<DeviceSink>();
  if (!sink->Open(error)) return nullptr;
  return sink;
}

}  // namespace fw::media
