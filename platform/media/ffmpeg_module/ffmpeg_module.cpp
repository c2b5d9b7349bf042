// The FFmpeg decoder module: WAV, AAC in M4A/3GP and whatever else libavformat reads, turned into
// signed 16-bit frames at the stream's own rate, mono or stereo. Built as a shared object of its
// own and loaded by the media player only when such a file is played or probed.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/media/ffmpeg_module/ffmpeg_module.h"

// Holds one open stream: the FFmpeg objects it owns, the output rate and channel count, end and
// seek state, and the converted samples not yet read. The FFmpeg free calls in the destructor take
// null pointers, so a stream that Open abandons halfway is still freed whole.
struct CadenzoFfmpegStream {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int streamIndex = -1;
  int rate = 0;
  int channels = 0;
  bool inputDone = false;
  bool ended = false;
  std::int64_t seekTargetFrame = -1;  // after a seek: frames before it are dropped
  // The frame after the last one the container says the stream has (AAC's end padding is cut
  // there); -1 when it does not say.
  std::int64_t endFrame = -1;
  // Interleaved samples, not frames; pendingPos counts samples too, so one stereo frame moves it
  // by 2.
  std::vector<std::int16_t> pending;
  std::size_t pendingPos = 0;

  ~CadenzoFfmpegStream() {
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

namespace {

// Converts the frame in s->frame and appends it to s->pending. Returns the frames added.
int ConvertFrame(CadenzoFfmpegStream* s) {
  AVFrame* f = s->frame;
  int drop = 0;
  const bool timed = f->best_effort_timestamp != AV_NOPTS_VALUE;
  // The frame's position in output frames: a timestamp of 1500 in a 1/1000 time base at 48000 Hz
  // gives 72000.
  const std::int64_t start =
      timed ? av_rescale_q(f->best_effort_timestamp, s->format->streams[s->streamIndex]->time_base,
                           AVRational{1, s->rate})
            : 0;
  if (s->seekTargetFrame >= 0) {
    if (timed) {
      // A frame that ends at or before the seek target is dropped whole and the target stays set;
      // with target 1000, start 0 and 1024 samples, drop is 1000 and 24 frames remain.
      if (start + f->nb_samples <= s->seekTargetFrame) return 0;
      drop = static_cast<int>(std::max<std::int64_t>(0, s->seekTargetFrame - start));
    }
    // An untimed frame cannot be placed, so the target is given up instead of dropping sound
    // forever.
    s->seekTargetFrame = -1;
  }
  if (timed && s->endFrame >= 0 && start >= s->endFrame) return 0;
  // An upper bound that includes what the resampler may still hold, so the buffer grows once
  // before converting.
  const int capacity = swr_get_out_samples(s->swr, f->nb_samples);
  if (capacity <= 0) return 0;
  const std::size_t old = s->pending.size();
  s->pending.resize(old + static_cast<std::size_t>(capacity) * s->channels);
  // Signed 16-bit interleaved output is a single plane.
  std::uint8_t* outPlanes[1] = {reinterpret_cast<std::uint8_t*>(s->pending.data() + old)};
  const int got = swr_convert(s->swr, outPlanes, capacity,
                              const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
  if (got <= 0) {
    s->pending.resize(old);
    return 0;
  }
  // With endFrame 10000, start 9000, no drop and 1024 converted, kept becomes 1000, which cuts the
  // padding.
  int kept = std::max(0, got - drop);
  if (timed && s->endFrame >= 0)
    kept = static_cast<int>(std::min<std::int64_t>(kept, s->endFrame - start - drop));
  kept = std::max(0, kept);
  // Moves the kept samples to the front of this frame's slot, over the dropped ones.
  if (drop > 0 && kept > 0)
    std::copy(s->pending.begin() + static_cast<std::ptrdiff_t>(old + drop * s->channels),
              s->pending.begin() + static_cast<std::ptrdiff_t>(old + got * s->channels),
              s->pending.begin() + static_cast<std::ptrdiff_t>(old));
  s->pending.resize(old + static_cast<std::size_t>(kept) * s->channels);
  return kept;
}

// Decodes until some frames are pending. 1 when there are, 0 at the end, -1 on an error.
int DecodeMore(CadenzoFfmpegStream* s) {
  // Counts rejected packets within this one call only.
  int badPackets = 0;
  for (;;) {
    // Frames the decoder already holds are taken before more input is read.
    int ret = avcodec_receive_frame(s->codec, s->frame);
    if (ret == 0) {
      const int added = ConvertFrame(s);
      av_frame_unref(s->frame);
      if (added > 0) return 1;
      // A frame that left nothing (before the seek target or past the end) makes the loop go on
      // decoding.
      continue;
    }
    if (ret == AVERROR_EOF) return 0;
    if (ret != AVERROR(EAGAIN)) return -1;
    // Once input is exhausted, a decoder that wants more has nothing left to give.
    if (s->inputDone) return 0;
    ret = av_read_frame(s->format, s->packet);
    if (ret < 0) {
      s->inputDone = true;
      avcodec_send_packet(s->codec, nullptr);  // drain what the decoder still holds
      continue;
    }
    // Packets of other streams are only released.
    if (s->packet->stream_index == s->streamIndex) {
      ret = avcodec_send_packet(s->codec, s->packet);
      // A damaged packet is skipped; a stream of nothing but damage ends.
      if (ret < 0 && ret != AVERROR(EAGAIN) && ++badPackets > 64) {
        av_packet_unref(s->packet);
        return -1;
      }
    }
    av_packet_unref(s->packet);
  }
}

CadenzoFfmpegStream* Open(const char* path, CadenzoFfmpegInfo* info) {
  // Every early nullptr return frees what was made so far through this unique_ptr.
  auto s = std::make_unique<CadenzoFfmpegStream>();
  if (avformat_open_input(&s->format, path, nullptr, nullptr) < 0) return nullptr;
  if (avformat_find_stream_info(s->format, nullptr) < 0) return nullptr;
  const AVCodec* decoder = nullptr;
  s->streamIndex = av_find_best_stream(s->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (s->streamIndex < 0 || !decoder) return nullptr;
  AVStream* stream = s->format->streams[s->streamIndex];
  s->codec = avcodec_alloc_context3(decoder);
  if (!s->codec || avcodec_parameters_to_context(s->codec, stream->codecpar) < 0) return nullptr;
  // Lets the decoder stamp frames in the stream's time base, which ConvertFrame rescales.
  s->codec->pkt_timebase = stream->time_base;
  if (avcodec_open2(s->codec, decoder, nullptr) < 0) return nullptr;
  s->rate = s->codec->sample_rate;
  const int inChannels = s->codec->ch_layout.nb_channels;
  if (s->rate <= 0 || inChannels <= 0) return nullptr;
  // Three or more input channels are mixed down to two.
  s->channels = inChannels == 1 ? 1 : 2;

  AVChannelLayout inLayout{};
  // A layout with no known order gets the default one for its channel count, so the resampler can
  // mix it.
  if (s->codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&inLayout, inChannels);
  else if (av_channel_layout_copy(&inLayout, &s->codec->ch_layout) < 0)
    return nullptr;
  AVChannelLayout outLayout{};
  av_channel_layout_default(&outLayout, s->channels);
  // The input and output rates are equal: only the sample format and layout change.
  const int ok = swr_alloc_set_opts2(&s->swr, &outLayout, AV_SAMPLE_FMT_S16, s->rate, &inLayout,
                                     s->codec->sample_fmt, s->rate, 0, nullptr);
  av_channel_layout_uninit(&inLayout);
  av_channel_layout_uninit(&outLayout);
  if (ok < 0 || swr_init(s->swr) < 0) return nullptr;
  // Only for demuxers whose name contains "mp4". endFrame is the stream's last frame in output
  // frames, counted from its start time.
  if (std::strstr(s->format->iformat->name, "mp4") && stream->duration != AV_NOPTS_VALUE &&
      stream->duration > 0) {
    const std::int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    s->endFrame = av_rescale_q(first + stream->duration, stream->time_base, AVRational{1, s->rate});
  }
  s->packet = av_packet_alloc();
  s->frame = av_frame_alloc();
  if (!s->packet || !s->frame) return nullptr;
  // A file that opens but yields no sound is refused. The decoded frames stay pending for the
  // first Read.
  if (DecodeMore(s.get()) != 1) return nullptr;

  std::int64_t ms = 0;
  // The container duration is in AV_TIME_BASE units (microseconds): 3500000 gives 3500 ms. The
  // stream's own duration is the fallback.
  if (s->format->duration != AV_NOPTS_VALUE && s->format->duration > 0)
    ms = s->format->duration / (AV_TIME_BASE / 1000);
  else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    ms = av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
  const char* name = s->format->iformat->name;
  info->rate = s->rate;
  info->channels = s->channels;
  info->durationMs = ms;
  // "wav" is tested first, so a name holding both maps to WAV.
  info->container = std::strstr(name, "wav")   ? CADENZO_FFMPEG_WAV
                    : std::strstr(name, "mp4") ? CADENZO_FFMPEG_ISO
                                               : CADENZO_FFMPEG_OTHER;
  return s.release();
}

int Read(CadenzoFfmpegStream* s, std::int16_t* out, int maxFrames) {
  if (!s || maxFrames <= 0) return 0;
  // Refills only once everything pending has been read.
  if (s->pendingPos >= s->pending.size()) {
    s->pending.clear();
    s->pendingPos = 0;
    // After the end or an error, later reads return 0 without touching the decoder.
    if (s->ended) return 0;
    const int r = DecodeMore(s);
    if (r <= 0) {
      s->ended = true;
      return r;
    }
  }
  // Whole frames left, capped by maxFrames.
  const std::size_t available = (s->pending.size() - s->pendingPos) / s->channels;
  const std::size_t frames = std::min(available, static_cast<std::size_t>(maxFrames));
  std::copy_n(s->pending.data() + s->pendingPos, frames * s->channels, out);
  s->pendingPos += frames * s->channels;
  return static_cast<int>(frames);
}

int Seek(CadenzoFfmpegStream* s, std::int64_t ms) {
  if (!s) return -1;
  if (ms < 0) ms = 0;
  const AVRational tb = s->format->streams[s->streamIndex]->time_base;
  const std::int64_t ts = av_rescale_q(ms, AVRational{1, 1000}, tb);
  // Lands on a keyframe at or before the target, so ConvertFrame drops the frames up to it.
  if (av_seek_frame(s->format, s->streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0) return -1;
  // Frames from before the jump must not come out after it.
  avcodec_flush_buffers(s->codec);
  s->pending.clear();
  s->pendingPos = 0;
  // A seek after the end makes the stream readable again.
  s->inputDone = false;
  s->ended = false;
  // At 44100 Hz, 1500 ms gives frame 66150.
  s->seekTargetFrame = ms * s->rate / 1000;
  return 0;
}

// Opens the file by itself, without a decoder or a stream of this module.
std::int64_t Sections(const char* path, const CadenzoFfmpegSectionSink* sink) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path, nullptr, nullptr) < 0) return -1;
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owned(
      format, [](AVFormatContext* f) { avformat_close_input(&f); });
  // The length, where the header alone does not tell it, comes from the streams.
  if (format->duration == AV_NOPTS_VALUE || format->duration <= 0)
    avformat_find_stream_info(format, nullptr);
  const std::int64_t lengthMs = format->duration != AV_NOPTS_VALUE && format->duration > 0
                                    ? format->duration / (AV_TIME_BASE / 1000)
                                    : 0;
  for (unsigned n = 0; n < format->nb_chapters; ++n) {
    const AVChapter* found = format->chapters[n];
    // A chapter whose time base cannot be used is skipped.
    if (found == nullptr || found->time_base.num <= 0 || found->time_base.den <= 0) continue;
    const AVDictionaryEntry* title = av_dict_get(found->metadata, "title", nullptr, 0);
    const CadenzoFfmpegChapter chapter{found->start, found->end, found->time_base.num,
                                       found->time_base.den, title ? title->value : ""};
    sink->chapter(sink->context, &chapter);
  }
  // The container's cue sheet comes first, then the first stream that carries one.
  const AVDictionaryEntry* cue = av_dict_get(format->metadata, "cuesheet", nullptr, 0);
  if (cue == nullptr) {
    for (unsigned n = 0; n < format->nb_streams && cue == nullptr; ++n)
      cue = av_dict_get(format->streams[n]->metadata, "cuesheet", nullptr, 0);
  }
  if (cue != nullptr && cue->value != nullptr) sink->cueSheet(sink->context, cue->value);
  return lengthMs;
}

void Close(CadenzoFfmpegStream* s) {
  // The unique_ptr deletes the stream when the function returns.
  std::unique_ptr<CadenzoFfmpegStream> owned(s);
}

// The functions must be listed in the order of CadenzoFfmpegApi's fields.
const CadenzoFfmpegApi kApi = {CADENZO_FFMPEG_API_VERSION, Open, Read, Seek, Close, Sections};

}  // namespace

extern "C" __attribute__((visibility("default"))) const CadenzoFfmpegApi* cadenzo_ffmpeg_api(void) {
  // Silences FFmpeg's logging for the whole process each time the table is fetched.
  av_log_set_level(AV_LOG_QUIET);
  return &kApi;
}
