// The playlists: five playlists numbered from 0, whose lines are numbered from 1. Every playlist
// has a cursor line, at most one playlist (the played one) has a played line, and one line may be
// queued to play next. Every change goes through the operations below, which keep these rules:
//
// - a playlist with lines has its cursor on one of them (an empty one keeps 0 or 1);
// - only the played playlist has a played line (0: none);
// - a playlist grows up to the line limit (the setting playlist_lines, PLAYLIST_DEFAULT_LINES
//   until it is set); a full one refuses further lines and counts them. A limit lowered below a
//   playlist's size takes no line away: the playlist keeps them all and refuses new ones until
//   it is below the limit again;
// - a line's text is a copy owned here, freed when the line goes; editing moves lines as objects
//   and keeps the played line on the same track.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/path_text.h"
#include "platform/platform.h"
#include "player/entry.h"

namespace player {

// The line queued to play next.
struct QueuedLine {
  int playlist = 0;
  int line = 0;  // 0: nothing queued
};

class Playlists {
 public:
  Playlists();
  Playlists(const Playlists&) = delete;
  Playlists& operator=(const Playlists&) = delete;
  ~Playlists();

  // ---- Which playlist -------------------------------------------------------------------------
  int Current() const { return current_; }  // the playlist on screen
  int Played() const { return played_; }    // the playlist that playback runs in
  // `list` becomes the playlist on screen (ignored outside 0..PLAYLIST_COUNT-1).
  void SetCurrent(int list);
  // The next (direction 1) or previous (-1) playlist becomes current, wrapping round the five.
  void StepCurrent(int direction);
  // The playlist `direction` steps from `list`, wrapping round.
  static int Neighbour(int list, int direction);

  // ---- A playlist's lines ---------------------------------------------------------------------
  int LineCount(int list) const;
  // The most lines a playlist takes; PLAYLIST_DEFAULT_LINES until SetLineLimit.
  int LineLimit() const { return lineLimit_; }
  // The playlists take up to `lines` lines each (kept within PLAYLIST_DEFAULT_LINES and
  // PLAYLIST_MOST_LINES). A playlist above a lowered limit keeps its lines. The limit stays
  // through Reset: it is a setting, not a playlist's state.
  void SetLineLimit(int lines);
  // How many more lines `list` takes (0 when it is full or none such).
  int Room(int list) const;
  bool IsFull(int list) const { return Room(list) == 0; }
  // The text of a line; null outside the playlist.
  const fw::WideString* Line(int list, int line) const;
  // The 1-based lines of a playlist (index 0 unused), as the list view draws them.
  fw::WideString* const* Rows(int list) const;
  // True when the playlist holds tracks, false while it lists the saved playlist files (or has
  // never been loaded).
  bool HoldsTracks(int list) const;
  void SetHoldsTracks(int list, bool holdsTracks);
  // Appends a copy of `text` (null: an empty line); with moveCursor the cursor goes to it. False:
  // refused, the playlist is full.
  bool Add(int list, const fw::WideString* text, bool moveCursor = false);
  // Lines a full playlist has refused since the start.
  int LinesRefused() const { return refused_; }
  // Removes every line; the played line goes, a cursor that was set goes back to 1.
  void Clear(int list);
  void ClearAll();

  // ---- Editing (the played line follows its track) --------------------------------------------
  // Removes the line; the cursor stays on its place, or on the new last line.
  void Remove(int list, int line);
  // Puts a copy of `text` in before `line`, which moves down by one. False: the playlist is full or
  // no such line.
  bool InsertBefore(int list, int line, const fw::WideString* text);
  // Moves `line` one up (the first goes to the end) or one down (the last goes to the start); the
  // cursor goes with it.
  void MoveUp(int list, int line);
  void MoveDown(int list, int line);

  // ---- The cursor -----------------------------------------------------------------------------
  int Cursor(int list) const;
  // The cursor goes to `line`, kept on a line of a playlist with lines.
  void SetCursor(int list, int line);
  // The cursor line's text of the current playlist; null when there is none.
  const fw::WideString* CursorLine() const;

  // ---- Playing --------------------------------------------------------------------------------
  // The played line of `list` (0: none; only the played playlist has one).
  int PlayedLine(int list) const;
  // The played line of the played playlist.
  int PlayedLine() const { return PlayedLine(played_); }
  // `list` becomes the played playlist with `line` played (0: none); the playlist played before
  // loses its played line.
  void MarkPlayed(int list, int line);
  // When `list` is the played playlist, none of its lines is played any more.
  void ForgetPlayed(int list);
  // The played line's text; null when there is none.
  const fw::WideString* PlayedLineText() const;

  // ---- The queue ------------------------------------------------------------------------------
  QueuedLine Queued() const { return queued_; }
  bool HasQueued() const { return queued_.line != 0; }
  // Queues `line` of `list` to play next (0: nothing queued).
  void Queue(int list, int line);
  // Takes the queued line out of the queue.
  QueuedLine TakeQueued();

  // ---- Looking at it --------------------------------------------------------------------------
  PlaylistSnapshot Snapshot(int list) const;
  // The lines, cursors, played lines and counts of all playlists, for a list view.
  const std::int32_t* Cursors() const { return cursor_; }
  const std::int32_t* PlayedLines() const { return playedLine_; }
  const std::int32_t* Counts() const { return count_; }

  // Every line freed, every playlist back to its start state (the listener stays).
  void Reset();

  // `listener` runs after every change to a playlist's lines (added, removed, moved, cleared), so
  // whoever keeps them elsewhere can note it; null: nobody listens.
  void SetLinesChangedListener(void (*listener)()) { linesChanged_ = listener; }

 private:
  static bool IsList(int list) { return list >= 0 && list < PLAYLIST_COUNT; }
  bool IsLine(int list, int line) const {
    return IsList(list) && line >= 1 && line <= count_[list];
  }
  void FreeRow(int list);
  // A new line at `line` (1..count + 1) holding a copy of `text`.
  void PutLine(int list, int line, const fw::WideString* text);
  // The played line of `list` when it is the played playlist, else null.
  std::int32_t* PlayedOf(int list);
  void LinesChanged() const {
    if (linesChanged_ != nullptr) linesChanged_();
  }

  // Each playlist's row: index 0 is always null, lines 1..count follow, each owned here.
  std::array<std::vector<fw::WideString*>, PLAYLIST_COUNT> lines_ = {};
  int lineLimit_ = PLAYLIST_DEFAULT_LINES;
  std::int32_t count_[PLAYLIST_COUNT] = {};
  std::int32_t cursor_[PLAYLIST_COUNT] = {};      // 1-based
  std::int32_t playedLine_[PLAYLIST_COUNT] = {};  // 0: none
  std::int32_t holdsTracks_[PLAYLIST_COUNT] = {};
  int current_ = 0;
  int played_ = 0;
  QueuedLine queued_;
  int refused_ = 0;
  void (*linesChanged_)() = nullptr;
};

}  // namespace player
