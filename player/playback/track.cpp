// Track playback: starting, pausing, resuming and stopping tracks through the firmware's media
// player, the elapsed-time timer, and the media player's events. The player keeps at most one
// firmware player handle (-1 = none); a stopped player's handle stays until the next track
// starts. The status says whether it is stopped, paused or playing; the elapsed seconds count the
// whole seconds played since the start event (paused time is not counted), the length is the
// track's length in whole seconds.
//
// A missing file is skipped to the next line without wrapping; a run of missing files is skipped
// in one loop of PlayTrack, so a playlist of 511 missing files costs no stack.
#include <algorithm>
#include <cstring>
#include <string>

#include "player/core/lang.h"
#include "player/library/library.h"
#include "player/listening/listening.h"
#include "player/playback/playback.h"
#include "player/player.h"
#include "player/program.h"
#include "player/screen/track_names.h"
#include "player/tracks/track_sections.h"

namespace player {

namespace {

constexpr int kMillisecondsPerSecond = 1000;
// The timer's seconds and the sound's own clock meet within this much.
constexpr int kPositionToleranceMs = 100;
constexpr const char* kSoundLostNotice = "Sound output lost";
// The longest text sent to "Grantee", in bytes with its end.
constexpr std::size_t kAnnouncedBytes = 256;

// The track's name for "Grantee": "artist - title" from the track's tags (file name setting 2;
// empty, and "No Tags!" said, when it has none) or the file name without folder and extension (1).
void AnnounceTrack(const WideString* track) {
  fw::WideText text(kAnnouncedBytes);
  if (Program().config.SendFileName() == 2) {
    const fw::TrackTags& tags = Program().screen.Names().PlayedTrackTags();
    // A file with no tag of any kind has no name to send: said as the tag reader always did.
    if (tags.Empty() && Program().config.ShowPopups())
      fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::NoTags));
    fw::Utf8ToWide(text, tags.DisplayName().c_str(), kAnnouncedBytes - 1);
  } else {
    FullpathToFilename(track, text);
  }
  char announced[kAnnouncedBytes] = {};
  fw::WideToUtf8(announced, sizeof announced, text);
  Program().messages.SendNowPlaying(announced);
}

}  // namespace

void Playback::ElapsedTimerFired() {
  Program().playback.OnElapsedSecond();
}

// The count of seconds rounds up by a second at a resume or a jump; the sound itself is the
// measure: the count stays within a second of what has been heard, and never passes the length.
void Playback::FollowTheSound() {
  if (track_.playerHandle != -1) {
    const int playedMs = fw::PlayerPosition(track_.playerHandle);
    if (playedMs >= 0) {
      const int played = (playedMs + kPositionToleranceMs) / kMillisecondsPerSecond;
      track_.elapsedSeconds = std::clamp(track_.elapsedSeconds, played, played + 1);
    }
  }
  if (track_.lengthSeconds > 0 && track_.elapsedSeconds > track_.lengthSeconds)
    track_.elapsedSeconds = track_.lengthSeconds;
}

