// Track playback: starting, pausing, resuming and stopping tracks through the firmware's media
// player, the elapsed-time timer, and the media player's events. The player keeps at most one
// firmware player handle (playerHandle, -1 = none); a stopped player's handle stays until the next
// track starts. status says whether it is stopped, paused or playing; elapsedSeconds counts the
// whole seconds played since the start event (paused time is not counted), lengthSeconds is the
// track's length in whole seconds.
//
// A missing file is skipped to the next line without wrapping; a run of missing files is skipped
// in one loop of PlayTrackFile, so a playlist of 511 missing files costs no stack.
#include <algorithm>
#include <cstring>
#include <string>

#include "player/library/library.h"
#include "player/listening/listening.h"
#include "player/playback/playback_internal.h"
#include "player/player.h"
#include "player/program.h"
#include "player/screen/track_names.h"
#include "player/tracks/track_sections.h"

namespace player {

PlaybackState playback;
PlaybackPrivate playback_private;

namespace {

constexpr int kMillisecondsPerSecond = 1000;
// The timer's seconds and the sound's own clock meet within this much.
constexpr int kPositionToleranceMs = 100;
constexpr const char* kSoundLostNotice = "Sound output lost";

// The count of seconds rounds up by a second at a resume or a jump; the sound itself is the
// measure: the count stays within a second of what has been heard, and never passes the length.
void FollowTheSound() {
  if (playback.playerHandle != -1) {
    const int playedMs = fw::PlayerPosition(playback.playerHandle);
    if (playedMs >= 0) {
      const int played = (playedMs + kPositionToleranceMs) / kMillisecondsPerSecond;
      playback.elapsedSeconds = std::clamp(playback.elapsedSeconds, played, played + 1);
    }
  }
  if (playback.lengthSeconds > 0 && playback.elapsedSeconds > playback.lengthSeconds)
    playback.elapsedSeconds = playback.lengthSeconds;
}

// The track's name for "Grantee": "artist - title" from the track's tags (SEND_FILE_NAME 2; empty,
// and "No Tags!" said, when it has none) or the file name without folder and extension (1). Kept in
// playback.announced until the next announcement.
void AnnounceTrack(const WideString* track) {
  fw::WideText text(256);
  if (SEND_FILE_NAME == 2) {
    const fw::TrackTags& tags = PlayedTrackTags();
    // A file with no tag of any kind has no name to send: said as the tag reader always did.
    if (tags.Empty() && SHOW_POPUP != 0) fw::ShowMessage(fw::MESSAGE_NOTICE, lgp(TextId::NoTags));
    fw::Utf8ToWide(text, tags.DisplayName().c_str(), 255);
  } else {
    FullpathToFilename(track, text);
  }
  fw::WideToUtf8(playback.announced, sizeof playback.announced, text);
  SendGrantee(playback.announced);
}

// What came of starting one track.
enum class StartResult : std::uint8_t {
  Done,     // it plays, or there was nothing to do
  Missing,  // its file is missing: the next line's turn
};

// Starts one track.
StartResult PlayOne(const WideString* track) {
  // Nothing to play in an empty played playlist. Whatever the caller stopped stays stopped: the
  // status never claims a track that does not play.
  if (Program().playlists.LineCount(Program().playlists.Played()) == 0) {
    if (SHOW_POPUP != 0) fw::ShowMessage(fw::MESSAGE_NOTICE, lgp(TextId::LoadAPlaylist));
    if (playback.status != PlayStatus::Stopped) {
      if (playback.playerHandle != -1) fw::PlayerStop(playback.playerHandle);
      MarkStopped();
    }
    return StartResult::Done;
  }
  // The phone may refuse playback for reasons of its own; then nothing changes.
  if (fw::IsPlaybackBlocked() != 0) return StartResult::Done;
  // The path as 8-bit text in UTF-8, which the platform takes as such: the phone code page would
  // turn letters it lacks (an "é" in a file name) into '?' and lose the file.
  fw::PathText path;
  if (track != nullptr) path.FromWide(track);
  // A missing file (or a line that no longer exists) is skipped: PlayTrackFile plays the next
  // line.
  if (track == nullptr || fw::FileStat(FileOfLine(path.c_str()).c_str()) < 0) {
    if (fw::IsSkipOnMissingAllowed() == 0) return StartResult::Done;
    if (SHOW_POPUP != 0) fw::ShowMessage(fw::MESSAGE_NOTICE, lgp(TextId::CannotFindFile));
    ToDevelop();
    return StartResult::Missing;
  }
  // The track before ends its winding and its elapsed-time count (and, left early, is skipped);
  // a long one keeps its place.
  ListeningPart().Places().TrackLeft();
  library::Library().TrackLeft();
  CancelRewind();
  StopElapsedTimer(1);
  // Folder (with its backslash) and file name, which the media player takes apart. Each may be as
  // long as a playlist line (256 characters), so that every track a line can name plays: a folder
  // cut at the phone's 128 characters would name no file at all.
  fw::PathText folder;
  const char* file = path.c_str();
  if (const char* slash = std::strrchr(path.c_str(), '\\')) {
    folder = path;
    folder.Truncate(static_cast<std::size_t>(slash - path.c_str()) + 1);
    file = slash + 1;
  }
  fw::WideText wideFolder(fw::PATH_CHARS);
  fw::WideText wideFile(fw::PATH_CHARS);
  fw::Utf8ToWide(wideFolder, folder.c_str(), fw::PATH_CHARS);
  fw::Utf8ToWide(wideFile, file, fw::PATH_CHARS);
  // Hand the file to the media player; its events come back as MSG_PLAYER messages.
  const fw::PlayOptions options = fw::TrackPlayOptions();
  playback_private.trackStarted = false;
  if (playback.status == PlayStatus::Stopped) ForgetFailedLines();  // a fresh start
  // The track starts at the player's volume, not at the one the media player was last given (at
  // start-up, its own default) with a glide to the player's once the sound has come.
  fw::PlayerSetVolume(playback.playerHandle, volume.SoundVolume);
  ListeningPart().BeforeTrackStarts(path.c_str());  // the track's loudness gain
  playback.playerHandle = fw::PlayFile(fw::PLAY_DRIVE_FILE, wideFolder, wideFile, 0,
                                       fw::CurrentProcessId(), fw::MSG_PLAYER, &options);
  // The track's length, for the progress bar and the time shown; the query starts at the drive
  // digit.
  const char* colon = std::strrchr(path.c_str(), ':');
  const char* from = (colon != nullptr && colon > path.c_str()) ? colon - 1 : path.c_str();
  playback_private.lengthPath.Assign(from);
  playback.lengthSeconds = TrackLengthSeconds(from);
  ListeningPart().AfterTrackStarts(path.c_str(), playback.lengthSeconds);
  // Playing from now on. The process name (the window's title) names the track by its tags when
  // it has them, else by its file.
  playback.status = PlayStatus::Playing;
  library::Library().TrackStarted(path.c_str());
  SetPlayedTrackTags(track);
  std::string tagName = PlayedTrackTags().DisplayName();
  if (!tagName.empty()) fw::Utf8ToWide(wideFile, tagName.c_str(), fw::PATH_CHARS);
  UpdateCSMname(wideFile);
  // Tell the name receiver, when the settings ask for it.
  if (SEND_FILE_NAME != 0) AnnounceTrack(track);
  return StartResult::Done;
}

}  // namespace

void PlayTrackFile(const WideString* track) {
  // Each missing file hands on to the line after it, until one plays or the playlist ends.
  while (PlayOne(track) == StartResult::Missing) {
    if (!ChooseNextLineOrStop()) return;
    track = Program().playlists.PlayedLineText();
  }
}

int TrackLengthSeconds(const char* path) {
  fw::MediaInfoRecord info;
  info.kind = 0x2000;
  // The whole path, as long as a playlist line: a path cut at 128 characters gives no length.
  fw::WideText widePath(fw::PATH_CHARS);
  // An 8-bit path is UTF-8 when it is valid UTF-8, else the phone code page (the file rule).
  if (path != nullptr) {
    if (fw::IsValidUtf8(path)) {
      fw::Utf8ToWide(widePath, path, fw::PATH_CHARS);
    } else {
      fw::TextToWide(widePath, path, fw::PATH_CHARS);
    }
  }
  info.path = widePath;
  fw::MediaInfo(&info);
  return info.duration / 1000;
}

void TogglePlayback() {
  SetSkinButton(SkinButton::Status, ButtonLook::Pressed);
  switch (playback.status) {
    case PlayStatus::Stopped:
      // PlayTrackFile sets the status itself once a track really starts; an empty playlist or a
      // list of missing files leaves it stopped.
      if (Program().playlists.HoldsTracks(Program().playlists.Played())) {
        Program().playlists.MarkPlayed(Program().playlists.Played(), 1);
        PlayTrackFile(Program().playlists.PlayedLineText());
      }
      break;
    case PlayStatus::Paused:
      if (playback.playerHandle != -1) {
        fw::PlayerResume(playback.playerHandle);
        ElapsedSecondTick();
        playback.status = PlayStatus::Playing;
      }
      break;
    case PlayStatus::Playing:
      if (playback.playerHandle != -1) {
        ListeningPart().Places().TrackPaused();
        fw::PlayerPause(playback.playerHandle);
        StopElapsedTimer(0);
        playback.status = PlayStatus::Paused;
      }
      break;
    default:
      break;
  }
}

void TogglePlaybackResumingStopped() {
  const int list = Program().playlists.Played();
  const int line = Program().playlists.PlayedLine(list);
  const bool stoppedOnALine = playback.status == PlayStatus::Stopped &&
                              Program().playlists.HoldsTracks(list) && line >= 1 &&
                              line <= Program().playlists.LineCount(list);
  if (!stoppedOnALine) {
    TogglePlayback();
    return;
  }
  SetSkinButton(SkinButton::Status, ButtonLook::Pressed);
  PlayTrackFile(Program().playlists.PlayedLineText());
}

void StopAllPlayback() {
  SendNULL();
  StopElapsedTimer(1);
  SetSkinButton(SkinButton::Status, ButtonLook::Pressed);
  if (playback.status != PlayStatus::Stopped && playback.playerHandle != -1) {
    CancelRewind();
    ListeningPart().Places().TrackLeft();
    fw::PlayerStop(playback.playerHandle);
    playback.status = PlayStatus::Stopped;
  }
}

void PlayTrackUnderCursor() {
  const int list = Program().playlists.Current();
  if (Program().playlists.HoldsTracks(list)) {
    SetSkinButton(SkinButton::Status, ButtonLook::Pressed);
    ListeningPart().Places().TrackLeft();
    if (playback.playerHandle != -1) fw::PlayerStop(playback.playerHandle);
    Program().playlists.MarkPlayed(list, Program().playlists.Cursor(list));
    PlayTrackFile(Program().playlists.PlayedLineText());
    return;
  }
  const WideString* line = Program().playlists.CursorLine();
  if (line == nullptr) return;
  fw::PathText path;
  path.FromWide(line);
  OpenPlaylistFile(list, path.c_str());
  OpenAnim();
}

void OpenPlayedTrackPaused(int seconds) {
  const WideString* track = Program().playlists.PlayedLineText();
  if (track == nullptr) return;
  fw::PathText path;
  path.FromWide(track);
  // A missing file would be skipped to the next line, which would then play: nothing starts.
  if (fw::FileStat(path.c_str()) < 0) return;
  PlayTrackFile(track);
  if (playback.status != PlayStatus::Playing || playback.playerHandle == -1) return;
  // The length is known now; a position past it starts the track again.
  if (seconds < 0 || (playback.lengthSeconds > 0 && seconds >= playback.lengthSeconds)) seconds = 0;
  fw::PlayerSetPosition(playback.playerHandle, 1000 * seconds);
  fw::PlayerPause(playback.playerHandle);
  StopElapsedTimer(0);
  playback.elapsedSeconds = seconds;
  playback.status = PlayStatus::Paused;
}

void ElapsedSecondTick() {
  if (fw::IsGuiOnTop(static_cast<int>(startup.MAINGUI_ID)) != 0) fw::RequestRedraw();
  if (playback.elapsedSeconds != 0 || playback.firstSecondSkipped == 1) {
    playback.elapsedSeconds++;
  } else {
    playback.firstSecondSkipped = 1;
  }
  FollowTheSound();
  library::Library().TrackPlayedFor(playback.elapsedSeconds, playback.lengthSeconds);
  ListeningPart().Places().TrackPlaying();
  fw::StartTimer(&playback.elapsedTimer, fw::TICKS_PER_SECOND, ElapsedSecondTick);
}

void StopElapsedTimer(int reset) {
  fw::StopTimer(&playback.elapsedTimer);
  if (reset != 0) {
    playback.elapsedSeconds = 0;
    playback.lengthSeconds = 0;
    playback.firstSecondSkipped = 0;
  }
}

void MarkStopped() {
  CancelRewind();
  StopElapsedTimer(1);
  playback.status = PlayStatus::Stopped;
}

PlayStatus CurrentPlayStatus() {
  return playback.status;
}

void OnPlayerEvent(std::uint32_t submess) {
  std::int16_t handle = static_cast<std::int16_t>(submess >> 16);
  if (playback.playerHandle == -1 || handle != playback.playerHandle) return;
  switch (submess & 0xFFFF) {
    case fw::PLAYER_EVENT_ENDED:
      // A track that the user stopped has no successor.
      if (playback.status == PlayStatus::Stopped) break;
      // A track paused before it ever sounded (a session coming back) that cannot be decoded
      // stops there: playback does not start on its own.
      if (playback.status == PlayStatus::Paused && !playback_private.trackStarted) {
        MarkStopped();
        fw::RequestRedraw();
        break;
      }
      if (playback_private.trackStarted) {
        ForgetFailedLines();
        ListeningPart().Places().TrackEnded();  // played to its end: its place goes
      } else {
        NoteFailedLine();
        ShowCannotPlay(Program().playlists.PlayedLineText());
      }
      // The modes that come round again (repeat all, random, repeat one) stop when nothing in
      // the played playlist plays: every line has failed since a track last started, or the one
      // line that the repeat-one mode would try again. Play all ends at the last line anyway.
      if (!playback_private.trackStarted && sequence.playmode >= 1 && sequence.playmode <= 3 &&
          (sequence.playmode == 3 || EveryLineFailed())) {
        ForgetFailedLines();
        MarkStopped();
        fw::RequestRedraw();
        break;
      }
      // When nothing follows (the played playlist now lists playlist files, or the play mode is
      // none of the four), the track has ended all the same: the player stops.
      if (!Program().playlists.HoldsTracks(Program().playlists.Played()) || sequence.playmode > 3)
        MarkStopped();
      switch (sequence.playmode) {
        case 0:
          NextTrackOrStop();
          break;
        case 1:
          NextTrack();
          break;
        case 2:
          RandomTrack();
          break;
        case 3:
          RepeatTrack();
          break;
        default:
          break;
      }
      fw::RequestRedraw();
      break;
    case fw::PLAYER_EVENT_LENGTH_KNOWN:
      // A variable-bitrate file without a length header showed an estimate until its scan ended.
      playback.lengthSeconds = TrackLengthSeconds(playback_private.lengthPath.c_str());
      if (playback.elapsedSeconds > playback.lengthSeconds)
        playback.elapsedSeconds = playback.lengthSeconds;
      fw::RequestRedraw();
      break;
    case fw::PLAYER_EVENT_SOUND_LOST:
      // The sound went: the track holds where its sound stopped, and says so.
      if (playback.status == PlayStatus::Playing) {
        CancelRewind();
        fw::PlayerPause(playback.playerHandle);
        StopElapsedTimer(0);
        FollowTheSound();
        playback.status = PlayStatus::Paused;
        playback_private.heldForLostSound = true;
      }
      fw::ShowMessage(fw::MESSAGE_NOTICE, kSoundLostNotice);
      fw::RequestRedraw();
      break;
    case fw::PLAYER_EVENT_SOUND_BACK:
      if (playback_private.heldForLostSound && playback.status == PlayStatus::Paused) {
        playback_private.heldForLostSound = false;
        TogglePlayback();
        fw::RequestRedraw();
      }
      break;
    case fw::PLAYER_EVENT_STARTED:
      playback_private.trackStarted = true;
      ForgetFailedLines();
      // A track paused before its sound came (a session coming back) counts no time until it
      // is resumed.
      if (playback.status == PlayStatus::Playing) ElapsedSecondTick();
      if (playback.playerHandle != -1)
        fw::PlayerSetVolume(playback.playerHandle, volume.SoundVolume);
      break;
    default:
      break;
  }
}

void ResetPlaybackState() {
  fw::StopTimer(&playback.elapsedTimer);
  fw::StopTimer(&volume.windTimer);
  playback = PlaybackState{};
  playback_private = PlaybackPrivate{};
  sequence = SequenceState{};
  volume = VolumeState{};
}

}  // namespace player
