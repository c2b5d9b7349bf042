// MP3 through libmpg123: signed 16-bit output at the file's own rate and channel count. The
// length is exact: a scan of the frame headers counts every frame, and the encoder's delay and
// padding from a Xing/Info frame are taken off. The first frames are decoded at open, so a file
// that is no MP3 at all is refused there and never reaches a sink.
#include <mpg123.h>

#include <algorithm>
#include <mutex>

#include "platform/media/decoder.h"

namespace fw::media {
namespace {

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

struct HandleCloser {
  void operator()(mpg123_handle* h) const {
    mpg123_close(h);
    mpg123_delete(h);
  }
};
using Handle = std::unique_ptr<mpg123_handle, HandleCloser>;

// Opens the file and fixes the output format. nullptr when it is no MP3.
Handle OpenHandle(const std::string& hostPath, StreamInfo* info) {
  InitLibrary();
  int err = MPG123_OK;
  Handle h(mpg123_new(nullptr, &err));
  if (!h) return nullptr;
  mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(h.get());
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i)
    mpg123_format(h.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open(h.get(), hostPath.c_str()) != MPG123_OK) return nullptr;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK) return nullptr;
  if (rate <= 0 || (channels != 1 && channels != 2)) return nullptr;
  // One format for the whole file: a later frame of another rate is converted, not switched to.
  mpg123_format_none(h.get());
  mpg123_format(h.get(), rate, channels, MPG123_ENC_SIGNED_16);

  // A Xing/Info frame gives the length at once, but nothing tells whether there was one: a scan
  // of the frame headers is exact either way and costs little beside decoding.
  if (mpg123_scan(h.get()) != MPG123_OK) return nullptr;
  const off_t samples = mpg123_length(h.get());
  info->rate = static_cast<int>(rate);
  info->channels = channels;
  info->durationMs = samples > 0 ? static_cast<std::int64_t>(samples) * 1000 / rate : 0;
  info->format = FORMAT_MP3;
  return h;
}

class Mp3Decoder final : public Decoder {
 public:
  Mp3Decoder(Handle handle, const StreamInfo& info, std::vector<std::int16_t> first)
      : handle_(std::move(handle)), pending_(std::move(first)) {
    info_ = info;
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
      int err = mpg123_read(handle_.get(), out, bytesWanted, &done);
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
    return mpg123_seek(handle_.get(), sample, SEEK_SET) >= 0;
  }

 private:
  Handle handle_;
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

std::unique_ptr<Decoder> OpenMp3(const std::string& hostPath) {
  StreamInfo info;
  Handle h = OpenHandle(hostPath, &info);
  if (!h) return nullptr;
  std::vector<std::int16_t> first;
  if (!DecodeFirst(h.get(), info.channels, &first)) return nullptr;
  return std::make_unique<Mp3Decoder>(std::move(h), info, std::move(first));
}

bool ProbeMp3(const std::string& hostPath, StreamInfo* info) {
  StreamInfo found;
  Handle h = OpenHandle(hostPath, &found);
  if (!h) return false;
  std::vector<std::int16_t> first;
  if (!DecodeFirst(h.get(), found.channels, &first)) return false;
  *info = found;
  return true;
}

}  // namespace fw::media
