// A look at the player's state for the host's state document and the remote "status" command,
// and the reset of the whole program to its start state (tests, and a new start in one host).
#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "player/core/second_copy.h"
#include "player/dialogs/skins_list.h"
#include "player/entry.h"
#include "player/listening/listening.h"
#include "player/library/library.h"
#include "player/player.h"
#include "player/screen/track_names.h"

namespace player {

namespace {

std::string LineText(const WideString* line) {
  if (line == nullptr) return {};
  std::string text(static_cast<std::size_t>(fw::Utf8Length(line)) + 1, '\0');
  int length = fw::WideToUtf8(text.data(), text.size(), line);
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

const char* StatusWord() {
  switch (playback.PlayingStatus) {
    case PLAY_PAUSED:
      return "paused";
    case PLAY_PLAYING:
      return "playing";
    default:
      return "stopped";
  }
}

}  // namespace

PlaybackSnapshot PlaybackNow() {
  PlaybackSnapshot s;
  s.status = StatusWord();
  s.elapsed = playback.elapsedSeconds;
  s.length = playback.lengthSeconds;
  s.volume = volume.SoundVolume;
  s.playmode = sequence.playmode;
  int list = store.PlayedPlaylist;
  if (list >= 0 && list < PLAYLIST_COUNT) {
    s.playedPlaylist = list;
    s.playedPlaylistLines = std::clamp(store.LineCount[list], 0, PLAYLIST_MAX_LINES);
    int line = store.PlayedTrack[list];
    if (line >= 1 && line <= s.playedPlaylistLines) {
      s.playedLine = line;
      s.playedPath = LineText(store.playlist_lines[list][line]);
    }
  }
  if (!s.playedPath.empty()) {
    const fw::TrackTags& tags = PlayedTrackTags();
    s.title = tags.title;
    s.artist = tags.artist;
    s.album = tags.album;
  }
  s.seeks = playback.seeks;
  s.running = startup.running;
  return s;
}

PlayerSnapshot Snapshot() {
  PlayerSnapshot s;
  s.status = StatusWord();
  const fw::TrackTags& tags = PlayedTrackTags();
  s.title = tags.title;
  s.artist = tags.artist;
  s.album = tags.album;
  s.elapsed = playback.elapsedSeconds;
  s.length = playback.lengthSeconds;
  s.volume = volume.SoundVolume;
  s.playmode = sequence.playmode;
  s.currentPlaylist = store.CurrentPlaylist;
  s.playedPlaylist = store.PlayedPlaylist;
  s.nextPlaylist = store.NextPlayedTrack.playlist;
  s.nextLine = store.NextPlayedTrack.line;
  for (int i = 0; i < PLAYLIST_COUNT; ++i) {
    PlaylistSnapshot& p = s.playlists[i];
    int count = store.LineCount[i];
    if (count < 0) count = 0;
    if (count > PLAYLIST_MAX_LINES) count = PLAYLIST_MAX_LINES;
    p.lines.reserve(static_cast<std::size_t>(count));
    for (int line = 1; line <= count; ++line) {
      p.lines.push_back(LineText(store.playlist_lines[i][line]));
    }
    p.cursor = store.CurrentTrack[i];
    p.played = store.PlayedTrack[i];
    p.ready = store.HoldsTracks[i];
  }
  if (store.PlayedPlaylist >= 0 && store.PlayedPlaylist < PLAYLIST_COUNT) {
    const PlaylistSnapshot& played = s.playlists[store.PlayedPlaylist];
    if (played.played >= 1 && played.played <= static_cast<int>(played.lines.size())) {
      s.playedPath = played.lines[static_cast<std::size_t>(played.played - 1)];
    }
  }
  s.keylock = ui.KeyLock;
  s.editpl = ui.EditPL;
  s.mainGuiId = startup.MAINGUI_ID;
  s.processId = startup.MAINCSM_ID;
  s.skin = SkinInUse();
  s.splash = images.loadComplete != 1;
  s.running = startup.running;
  return s;
}

void ResetCoreState() {
  fw::StopTimer(&ipc.offtm);
  lgpFreeLangPack();  // back to the compiled-in texts
  startup = StartupState{};
  ipc = IpcState{};
  maincsm_name.text.clear();
  maincsm_name.capacity = fw::PROCESS_NAME_CHARS;
  ResetSecondCopies();
  ResetSessionRun();
}

void ResetPlayerState() {
  Timer* timers[] = {&ipc.offtm,         &playback.elapsedTimer, &volume.windTimer,
                     &view.marqueeTimer, &anim.fastScrollTimer,  &anim.cursorMoveTimer,
                     &anim.switchTimer,  &anim.openTimer};
  for (Timer* timer : timers) fw::StopTimer(timer);
  fw::RemoveKeyHook(GlobalKeyHook);
  library::Library().Stop();
  ResetCoreState();
  ResetPlaylistState();
  ResetPlaybackState();
  ResetScreenState();
  ResetInputState();
  ResetDialogState();
  ResetConfig();
  ListeningPart().ResetRun();
}

}  // namespace player
