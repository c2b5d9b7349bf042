// The sound server sink: a PulseAudio stream (also what PipeWire's pulse server speaks) fed by the
// playback engine, on libpulse's asynchronous API with a mainloop thread of its own. The server
// holds a long buffer and asks for sound in few, large requests, so that it wakes seldom for us;
// what must be heard at once does not wait for that buffer: a pause corks the stream (it stops
// where it is and goes on from there), a cut (a new track, a jump, a stop) flushes what the server
// holds, and the volume is the stream's own.
//
// An idle sink costs the server nothing: once nothing has been heard for a few seconds (stopped,
// or at the end of the playlist) the stream goes, and it is opened again when there is sound to
// play; a paused stream stays corked, without the timing updates a playing one asks for, and a
// pause that lasts closes it too: a few seconds into the pause the stream goes, and when the track
// plays on it goes on from the sound last heard in a stream opened for it.
//
// A lost server (it quits or crashes) pauses the track with a notice to the player; the loop then
// tries to reach the server again once a second, and once it answers, the track goes on from the
// sound last heard. Nothing here waits on the loop thread for the server except the first
// connection, made when the sink is opened.
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/internal.h"
#include "platform/media/engine_sink.h"

namespace fw::media {
namespace {

constexpr std::size_t kFrameBytes = sizeof(std::int16_t) * kOutputChannels;
// What the server holds for us, and how much it asks for at a time. Its wake-ups for us follow
// both: it plays on its own for the buffer less two requests, then asks for a request's worth.
// (A null sink wakes 14 times a second with 1000/250, 17 with 800/200, 30 with 600/200.)
constexpr std::uint32_t kServerBufferMs = 800;
constexpr std::uint32_t kRequestMs = 200;
constexpr std::int64_t kMicrosecondsPerMs = 1000;
// How often a playing stream asks the server where it is.
constexpr auto kTimingUpdateEvery = std::chrono::seconds(1);
// How long a paused stream stays open: a pause that lasts costs the server nothing, and one that
// is undone at once plays on from the server's buffer without opening a stream.
constexpr std::uint32_t kPausedStreamSeconds = 3;

std::uint32_t BytesFor(std::uint32_t ms) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(kOutputRate) * ms / 1000) *
         kFrameBytes;
}

// The sink asks the server only when it does not say where the sound goes.
bool ServerMeantForUs() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver == nullptr || *driver == '\0' || std::strcmp(driver, "pulseaudio") == 0 ||
         std::strcmp(driver, "pulse") == 0;
}

// Holds the mainloop's lock for a scope (the mainloop thread runs the callbacks with it held).
class MainloopLock {
 public:
  explicit MainloopLock(pa_threaded_mainloop* mainloop) : mainloop_(mainloop) {
    pa_threaded_mainloop_lock(mainloop_);
  }
  ~MainloopLock() { pa_threaded_mainloop_unlock(mainloop_); }
  MainloopLock(const MainloopLock&) = delete;
  MainloopLock& operator=(const MainloopLock&) = delete;

 private:
  pa_threaded_mainloop* mainloop_;
};

void Forget(pa_operation* operation) {
  if (operation != nullptr) pa_operation_unref(operation);
}

class PulseSink final : public EngineSink, public OutputControl {
 public:
  ~PulseSink() override {
    retry_.Cancel();
    pauseRest_.Cancel();
    if (mainloop_ == nullptr) return;
    {
      MainloopLock lock(mainloop_);
      closing_ = true;
      DropConnection();  // no callback renders from here on
    }
    engine_.reset();
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
  }

  bool Open(std::string* error) {
    mainloop_ = pa_threaded_mainloop_new();
    if (mainloop_ == nullptr || pa_threaded_mainloop_start(mainloop_) < 0) {
      *error = "no sound server mainloop";
      return false;
    }
    MakeEngine(this);
    MainloopLock lock(mainloop_);
    Connect();
    // The first connection is waited for, so that a missing server leaves the choice to SDL.
    while (!streamReady_ && connecting_) pa_threaded_mainloop_wait(mainloop_);
    if (!streamReady_) {
      *error = context_ ? pa_strerror(pa_context_errno(context_)) : "no sound server";
      DropConnection();
      return false;
    }
    inUse_ = true;
    return true;
  }

  bool IsDevice() const override { return true; }

  void LeaveDeviceToExit() override {
    MainloopLock lock(mainloop_);
    closing_ = true;
    Cork(true);
  }

  bool Start(const std::string& hostPath, std::int16_t handle, StreamInfo* info, bool join,
             float trackGain) override {
    {
      MainloopLock lock(mainloop_);
      userPaused_ = false;
    }
    ForgetPauseRest();
    if (!EngineSink::Start(hostPath, handle, info, join, trackGain)) return false;
    if (Lost()) {
      HoldAt(handle, 0);
      HoldWhileLost();
    }
    return true;
  }

