// The playback engine: see playback_engine.h.
#include "platform/media/playback_engine.h"

#include <sonic.h>
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace fw::media {
namespace {

// Frames asked of the decoder per read; pcm_ holds this many frames for up to two channels.
constexpr int kDecodeFrames = 4608;
// A full fade from 1 to 0 (or back) takes 5 ms of output frames, because Render steps fade_ by
// 1/(0.005 × kOutputRate) each frame.
constexpr float kFadeSeconds = 0.005f;
// A volume change glides at 1/(0.02 × kOutputRate) per frame, so a swing of the whole 0..1 range
// takes 20 ms.
constexpr float kGlideSeconds = 0.02f;
// A track's end is told this long before its last sound is played, so that a following track
// queued in answer joins it without a gap.
constexpr int kEndingLeadFrames = kOutputRate * 35 / 100;
// The output rests when nothing has been audible for this long.
constexpr auto kRestAfter = std::chrono::seconds(3);
// Without a running output (the capture sink) the decoder thread looks at the ring this often
// while a track plays, in case a wake-up came between its look and its wait.
constexpr auto kPlayingPoll = std::chrono::milliseconds(150);
// A running output wakes the decoder thread at every buffer it takes while the ring is low, so a
// wake-up lost between the decoder thread's look and its wait comes again one buffer later; the
// decoder thread looks on its own only this often, to rest the output in time.
constexpr auto kAwakeLook = std::chrono::seconds(1);
// Converts between int16 samples and floats in -1..1; Render clamps to -32768..32767 on the way
// back.
constexpr float kFullScale = 32768.0f;
// outputPlace_ packs the handle into the top 16 bits and the track frame into the low 48. For
// example, handle 3 at frame 1000 is stored as (3 << 48) | 1000.
constexpr int kPlaceHandleShift = 48;
// The low 48 bits set, used to take the frame out of outputPlace_ and to keep a frame from running
// into the handle bits.
constexpr std::uint64_t kPlaceFrameMask = (std::uint64_t{1} << kPlaceHandleShift) - 1;
constexpr std::int64_t kMillisecondsPerSecond = 1000;

}  // namespace

// The decoder thread starts at once and waits for commands, so every member it reads must be set
// up before the thread is created here.
PlaybackEngine::PlaybackEngine(Notify notify, OutputControl* control)
    : notify_(std::move(notify)), control_(control) {
  // Room for eight blocks of interleaved stereo, so staging rarely has to grow while sound is
  // decoded, resampled or stretched.
  staging_.reserve(static_cast<std::size_t>(kBlockFrames) * 8 * kOutputChannels);
  // Sized for stereo; DecodeSome grows it if needed, though it never needs more than two channels
  // per frame.
  pcm_.resize(static_cast<std::size_t>(kDecodeFrames) * 2);
  thread_ = std::thread([this] { ThreadMain(); });
}

// Quit is queued behind any commands still waiting, and the thread returns when it reaches it. The
// join must come before the resampler and stretcher are freed, because the decoder thread uses
// both.
PlaybackEngine::~PlaybackEngine() {
  Command quit;
  quit.kind = Command::Kind::Quit;
  Send(std::move(quit));
  thread_.join();
  if (resampler_) soxr_delete(resampler_);
  DropSpeed();
}

// ---- Loop thread ------------------------------------------------------------------------------

void PlaybackEngine::Send(Command command) {
  {
    // decoderBusy_ is raised together with the queued command so Render, when waiting for the
    // decoder, does not take an empty ring as the end before the command has been applied.
    std::lock_guard lock(mutex_);
    commands_.push_back(std::move(command));
    decoderBusy_ = true;
  }
  wake_.notify_one();
}

// floor_ is the lowest epoch still to be heard. Render fades out and drops anything older, and
// PlayedMs reports -1 until the output reaches it. Only the loop thread changes epoch_.
std::uint64_t PlaybackEngine::NewEpoch() {
  ++epoch_;
  floor_.store(epoch_, std::memory_order_release);
  return epoch_;
}

// A join keeps the current epoch so its blocks follow the ended track without being cut. A plain
// play takes a new epoch, which cuts whatever is still in the ring.
void PlaybackEngine::Play(std::unique_ptr<Decoder> decoder, const std::string& hostPath,
                          std::int16_t handle, bool join, float trackGain) {
  auto track = std::make_unique<Track>();
  track->decoder = std::move(decoder);
  track->hostPath = hostPath;
  track->handle = handle;
  track->gain = trackGain;
  Command command;
  command.kind = join ? Command::Kind::Join : Command::Kind::Play;
  command.epoch = join ? epoch_ : NewEpoch();
  track->epoch = command.epoch;
  command.track = std::move(track);
  currentHandle_ = handle;
  // A new track always starts unpaused, even if the one it replaces was paused.
  paused_ = false;
  Send(std::move(command));
}

// No command is sent. Render fades to silence and keeps its place, and the decoder goes on filling
// the ring until it is full.
void PlaybackEngine::Pause() {
  paused_ = true;
}

// The command only wakes the decoder thread, which may be waiting with no time limit while paused
// and resting.
void PlaybackEngine::Resume() {
  paused_ = false;
  Command command;
  command.kind = Command::Kind::Resume;
  Send(std::move(command));
}

// The new epoch cuts everything already decoded. currentHandle_ of -1 matches no track.
void PlaybackEngine::Stop() {
  currentHandle_ = -1;
  Command command;
  command.kind = Command::Kind::Stop;
  command.epoch = NewEpoch();
  Send(std::move(command));
}

// The seek gets a new epoch, so sound decoded from the old place fades out and is dropped. Seeking
// also ends a pause.
void PlaybackEngine::Seek(std::int64_t ms) {
  Command command;
  command.kind = Command::Kind::Seek;
  command.epoch = NewEpoch();
  command.seekMs = ms;
  paused_ = false;
  Send(std::move(command));
}

void PlaybackEngine::SetGain(float gain) {
  gainTarget_.store(gain, std::memory_order_relaxed);
}

// Returns -1 while the output still plays sound older than the latest cut, or when the heard block
// belongs to another handle. Otherwise the frame becomes milliseconds at the output rate; a frame
// of 2.5 × kOutputRate reads as 2500.
std::int64_t PlaybackEngine::PlayedMs(std::int16_t handle) const {
  if (outputEpoch_.load(std::memory_order_acquire) < floor_.load(std::memory_order_acquire))
    return -1;
  const std::uint64_t place = outputPlace_.load(std::memory_order_acquire);
  // All bits set means no block has been heard yet.
  if (place == ~std::uint64_t{0} || static_cast<std::int16_t>(place >> kPlaceHandleShift) != handle)
    return -1;
  const auto frame = static_cast<std::int64_t>(place & kPlaceFrameMask);
  return frame * kMillisecondsPerSecond / kOutputRate;
}

std::int16_t PlaybackEngine::PlayingHandle() const {
  const std::uint64_t place = outputPlace_.load(std::memory_order_acquire);
  if (place == ~std::uint64_t{0}) return -1;
  return static_cast<std::int16_t>(place >> kPlaceHandleShift);
}

void PlaybackEngine::SetSpeed(float speed) {
  speed_.store(speed, std::memory_order_relaxed);
}

// ---- Decoder thread ---------------------------------------------------------------------------

float* PlaybackEngine::Staging::Extend(std::size_t count) {
  if (taken_ > 0) {
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(taken_));
    taken_ = 0;
  }
  const std::size_t before = samples_.size();
  samples_.resize(before + count);
  return samples_.data() + before;
}

