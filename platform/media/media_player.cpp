// The firmware's media player: one track at a time. PlayFile hands out a fresh handle for every
// call and stops the track before; the events of a track go to the process and message its caller
// named, with the handle in the submessage's high 16 bits and the code (4 started, 7 ended, 9 exact
// length known) in its low 16 bits. A file that is missing or does not decode ends at once with 7,
// so that the player's sequencing goes on. Pause, resume, stop and position address the current
// handle only.
//
// Volume and the three stream bytes belong to the player, not to a track: a new track starts at
// the volume last set, and the bytes describe the last stream started.
#include "platform/media/media_player.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "platform/host_api.h"
#include "platform/internal.h"
#include "platform/media/playback_engine.h"
#include "platform/platform.h"
#include "platform/sections/sections.h"
#include "platform/tracks/loudness.h"

namespace fw::media {
namespace {

struct MediaInfoCache {
  std::string path;
  std::int64_t size = -1;
  std::int64_t mtimeNs = 0;
  StreamInfo info;
};

struct MediaState {
  std::int16_t nextHandle = 1;
  std::int16_t current = -1;   // the track playing or paused; -1 when none
  bool endedOnItsOwn = false;  // the last track ended by itself and nothing was cut since
  int process = 0;
  int msg = 0;
  int volume = 6;
  std::uint8_t format = 0;
  std::uint8_t rate = 0;
  std::uint8_t channels = 0;
  float trackGain = 1.0f;  // the loudness gain of the tracks started from now on
  float fade = 1.0f;       // the sleep timer's level on top of the volume
  float speed = 1.0f;      // the playing speed, the pitch kept
  MediaInfoCache cache;
};

MediaState state;
std::atomic<std::uint64_t> generation{1};  // read by the audio thread too

std::unique_ptr<Sink>& TheSink() {
  static std::unique_ptr<Sink> sink;
  return sink;
}

void StopCurrent() {
  state.endedOnItsOwn = false;
  if (state.current == -1) return;
  state.current = -1;
  if (TheSink()) TheSink()->Stop();
}

void EnsureResetHook() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  internal::AddResetHook([] {
    ++generation;
    StopCurrent();
    std::unique_ptr<Sink>& sink = TheSink();
    if (sink && !sink->IsDevice()) sink.reset();  // the null sink keeps nothing worth keeping
    state = MediaState{};
  });
}

Sink& CurrentSink() {
  EnsureResetHook();
  std::unique_ptr<Sink>& sink = TheSink();
  if (!sink) sink = MakeNullSink();
  return *sink;
}

void Post(std::int16_t handle, int code) {
  SendMessage(state.process, state.msg,
              (static_cast<std::uint32_t>(static_cast<std::uint16_t>(handle)) << 16) |
                  static_cast<std::uint32_t>(code),
              0);
}

std::string WideUtf8(const WideString* ws) {
  return ws ? Utf16ToUtf8(ws->text) : std::string();
}

// A track inside a file ("….cue#3") is known by that file.
bool StatFile(const std::string& hostPath, std::int64_t* size, std::int64_t* mtimeNs) {
  struct stat st {};
  if (hostPath.empty()) return false;
  if (::stat(hostPath.c_str(), &st) != 0) {
    std::string file;
    int number = 0;
    if (!SplitTrackReference(hostPath, &file, &number) || ::stat(file.c_str(), &st) != 0)
      return false;
  }
  if (!S_ISREG(st.st_mode)) return false;
  *size = static_cast<std::int64_t>(st.st_size);
  *mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

// The stream of a host file, remembered for the last file asked about or started (the player
// asks for the length of the file it has just started: that must not open it again).
bool CachedProbe(const std::string& hostPath, StreamInfo* info) {
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  if (!StatFile(hostPath, &size, &mtimeNs)) return false;
  MediaInfoCache& c = state.cache;
  if (c.path == hostPath && c.size == size && c.mtimeNs == mtimeNs) {
    *info = c.info;
    return true;
  }
  StreamInfo found;
  if (!ProbeStream(hostPath, &found)) return false;
  c = MediaInfoCache{hostPath, size, mtimeNs, found};
  *info = found;
  return true;
}

void RememberStream(const std::string& hostPath, const StreamInfo& info) {
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  if (StatFile(hostPath, &size, &mtimeNs))
    state.cache = MediaInfoCache{hostPath, size, mtimeNs, info};
}

}  // namespace

std::uint64_t Generation() {
  return generation;
}

float VolumeGain(int volume) {
  if (volume <= 0) return 0.0f;
  if (volume >= 15) return 1.0f;
  return std::pow(10.0f, -2.0f * static_cast<float>(15 - volume) / 20.0f);
}

void StreamStarted(std::int16_t handle) {
  if (handle != state.current) return;
  Post(handle, PLAYER_EVENT_STARTED);
}

void StreamEnded(std::int16_t handle) {
  if (handle != state.current) return;
  state.current = -1;
  state.endedOnItsOwn = true;
  Post(handle, PLAYER_EVENT_ENDED);
}

void SoundLost() {
  if (state.current == -1) return;
  Post(state.current, PLAYER_EVENT_SOUND_LOST);
}

void SoundBack() {
  if (state.current == -1) return;
  Post(state.current, PLAYER_EVENT_SOUND_BACK);
}

void DeliverNote(const EngineNote& note, std::uint64_t currentEpoch) {
  switch (note.kind) {
    case EngineNote::Kind::Started:
      if (note.epoch >= currentEpoch) StreamStarted(note.handle);
      break;
    case EngineNote::Kind::Ending:
      if (note.epoch >= currentEpoch) StreamEnded(note.handle);
      break;
    case EngineNote::Kind::Length:
      StreamLengthKnown(note.hostPath, note.lengthMs);
      if (note.epoch >= currentEpoch && note.handle == state.current)
        Post(note.handle, PLAYER_EVENT_LENGTH_KNOWN);
      break;
  }
}

void StreamLengthKnown(const std::string& hostPath, std::int64_t ms) {
  if (state.cache.path != hostPath) return;
  state.cache.info.durationMs = ms;
  state.cache.info.lengthExact = true;
}

// Used by the null sink to prove a file playable without decoding it all. The null sink keeps
// time by the length alone, so an estimated one is made exact here, by a scan: headless and on
// the virtual clock no window waits for it.
bool ProbeForPlayback(const std::string& hostPath, StreamInfo* info) {
  if (!CachedProbe(hostPath, info)) return false;
  if (!info->lengthExact) {
    std::unique_ptr<Decoder> decoder = OpenDecoder(hostPath);
    const std::int64_t ms = decoder ? decoder->ExactLengthMs() : -1;
    if (ms >= 0) {
      info->durationMs = ms;
      info->lengthExact = true;
      StreamLengthKnown(hostPath, ms);
    }
  }
  return true;
}

}  // namespace fw::media