Playback::StartResult Playback::PlayOne(const WideString* track) {
  // Nothing to play in an empty played playlist. Whatever the caller stopped stays stopped: the
  // status never claims a track that does not play.
  if (playlists_.LineCount(playlists_.Played()) == 0) {
    if (Program().config.ShowPopups())
      fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::LoadAPlaylist));
    if (track_.status != PlayStatus::Stopped) {
      if (track_.playerHandle != -1) fw::PlayerStop(track_.playerHandle);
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
  // A missing file (or a line that no longer exists) is skipped: PlayTrack plays the next line.
  if (track == nullptr || fw::FileStat(FileOfLine(path.c_str()).c_str()) < 0) {
    if (fw::IsSkipOnMissingAllowed() == 0) return StartResult::Done;
    if (Program().config.ShowPopups())
      fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::CannotFindFile));
    Program().messages.BringPlayerToFrontIfHidden();
    return StartResult::Missing;
  }
  // The track before ends its winding and its elapsed-time count (and, left early, is skipped);
  // a long one keeps its place.
  Program().listening.Places().TrackLeft();
  Program().library.TrackLeft();
  CancelWinding();
  StopElapsedTimer(true);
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
  track_.started = false;
  if (track_.status == PlayStatus::Stopped) ForgetFailedLines();  // a fresh start
  // The track starts at the player's volume, not at the one the media player was last given (at
  // start-up, its own default) with a glide to the player's once the sound has come.
  fw::PlayerSetVolume(track_.playerHandle, volume_.level);
  Program().listening.BeforeTrackStarts(path.c_str());  // the track's loudness gain
  // Hand the file to the media player; its events come back as MSG_PLAYER messages.
  track_.playerHandle =
      fw::PlayWholeFile(wideFolder, wideFile, fw::CurrentProcessId(), fw::MSG_PLAYER);
  // The track's length, for the progress bar and the time shown; the query starts at the drive
  // digit.
  const char* colon = std::strrchr(path.c_str(), ':');
  const char* from = (colon != nullptr && colon > path.c_str()) ? colon - 1 : path.c_str();
  track_.lengthPath.Assign(from);
  track_.lengthSeconds = TrackLengthSeconds(from);
  Program().listening.AfterTrackStarts(path.c_str(), track_.lengthSeconds);
  // Playing from now on. The process name (the window's title) names the track by its tags when
  // it has them, else by its file.
  track_.status = PlayStatus::Playing;
  Program().library.TrackStarted(path.c_str());
  Program().screen.Names().SetPlayedTrackTags(track);
  std::string tagName = Program().screen.Names().PlayedTrackTags().DisplayName();
  if (!tagName.empty()) fw::Utf8ToWide(wideFile, tagName.c_str(), fw::PATH_CHARS);
  Program().process.UpdateName(wideFile);
  // Tell the name receiver, when the settings ask for it.
  if (Program().config.SendFileName() != 0) AnnounceTrack(track);
  return StartResult::Done;
}

void Playback::PlayTrack(const WideString* track) {
  // Each missing file hands on to the line after it, until one plays or the playlist ends.
  while (PlayOne(track) == StartResult::Missing) {
    if (!ChooseNextLineOrStop()) return;
    track = playlists_.PlayedLineText();
  }
}

int TrackLengthSeconds(const char* path) {
  fw::MediaInfoRecord info;
  info.kind = fw::MEDIA_INFO_DURATION;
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
  return info.duration / kMillisecondsPerSecond;
}

void Playback::TogglePlayback() {
  Program().input.SetButtonLook(SkinButton::Status, ButtonLook::Pressed);
  switch (track_.status) {
    case PlayStatus::Stopped:
      // PlayTrack sets the status itself once a track really starts; an empty playlist or a list
      // of missing files leaves it stopped.
      if (playlists_.HoldsTracks(playlists_.Played())) {
        playlists_.MarkPlayed(playlists_.Played(), 1);
        PlayTrack(playlists_.PlayedLineText());
      }
      break;
    case PlayStatus::Paused:
      if (track_.playerHandle != -1) {
        fw::PlayerResume(track_.playerHandle);
        OnElapsedSecond();
        track_.status = PlayStatus::Playing;
      }
      break;
    case PlayStatus::Playing:
      if (track_.playerHandle != -1) {
        Program().listening.Places().TrackPaused();
        fw::PlayerPause(track_.playerHandle);
        StopElapsedTimer(false);
        track_.status = PlayStatus::Paused;
      }
      break;
    default:
      break;
  }
}

void Playback::TogglePlaybackResumingStopped() {
  const int list = playlists_.Played();
  const int line = playlists_.PlayedLine(list);
  const bool stoppedOnALine = track_.status == PlayStatus::Stopped &&
                              playlists_.HoldsTracks(list) && line >= 1 &&
                              line <= playlists_.LineCount(list);
  if (!stoppedOnALine) {
    TogglePlayback();
    return;
  }
  Program().input.SetButtonLook(SkinButton::Status, ButtonLook::Pressed);
  PlayTrack(playlists_.PlayedLineText());
}