// Keeps only the first `count` live samples, which cuts a tail that was extended but not filled.
void PlaybackEngine::Staging::Keep(std::size_t count) {
  samples_.resize(taken_ + std::min(count, size()));
}

// Samples handed on are only counted. They are erased on the next Extend, or all at once here when
// none are left.
void PlaybackEngine::Staging::Take(std::size_t count) {
  taken_ += std::min(count, size());
  if (taken_ == samples_.size()) clear();
}

// written_ and read_ only ever increase, so their difference is the number of blocks waiting in
// the ring, from 0 up to kRingBlocks.
int PlaybackEngine::RingFill() const {
  return static_cast<int>(written_.load(std::memory_order_acquire) -
                          read_.load(std::memory_order_acquire));
}

// Runs the whole decoder side. It applies queued commands outside the lock, produces while there
// is work, and otherwise decides whether to rest the output and how long to wait.
void PlaybackEngine::ThreadMain() {
  bool awake = control_ != nullptr;  // an output starts open, and rests when nothing plays
  auto idleSince = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  for (;;) {
    while (!commands_.empty()) {
      Command command = std::move(commands_.front());
      commands_.pop_front();
      if (command.kind == Command::Kind::Quit) return;
      lock.unlock();
      Apply(command);
      // Every command except Stop may bring sound, so the output is woken for it. Stop leaves the
      // output to rest after kRestAfter.
      if (command.kind != Command::Kind::Stop && control_) {
        control_->Wake();  // cheap when it is running already
        awake = true;
      }
      lock.lock();
    }
    lock.unlock();
    const bool worked = Produce();
    lock.lock();
    // Any progress restarts the idle clock and wakes a Render that is waiting on produced_.
    if (worked) {
      produced_.notify_all();
      idleSince = std::chrono::steady_clock::now();
      continue;
    }
    if (!commands_.empty()) continue;
    const bool willProduce =
        (current_ && !currentEnded_) || drainPending_ || !queued_.empty() || !staging_.empty();
    // decoderBusy_ is cleared only when nothing is left to decode, drain or stage. That tells a
    // waiting Render that an empty ring really means silence.
    decoderBusy_ = willProduce;
    produced_.notify_all();
    // While the output is still sounding (a fade or ring content) the idle clock keeps restarting,
    // so resting happens only after kRestAfter of real silence.
    if (audible_.load(std::memory_order_relaxed)) idleSince = std::chrono::steady_clock::now();
    if (awake && std::chrono::steady_clock::now() - idleSince >= kRestAfter) {
      lock.unlock();
      control_->Rest();
      lock.lock();
      awake = false;
      continue;
    }
    if (awake) {
      wake_.wait_for(lock, kAwakeLook);
    } else if (willProduce && !paused_.load(std::memory_order_relaxed)) {
      wake_.wait_for(lock, kPlayingPoll);
    } else {
      wake_.wait(lock);  // a command wakes it: resuming is one
    }
  }
}