  void Pause() override {
    {
      MainloopLock lock(mainloop_);
      userPaused_ = true;
      Cork(true);
    }
    if (!Lost()) SchedulePauseRest();
  }

  void Resume() override {
    {
      MainloopLock lock(mainloop_);
      userPaused_ = false;
    }
    pauseRest_.Cancel();
    if (Lost()) {
      HoldWhileLost();
      return;
    }
    if (restedHandle_ >= 0) {
      // The stream went during the pause with what the server still held: the engine goes back
      // to the sound last heard, and a new stream plays on from there.
      if (restedHandle_ == engine_->CurrentHandle()) engine_->Seek(restedAtMs_);
      ForgetPauseRest();
    }
    EngineSink::Resume();
  }

  void Stop() override {
    ForgetPauseRest();
    EngineSink::Stop();
    AfterChange();
  }

  void SetPosition(std::int64_t ms) override {
    {
      MainloopLock lock(mainloop_);
      userPaused_ = false;
    }
    ForgetPauseRest();
    EngineSink::SetPosition(ms);
    if (Lost()) {
      HoldAt(engine_->CurrentHandle(), ms);
      HoldWhileLost();
    }
  }

  void SetGain(float gain) override {
    MainloopLock lock(mainloop_);
    gain_ = gain;
    if (stream_ == nullptr || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    pa_cvolume volume;
    pa_cvolume_set(&volume, kOutputChannels, pa_sw_volume_from_linear(gain));
    Forget(pa_context_set_sink_input_volume(context_, pa_stream_get_index(stream_), &volume,
                                            nullptr, nullptr));
  }

  std::int64_t PlayedMs(std::int16_t handle) override {
    if (restedHandle_ >= 0 && handle == restedHandle_) return restedAtMs_;
    const std::int64_t rendered = engine_->PlayedMs(handle);
    if (rendered < 0) return rendered;
    return std::max<std::int64_t>(0, rendered - ServerLatencyMs());
  }

 private:
  // ---- Connection (mainloop lock held)

  void Connect() {
    connecting_ = true;
    streamReady_ = false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Cadenzo");
    if (context_ == nullptr) {
      connecting_ = false;
      return;
    }
    pa_context_set_state_callback(context_, &PulseSink::OnContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      connecting_ = false;
    }
  }

  void OpenStream() {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kOutputRate, kOutputChannels};
    stream_ = pa_stream_new(context_, "Playback", &spec, nullptr);
    if (stream_ == nullptr) {
      Failed();
      return;
    }
    pa_stream_set_state_callback(stream_, &PulseSink::OnStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseSink::OnWritable, this);
    streamReady_ = false;
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = BytesFor(kServerBufferMs);
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = BytesFor(kRequestMs);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    pa_cvolume volume;
    pa_cvolume_set(&volume, kOutputChannels, pa_sw_volume_from_linear(gain_));
    // No automatic timing updates: libpulse would ask the server for them every 1.5 s even while
    // the stream is corked. The sink asks for one with each write instead, so only while it plays.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING);
    corked_ = true;
    freshStream_ = true;
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, &volume, nullptr) < 0) {
      Failed();
    }
  }

  // The stream goes; the connection to the server stays.
  void DropStream() {
    if (stream_ != nullptr) {
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
      stream_ = nullptr;
    }
    streamReady_ = false;
    corked_ = true;
    lastLatencyMs_ = 0;
  }

  // A stream for sound that is due, when the server is there and the sink has none.
  void EnsureStream() {
    if (stream_ != nullptr || closing_ || Lost() || context_ == nullptr ||
        pa_context_get_state(context_) != PA_CONTEXT_READY)
      return;
    OpenStream();
  }

  void DropConnection() {
    DropStream();
    if (context_ != nullptr) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
    streamReady_ = false;
    connecting_ = false;
  }

  // The connection failed or went: the opener waiting for it is told, and a sink in use tells
  // the loop once (tries to reach the server again fail in silence), whether its stream was open
  // or had gone while idle.
  void Failed() {
    streamReady_ = false;
    connecting_ = false;
    pa_threaded_mainloop_signal(mainloop_, 0);
    if (closing_ || !inUse_) return;
    if (!lost_.exchange(true)) ToLoopThread([this] { OnLost(); });
  }

  static void OnContextState(pa_context* context, void* user) {
    auto* self = static_cast<PulseSink*>(user);
    switch (pa_context_get_state(context)) {
      case PA_CONTEXT_READY:
        self->OpenStream();
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        self->Failed();
        break;
      default:
        break;
    }
  }

  static void OnStreamState(pa_stream* stream, void* user) {
    auto* self = static_cast<PulseSink*>(user);
    switch (pa_stream_get_state(stream)) {
      case PA_STREAM_READY:
        self->streamReady_ = true;
        self->connecting_ = false;
        pa_threaded_mainloop_signal(self->mainloop_, 0);
        if (self->lost_.load()) {
          self->ToLoopThread([self] { self->OnBack(); });
        } else if (!self->corkWanted_) {
          self->Cork(false);  // a stream opened for sound that is due plays at once
        }
        break;
      case PA_STREAM_FAILED:
      case PA_STREAM_TERMINATED:
        self->Failed();
        break;
      default:
        break;
    }
  }

  // The server asks for `bytes` more: the engine renders them, never waiting.
  static void OnWritable(pa_stream* stream, std::size_t bytes, void* user) {
    auto* self = static_cast<PulseSink*>(user);
    while (bytes >= kFrameBytes) {
      void* data = nullptr;
      std::size_t size = bytes;
      if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr) return;
      size -= size % kFrameBytes;
      if (size == 0) {
        pa_stream_cancel_write(stream);
        return;
      }
      // A new stream's first request (most of a second) waits for the decoder where it has not
      // made that much yet (the stream opened as a track starts or plays on from a jump):
      // rendered at once, most of it would be silence before the sound.
      self->engine_->Render(static_cast<std::int16_t*>(data), static_cast<int>(size / kFrameBytes),
                            self->freshStream_);
      if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
      bytes -= size;
    }
    self->freshStream_ = false;
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &latency, &negative) == 0 && !negative)
      self->lastLatencyMs_ = static_cast<std::int64_t>(latency / kMicrosecondsPerMs);
    // Fresh timing after a flush or an uncork, else at most once a second: libpulse interpolates
    // between updates, and each one wakes the server.
    const auto now = std::chrono::steady_clock::now();
    if (self->timingStale_ || now - self->lastTimingUpdate_ >= kTimingUpdateEvery) {
      self->timingStale_ = false;
      self->lastTimingUpdate_ = now;
      Forget(pa_stream_update_timing_info(stream, nullptr, nullptr));
    }
  }

  // What is wanted is kept for a stream that is not ready yet.
  void Cork(bool cork) {
    if (!cork) timingStale_ = true;
    corkWanted_ = cork;
    if (stream_ == nullptr || !streamReady_ || corked_ == cork) return;
    corked_ = cork;
    Forget(pa_stream_cork(stream_, cork ? 1 : 0, nullptr, nullptr));
  }

  std::int64_t ServerLatencyMs() {
    MainloopLock lock(mainloop_);
    if (stream_ == nullptr || !streamReady_) return lastLatencyMs_;
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream_, &latency, &negative) < 0 || negative) return lastLatencyMs_;
    lastLatencyMs_ = static_cast<std::int64_t>(latency / kMicrosecondsPerMs);
    return lastLatencyMs_;
  }

  // ---- Decoder thread
  // The decoder thread never takes the mainloop's lock: a new stream's first request waits for
  // the decoder while holding it. What the decoder asks for is done on the loop thread.

  void Wake() override {
    ToLoopThread([this] {
      MainloopLock lock(mainloop_);
      if (closing_ || userPaused_) return;
      EnsureStream();
      Cork(false);
    });
  }

  // Nothing has been heard for a while (what the server held has played out): the stream goes.
  void Rest() override {
    ToLoopThread([this] {
      MainloopLock lock(mainloop_);    // (the output side's state is read under it)
      if (engine_->Audible()) return;  // sound came again since
      Cork(true);
      if (!closing_ && !Lost()) DropStream();
    });
  }

  // ---- Loop thread

  // After a cut the server's buffer holds sound that must not be heard: it goes, and the stream
  // asks for the sound after the cut at once.
  void AfterChange() override {
    const std::uint64_t epoch = engine_->Epoch();
    MainloopLock lock(mainloop_);
    if (epoch != flushedEpoch_) {
      flushedEpoch_ = epoch;
      timingStale_ = true;
      if (stream_ != nullptr && streamReady_) Forget(pa_stream_flush(stream_, nullptr, nullptr));
    }
    if (!closing_ && !userPaused_) {
      EnsureStream();
      Cork(false);
    }
  }

  bool Lost() const { return lost_.load(); }

  void ToLoopThread(std::function<void()> work) {
    const std::uint64_t generation = Generation();
    internal::RunOnLoop([generation, work = std::move(work)] {
      if (generation == Generation()) work();
    });
  }

  // The server went: where the sound stopped is kept, the engine holds, the player is told, and
  // the loop tries the server again every second.
  void OnLost() {
    std::int64_t latencyMs = 0;
    {
      MainloopLock lock(mainloop_);
      latencyMs = lastLatencyMs_;
      DropConnection();
    }
    if (heldPositionMs_ < 0 && restedHandle_ >= 0) {
      HoldAt(restedHandle_, restedAtMs_);  // the pause had closed the stream already
    } else if (heldPositionMs_ < 0) {
      heldHandle_ = engine_->PlayingHandle();
      const std::int64_t rendered = engine_->PlayedMs(heldHandle_);
      heldPositionMs_ = std::max<std::int64_t>(0, rendered - latencyMs);
    }
    ForgetPauseRest();
    HoldWhileLost();
    ScheduleRetry();
  }

  // Where the sound goes on once the server is back.
  void HoldAt(std::int16_t handle, std::int64_t ms) {
    heldHandle_ = handle;
    heldPositionMs_ = ms;
  }

  // A start, a resume or a jump while the server is away: the engine holds and the player hears
  // again that there is no sound.
  void HoldWhileLost() {
    engine_->Pause();
    SoundLost();
  }

  void ScheduleRetry() {
    if (retry_.Pending()) return;
    retry_.Start(TICKS_PER_SECOND, [this] {
      if (!Lost()) return;
      {
        MainloopLock lock(mainloop_);
        if (!connecting_ && !streamReady_) {
          DropConnection();
          Connect();
        }
      }
      ScheduleRetry();
    });
  }

  // ---- A pause that lasts (loop thread)

  void SchedulePauseRest() {
    pauseRest_.Start(kPausedStreamSeconds * TICKS_PER_SECOND, [this] { RestWhilePaused(); });
  }

  void ForgetPauseRest() {
    pauseRest_.Cancel();
    restedHandle_ = -1;
    restedAtMs_ = 0;
  }

  // Still paused: where the sound stopped is kept, and the stream goes with what the server held.
  void RestWhilePaused() {
    if (Lost() || restedHandle_ >= 0) return;
    const std::int16_t handle = engine_->PlayingHandle();
    if (handle < 0) return;
    const std::int64_t heardMs = PlayedMs(handle);
    if (heardMs < 0) return;
    MainloopLock lock(mainloop_);
    if (!userPaused_ || closing_ || stream_ == nullptr) return;
    DropStream();
    restedHandle_ = handle;
    restedAtMs_ = heardMs;
  }

  // The server answers again: the track goes on from where its sound stopped, paused or playing
  // as the player has it.
  void OnBack() {
    if (!Lost()) return;
    lost_.store(false);
    retry_.Cancel();
    if (heldPositionMs_ >= 0 && heldHandle_ >= 0 && heldHandle_ == engine_->CurrentHandle()) {
      engine_->Seek(heldPositionMs_);
    } else if (engine_->CurrentHandle() >= 0) {
      engine_->Seek(0);
    }
    engine_->Pause();
    heldPositionMs_ = -1;
    heldHandle_ = -1;
    {
      MainloopLock lock(mainloop_);
      flushedEpoch_ = engine_->Epoch();
      userPaused_ = true;  // the player resumes it
      Cork(true);
    }
    SoundBack();
  }

  pa_threaded_mainloop* mainloop_ = nullptr;
  SinkTimer retry_;                   // loop thread
  SinkTimer pauseRest_;               // loop thread: the paused stream's closing, when due
  std::int16_t restedHandle_ = -1;    // loop thread: the paused track whose stream went
  std::int64_t restedAtMs_ = 0;       // loop thread: where its sound stopped
  std::int64_t heldPositionMs_ = -1;  // loop thread: where the sound stopped when lost
  std::int16_t heldHandle_ = -1;      // loop thread
  std::atomic<bool> lost_{false};
  // Under the mainloop lock.
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool connecting_ = false;
  bool streamReady_ = false;
  bool corked_ = true;
  bool corkWanted_ = true;   // for a stream that is not ready yet
  bool timingStale_ = true;  // a timing update is due with the next write
  bool freshStream_ = true;  // no sound has been written to the stream yet
  std::chrono::steady_clock::time_point lastTimingUpdate_;
  bool inUse_ = false;  // the first connection was made: a failure from now on is a loss
  bool userPaused_ = false;
  bool closing_ = false;
  float gain_ = 1.0f;
  std::uint64_t flushedEpoch_ = 0;
  std::int64_t lastLatencyMs_ = 0;
};

}  // namespace

std::unique_ptr<Sink> MakeServerSink(std::string* error) {
  if (!ServerMeantForUs()) {
    *error = "another audio driver is asked for";
    return nullptr;
  }
  auto sink = std::make_unique<PulseSink>();
  if (!sink->Open(error)) return nullptr;
  return sink;
}

}  // namespace fw::media