void Playback::StopAll() {
  Program().messages.SendNothingPlaying();
  StopElapsedTimer(true);
  Program().input.SetButtonLook(SkinButton::Status, ButtonLook::Pressed);
  if (track_.status != PlayStatus::Stopped && track_.playerHandle != -1) {
    CancelWinding();
    Program().listening.Places().TrackLeft();
    fw::PlayerStop(track_.playerHandle);
    track_.status = PlayStatus::Stopped;
  }
}

void Playback::PlayCursorLine() {
  const int list = playlists_.Current();
  if (playlists_.HoldsTracks(list)) {
    Program().input.SetButtonLook(SkinButton::Status, ButtonLook::Pressed);
    Program().listening.Places().TrackLeft();
    if (track_.playerHandle != -1) fw::PlayerStop(track_.playerHandle);
    playlists_.MarkPlayed(list, playlists_.Cursor(list));
    PlayTrack(playlists_.PlayedLineText());
    return;
  }
  const WideString* line = playlists_.CursorLine();
  if (line == nullptr) return;
  fw::PathText path;
  path.FromWide(line);
  OpenPlaylistFile(list, path.c_str());
  Program().screen.Animations().StartOpening();
}

void Playback::OpenPlayedTrackPaused(int seconds) {
  const WideString* track = playlists_.PlayedLineText();
  if (track == nullptr) return;
  fw::PathText path;
  path.FromWide(track);
  // A missing file would be skipped to the next line, which would then play: nothing starts.
  if (fw::FileStat(path.c_str()) < 0) return;
  PlayTrack(track);
  if (track_.status != PlayStatus::Playing || track_.playerHandle == -1) return;
  // The length is known now; a position past it starts the track again.
  if (seconds < 0 || (track_.lengthSeconds > 0 && seconds >= track_.lengthSeconds)) seconds = 0;
  fw::PlayerSetPosition(track_.playerHandle, kMillisecondsPerSecond * seconds);
  fw::PlayerPause(track_.playerHandle);
  StopElapsedTimer(false);
  track_.elapsedSeconds = seconds;
  track_.status = PlayStatus::Paused;
}

void Playback::ShowTrackState(PlayStatus status, int elapsedSeconds, int lengthSeconds) {
  track_.status = status;
  track_.elapsedSeconds = elapsedSeconds;
  track_.lengthSeconds = lengthSeconds;
}

void Playback::OnElapsedSecond() {
  if (fw::IsGuiOnTop(static_cast<int>(Program().process.ScreenGuiId())) != 0) fw::RequestRedraw();
  if (track_.elapsedSeconds != 0 || track_.firstSecondSkipped) {
    track_.elapsedSeconds++;
  } else {
    track_.firstSecondSkipped = true;
  }
  FollowTheSound();
  Program().library.TrackPlayedFor(track_.elapsedSeconds, track_.lengthSeconds);
  Program().listening.Places().TrackPlaying();
  fw::StartTimer(&track_.elapsedTimer, fw::TICKS_PER_SECOND, ElapsedTimerFired);
}

bool Playback::ElapsedClockRuns() const {
  return fw::IsTimerRunning(&track_.elapsedTimer) != 0;
}

void Playback::StopElapsedTimer(bool reset) {
  fw::StopTimer(&track_.elapsedTimer);
  if (reset) {
    track_.elapsedSeconds = 0;
    track_.lengthSeconds = 0;
    track_.firstSecondSkipped = false;
  }
}

void Playback::MarkStopped() {
  CancelWinding();
  StopElapsedTimer(true);
  track_.status = PlayStatus::Stopped;
}