namespace fw {

int PlayTrack(const WideString* folder, const WideString* name, int process, int msg) {
  using namespace fw::media;
  Sink& sink = CurrentSink();
  const bool join = state.current == -1 && state.endedOnItsOwn;
  StopCurrent();

  const std::int16_t handle = state.nextHandle;
  state.nextHandle = handle >= 0x7FFF ? 1 : static_cast<std::int16_t>(handle + 1);

  std::string folderText = WideUtf8(folder);
  const std::string nameText = WideUtf8(name);
  if (!folderText.empty() && folderText.back() != '\\' && !nameText.empty()) folderText += '\\';
  const std::string phonePath = folderText + nameText;
  const std::string hostPath = internal::ResolvePath(phonePath.c_str());

  state.current = handle;
  state.process = process;
  state.msg = msg;
  sink.SetGain(VolumeGain(state.volume) * state.fade);
  sink.SetSpeed(state.speed);
  StreamInfo info;
  if (!sink.Start(hostPath, handle, &info, join, state.trackGain)) {
    // Nothing to play: the end comes at once, so that the caller moves on.
    state.current = -1;
    Post(handle, PLAYER_EVENT_ENDED);
    return handle;
  }
  RememberStream(hostPath, info);
  state.format = info.format;
  state.rate = RateCode(info.rate);
  state.channels = info.channels >= 2 ? 1 : 0;
  return handle;
}

void SetTrackGain(float linear) {
  fw::media::EnsureResetHook();
  fw::media::state.trackGain = linear > 0.0f ? linear : 1.0f;
}

void SetPlaybackSpeed(float speed) {
  using namespace fw::media;
  state.speed = speed < 0.5f ? 0.5f : speed > 2.0f ? 2.0f : speed;
  CurrentSink().SetSpeed(state.speed);
}

void SetSoundFade(float level) {
  using namespace fw::media;
  state.fade = level < 0.0f ? 0.0f : level > 1.0f ? 1.0f : level;
  CurrentSink().SetGain(VolumeGain(state.volume) * state.fade);
}

void PlayerSetVolume(int handle, int volume) {
  (void)handle;  // the volume is the player's, whichever track it was set for
  using namespace fw::media;
  state.volume = volume < 0 ? 0 : volume > 15 ? 15 : volume;
  CurrentSink().SetGain(VolumeGain(state.volume) * state.fade);
}

void PlayerPause(int handle) {
  using namespace fw::media;
  if (handle != state.current || handle == -1) return;
  CurrentSink().Pause();
}

void PlayerResume(int handle) {
  using namespace fw::media;
  if (handle != state.current || handle == -1) return;
  CurrentSink().Resume();
}

void PlayerStop(int handle) {
  using namespace fw::media;
  if (handle != state.current || handle == -1) return;
  StopCurrent();
}

void PlayerSetPosition(int handle, int milliseconds) {
  using namespace fw::media;
  if (handle != state.current || handle == -1) return;
  CurrentSink().SetPosition(milliseconds < 0 ? 0 : milliseconds);
}

int PlayerPosition(int handle) {
  using namespace fw::media;
  if (handle != state.current || handle == -1 || !TheSink()) return -1;
  const std::int64_t ms = TheSink()->PlayedMs(static_cast<std::int16_t>(handle));
  return ms < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(ms, 0x7FFFFFFF));
}