// Clears all decoder-side track state. The resampler and stretcher are discarded without draining,
// so no tail of the old sound is staged.
void PlaybackEngine::DropTracks() {
  current_.reset();
  currentEnded_ = false;
  queued_.clear();
  staging_.clear();
  stagingEnd_ = false;
  drainPending_ = false;
  decodedToEnd_ = false;
  if (resampler_) soxr_delete(resampler_);
  resampler_ = nullptr;
  DropSpeed();
}

// Runs on the decoder thread. Only Play, Join, Seek and Stop change state; Resume and Quit do
// nothing here.
void PlaybackEngine::Apply(Command& command) {
  switch (command.kind) {
    case Command::Kind::Play:
      DropTracks();
      current_ = std::move(command.track);
      stagingEpoch_ = command.epoch;
      stagingHandle_ = current_->handle;
      stagingGain_ = current_->gain;
      // The new track's position counts from frame 0, and the fraction carried by stretched blocks
      // starts empty.
      stagingTrackFrame_ = 0;
      stagingTrackRemainder_ = 0;
      break;
    case Command::Kind::Join:
      // A join that comes while the current track is still decoding waits in queued_. Produce
      // switches to it once the current track's last block is staged.
      if (current_ && !currentEnded_) {
        queued_.push_back(std::move(command.track));
      } else {
        SwitchTo(std::move(command.track));
      }
      break;
    case Command::Kind::Seek:
      // A seek within the current track throws away queued joins and staged sound. The resampler
      // is cleared rather than deleted, so it keeps its rate and channels.
      queued_.clear();
      staging_.clear();
      stagingEnd_ = false;
      drainPending_ = false;
      decodedToEnd_ = false;
      if (resampler_) soxr_clear(resampler_);
      DropSpeed();
      stagingEpoch_ = command.epoch;
      // Converts the seek target to output frames, so TellPlace reports positions from there. For
      // example, 1500 ms is 1.5 × kOutputRate frames.
      stagingTrackFrame_ = command.seekMs * kOutputRate / kMillisecondsPerSecond;
      stagingTrackRemainder_ = 0;
      if (current_) {
        current_->decoder->Seek(command.seekMs);
        // The current track takes the seek's epoch, so its later Length note is not dropped as
        // stale.
        current_->epoch = command.epoch;
        currentEnded_ = false;
      }
      break;
    case Command::Kind::Stop:
      DropTracks();
      // Later blocks, including any that arrive before the next Play, carry the stop's epoch.
      stagingEpoch_ = command.epoch;
      break;
    case Command::Kind::Resume:
    case Command::Kind::Quit:
      break;
  }
}

// The next track of a join becomes the one decoded. A change of rate or channels ends the
// resampler's stream first, so the last track's tail is heard.
void PlaybackEngine::SwitchTo(std::unique_ptr<Track> track) {
  // The joined track keeps the ended track's epoch, so the two sound back to back.
  const StreamInfo& info = track->decoder->Info();
  if (resampler_ && (info.rate != resamplerRate_ || info.channels != resamplerChannels_)) {
    DrainResampler();
  }
  drainPending_ = false;
  decodedToEnd_ = false;
  track->epoch = stagingEpoch_;
  current_ = std::move(track);
  currentEnded_ = false;
  stagingHandle_ = current_->handle;
  stagingGain_ = current_->gain;
  // What the resampler gave of the last track is still staged: this track starts after it.
  stagingTrackFrame_ = -static_cast<std::int64_t>(staging_.size() / kOutputChannels);
}

