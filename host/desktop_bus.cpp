// The desktop's media controls (MPRIS 2) on the session bus, through sdbus-c++.
//
// Everything runs on the loop thread: the bus connection's descriptor is handed to the loop's
// descriptor watch, and the loop processes the bus's requests between its other work. Property
// reads look at the player through player::PlaybackNow(); method calls and property writes
// become the "Control" requests the remote control sends (internal::ControlCommand), so the
// player acts on them as on its keys. After every frame the published state is compared with
// the player's, and what changed goes out as PropertiesChanged (and a jump of the position as
// Seeked): a key press, a remote command or a track that ends all reach the desktop the same way.
#include "host/desktop_bus.h"

#include <poll.h>
#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host_app.h"
#include "platform/host_api.h"
#include "platform/internal.h"
#include "platform/tracks/tracks.h"
#include "player/entry.h"

namespace host {

namespace {

// The usual MPRIS name. When requesting it fails, StartDesktopBus asks for this name plus
// ".instance" and the process id.
constexpr const char* kBusName = "org.mpris.MediaPlayer2.cadenzo";
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
// The object path MPRIS reserves for "no track". TrackId returns it whenever nothing is played,
// and Metadata then carries only this id.
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// A refusal from the Control peer, or a value that cannot be used, becomes this D-Bus error, so
// the caller gets a failed reply.
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
// MPRIS times are microseconds while the player counts seconds; a 215-second track publishes
// mpris:length 215000000.
constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerMilli = 1000;
constexpr int kVolumeSteps = 14;  // the keys' highest volume step

// The play modes as the player numbers them.
enum PlayMode { PLAY_ALL = 0, REPEAT_ALL = 1, RANDOM = 2, REPEAT_ONE = 3 };

// What was last published, to find what changed.
struct Published {
  std::string playbackStatus;
  std::string loopStatus;
  bool shuffle = false;
  double volume = -1;
  std::map<std::string, sdbus::Variant> metadata;
  // Metadata is compared through this string rather than the variant map, so Refresh finds a
  // change with a plain string comparison.
  std::string metadataKey;  // what the metadata was made from
  bool canGoNext = false, canGoPrevious = false, canPlay = false, canPause = false, canSeek = false;
  // A counter read from the player; any difference from the last published value counts as a jump
  // and emits Seeked.
  std::uint32_t seeks = 0;
};

// Held in the single global `bus`. The watch and frame-observer ids are 0 while not registered,
// and StopDesktopBus checks them before removing either.
struct DesktopBus {
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<sdbus::IObject> object;
  std::string name;
  int watch = 0;
  int frameObserver = 0;
  bool canRaise = false;
  bool broken = false;  // the connection failed: nothing more is sent
  Published published;
};
// Null while no bus is started and after StopDesktopBus; every entry point returns early on null
// or on a broken bus.
std::unique_ptr<DesktopBus> bus;

// ---- The player's state as the desktop sees it --------------------------------------------------

std::string PlaybackStatus(const player::PlaybackSnapshot& now) {
  // Any status other than Playing or Paused reads as Stopped.
  if (now.status == player::PlayStatus::Playing) return "Playing";
  if (now.status == player::PlayStatus::Paused) return "Paused";
  return "Stopped";
}

// Shuffle is a separate MPRIS property, so RANDOM reports both Shuffle true and loop "Playlist".
std::string LoopStatus(int playmode) {
  switch (playmode) {
    case REPEAT_ALL:
    case RANDOM:  // random draws go on without end
      return "Playlist";
    case REPEAT_ONE:
      return "Track";
    default:
      return "None";
  }
}

// A host path as a file:// URL, every byte outside the unreserved set percent-encoded.
std::string FileUrl(const std::string& hostPath) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // Bytes are taken as unsigned so the high nibble indexes kHex correctly; a space (0x20) becomes
  // "%20" and byte 0xC3 becomes "%C3".
  for (unsigned char c : hostPath) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url.push_back(static_cast<char>(c));
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

// The file name of a phone path without its folder and ending.
std::string BareName(const std::string& phonePath) {
  // Phone paths use backslashes: "0:\Music\song.mp3" gives "song". Requiring dot > 0 keeps a name
  // like ".hidden" whole.
  std::size_t slash = phonePath.find_last_of('\\');
  std::string name = slash == std::string::npos ? phonePath : phonePath.substr(slash + 1);
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string TrackId(const player::PlaybackSnapshot& now) {
  if (now.playedPath.empty()) return kNoTrack;
  return "/org/cadenzo/track/playlist" + std::to_string(now.playedPlaylist) + "/line" +
         std::to_string(now.playedLine);
}

std::map<std::string, sdbus::Variant> Metadata(const player::PlaybackSnapshot& now) {
  std::map<std::string, sdbus::Variant> metadata;
  metadata["mpris:trackid"] = sdbus::Variant(sdbus::ObjectPath(TrackId(now)));
  if (now.playedPath.empty()) return metadata;
  // A length of 0 leaves mpris:length out instead of publishing zero.
  if (now.length > 0) {
    metadata["mpris:length"] =
        sdbus::Variant(static_cast<std::int64_t>(now.length) * kMicrosPerSecond);
  }
  // xesam:url is added only when the phone path maps to a host path.
  std::string hostPath = fw::host::HostPath(now.playedPath.c_str());
  if (!hostPath.empty()) metadata["xesam:url"] = sdbus::Variant(FileUrl(hostPath));
  // Without a tag title, the bare file name is used, so a played track always has a title.
  metadata["xesam:title"] =
      sdbus::Variant(now.title.empty() ? BareName(now.playedPath) : now.title);
  if (!now.artist.empty()) {
    // MPRIS wants the artist as a list of strings, hence the one-element vector.
    metadata["xesam:artist"] = sdbus::Variant(std::vector<std::string>{now.artist});
  }
  if (!now.album.empty()) metadata["xesam:album"] = sdbus::Variant(now.album);
  return metadata;
}

// Newlines separate the fields so title "a" with artist "bc" differs from title "ab" with artist
// "c". Any change of track or tags changes the key and republishes Metadata.
std::string MetadataKey(const player::PlaybackSnapshot& now) {
  return TrackId(now) + '\n' + now.playedPath + '\n' + std::to_string(now.length) + '\n' +
         now.title + '\n' + now.artist + '\n' + now.album;
}

// Next, Previous and Play are offered only while the player runs and its played playlist has at
// least one line.
bool HasTrack(const player::PlaybackSnapshot& now) {
  return now.running && now.playedPlaylistLines > 0;
}

Published Current() {
  player::PlaybackSnapshot now = player::PlaybackNow();
  Published state;
  state.playbackStatus = PlaybackStatus(now);
  state.loopStatus = LoopStatus(now.playmode);
  state.shuffle = now.playmode == RANDOM;
  // Clamping before dividing keeps the result within 0..1; step 20 publishes 1.0.
  state.volume = static_cast<double>(std::clamp(now.volume, 0, kVolumeSteps)) / kVolumeSteps;
  state.metadataKey = MetadataKey(now);
  state.canGoNext = HasTrack(now);
  state.canGoPrevious = HasTrack(now);
  state.canPlay = HasTrack(now);
  // Pause needs a track that is playing or paused; seeking also needs a known length.
  state.canPause = now.status != player::PlayStatus::Stopped;
  state.canSeek = now.status != player::PlayStatus::Stopped && now.length > 0;
  state.seeks = now.seeks;
  return state;
}

// Read fresh on each call because Position sends no change signals. A stopped player reports 0
// whatever its elapsed time.
std::int64_t PositionMicros() {
  player::PlaybackSnapshot now = player::PlaybackNow();
  return now.status == player::PlayStatus::Stopped
             ? 0
             : static_cast<std::int64_t>(now.elapsed) * kMicrosPerSecond;
}

// ---- Requests --------------------------------------------------------------------------------

void Control(const std::string& command) {
  // The peer answers with text. A reply beginning with "error" is raised as InvalidArgs, so the
  // D-Bus caller sees the refusal.
  std::string reply = fw::internal::ControlCommand(command);
  if (reply.rfind("error", 0) == 0) throw sdbus::Error(kInvalidArgs, reply);
}

// Seconds with three decimals, signed when relative, as the Control peer reads them.
std::string SecondsText(std::int64_t micros, bool relative) {
  // Integer division truncates toward zero and drops sub-millisecond parts. -1500000 µs gives
  // millis -1500 and "-1.500"; a relative 2000500 gives "+2.000".
  std::int64_t millis = micros / kMicrosPerMilli;
  std::string sign = millis < 0 ? "-" : (relative ? "+" : "");
  std::int64_t magnitude = millis < 0 ? -millis : millis;
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld.%03lld", sign.c_str(),
                static_cast<long long>(magnitude / 1000), static_cast<long long>(magnitude % 1000));
  return text;
}

// MPRIS keeps loop and shuffle apart, but the player has one mode. While shuffling, "Playlist" and
// "None" both keep RANDOM, and only "Track" leaves it.
void SetLoopStatus(const std::string& status) {
  bool shuffle = player::PlaybackNow().playmode == RANDOM;
  int mode;
  if (status == "Track") {
    mode = REPEAT_ONE;
  } else if (status == "Playlist") {
    mode = shuffle ? RANDOM : REPEAT_ALL;
  } else if (status == "None") {
    mode = shuffle ? RANDOM : PLAY_ALL;
  } else {
    throw sdbus::Error(kInvalidArgs, "LoopStatus is None, Track or Playlist");
  }
  Control("mode " + std::to_string(mode));
}

// Turning shuffle off while not shuffling sends nothing. Turning it on always sends RANDOM, which
// replaces any loop mode.
void SetShuffle(bool shuffle) {
  int playmode = player::PlaybackNow().playmode;
  if (shuffle) {
    Control("mode " + std::to_string(RANDOM));
  } else if (playmode == RANDOM) {
    Control("mode " + std::to_string(REPEAT_ALL));  // random went on without end, so does this
  }
}

void SetVolume(double volume) {
  if (!std::isfinite(volume)) throw sdbus::Error(kInvalidArgs, "Volume is a number");
  // Clamped before rounding, so 1.3 becomes 14 and 0.04 (0.56 steps) rounds to 1.
  long steps = std::lround(std::clamp(volume, 0.0, 1.0) * kVolumeSteps);
  Control("volume " + std::to_string(steps));
}

// ---- Publishing --------------------------------------------------------------------------------

void KeepWatching() {
  // The events the connection waits for can change after it sends, so the loop's watch is updated
  // to match.
  if (bus == nullptr || bus->broken || bus->watch == 0) return;
  fw::host::SetWatchEvents(bus->watch, bus->connection->getEventLoopPollData().events);
}

// Runs after every frame as the frame observer. It stores the new state before emitting, so a
// failed emit is not retried for the same change.
void Refresh() {
  if (bus == nullptr || bus->broken) return;
  Published now = Current();
  Published& last = bus->published;
  std::vector<std::string> changed;
  if (now.playbackStatus != last.playbackStatus) changed.push_back("PlaybackStatus");
  if (now.loopStatus != last.loopStatus) changed.push_back("LoopStatus");
  if (now.shuffle != last.shuffle) changed.push_back("Shuffle");
  if (now.volume != last.volume) changed.push_back("Volume");
  if (now.metadataKey != last.metadataKey) changed.push_back("Metadata");
  if (now.canGoNext != last.canGoNext) changed.push_back("CanGoNext");
  if (now.canGoPrevious != last.canGoPrevious) changed.push_back("CanGoPrevious");
  if (now.canPlay != last.canPlay) changed.push_back("CanPlay");
  if (now.canPause != last.canPause) changed.push_back("CanPause");
  if (now.canSeek != last.canSeek) changed.push_back("CanSeek");
  bool seeked = now.seeks != last.seeks;
  last = now;
  if (changed.empty() && !seeked) return;
  try {
    // Only property names are passed; the library reads their values through the registered
    // getters.
    if (!changed.empty()) bus->object->emitPropertiesChangedSignal(kPlayerInterface, changed);
    if (seeked) {
      bus->object->emitSignal("Seeked")
          .onInterface(kPlayerInterface)
          .withArguments(PositionMicros());
    }
  } catch (const sdbus::Error& error) {
    std::fprintf(stderr,
                 "cadenzo: the session bus failed (%s); the desktop's media controls are off\n",
                 error.getMessage().c_str());
    // Once broken, Refresh, Service and KeepWatching all return early, so nothing more goes out.
    bus->broken = true;
    return;
  }
  KeepWatching();
}

// Processes what the bus has for us, on the loop thread; gives the events to wait for next.
short Service(short) {
  if (bus == nullptr || bus->broken) return 0;
  try {
    // Drains every queued request at once; each may run a handler that sends Control commands.
    while (bus->connection->processPendingRequest()) {
    }
    return bus->connection->getEventLoopPollData().events;
  } catch (const sdbus::Error& error) {
    std::fprintf(stderr,
                 "cadenzo: the session bus failed (%s); the desktop's media controls are off\n",
                 error.getMessage().c_str());
    bus->broken = true;
    // With the id zeroed, KeepWatching no longer updates this watch, and returning 0 asks for no
    // further events.
    bus->watch = 0;
    return 0;
  }
}

// canRaise is captured by value at registration, so CanRaise stays fixed for this bus's lifetime.
void RegisterRoot(sdbus::IObject& object, bool canRaise) {
  object.registerMethod("Raise").onInterface(kRootInterface).implementedAs([] {
    Control("raise");
  });
  object.registerMethod("Quit").onInterface(kRootInterface).implementedAs([] { Control("quit"); });
  object.registerProperty("CanQuit").onInterface(kRootInterface).withGetter([] { return true; });
  object.registerProperty("CanRaise").onInterface(kRootInterface).withGetter([canRaise] {
    return canRaise;
  });
  object.registerProperty("HasTrackList").onInterface(kRootInterface).withGetter([] {
    return false;
  });
  object.registerProperty("Identity").onInterface(kRootInterface).withGetter([] {
    return std::string("Cadenzo");
  });
  object.registerProperty("DesktopEntry").onInterface(kRootInterface).withGetter([] {
    return std::string("cadenzo");
  });
  object.registerProperty("SupportedUriSchemes").onInterface(kRootInterface).withGetter([] {
    return std::vector<std::string>{"file"};
  });
  // A format whose MIME type appeared earlier is listed once; the M3U playlist type is added last.
  object.registerProperty("SupportedMimeTypes").onInterface(kRootInterface).withGetter([] {
    // Every format the player plays (each once), and its playlists.
    std::vector<std::string> types;
    for (const fw::PlayableFormat& format : fw::PlayableFormats()) {
      if (std::find(types.begin(), types.end(), format.mimeType) == types.end()) {
        types.emplace_back(format.mimeType);
      }
    }
    types.emplace_back("audio/x-mpegurl");
    return types;
  });
}

void RegisterPlayer(sdbus::IObject& object) {
  const char* player = kPlayerInterface;
  object.registerMethod("Next").onInterface(player).implementedAs([] { Control("next"); });
  object.registerMethod("Previous").onInterface(player).implementedAs([] { Control("prev"); });
  object.registerMethod("Pause").onInterface(player).implementedAs([] { Control("pause"); });
  object.registerMethod("PlayPause").onInterface(player).implementedAs([] { Control("toggle"); });
  object.registerMethod("Stop").onInterface(player).implementedAs([] { Control("stop"); });
  object.registerMethod("Play").onInterface(player).implementedAs([] { Control("play"); });
  // Offset is relative microseconds, sent as signed seconds; -5000000 becomes "seek -5.000".
  object.registerMethod("Seek").onInterface(player).withInputParamNames("Offset").implementedAs(
      [](std::int64_t offset) { Control("seek " + SecondsText(offset, true)); });
  object.registerMethod("SetPosition")
      .onInterface(player)
      .withInputParamNames("TrackId", "Position")
      .implementedAs([](sdbus::ObjectPath track, std::int64_t position) {
        // Only for the track that plays now, and within it; anything else is ignored.
        player::PlaybackSnapshot now = player::PlaybackNow();
        // A stale track id, a negative position or one past the length returns without an error.
        if (track != TrackId(now) || position < 0 ||
            position > static_cast<std::int64_t>(now.length) * kMicrosPerSecond) {
          return;
        }
        Control("seek " + SecondsText(position, false));
      });
  object.registerMethod("OpenUri").onInterface(player).withInputParamNames("Uri").implementedAs(
      [](const std::string& uri) {
        // An empty result means the URI gave no usable file path; it is reported as InvalidArgs.
        std::string path = HostPathOfFileUri(uri);
        if (path.empty()) throw sdbus::Error(kInvalidArgs, "only file:// URIs open");
        Control("open " + path);
      });
  object.registerSignal("Seeked").onInterface(player).withParameters<std::int64_t>("Position");

  object.registerProperty("PlaybackStatus").onInterface(player).withGetter([] {
    return PlaybackStatus(player::PlaybackNow());
  });
  object.registerProperty("LoopStatus")
      .onInterface(player)
      .withGetter([] { return LoopStatus(player::PlaybackNow().playmode); })
      .withSetter([](const std::string& status) { SetLoopStatus(status); });
  object.registerProperty("Shuffle")
      .onInterface(player)
      .withGetter([] { return player::PlaybackNow().playmode == RANDOM; })
      .withSetter([](bool shuffle) { SetShuffle(shuffle); });
  // These getters compute from the player on each read, not from the published state.
  object.registerProperty("Volume")
      .onInterface(player)
      .withGetter([] { return Current().volume; })
      .withSetter([](double volume) { SetVolume(volume); });
  // The rate is fixed at 1.0; writes are accepted and ignored.
  object.registerProperty("Rate")
      .onInterface(player)
      .withGetter([] { return 1.0; })
      .withSetter([](double) {});
  object.registerProperty("MinimumRate").onInterface(player).withGetter([] { return 1.0; });
  object.registerProperty("MaximumRate").onInterface(player).withGetter([] { return 1.0; });
  object.registerProperty("Metadata").onInterface(player).withGetter([] {
    return Metadata(player::PlaybackNow());
  });
  // Position changes all the time, so it is marked to emit no PropertiesChanged. Desktops poll it
  // and learn of jumps from Seeked.
  object.registerProperty("Position")
      .onInterface(player)
      .withGetter([] { return PositionMicros(); })
      .withUpdateBehavior(sdbus::Flags::EMITS_NO_SIGNAL);
  object.registerProperty("CanGoNext").onInterface(player).withGetter([] {
    return Current().canGoNext;
  });
  object.registerProperty("CanGoPrevious").onInterface(player).withGetter([] {
    return Current().canGoPrevious;
  });
  object.registerProperty("CanPlay").onInterface(player).withGetter(
      [] { return Current().canPlay; });
  object.registerProperty("CanPause").onInterface(player).withGetter([] {
    return Current().canPause;
  });
  object.registerProperty("CanSeek").onInterface(player).withGetter(
      [] { return Current().canSeek; });
  object.registerProperty("CanControl").onInterface(player).withGetter([] { return true; });
}

}  // namespace

// A bus already started is stopped first, so at most one exists. On failure it returns false with
// `bus` left null and the reason on stderr.
bool StartDesktopBus(bool canRaise) {
  StopDesktopBus();
  auto created = std::make_unique<DesktopBus>();
  created->canRaise = canRaise;
  try {
    created->connection = sdbus::createSessionBusConnection();
  } catch (const sdbus::Error& error) {
    std::fprintf(stderr, "cadenzo: no session bus (%s); the desktop's media controls are off\n",
                 error.getMessage().c_str());
    return false;
  }
  try {
    // Every method, signal and property is registered before finishRegistration publishes the
    // object.
    created->object = sdbus::createObject(*created->connection, kObjectPath);
    RegisterRoot(*created->object, canRaise);
    RegisterPlayer(*created->object);
    created->object->finishRegistration();
    // The usual name, or this player's own when another player holds it.
    created->name = kBusName;
    try {
      created->connection->requestName(created->name);
    } catch (const sdbus::Error&) {
      // Process 4242 would ask for "org.mpris.MediaPlayer2.cadenzo.instance4242". A second failure
      // falls through to the outer catch.
      created->name = std::string(kBusName) + ".instance" + std::to_string(::getpid());
      created->connection->requestName(created->name);
    }
  } catch (const sdbus::Error& error) {
    std::fprintf(stderr,
                 "cadenzo: the session bus refused the player (%s); the desktop's media "
                 "controls are off\n",
                 error.getMessage().c_str());
    return false;
  }
  // `bus` is set only once the name is held, so Refresh and Service never see a half-built bus.
  bus = std::move(created);
  // Seeding the published state makes the first Refresh send only later changes, not every
  // property.
  bus->published = Current();
  sdbus::IConnection::PollData poll = bus->connection->getEventLoopPollData();
  bus->watch = fw::host::WatchFd(poll.fd, poll.events, Service);
  bus->frameObserver = fw::internal::AddFrameObserver(Refresh);
  // Whatever arrived while the name was requested is waiting already, not on the descriptor.
  fw::internal::RunOnLoop([] {
    Service(0);
    KeepWatching();
  });
  return true;
}

// Returns at once when no bus is started, so StartDesktopBus can call it first every time.
void StopDesktopBus() {
  if (bus == nullptr) return;
  if (bus->watch != 0) fw::host::UnwatchFd(bus->watch);
  if (bus->frameObserver != 0) fw::internal::RemoveFrameObserver(bus->frameObserver);
  try {
    // A broken connection is not asked to release its name; an error from the release is ignored.
    if (!bus->broken) bus->connection->releaseName(bus->name);
  } catch (const sdbus::Error&) {
    // Going away anyway: the bus drops the name with the connection.
  }
  bus.reset();
}

// Empty while no bus runs or after it failed, which tells callers the media controls are off.
std::string DesktopBusName() {
  return bus != nullptr && !bus->broken ? bus->name : std::string();
}

}  // namespace host