void MediaInfo(MediaInfoRecord* info) {
  using namespace fw::media;
  if (info == nullptr) return;
  EnsureResetHook();
  info->duration = 0;
  const std::string phonePath = WideUtf8(info->path);
  StreamInfo stream;
  if (!CachedProbe(internal::ResolvePath(phonePath.c_str()), &stream)) return;
  info->duration =
      static_cast<std::int32_t>(stream.durationMs > 0x7FFFFFFF ? 0x7FFFFFFF : stream.durationMs);
}

bool IsPlayableFile(const char* phonePath) {
  using namespace fw::media;
  if (phonePath == nullptr) return false;
  EnsureResetHook();
  StreamInfo stream;
  return CachedProbe(internal::ResolvePath(phonePath), &stream);
}

const std::uint8_t* PlayerFormatAddress() {
  return &fw::media::state.format;
}
const std::uint8_t* PlayerSampleRateAddress() {
  return &fw::media::state.rate;
}
const std::uint8_t* PlayerChannelsAddress() {
  return &fw::media::state.channels;
}
int IsPlaybackBlocked() {
  return 0;
}
int IsSkipOnMissingAllowed() {
  return 1;
}

namespace host {

bool UseDeviceAudio() {
  using namespace fw::media;
  EnsureResetHook();
  std::unique_ptr<Sink>& sink = TheSink();
  if (sink && sink->IsDevice()) return true;
  std::string error;
  std::unique_ptr<Sink> device = MakeDeviceSink(&error);
  if (!device) {
    static bool told = false;
    if (!told) {
      told = true;
      std::fprintf(stderr, "cadenzo: no audio device (%s); playing without sound\n", error.c_str());
    }
    UseNullAudio();
    return false;
  }
  StopCurrent();
  ++generation;
  sink = std::move(device);
  return true;
}

bool UseCaptureAudio(const std::string& wavPath) {
  using namespace fw::media;
  EnsureResetHook();
  std::string error;
  std::unique_ptr<Sink> capture = MakeCaptureSink(wavPath, &error);
  if (!capture) {
    std::fprintf(stderr, "cadenzo: %s\n", error.c_str());
    return false;
  }
  StopCurrent();
  ++generation;
  TheSink() = std::move(capture);
  return true;
}

std::uint64_t AudioUnderruns() {
  using namespace fw::media;
  const std::unique_ptr<Sink>& sink = TheSink();
  return sink ? sink->Underruns() : 0;
}

void LeaveAudioDeviceToExit() {
  using namespace fw::media;
  if (const std::unique_ptr<Sink>& sink = TheSink()) sink->LeaveDeviceToExit();
}

void UseNullAudio() {
  using namespace fw::media;
  EnsureResetHook();
  std::unique_ptr<Sink>& sink = TheSink();
  if (sink && !sink->IsDevice() && !sink->IsCapture()) return;
  StopCurrent();
  ++generation;
  sink = MakeNullSink();
}

}  // namespace host
}  // namespace fw