// Does at most one step per call and reports whether it did any work, in this order: commit a
// staged block, finish a track whose last block is in, decode, drain the resampler, check the
// length.
bool PlaybackEngine::Produce() {
  const int fill = RingFill();
  // The two thresholds form a hysteresis. Decoding starts once fewer than kRefillBelowBlocks
  // blocks wait in the ring and stops when the ring is full, rather than running a few frames at a
  // time.
  if (fill < kRefillBelowBlocks) refilling_ = true;
  if (fill >= kRingBlocks) refilling_ = false;
  // A partial block is committed only when no more sound will join it: at the track's end, with no
  // track, or after the track has ended.
  if (!staging_.empty() && fill < kRingBlocks &&
      (staging_.size() >= static_cast<std::size_t>(kBlockFrames) * kOutputChannels || stagingEnd_ ||
       !current_ || currentEnded_)) {
    CommitBlock();
    return true;
  }
  if (stagingEnd_) {
    if (!staging_.empty()) return false;  // waits for room in the ring
    // The track's last block is in: the next queued one goes on from here.
    stagingEnd_ = false;
    // A queued join is switched to only here, after every block of the ended track is in the ring,
    // so the two tracks' blocks never mix.
    if (!queued_.empty()) {
      std::unique_ptr<Track> next = std::move(queued_.front());
      queued_.pop_front();
      SwitchTo(std::move(next));
    } else {
      currentEnded_ = true;
      // The resampler may still hold the last frames of the track. They are drained later, once
      // the ring has room.
      drainPending_ = resampler_ != nullptr;
      decodedToEnd_ = true;
    }
    return true;
  }
  // Decoding goes on only while refilling, so the decoder works in bursts.
  if (current_ && !currentEnded_ && refilling_) return DecodeSome();
  if (drainPending_ && fill < kDrainBelowBlocks) {
    DrainResampler();
    drainPending_ = false;
    return true;
  }
  // The exact length is looked for only while the ring is full, once per track. That keeps a slow
  // ExactLengthMs from starving the output.
  if (current_ && !current_->lengthChecked && !refilling_) {
    CheckLength();
    return true;
  }
  return false;
}

// Decodes one chunk of the current track into staging, passing it through the resampler and the
// stretcher as needed.
bool PlaybackEngine::DecodeSome() {
  Decoder& decoder = *current_->decoder;
  const StreamInfo& info = decoder.Info();
  // More than two channels are read as two, since output and resampling handle mono or stereo
  // only.
  const int channels = info.channels >= 2 ? 2 : 1;
  if (pcm_.size() < static_cast<std::size_t>(kDecodeFrames) * channels)
    pcm_.resize(static_cast<std::size_t>(kDecodeFrames) * channels);
  // Read returns frames, interleaved int16; zero or less ends the track.
  const int got = decoder.Read(pcm_.data(), kDecodeFrames);
  if (got <= 0) {
    // The stretcher's last sound belongs to this track (a track queued next continues it anew).
    FlushSpeed();
    stagingEnd_ = true;  // an error ends the track like its end does
    if (staging_.empty()) {
      // The ring needs a block that carries the end, even an empty one.
      CommitBlock(/*forceEnd=*/true);
    }
    return true;
  }
  const std::size_t before = staging_.size();
  AppendSound(pcm_.data(), got, channels, info.rate);
  ApplySpeed(before);
  return true;
}

// Passes the samples staged from `from` onward through the time stretcher. At speed 1 with no
// stretcher they stay as decoded. Otherwise they are taken out of staging, fed to sonic, and
// replaced by what comes out.
void PlaybackEngine::ApplySpeed(std::size_t from) {
  const float speed = speed_.load(std::memory_order_relaxed);
  if (speed == 1.0f && stretcher_ == nullptr) return;  // normal speed: the samples as decoded
  if (stretcher_ == nullptr) {
    stretcher_ = sonicCreateStream(kOutputRate, kOutputChannels);
    if (stretcher_ == nullptr) return;
  }
  // Sonic's speed changes only when it differs, so a steady speed is not reset every chunk.
  if (sonicGetSpeed(stretcher_) != speed) sonicSetSpeed(stretcher_, speed);
  const std::size_t count = staging_.size() - from;
  // The new samples are copied aside before Keep drops them from staging, because sonic reads them
  // after they are gone from there.
  stretchBuffer_.assign(staging_.front() + from, staging_.front() + staging_.size());
  staging_.Keep(from);
  sonicWriteFloatToStream(stretcher_, stretchBuffer_.data(),
                          static_cast<int>(count / kOutputChannels));
  if (speed == 1.0f) {
    // Back to normal speed: what the stretcher holds comes out, and it goes.
    FlushSpeed();
    DropSpeed();
    return;
  }
  TakeStretched();
}

