// The playback engine shared by the device sink and the capture sink: a decoder thread that runs
// ahead of the output into a ring of about a second of sound, and the output side (Render) that
// the device's audio thread, or the capture sink's clock, calls for the next frames.
//
// The decoder thread turns each track into 44.1 kHz stereo floats, through libsoxr when the track
// has another rate. A track queued with `join` while the one before has been decoded to its end
// continues the same stream: no fade, no gap, and the resampler goes on across the join when the
// rate and channels stay the same. Everything else (a new track, stop, a jump) is a cut: the
// output fades out over 5 ms and drops what was decoded before it.
//
// Three threads meet here, and none waits for another: the loop thread gives commands (queued to
// the decoder thread, and a few atomics for the output side), the decoder thread fills the ring,
// the output side reads it. What the output side sees (a track's sound starting, a track about to
// end) and what the decoder thread finds (an exact length) go back as notes, which the sink
// carries to the loop. Every note has the epoch of the cut it belongs to: the loop drops notes of
// an epoch it has already cut away.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/decoder.h"

struct soxr;
struct sonicStreamStruct;

namespace fw::media {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

struct EngineNote {
  enum class Kind { Started, Ending, Length };
  Kind kind = Kind::Started;
  std::int16_t handle = -1;
  std::uint64_t epoch = 0;
  std::string hostPath;       // Length: the file
  std::int64_t lengthMs = 0;  // Length: its exact length
};

// What the decoder thread asks of the output: to run (there is something to play) and to rest
// (nothing has been audible for a while). Called on the decoder thread.
class OutputControl {
 public:
  virtual ~OutputControl() = default;
  virtual void Wake() = 0;
  virtual void Rest() = 0;
};

class PlaybackEngine {
 public:
  using Notify = std::function<void(EngineNote)>;
  // `control` may be null (the capture sink runs its output from the loop itself).
  PlaybackEngine(Notify notify, OutputControl* control);
  ~PlaybackEngine();
  PlaybackEngine(const PlaybackEngine&) = delete;
  PlaybackEngine& operator=(const PlaybackEngine&) = delete;

  // ---- Loop thread
  // A new track. With `join`, it follows the track before without a cut when that one has been
  // decoded to its end and nothing was cut since; otherwise it cuts. `trackGain` (linear) is the
  // track's own level (its loudness gain): the output multiplies it into the volume's gain.
  void Play(std::unique_ptr<Decoder> decoder, const std::string& hostPath, std::int16_t handle,
            bool join, float trackGain = 1.0f);
  void Pause();
  void Resume();
  void Stop();
  void Seek(std::int64_t ms);
  void SetGain(float gain);
  // Plays faster or slower with the pitch kept (0.5 .. 2.0); at 1.0 the sound is untouched.
  void SetSpeed(float speed);
  // The epoch of the last cut: notes of earlier epochs are stale.
  std::uint64_t Epoch() const { return epoch_; }
  // The handle of the track last started, or -1 after a stop.
  std::int16_t CurrentHandle() const { return currentHandle_; }
  // How far into the track of `handle` the output has taken sound, in milliseconds of the track's
  // own time (at any speed); -1 when the output is on another track, or a cut has not reached it
  // yet (any thread).
  std::int64_t PlayedMs(std::int16_t handle) const;
  // The track the output takes sound from, or -1 (any thread).
  std::int16_t PlayingHandle() const;

  // ---- Output side (one thread at a time)
  // Writes `frames` stereo frames of signed 16-bit sound. With `waitForDecoder` it waits while
  // the decoder thread is still making what is asked for (the capture sink: exact, not real-time);
  // without, missing sound is silence and counts as an underrun when a track was playing.
  void Render(std::int16_t* out, int frames, bool waitForDecoder);
  // Whether Render would give anything but silence now or soon (output side).
  bool Audible() const;
  std::uint64_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }

 private:
  static constexpr int kBlockFrames = 1024;
  static constexpr int kRingBlocks = 48;         // 1.1 s
  static constexpr int kRefillBelowBlocks = 32;  // the decoder thread tops up below 0.74 s
  static constexpr int kDrainBelowBlocks = 2;

  struct Block {
    std::uint64_t epoch = 0;
    std::int16_t handle = -1;
    int frames = 0;
    float trackGain = 1.0f;
    bool endOfTrack = false;
    std::int64_t trackFrame = 0;  // where its first frame is in the track
    std::array<float, kBlockFrames * kOutputChannels> samples{};
  };

  struct Track {
    std::unique_ptr<Decoder> decoder;
    std::string hostPath;
    std::int16_t handle = -1;
    std::uint64_t epoch = 0;
    float gain = 1.0f;
    bool lengthChecked = false;
  };