void Playback::OnTrackEnded() {
  // A track that the user stopped has no successor.
  if (track_.status == PlayStatus::Stopped) return;
  // A track paused before it ever sounded (a session coming back) that cannot be decoded stops
  // there: playback does not start on its own.
  if (track_.status == PlayStatus::Paused && !track_.started) {
    MarkStopped();
    fw::RequestRedraw();
    return;
  }
  if (track_.started) {
    ForgetFailedLines();
    Program().listening.Places().TrackEnded();  // played to its end: its place goes
  } else {
    NoteFailedLine();
    ShowCannotPlay(playlists_.PlayedLineText());
  }
  // The modes that come round again (repeat all, random, repeat one) stop when nothing in the
  // played playlist plays: every line has failed since a track last started, or the one line
  // that the repeat-one mode would try again. Play all ends at the last line anyway.
  if (!track_.started && mode_ != PlayMode::PlayAll &&
      (mode_ == PlayMode::RepeatOne || EveryLineFailed())) {
    ForgetFailedLines();
    MarkStopped();
    fw::RequestRedraw();
    return;
  }
  // When nothing follows (the played playlist now lists playlist files), the track has ended all
  // the same: the player stops.
  if (!playlists_.HoldsTracks(playlists_.Played())) MarkStopped();
  switch (mode_) {
    case PlayMode::PlayAll:
      NextOrStop();
      break;
    case PlayMode::RepeatAll:
      Next();
      break;
    case PlayMode::Random:
      RandomLine();
      break;
    case PlayMode::RepeatOne:
      RepeatLine();
      break;
  }
  fw::RequestRedraw();
}

void Playback::OnPlayerEvent(std::uint32_t submessage) {
  const auto handle = static_cast<std::int16_t>(submessage >> 16);
  if (track_.playerHandle == -1 || handle != track_.playerHandle) return;
  switch (submessage & 0xFFFF) {
    case fw::PLAYER_EVENT_ENDED:
      OnTrackEnded();
      break;
    case fw::PLAYER_EVENT_LENGTH_KNOWN:
      // A variable-bitrate file without a length header showed an estimate until its scan ended.
      track_.lengthSeconds = TrackLengthSeconds(track_.lengthPath.c_str());
      if (track_.elapsedSeconds > track_.lengthSeconds)
        track_.elapsedSeconds = track_.lengthSeconds;
      fw::RequestRedraw();
      break;
    case fw::PLAYER_EVENT_SOUND_LOST:
      // The sound went: the track holds where its sound stopped, and says so.
      if (track_.status == PlayStatus::Playing) {
        CancelWinding();
        fw::PlayerPause(track_.playerHandle);
        StopElapsedTimer(false);
        FollowTheSound();
        track_.status = PlayStatus::Paused;
        track_.heldForLostSound = true;
      }
      fw::ShowMessage(fw::MESSAGE_NOTICE, kSoundLostNotice);
      fw::RequestRedraw();
      break;
    case fw::PLAYER_EVENT_SOUND_BACK:
      if (track_.heldForLostSound && track_.status == PlayStatus::Paused) {
        track_.heldForLostSound = false;
        TogglePlayback();
        fw::RequestRedraw();
      }
      break;
    case fw::PLAYER_EVENT_STARTED:
      track_.started = true;
      ForgetFailedLines();
      // A track paused before its sound came (a session coming back) counts no time until it is
      // resumed.
      if (track_.status == PlayStatus::Playing) OnElapsedSecond();
      if (track_.playerHandle != -1) fw::PlayerSetVolume(track_.playerHandle, volume_.level);
      break;
    default:
      break;
  }
}

void Playback::EndRun() {
  fw::StopTimer(&track_.elapsedTimer);
  StopAll();
  fw::StopTimer(&winding_.timer);
}

void Playback::Reset() {
  fw::StopTimer(&track_.elapsedTimer);
  fw::StopTimer(&winding_.timer);
  track_ = Track{};
  failed_ = FailedLines{};
  mode_ = PlayMode::PlayAll;
  volume_ = VolumeLevel{};
  winding_ = Winding{};
  randomLines_ = RandomLines{};
}

}  // namespace player