// Appends everything sonic has ready. Each pass extends staging by the frames it reports, then
// trims whatever the read did not fill.
void PlaybackEngine::TakeStretched() {
  for (;;) {
    const int available = sonicSamplesAvailable(stretcher_);
    if (available <= 0) return;
    float* out = staging_.Extend(static_cast<std::size_t>(available) * kOutputChannels);
    const int got = sonicReadFloatFromStream(stretcher_, out, available);
    staging_.Keep(staging_.size() -
                  static_cast<std::size_t>(available - std::max(got, 0)) * kOutputChannels);
    if (got <= 0) return;
  }
}

// Makes sonic give up the sound it holds back, so the end of a track or of stretching is not lost.
void PlaybackEngine::FlushSpeed() {
  if (stretcher_ == nullptr) return;
  sonicFlushStream(stretcher_);
  TakeStretched();
}

void PlaybackEngine::DropSpeed() {
  if (stretcher_ != nullptr) sonicDestroyStream(stretcher_);
  stretcher_ = nullptr;
}

// Keeps the resampler if the rate and channels match. Otherwise it drains the old one into staging
// first, so its tail is heard, then makes a high-quality one from int16 interleaved to float
// interleaved at the output rate.
bool PlaybackEngine::EnsureResampler(int rate, int channels) {
  if (resampler_ && rate == resamplerRate_ && channels == resamplerChannels_) return true;
  if (resampler_) DrainResampler();
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  resampler_ = soxr_create(rate, kOutputRate, static_cast<unsigned>(channels), &error, &io,
                           &quality, nullptr);
  if (error != nullptr || resampler_ == nullptr) {
    if (resampler_) soxr_delete(resampler_);
    resampler_ = nullptr;
    return false;
  }
  resamplerRate_ = rate;
  resamplerChannels_ = channels;
  return true;
}

// Writes resampled frames into staging as stereo. Mono is copied to both sides.
void PlaybackEngine::AppendConverted(const float* samples, std::size_t frames, int channels) {
  float* out = staging_.Extend(frames * kOutputChannels);
  for (std::size_t i = 0; i < frames; ++i) {
    const float left = samples[i * static_cast<std::size_t>(channels)];
    const float right = channels == 2 ? samples[i * 2 + 1] : left;
    out[i * 2] = left;
    out[i * 2 + 1] = right;
  }
}

// Stages decoded int16 sound as stereo floats at the output rate.
void PlaybackEngine::AppendSound(const std::int16_t* pcm, int frames, int channels, int rate) {
  // The direct path is taken only with no resampler. While one exists, even at the output rate,
  // the sound goes through it so the frames it still holds stay in order.
  if (rate == kOutputRate && !resampler_) {
    float* out = staging_.Extend(static_cast<std::size_t>(frames) * kOutputChannels);
    if (channels == kOutputChannels) {
      for (int i = 0; i < frames * kOutputChannels; ++i) {
        out[i] = static_cast<float>(pcm[i]) / kFullScale;
      }
      return;
    }
    for (int i = 0; i < frames; ++i) {
      const float left = static_cast<float>(pcm[i * channels]) / kFullScale;
      const float right =
          channels == 2 ? static_cast<float>(pcm[i * channels + 1]) / kFullScale : left;
      out[i * 2] = left;
      out[i * 2 + 1] = right;
    }
    return;
  }
  // If no resampler can be made, this chunk is not staged and decoding goes on.
  if (!EnsureResampler(rate, channels)) return;
  // Output room for the chunk plus 256 frames of slack. For example, 4608 frames at 44100 into
  // 48000 give 4608 × 48000 / 44100 + 256 ≈ 5271 frames.
  const std::size_t room =
      static_cast<std::size_t>(frames) * kOutputRate / static_cast<std::size_t>(rate) + 256;
  converted_.resize(room * static_cast<std::size_t>(channels));
  std::size_t consumed = 0;
  while (consumed < static_cast<std::size_t>(frames)) {
    std::size_t inputDone = 0;
    std::size_t outputDone = 0;
    soxr_process(resampler_, pcm + consumed * static_cast<std::size_t>(channels),
                 static_cast<std::size_t>(frames) - consumed, &inputDone, converted_.data(), room,
                 &outputDone);
    AppendConverted(converted_.data(), outputDone, channels);
    // Stops when soxr neither takes input nor gives output, rather than looping forever on a stuck
    // chunk.
    if (inputDone == 0 && outputDone == 0) break;
    consumed += inputDone;
  }
}

