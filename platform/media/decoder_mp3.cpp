// MP3 through libmpg123: signed 16-bit output at the file's own rate and channel count, in
// gapless mode (the encoder's delay and padding from the LAME/Xing header are taken off). Opening
// reads only the start of the file: the length comes from the Xing/VBRI/LAME header, or from the
// size and the bitrate; where that is an estimate, the decoder thread scans the frame headers
// later (ExactLengthMs). The first frames are decoded at open, so a file that is no MP3 at all is
// refused there and never reaches a sink.
#include <fcntl.h>
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/media/decoder.h"

namespace fw::media {
namespace {

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

// The library handle and the descriptor it reads (the library does not close a descriptor it was
// given).
struct Mp3File {
  mpg123_handle* handle = nullptr;
  int fd = -1;
  ~Mp3File() {
    if (handle) {
      mpg123_close(handle);
      mpg123_delete(handle);
    }
    if (fd >= 0) ::close(fd);
  }
};
using Handle = std::unique_ptr<Mp3File>;

long Milliseconds(off_t samples, long rate) {
  return samples > 0 ? static_cast<long>(static_cast<std::int64_t>(samples) * 1000 / rate) : 0;
}

// Opens the file and fixes the output format. nullptr when it is no MP3.
Handle OpenHandle(const std::string& hostPath, int fd, StreamInfo* info, bool* exactLength) {
  InitLibrary();
  Handle file = std::make_unique<Mp3File>();
  file->fd = fd >= 0 ? fd : ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (file->fd < 0) return nullptr;
  int err = MPG123_OK;
  file->handle = mpg123_new(nullptr, &err);
  if (!file->handle) return nullptr;
  mpg123_handle* h = file->handle;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
  mpg123_format_none(h);
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i)
    mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_fd(h, file->fd) != MPG123_OK) return nullptr;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) return nullptr;
  if (rate <= 0 || (channels != 1 && channels != 2)) return nullptr;
  // One format for the whole file: a later frame of another rate is converted, not switched to.
  mpg123_format_none(h);
  mpg123_format(h, rate, channels, MPG123_ENC_SIGNED_16);

  // The header's frame count when there is one, else the size over the first frame's bitrate;
  // "accurate" tells which; a LAME/Xing header also gives the encoder delay (none: -1).
  long accurate = 0;
  long encoderDelay = -1;
  double unused = 0;
  mpg123_getstate(h, MPG123_ACCURATE, &accurate, &unused);
  mpg123_getstate(h, MPG123_ENC_DELAY, &encoderDelay, &unused);
  *exactLength = accurate != 0 && encoderDelay >= 0;
  info->lengthExact = *exactLength;
  info->rate = static_cast<int>(rate);
  info->channels = channels;
  info->durationMs = Milliseconds(mpg123_length(h), rate);
  info->format = FORMAT_MP3;
  return file;
}

class Mp3Decoder final : public Decoder {
 public:
  Mp3Decoder(Handle file, const StreamInfo& info, bool exactLength, std::vector<std::int16_t> first)
      : file_(std::move(file)), exactLength_(exactLength), pending_(std::move(first)) {
    info_ = info;
  }

  std::int64_t ExactLengthMs() override {
    if (exactLength_) return -1;
    exactLength_ = true;
    if (mpg123_scan(file_->handle) != MPG123_OK) return -1;  // comes back to where it was
    info_.durationMs = Milliseconds(mpg123_length(file_->handle), info_.rate);
    info_.lengthExact = true;
    return info_.durationMs;
  }

  int Read(std::int16_t* out, int maxFrames) override {
    if (maxFrames <= 0) return 0;
    const std::size_t channels = static_cast<std::size_t>(info_.channels);
    if (pendingPos_ < pending_.size()) {
      std::size_t frames = std::min<std::size_t>((pending_.size() - pendingPos_) / channels,
                                                 static_cast<std::size_t>(maxFrames));
      std::copy_n(pending_.data() + pendingPos_, frames * channels, out);
      pendingPos_ += frames * channels;
      if (pendingPos_ >= pending_.size()) {
        pending_.clear();
        pendingPos_ = 0;
      }
      return static_cast<int>(frames);
    }
    if (ended_) return 0;
    const std::size_t bytesWanted = static_cast<std::size_t>(maxFrames) * channels * 2;
    for (;;) {
      std::size_t done = 0;
      int err = mpg123_read(file_->handle, out, bytesWanted, &done);
      if (done > 0) return static_cast<int>(done / (channels * 2));
      if (err == MPG123_DONE) {
        ended_ = true;
        return 0;
      }
      if (err == MPG123_NEW_FORMAT || err == MPG123_OK || err == MPG123_NEED_MORE) {
        if (err == MPG123_NEED_MORE && ++emptyReads_ > 64) return -1;
        continue;
      }
      return -1;
    }
  }

  bool Seek(std::int64_t ms) override {
    if (ms < 0) ms = 0;
    pending_.clear();
    pendingPos_ = 0;
    ended_ = false;
    emptyReads_ = 0;
    const off_t sample = static_cast<off_t>(ms * info_.rate / 1000);
    return mpg123_seek(file_->handle, sample, SEEK_SET) >= 0;
  }

 private:
  Handle file_;
  bool exactLength_;
  std::vector<std::int16_t> pending_;
  std::size_t pendingPos_ = 0;
  bool ended_ = false;
  int emptyReads_ = 0;
};

// Decodes the first sound into `first`. False when nothing decodes.
bool DecodeFirst(mpg123_handle* h, int channels, std::vector<std::int16_t>* first) {
  first->resize(4608u * static_cast<std::size_t>(channels));
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::size_t done = 0;
    int err = mpg123_read(h, first->data(), first->size() * 2, &done);
    if (done > 0) {
      first->resize(done / 2 / static_cast<std::size_t>(channels) *
                    static_cast<std::size_t>(channels));
      return !first->empty();
    }
    if (err != MPG123_OK && err != MPG123_NEW_FORMAT && err != MPG123_NEED_MORE) return false;
  }
  return false;
}

}  // namespace

std::unique_ptr<Decoder> OpenMp3(const std::string& hostPath, int fd) {
  StreamInfo info;
  bool exactLength = false;
  Handle file = OpenHandle(hostPath, fd, &info, &exactLength);
  if (!file) return nullptr;
  std::vector<std::int16_t> first;
  if (!DecodeFirst(file->handle, info.channels, &first)) return nullptr;
  return std::make_unique<Mp3Decoder>(std::move(file), info, exactLength, std::move(first));
}

bool ProbeMp3(const std::string& hostPath, StreamInfo* info, int fd) {
  StreamInfo found;
  bool exactLength = false;
  Handle file = OpenHandle(hostPath, fd, &found, &exactLength);
  if (!file) return false;
  std::vector<std::int16_t> first;
  if (!DecodeFirst(file->handle, found.channels, &first)) return false;
  *info = found;
  return true;
}

}  // namespace fw::media