  // Output-rate stereo samples not yet in the ring: appended at the back, taken from the front a
  // block at a time without moving what stays; what is left moves down once, before the next
  // append.
  class Staging {
   public:
    bool empty() const { return taken_ == samples_.size(); }
    std::size_t size() const { return samples_.size() - taken_; }
    const float* front() const { return samples_.data() + taken_; }
    void clear() {
      samples_.clear();
      taken_ = 0;
    }
    void reserve(std::size_t count) { samples_.reserve(count); }
    // Room for `count` more samples at the back.
    float* Extend(std::size_t count);
    void Take(std::size_t count);
    // Drops the samples from `count` on (of those not yet taken).
    void Keep(std::size_t count);

   private:
    std::vector<float> samples_;
    std::size_t taken_ = 0;
  };

  struct Command {
    enum class Kind { Play, Join, Seek, Stop, Resume, Quit };
    Kind kind = Kind::Stop;
    std::uint64_t epoch = 0;
    std::int64_t seekMs = 0;
    std::unique_ptr<Track> track;
  };

  // ---- Loop side
  void Send(Command command);
  std::uint64_t NewEpoch();

  // ---- Decoder thread
  void ThreadMain();
  void Apply(Command& command);
  void DropTracks();
  void SwitchTo(std::unique_ptr<Track> track);
  bool Produce();  // one step of work; false when there was none
  bool DecodeSome();
  void AppendSound(const std::int16_t* pcm, int frames, int channels, int rate);
  void AppendConverted(const float* samples, std::size_t frames, int channels);
  bool EnsureResampler(int rate, int channels);
  void DrainResampler();
  // The speed: the samples staged from `from` on go through the time stretcher while the speed is
  // not 1; FlushSpeed forces out what it holds (the end of the stream).
  void ApplySpeed(std::size_t from);
  void FlushSpeed();
  void DropSpeed();
  void TakeStretched();
  void CommitBlock(bool forceEnd = false);
  int RingFill() const;
  void CheckLength();

  // ---- Output side
  Block* Front();
  void PopFront();
  void DropBefore(std::uint64_t epoch);
  void CheckEnding(std::uint64_t floor);
  void TellPlace(const Block& block);

  Notify notify_;
  OutputControl* control_;

  // Loop thread only.
  std::uint64_t epoch_ = 1;
  std::int16_t currentHandle_ = -1;

  // Shared.
  std::mutex mutex_;
  std::condition_variable wake_;      // the decoder thread waits here
  std::condition_variable produced_;  // a waiting output side waits here
  std::deque<Command> commands_;
  std::atomic<std::uint64_t> floor_{1};  // blocks of an older epoch are cut away
  std::atomic<bool> paused_{false};
  std::atomic<float> gainTarget_{1.0f};
  std::atomic<float> speed_{1.0f};
  std::atomic<bool> decoderBusy_{false};
  std::atomic<bool> decodedToEnd_{false};  // the last track has been decoded to its end
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<bool> audible_{false};
  std::array<Block, kRingBlocks> ring_;
  std::atomic<std::uint64_t> written_{0};  // blocks committed
  std::atomic<std::uint64_t> read_{0};     // blocks consumed or dropped
  // Where the output is: the track's handle in the top 16 bits, the frame in it below, of the
  // epoch in outputEpoch_.
  std::atomic<std::uint64_t> outputPlace_{~std::uint64_t{0}};
  std::atomic<std::uint64_t> outputEpoch_{0};

  // Decoder thread only.
  std::unique_ptr<Track> current_;  // being decoded; kept after its end for a jump back
  bool currentEnded_ = false;
  std::deque<std::unique_ptr<Track>> queued_;
  soxr* resampler_ = nullptr;
  sonicStreamStruct* stretcher_ = nullptr;  // only while the speed is not 1
  std::vector<float> stretchBuffer_;
  int resamplerRate_ = 0;
  int resamplerChannels_ = 0;
  bool drainPending_ = false;
  bool refilling_ = true;
  bool stagingEnd_ = false;  // the staging holds the end of the current track
  std::uint64_t stagingEpoch_ = 0;
  std::int16_t stagingHandle_ = -1;
  float stagingGain_ = 1.0f;
  std::int64_t stagingTrackFrame_ = 0;  // where the staging's front is in its track
  double stagingTrackRemainder_ = 0;    // a part of a track frame not yet counted
  Staging staging_;
  std::vector<std::int16_t> pcm_;
  std::vector<float> converted_;

  // Output side only.
  std::uint64_t playingEpoch_ = 1;
  int frontOffset_ = 0;
  float fade_ = 1.0f;
  float gain_ = 1.0f;
  bool outputSilent_ = true;  // the last frame given was silence
  bool midTrack_ = false;
  std::int16_t startedHandle_ = -1;
  std::uint64_t endingToldBlock_ = ~std::uint64_t{0};

  std::thread thread_;
};

}  // namespace fw::media
