// Track sequencing: which line of the played playlist plays next, after a track has ended (by the
// play mode), on the next and previous commands, and when a line has been queued to be played
// next. The sequence always runs in the played playlist; only the queued line can move playback
// to another playlist. Nothing happens while the played playlist lists playlist files.
#include <iterator>

#include "player/listening/listening.h"
#include "player/playback/playback.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

bool PlayModeOfNumber(int number, PlayMode* mode) {
  if (number < 0 || number >= PLAY_MODE_COUNT) return false;
  *mode = static_cast<PlayMode>(number);
  return true;
}

bool Playback::BeginChange() {
  if (!playlists_.HoldsTracks(playlists_.Played())) return false;
  Program().listening.Places().TrackLeft();
  if (track_.playerHandle != -1) fw::PlayerStop(track_.playerHandle);
  return true;
}

bool Playback::ChooseNextLineOrStop() {
  if (!BeginChange()) return false;
  const int list = playlists_.Played();
  const int played = playlists_.PlayedLine(list);
  if (played < playlists_.LineCount(list) || playlists_.HasQueued()) {
    if (playlists_.HasQueued()) {
      PlayQueuedLine();
    } else {
      playlists_.MarkPlayed(list, played + 1);
    }
    return true;
  }
  MarkStopped();
  playlists_.MarkPlayed(list, 1);
  return false;
}

void Playback::NextOrStop() {
  if (ChooseNextLineOrStop()) PlayTrack(playlists_.PlayedLineText());
}

void Playback::Next() {
  if (!BeginChange()) return;
  if (playlists_.HasQueued()) {
    PlayQueuedLine();
  } else {
    const int list = playlists_.Played();
    const int played = playlists_.PlayedLine(list);
    playlists_.MarkPlayed(list, played < playlists_.LineCount(list) ? played + 1 : 1);
  }
  PlayTrack(playlists_.PlayedLineText());
}

void Playback::NextInPlayMode() {
  if (mode_ == PlayMode::Random) {
    RandomLine();
  } else {
    Next();
  }
}

void Playback::SetPlayMode(PlayMode mode) {
  mode_ = mode;
}

void Playback::StepPlayModeOn() {
  const int number = static_cast<int>(mode_);
  mode_ = static_cast<PlayMode>(number + 1 < PLAY_MODE_COUNT ? number + 1 : 0);
}

void Playback::StepPlayModeBack() {
  const int number = static_cast<int>(mode_);
  mode_ = static_cast<PlayMode>(number == 0 ? PLAY_MODE_COUNT - 1 : number - 1);
}

void Playback::RepeatLine() {
  if (!BeginChange()) return;
  if (playlists_.HasQueued()) PlayQueuedLine();
  PlayTrack(playlists_.PlayedLineText());
}

void Playback::Previous() {
  if (!BeginChange()) return;
  const int list = playlists_.Played();
  const int played = playlists_.PlayedLine(list);
  playlists_.MarkPlayed(list, played >= 2 ? played - 1 : playlists_.LineCount(list));
  PlayTrack(playlists_.PlayedLineText());
}

void Playback::RandomLine() {
  if (!BeginChange()) return;
  if (playlists_.HasQueued()) {
    PlayQueuedLine();
  } else {
    const int list = playlists_.Played();
    const int old = playlists_.PlayedLine(list);
    const int lines = playlists_.LineCount(list);
    int drawn = randomLines_.Draw(lines);
    // The new line differs from the old one. With one line (or none) no other line exists: the
    // same line plays again. A bounded number of draws, then the line after the old one.
    constexpr int kMostDraws = 64;
    if (lines >= 2) {
      for (int tries = 0; drawn == old && tries < kMostDraws; tries++)
        drawn = randomLines_.Draw(lines);
      if (drawn == old) drawn = old % lines + 1;
    }
    if (drawn > lines) drawn = 1;
    playlists_.MarkPlayed(list, drawn);
    if (playlists_.Current() == list && (playlists_.Cursor(list) == old || old == 0)) {
      playlists_.SetCursor(list, drawn);
    }
  }
  PlayTrack(playlists_.PlayedLineText());
}

int RandomLines::Draw(int lines) {
  fw::TDate date;
  fw::TTime time;
  fw::GetDateTime(&date, &time);
  const std::uint32_t clock = time.hour + static_cast<std::uint32_t>(time.min) * time.sec +
                              time.millisec + date.year + date.month + date.day +
                              time.sec * time.millisec;
  // The clock alone repeats within a tick; a generator of our own moves on at every draw.
  std::uint32_t state = state_ ^ clock;
  if (state == 0) state = kSeed;
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  state_ = state;
  if (lines <= 0) return 1;
  return static_cast<int>(state % static_cast<std::uint32_t>(lines)) + 1;
}

void Playback::NoteFailedLine() {
  if (failed_.playlist != playlists_.Played()) {
    failed_.lines.clear();
    failed_.playlist = playlists_.Played();
  }
  failed_.lines.insert(playlists_.PlayedLine());
}

void Playback::ForgetFailedLines() {
  failed_.lines.clear();
  failed_.playlist = -1;
}

bool Playback::EveryLineFailed() const {
  if (failed_.playlist != playlists_.Played()) return false;
  // Lines deleted since may have left numbers past the end: only the lines there are count.
  const int lines = playlists_.LineCount(playlists_.Played());
  const auto failedInRange =
      std::distance(failed_.lines.lower_bound(1), failed_.lines.upper_bound(lines));
  return lines > 0 && failedInRange >= lines;
}

void Playback::PlayQueuedLine() {
  const QueuedLine queued = playlists_.TakeQueued();
  if (queued.playlist >= PLAYLIST_COUNT) return;
  playlists_.MarkPlayed(queued.playlist, queued.line);
  // The queue is a line number: lines deleted since may have taken it past the end, and the
  // cursor stays on a line.
  if (queued.line <= playlists_.LineCount(queued.playlist))
    playlists_.SetCursor(queued.playlist, queued.line);
}

void QueueCursorLine() {
  Playlists& playlists = Program().playlists;
  const int list = playlists.Current();
  playlists.Queue(list, playlists.Cursor(list));
}

}  // namespace player
