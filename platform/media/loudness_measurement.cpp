// Measuring a file's loudness with libebur128: the whole file decoded at its own rate, integrated
// loudness and sample peak, and where clip protection needs it, the true peak in a second pass
// (oversampled only around the loud stretches: see true_peak_gate.h).
// Measurements run on one worker thread of their own, one file at a time, so that playing never
// waits for them; each result is kept on the loop thread (by host path, size and modification time)
// for as long as the file stays the same.
#include <ebur128.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/host_api.h"
#include "platform/internal.h"
#include "platform/media/decoder.h"
#include "platform/media/true_peak_gate.h"
#include "platform/tracks/loudness.h"

namespace fw {

namespace {

constexpr int kReadFrames = 8192;
constexpr double kDecibelsPerDecade = 20.0;

struct FileStamp {
  std::int64_t size = -1;
  std::int64_t mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const std::string& hostPath) {
  struct stat st {};
  if (hostPath.empty() || ::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return FileStamp{static_cast<std::int64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

struct Known {
  FileStamp stamp;
  std::optional<MeasuredLoudness> loudness;  // nothing: the file could not be measured
  std::string phonePath;                     // as asked, for the keeper
};

// The worker and what it has found. `known_` and `pending_` belong to the loop thread; the queue
// and the finished results are shared with the worker under the mutex. Finished results move to
// `known_` on the loop thread, through a call the worker posts, or at once when a result under
// way is asked for on the virtual clock (where a measurement takes no time: the asker waits).
class LoudnessWorker {
 public:
  ~LoudnessWorker() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      queue_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  std::optional<MeasuredLoudness> Lookup(const std::string& hostPath) {
    Collect();
    if (pending_.count(hostPath) != 0 && fw::host::VirtualClock()) {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [&] { return finished_.count(hostPath) != 0 || quit_; });
      lock.unlock();
      Collect();
    }
    const auto found = known_.find(hostPath);
    if (found == known_.end() || !found->second.loudness) return std::nullopt;
    if (StampOf(hostPath) != found->second.stamp) return std::nullopt;
    return found->second.loudness;
  }

  void SetKeeper(std::function<void(const LoudnessFinding&)> keeper) {
    keeper_ = std::move(keeper);
  }

  void Remember(const std::string& hostPath, FileStamp stamp, const MeasuredLoudness& loudness) {
    known_[hostPath] = Known{stamp, loudness, {}};
  }

  void Request(const std::string& hostPath, double preampDb, const std::string& phonePath) {
    const std::optional<FileStamp> stamp = StampOf(hostPath);
    if (!stamp) return;
    const auto found = known_.find(hostPath);
    if (found != known_.end() && found->second.stamp == *stamp) return;  // measured (or failed)
    if (!pending_.insert(hostPath).second) return;
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(Job{hostPath, *stamp, preampDb, phonePath});
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
  }

  void Reset() {
    keeper_ = nullptr;
    known_.clear();
    pending_.clear();
    std::lock_guard lock(mutex_);
    queue_.clear();
    finished_.clear();
    ++generation_;
  }

 private:
  struct Job {
    std::string hostPath;
    FileStamp stamp;
    double preampDb = 0;
    std::string phonePath;  // empty: asked by host path
  };

  // Moves what the worker has finished into `known_` (loop thread).
  void Collect() {
    std::map<std::string, Known> finished;
    {
      std::lock_guard lock(mutex_);
      finished.swap(finished_);
    }
    for (auto& [hostPath, known] : finished) {
      pending_.erase(hostPath);
      if (keeper_ && known.loudness && !known.phonePath.empty()) {
        keeper_(LoudnessFinding{known.phonePath, known.stamp.size, known.stamp.mtimeNs,
                                *known.loudness});
      }
      known_[hostPath] = std::move(known);
    }
  }

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
      if (quit_) return;
      Job job = std::move(queue_.front());
      queue_.pop_front();
      const std::uint64_t generation = generation_;
      lock.unlock();
      std::optional<MeasuredLoudness> found = MeasureLoudness(job.hostPath, job.preampDb);
      lock.lock();
      if (generation != generation_) continue;  // a reset came meanwhile
      finished_[job.hostPath] = Known{job.stamp, found, job.phonePath};
      done_.notify_all();
      internal::RunOnLoop([this] { Collect(); });
    }
  }

  std::map<std::string, Known> known_;
  std::set<std::string> pending_;
  std::function<void(const LoudnessFinding&)> keeper_;
  std::mutex mutex_;
  std::condition_variable wake_;  // the worker waits here for jobs
  std::condition_variable done_;  // a virtual-clock lookup waits here for its result
  std::deque<Job> queue_;
  std::map<std::string, Known> finished_;
  std::uint64_t generation_ = 0;
  bool quit_ = false;
  std::thread thread_;
};

LoudnessWorker& Worker() {
  static LoudnessWorker worker;
  static const bool registered = [] {
    internal::AddResetHook([] { Worker().Reset(); });
    return true;
  }();
  (void)registered;
  return worker;
}

struct Ebur128Deleter {
  void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

}  // namespace

namespace {

// The true peak of a file, decoded once more; nothing when it no longer decodes.
std::optional<double> MeasureTruePeak(const std::string& hostPath) {
  std::unique_ptr<media::Decoder> decoder = media::OpenDecoder(hostPath);
  if (!decoder) return std::nullopt;
  const media::StreamInfo info = decoder->Info();
  const int channels = info.channels >= 2 ? 2 : 1;
  TruePeakGate truePeak(channels, info.rate);
  if (info.rate <= 0 || !truePeak.Ready()) return std::nullopt;
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(kReadFrames) * channels);
  for (;;) {
    const int got = decoder->Read(pcm.data(), kReadFrames);
    if (got <= 0) break;
    truePeak.Add(pcm.data(), static_cast<std::size_t>(got));
  }
  return truePeak.Peak();
}

}  // namespace

std::optional<MeasuredLoudness> MeasureLoudness(const std::string& hostPath, double preampDb) {
  std::unique_ptr<media::Decoder> decoder = media::OpenDecoder(hostPath);
  if (!decoder) return std::nullopt;
  const media::StreamInfo info = decoder->Info();
  const int channels = info.channels >= 2 ? 2 : 1;
  if (info.rate <= 0) return std::nullopt;
  std::unique_ptr<ebur128_state, Ebur128Deleter> meter(
      ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(info.rate),
                   EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK));
  if (!meter) return std::nullopt;
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(kReadFrames) * channels);
  for (;;) {
    const int got = decoder->Read(pcm.data(), kReadFrames);
    if (got <= 0) break;
    if (ebur128_add_frames_short(meter.get(), pcm.data(), static_cast<std::size_t>(got)) !=
        EBUR128_SUCCESS) {
      return std::nullopt;
    }
  }
  decoder.reset();
  double integrated = 0;
  if (ebur128_loudness_global(meter.get(), &integrated) != EBUR128_SUCCESS ||
      !std::isfinite(integrated)) {
    return std::nullopt;  // silence has no loudness
  }
  double samplePeak = 0;
  for (int channel = 0; channel < channels; ++channel) {
    double channelPeak = 0;
    if (ebur128_sample_peak(meter.get(), static_cast<unsigned>(channel), &channelPeak) ==
        EBUR128_SUCCESS) {
      samplePeak = std::max(samplePeak, channelPeak);
    }
  }
  MeasuredLoudness measured{integrated, samplePeak * kTruePeakReach, false};
  const double loudest =
      measured.truePeak * std::pow(10.0, (measured.GainDb() + preampDb) / kDecibelsPerDecade);
  if (loudest > 1.0) {
    // Clip protection may hold this gain back: it needs the true peak itself.
    if (const std::optional<double> truePeak = MeasureTruePeak(hostPath)) {
      measured.truePeak = *truePeak;
      measured.truePeakMeasured = true;
    }
  }
  return measured;
}