// A null input tells soxr the stream has ended, so each pass flushes held frames until none come.
// The resampler is then deleted, and the next non-matching rate makes a new one.
void PlaybackEngine::DrainResampler() {
  if (!resampler_) return;
  const std::size_t room = 4096;
  converted_.resize(room * static_cast<std::size_t>(resamplerChannels_));
  for (;;) {
    std::size_t outputDone = 0;
    soxr_process(resampler_, nullptr, 0, nullptr, converted_.data(), room, &outputDone);
    if (outputDone == 0) break;
    AppendConverted(converted_.data(), outputDone, resamplerChannels_);
  }
  soxr_delete(resampler_);
  resampler_ = nullptr;
}

// Moves up to one block of staged sound into the ring. The block that empties the staging of a
// track that has ended carries the end.
void PlaybackEngine::CommitBlock(bool forceEnd) {
  // Only the decoder thread writes written_, so a relaxed read of its own counter is enough.
  // Produce commits only when the ring has room.
  const std::uint64_t index = written_.load(std::memory_order_relaxed);
  Block& block = ring_[index % kRingBlocks];
  const std::size_t frames =
      std::min(staging_.size() / kOutputChannels, static_cast<std::size_t>(kBlockFrames));
  std::copy_n(staging_.front(), frames * kOutputChannels, block.samples.begin());
  staging_.Take(frames * kOutputChannels);
  block.frames = static_cast<int>(frames);
  block.epoch = stagingEpoch_;
  block.handle = stagingHandle_;
  block.trackGain = stagingGain_;
  // A forced end marks an empty block, which still has to carry the end of a track that produced
  // no sound.
  block.endOfTrack = forceEnd || (stagingEnd_ && staging_.empty());
  block.trackFrame = stagingTrackFrame_;
  // Stretched sound covers `speed` frames of the track for each frame heard.
  const double speed = stretcher_ != nullptr ? sonicGetSpeed(stretcher_) : 1.0;
  // The fraction is carried between blocks. For example, 1001 frames at speed 1.25 cover 1251.25
  // track frames: 1251 are added and 0.25 waits for the next block.
  stagingTrackRemainder_ += static_cast<double>(frames) * speed;
  const double whole = std::floor(stagingTrackRemainder_);
  stagingTrackFrame_ += static_cast<std::int64_t>(whole);
  stagingTrackRemainder_ -= whole;
  // The release store publishes the filled block. Front's acquire load of written_ sees all of it
  // before reading.
  written_.store(index + 1, std::memory_order_release);
}

void PlaybackEngine::CheckLength() {
  // Marked first, so a length that cannot be found is not asked for again.
  current_->lengthChecked = true;
  const std::int64_t ms = current_->decoder->ExactLengthMs();
  if (ms < 0) return;
  EngineNote note;
  note.kind = EngineNote::Kind::Length;
  note.handle = current_->handle;
  note.epoch = current_->epoch;
  note.hostPath = current_->hostPath;
  note.lengthMs = ms;
  notify_(std::move(note));
}

// ---- Output side ------------------------------------------------------------------------------

PlaybackEngine::Block* PlaybackEngine::Front() {
  // Only the output side moves read_. Its acquire load of written_ pairs with CommitBlock's
  // release.
  const std::uint64_t index = read_.load(std::memory_order_relaxed);
  if (index == written_.load(std::memory_order_acquire)) return nullptr;
  return &ring_[index % kRingBlocks];
}

void PlaybackEngine::PopFront() {
  Block* block = Front();
  // Passing a track's last block clears midTrack_, so the silence after a natural end does not
  // count as an underrun.
  if (block && block->endOfTrack) midTrack_ = false;
  frontOffset_ = 0;
  read_.fetch_add(1, std::memory_order_release);
}

void PlaybackEngine::DropBefore(std::uint64_t epoch) {
  while (Block* block = Front()) {
    if (block->epoch >= epoch) break;
    PopFront();
  }
}

