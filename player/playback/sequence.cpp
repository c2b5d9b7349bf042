// Track sequencing: which line of the played playlist plays next, after a track has ended (by the
// play mode: 0 play all, 1 repeat all, 2 random, 3 repeat one), on the next and previous
// commands, and when a line has been queued to be played next. The sequence always runs in the
// played playlist; only the queued line can move playback to another playlist. Nothing happens
// while the played playlist lists playlist files (HoldsTracks 0).
#include <iterator>

#include "player/listening/listening.h"
#include "player/playback/playback_internal.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

SequenceState sequence;

namespace {

// The common start; false when the played playlist holds no tracks.
bool BeginChange() {
  if (!Program().playlists.HoldsTracks(Program().playlists.Played())) return false;
  ListeningPart().Places().TrackLeft();
  if (playback.playerHandle != -1) fw::PlayerStop(playback.playerHandle);
  return true;
}

bool Queued() {
  return Program().playlists.HasQueued();
}

// The played playlist's line `line` becomes the played one.
void MarkPlayedLine(int line) {
  Program().playlists.MarkPlayed(Program().playlists.Played(), line);
}

}  // namespace

bool ChooseNextLineOrStop() {
  if (!BeginChange()) return false;
  int p = Program().playlists.PlayedLine();
  int n = Program().playlists.LineCount(Program().playlists.Played());
  if (p < n || Queued()) {
    if (Queued()) {
      PlayQueuedLine();
    } else {
      MarkPlayedLine(p + 1);
    }
    return true;
  }
  MarkStopped();
  MarkPlayedLine(1);
  return false;
}

void NextTrackOrStop() {
  if (ChooseNextLineOrStop()) PlayTrackFile(Program().playlists.PlayedLineText());
}

void NextTrack() {
  if (!BeginChange()) return;
  if (Queued()) {
    PlayQueuedLine();
  } else {
    int p = Program().playlists.PlayedLine();
    MarkPlayedLine(p < Program().playlists.LineCount(Program().playlists.Played()) ? p + 1 : 1);
  }
  PlayTrackFile(Program().playlists.PlayedLineText());
}

void NextTrackInPlayMode() {
  if (sequence.playmode == PLAY_MODE_RANDOM) {
    RandomTrack();
  } else {
    NextTrack();
  }
}

void StepPlayModeOn() {
  sequence.playmode = sequence.playmode >= PLAY_MODE_LAST ? 0 : sequence.playmode + 1;
}

void StepPlayModeBack() {
  sequence.playmode = sequence.playmode == 0 ? PLAY_MODE_LAST : sequence.playmode - 1;
}

void RepeatTrack() {
  if (!BeginChange()) return;
  if (Queued()) PlayQueuedLine();
  PlayTrackFile(Program().playlists.PlayedLineText());
}

void PreviousTrack() {
  if (!BeginChange()) return;
  int p = Program().playlists.PlayedLine();
  MarkPlayedLine(p >= 2 ? p - 1 : Program().playlists.LineCount(Program().playlists.Played()));
  PlayTrackFile(Program().playlists.PlayedLineText());
}

void RandomTrack() {
  if (!BeginChange()) return;
  if (Queued()) {
    PlayQueuedLine();
  } else {
    int pl = Program().playlists.Played();
    int old = Program().playlists.PlayedLine(pl);
    int n = Program().playlists.LineCount(pl);
    int drawn = random(n);
    // The new line differs from the old one. With one line (or none) no other line exists: the
    // same line plays again. A bounded number of draws, then the line after the old one.
    if (n >= 2) {
      for (int tries = 0; drawn == old && tries < 64; tries++) drawn = random(n);
      if (drawn == old) drawn = old % n + 1;
    }
    if (drawn > n) drawn = 1;
    Program().playlists.MarkPlayed(pl, drawn);
    if (Program().playlists.Current() == pl &&
        (Program().playlists.Cursor(pl) == old || old == 0)) {
      Program().playlists.SetCursor(pl, drawn);
    }
  }
  PlayTrackFile(Program().playlists.PlayedLineText());
}

int random(int n) {
  fw::TDate date;
  fw::TTime time;
  fw::GetDateTime(&date, &time);
  std::uint32_t s = time.hour + static_cast<std::uint32_t>(time.min) * time.sec + time.millisec +
                    date.year + date.month + date.day + time.sec * time.millisec;
  // The clock alone repeats within a tick; a generator of our own moves on at every draw.
  std::uint32_t x = playback_private.randomState ^ s;
  if (x == 0) x = 0x9E3779B9u;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  playback_private.randomState = x;
  if (n <= 0) return 1;
  return static_cast<int>(x % static_cast<std::uint32_t>(n)) + 1;
}

void NoteFailedLine() {
  if (playback_private.failedPlaylist != Program().playlists.Played()) {
    playback_private.failedLines.clear();
    playback_private.failedPlaylist = Program().playlists.Played();
  }
  playback_private.failedLines.insert(Program().playlists.PlayedLine());
}

void ForgetFailedLines() {
  playback_private.failedLines.clear();
  playback_private.failedPlaylist = -1;
}

bool EveryLineFailed() {
  if (playback_private.failedPlaylist != Program().playlists.Played()) return false;
  // Lines deleted since may have left numbers past the end: only the lines there are count.
  const int lines = Program().playlists.LineCount(Program().playlists.Played());
  const auto failedInRange = std::distance(playback_private.failedLines.lower_bound(1),
                                           playback_private.failedLines.upper_bound(lines));
  return lines > 0 && failedInRange >= lines;
}

void SetNextPlayed() {
  const int list = Program().playlists.Current();
  Program().playlists.Queue(list, Program().playlists.Cursor(list));
}

void PlayQueuedLine() {
  QueuedLine q = Program().playlists.TakeQueued();
  if (q.playlist >= PLAYLIST_COUNT) return;
  Program().playlists.MarkPlayed(q.playlist, q.line);
  // The queue is a line number: lines deleted since may have taken it past the end, and the
  // cursor stays on a line.
  if (q.line <= Program().playlists.LineCount(q.playlist))
    Program().playlists.SetCursor(q.playlist, q.line);
}

}  // namespace player