std::optional<MeasuredLoudness> KnownLoudness(const std::string& hostPath) {
  return Worker().Lookup(hostPath);
}

void MeasureLoudnessInBackground(const std::string& hostPath, double preampDb) {
  Worker().Request(hostPath, preampDb, {});
}

TrackLoudness LoudnessOfTrack(const char* phonePath) {
  TrackLoudness loudness;
  if (phonePath == nullptr) return loudness;
  const std::string hostPath = internal::ResolvePath(phonePath);
  if (hostPath.empty()) return loudness;
  if (!ReadReplayGain(hostPath, &loudness.tags)) loudness.measured = KnownLoudness(hostPath);
  return loudness;
}

void MeasureTrackInBackground(const char* phonePath, double preampDb) {
  if (phonePath == nullptr) return;
  const std::string hostPath = internal::ResolvePath(phonePath);
  if (!hostPath.empty()) Worker().Request(hostPath, preampDb, phonePath);
}

void SetLoudnessKeeper(std::function<void(const LoudnessFinding&)> keeper) {
  Worker().SetKeeper(std::move(keeper));
}

bool TrackFileStamp(const char* phonePath, std::int64_t* sizeBytes, std::int64_t* modifiedNanos) {
  if (phonePath == nullptr) return false;
  const std::optional<FileStamp> stamp = StampOf(internal::ResolvePath(phonePath));
  if (!stamp) return false;
  *sizeBytes = stamp->size;
  *modifiedNanos = stamp->mtimeNs;
  return true;
}

void RememberLoudness(const char* phonePath, std::int64_t sizeBytes, std::int64_t modifiedNanos,
                      const MeasuredLoudness& loudness) {
  if (phonePath == nullptr) return;
  const std::string hostPath = internal::ResolvePath(phonePath);
  if (!hostPath.empty()) Worker().Remember(hostPath, FileStamp{sizeBytes, modifiedNanos}, loudness);
}

}  // namespace fw