// Adds up the frames still to be played, from the unplayed part of the front block onward,
// skipping cut epochs. If a track's end falls within kEndingLeadFrames (0.35 s), the Ending note
// is sent once per block index.
void PlaybackEngine::CheckEnding(std::uint64_t floor) {
  const std::uint64_t first = read_.load(std::memory_order_relaxed);
  const std::uint64_t last = written_.load(std::memory_order_acquire);
  std::int64_t ahead = -frontOffset_;
  for (std::uint64_t index = first; index < last; ++index) {
    const Block& block = ring_[index % kRingBlocks];
    if (block.epoch < floor) continue;
    ahead += block.frames;
    if (ahead > kEndingLeadFrames) return;
    if (block.endOfTrack) {
      // The same end block is seen at every Render until it is played. endingToldBlock_ keeps it
      // to one note.
      if (endingToldBlock_ != index) {
        endingToldBlock_ = index;
        EngineNote note;
        note.kind = EngineNote::Kind::Ending;
        note.handle = block.handle;
        note.epoch = block.epoch;
        notify_(std::move(note));
      }
      return;
    }
  }
}

void PlaybackEngine::TellPlace(const Block& block) {
  // The clamp covers the negative trackFrame of a joined track whose predecessor's tail is still
  // playing, so its place reads 0 until its own sound starts.
  const std::int64_t frame = std::max<std::int64_t>(0, block.trackFrame + frontOffset_);
  outputPlace_.store(
      (static_cast<std::uint64_t>(static_cast<std::uint16_t>(block.handle)) << kPlaceHandleShift) |
          (static_cast<std::uint64_t>(frame) & kPlaceFrameMask),
      std::memory_order_release);
  outputEpoch_.store(block.epoch, std::memory_order_release);
}

bool PlaybackEngine::Audible() const {
  // A cut still fading out is sound being heard, even while paused.
  if (fade_ > 0.0f && playingEpoch_ < floor_.load(std::memory_order_acquire)) return true;
  if (paused_.load(std::memory_order_relaxed)) return fade_ > 0.0f;
  return RingFill() > 0 || decoderBusy_.load(std::memory_order_acquire);
}

