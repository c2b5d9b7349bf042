// A look at the player's state for the host's state document and the remote "status" command,
// and the reset of the whole program to its start state (tests, and a new start in one host).
#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "player/core/second_copy.h"
#include "player/dialogs/skins_list.h"
#include "player/entry.h"
#include "player/library/library.h"
#include "player/listening/listening.h"
#include "player/player.h"
#include "player/program.h"
#include "player/screen/track_names.h"

namespace player {

namespace {

// Turns a playlist line into UTF-8; a null line gives an empty string. The buffer holds the UTF-8
// length plus one for the terminator, and a conversion result of zero or less leaves the text
// empty.
std::string LineText(const WideString* line) {
  if (line == nullptr) return {};
  std::string text(static_cast<std::size_t>(fw::Utf8Length(line)) + 1, '\0');
  int length = fw::WideToUtf8(text.data(), text.size(), line);
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

}  // namespace

// Paused and playing have their own words; every other value, stopped included, falls through to
// "stopped".
const char* PlayStatusWord(PlayStatus status) {
  switch (status) {
    case PlayStatus::Paused:
      return "paused";
    case PlayStatus::Playing:
      return "playing";
    case PlayStatus::Stopped:
      break;
  }
  return "stopped";
}

// The played line and its path are filled only when a played line exists. The tags are read only
// when that path is not empty, so with no played track the title, artist and album stay empty.
PlaybackSnapshot PlaybackNow() {
  PlaybackSnapshot s;
  const Playback& playback = Program().playback;
  s.status = playback.Status();
  s.elapsed = playback.ElapsedSeconds();
  s.length = playback.LengthSeconds();
  s.volume = playback.Volume();
  s.playmode = static_cast<int>(playback.Mode());
  const int list = Program().playlists.Played();
  s.playedPlaylist = list;
  s.playedPlaylistLines = Program().playlists.LineCount(list);
  if (const WideString* line = Program().playlists.PlayedLineText()) {
    s.playedLine = Program().playlists.PlayedLine();
    s.playedPath = LineText(line);
  }
  if (!s.playedPath.empty()) {
    const fw::TrackTags& tags = Program().screen.Names().PlayedTrackTags();
    s.title = tags.title;
    s.artist = tags.artist;
    s.album = tags.album;
  }
  s.seeks = playback.Seeks();
  s.running = Program().process.Running();
  return s;
}

// The splash counts as shown for as long as the screen's images are not ready.
PlayerScreenSnapshot PlayerScreenNow() {
  PlayerScreenSnapshot s;
  s.running = Program().process.Running();
  s.splash = !Program().screen.Images().Ready();
  s.mainGuiId = Program().process.ScreenGuiId();
  return s;
}

// The full state for the host's state document. Unlike PlaybackNow, it copies the played track's
// tags whether or not a line is played, and it takes the running flag, splash and screen id from
// PlayerScreenNow.
PlayerSnapshot Snapshot() {
  PlayerSnapshot s;
  const Playback& playback = Program().playback;
  s.status = playback.Status();
  const fw::TrackTags& tags = Program().screen.Names().PlayedTrackTags();
  s.title = tags.title;
  s.artist = tags.artist;
  s.album = tags.album;
  s.elapsed = playback.ElapsedSeconds();
  s.length = playback.LengthSeconds();
  s.volume = playback.Volume();
  s.playmode = static_cast<int>(playback.Mode());
  s.currentPlaylist = Program().playlists.Current();
  s.playedPlaylist = Program().playlists.Played();
  s.nextPlaylist = Program().playlists.Queued().playlist;
  s.nextLine = Program().playlists.Queued().line;
  // Each of the PLAYLIST_COUNT playlists is copied, empty ones included.
  for (int list = 0; list < PLAYLIST_COUNT; ++list)
    s.playlists[list] = Program().playlists.Snapshot(list);
  s.playedPath = LineText(Program().playlists.PlayedLineText());
  s.keylock = Program().input.KeysLocked() ? 1 : 0;
  s.editpl = Program().input.InEditMode() ? 1 : 0;
  const PlayerScreenSnapshot screen = PlayerScreenNow();
  s.mainGuiId = screen.mainGuiId;
  s.processId = Program().process.ProcessId();
  s.skin = SkinInUse();
  s.splash = screen.splash;
  s.running = screen.running;
  return s;
}

// The session's run state goes back to its start, while the hooks the host set stay for the next
// start.
void ResetCoreState() {
  Program().messages.Reset();
  Program().lang.Free();  // back to the compiled-in texts
  Program().process.Reset();
  Program().secondCopies.Reset();
  Program().session.ResetRun();
}

// The view timers, the key hook and the library are stopped before any state is reset. The core
// state is reset ahead of the playlists, playback, screen, input, dialogs, configuration and
// listening run.
void ResetPlayerState() {
  Program().screen.StopViewTimers();
  fw::RemoveKeyHook(GlobalKeyHook);
  Program().library.Stop();
  ResetCoreState();
  ResetPlaylistState();
  Program().playback.Reset();
  ResetScreenState();
  ResetInputState();
  ResetDialogState();
  Program().config.Reset();
  Program().listening.ResetRun();
}

}  // namespace player