// Fills `frames` stereo frames from the ring. It fades out cut or paused sound and fades in sound
// after a gap, a cut or silence. It sends Started and Ending notes, records the place heard, and
// pads what it could not fill with zeros.
void PlaybackEngine::Render(std::int16_t* out, int frames, bool waitForDecoder) {
  const std::uint64_t floor = floor_.load(std::memory_order_acquire);
  const bool paused = paused_.load(std::memory_order_relaxed);
  const float gainTarget = gainTarget_.load(std::memory_order_relaxed);
  const float fadeStep = 1.0f / (kFadeSeconds * static_cast<float>(kOutputRate));
  const float glideStep = 1.0f / (kGlideSeconds * static_cast<float>(kOutputRate));
  bool underrun = false;
  bool sounded = false;
  int done = 0;
  while (done < frames) {
    // playingEpoch_ lags floor_ until the sound from before the cut has faded away.
    const bool cut = playingEpoch_ < floor;
    // Once no older block is left to fade, the fade is ended or restarted without draining.
    if (cut && fade_ > 0.0f) {
      Block* stale = Front();
      if (stale == nullptr || stale->epoch >= floor) {
        // Nothing of the old sound is left to fade out: what was heard stops, what comes next
        // fades in; after silence it simply starts.
        fade_ = outputSilent_ ? 1.0f : 0.0f;
        if (outputSilent_) gain_ = gainTarget;  // a start from silence is at the set volume
        playingEpoch_ = floor;
        midTrack_ = false;
        continue;
      }
    }
    // A cut with the fade already down (or never up) drops the stale blocks straight away.
    if (cut && fade_ <= 0.0f) {
      // The fade-out of a cut is over: what was decoded before it goes.
      DropBefore(floor);
      playingEpoch_ = floor;
      midTrack_ = false;
      continue;
    }
    if (!cut) DropBefore(floor);
    const bool silent = cut || paused;
    // Fully faded out while paused or cut: the rest stays silent and the front block keeps its
    // offset, so resuming continues from there.
    if (silent && fade_ <= 0.0f) break;
    Block* block = Front();
    if (block == nullptr) {
      // The waiting mode keeps asking the decoder for more, for up to 200 ms each time, until a
      // block arrives or the decoder is idle with no commands.
      if (waitForDecoder && !cut) {
        std::unique_lock lock(mutex_);
        wake_.notify_one();
        if (decoderBusy_ || !commands_.empty()) {
          produced_.wait_for(lock, std::chrono::milliseconds(200), [this] {
            return RingFill() > 0 || (!decoderBusy_ && commands_.empty());
          });
          continue;
        }
      }
      if (midTrack_ && !silent) underrun = true;
      fade_ = 0.0f;  // what comes after a gap fades in
      break;
    }
    // Empty blocks only carry a track's end. They are passed after the ending check, without sound
    // or a Started note.
    if (block->frames == 0) {
      if (!cut) CheckEnding(floor);
      PopFront();
      continue;
    }
    if (!cut) {
      playingEpoch_ = std::max(playingEpoch_, block->epoch);
      // The first block of each new handle reaches the output here, so Started is sent as the
      // track is actually heard and marks it mid-track for underrun counting.
      if (block->handle != startedHandle_) {
        startedHandle_ = block->handle;
        midTrack_ = true;
        EngineNote note;
        note.kind = EngineNote::Kind::Started;
        note.handle = block->handle;
        note.epoch = block->epoch;
        notify_(std::move(note));
      }
      CheckEnding(floor);
    }
    // While faded out nothing is heard, so the volume is already where it was set: the sound
    // that fades in comes at that level, not gliding to it from the last one heard.
    if (fade_ <= 0.0f) gain_ = gainTarget;
    const float target = silent ? 0.0f : 1.0f;
    const int count = std::min(frames - done, block->frames - frontOffset_);
    const float* source = block->samples.data() + static_cast<std::ptrdiff_t>(frontOffset_) * 2;
    std::int16_t* target16 = out + static_cast<std::ptrdiff_t>(done) * 2;
    int used = count;
    // Fast path: the fade and glide are both settled at full level, so the whole span gets one
    // level.
    if (fade_ == target && gain_ == gainTarget && target > 0.0f) {
      // Neither fading nor gliding: one level for the whole span, the track's loudness gain
      // within it.
      const float level = fade_ * gain_ * block->trackGain * kFullScale;
      for (int i = 0; i < count * kOutputChannels; ++i) {
        target16[i] = static_cast<std::int16_t>(
            std::clamp(source[i] * level, -kFullScale, kFullScale - 1.0f));
      }
    } else {
      // Per frame, fade_ moves toward target by fadeStep and gain_ toward gainTarget by glideStep,
      // each stopping at its goal.
      for (int i = 0; i < count; ++i) {
        if (fade_ < target)
          fade_ = std::min(target, fade_ + fadeStep);
        else if (fade_ > target)
          fade_ = std::max(target, fade_ - fadeStep);
        if (gain_ < gainTarget)
          gain_ = std::min(gainTarget, gain_ + glideStep);
        else if (gain_ > gainTarget)
          gain_ = std::max(gainTarget, gain_ - glideStep);
        const float level = fade_ * gain_ * block->trackGain * kFullScale;
        for (int channel = 0; channel < kOutputChannels; ++channel) {
          const float value = source[i * 2 + channel] * level;
          target16[i * 2 + channel] =
              static_cast<std::int16_t>(std::clamp(value, -kFullScale, kFullScale - 1.0f));
        }
        // Stops at the frame where a fade-out reaches zero, so only the frames faded through count
        // as used and the rest of the block is kept.
        if (fade_ <= 0.0f && target <= 0.0f) {
          used = i + 1;
          break;
        }
      }
    }
    sounded = sounded || (fade_ > 0.0f && gain_ > 0.0f);
    frontOffset_ += used;
    done += used;
    // The place is recorded only for uncut sound, so a fade-out of an old track does not report
    // its frames.
    if (!cut) TellPlace(*block);
    if (frontOffset_ >= block->frames) PopFront();
  }
  std::fill(out + static_cast<std::ptrdiff_t>(done) * 2,
            out + static_cast<std::ptrdiff_t>(frames) * 2, std::int16_t{0});
  if (underrun) underruns_.fetch_add(1, std::memory_order_relaxed);
  // Marks whether the output ended silent. The next cut then starts what follows at full level
  // instead of fading it in.
  outputSilent_ = done < frames || fade_ <= 0.0f || gain_ <= 0.0f;
  // audible_ tells the decoder thread whether to keep the output awake: sound was heard, or
  // unpaused blocks are waiting.
  audible_.store(sounded || (!paused && RingFill() > 0), std::memory_order_relaxed);
  // A low ring wakes the decoder thread on every render, which makes up for a wake-up lost between
  // its look and its wait.
  if (RingFill() < kRefillBelowBlocks) wake_.notify_one();
}

}  // namespace fw::media
