// The playlists' lines, cursors, played line and queue, and the rules they keep (playlists.h).
#include "player/playlist/playlists.h"

#include <algorithm>
#include <string>
#include <vector>

namespace player {

namespace {

constexpr int LINE_CHARS = fw::PATH_CHARS;

// The buffer is sized from Utf8Length plus one for the terminator, then cut to the length the
// conversion returns. A null line, or a conversion returning 0 or less, gives an empty string.
std::string LineText(const fw::WideString* line) {
  if (line == nullptr) return {};
  std::string text(static_cast<std::size_t>(fw::Utf8Length(line)) + 1, '\0');
  int length = fw::WideToUtf8(text.data(), text.size(), line);
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

// Always a fresh buffer of LINE_CHARS characters owned by the caller; for a null text it stays as
// WideAlloc returns it.
fw::WideString* CopyOf(const fw::WideString* text) {
  fw::WideString* copy = fw::WideAlloc(LINE_CHARS);
  if (text != nullptr) fw::WideCopy(copy, text);
  return copy;
}

}  // namespace

Playlists::Playlists() {
  // Each row starts with only its unused index-0 slot, so that lines can be numbered from 1.
  for (std::vector<fw::WideString*>& row : lines_) row.assign(1, nullptr);
}

Playlists::~Playlists() {
  // Cleared before FreeRow, which would otherwise call the listener once for each playlist.
  linesChanged_ = nullptr;  // whoever listened may be gone already
  for (int list = 0; list < PLAYLIST_COUNT; list++) FreeRow(list);
}

void Playlists::SetCurrent(int list) {
  if (IsList(list)) current_ = list;
}

int Playlists::Neighbour(int list, int direction) {
  int next = list + direction;
  // Overshooting wraps to an end, not by modulo. With five playlists, Neighbour(4, 1) is 0 and
  // Neighbour(0, -1) is 4.
  if (next < 0 || next >= PLAYLIST_COUNT) next = direction >= 1 ? 0 : PLAYLIST_COUNT - 1;
  return next;
}

void Playlists::StepCurrent(int direction) {
  current_ = Neighbour(current_, direction);
}

int Playlists::LineCount(int list) const {
  return IsList(list) ? count_[list] : 0;
}

const fw::WideString* Playlists::Line(int list, int line) const {
  return IsLine(list, line) ? lines_[list][line] : nullptr;
}

fw::WideString* const* Playlists::Rows(int list) const {
  return IsList(list) ? lines_[list].data() : nullptr;
}

void Playlists::SetLineLimit(int lines) {
  lineLimit_ = std::clamp(lines, PLAYLIST_DEFAULT_LINES, PLAYLIST_MOST_LINES);
}

int Playlists::Room(int list) const {
  // The max with 0 covers a count above a lowered limit, which then reads as full.
  return IsList(list) ? std::max(lineLimit_ - count_[list], 0) : 0;
}

// No range check is made here: callers pass 1..count+1. The insert shifts later lines down by one.
void Playlists::PutLine(int list, int line, const fw::WideString* text) {
  std::vector<fw::WideString*>& row = lines_[list];
  row.insert(row.begin() + line, CopyOf(text));
  count_[list]++;
}

bool Playlists::HoldsTracks(int list) const {
  return IsList(list) && holdsTracks_[list] != 0;
}

void Playlists::SetHoldsTracks(int list, bool holdsTracks) {
  if (IsList(list)) holdsTracks_[list] = holdsTracks ? 1 : 0;
}

bool Playlists::Add(int list, const fw::WideString* text, bool moveCursor) {
  if (!IsList(list)) return false;
  // refused_ counts refusals across every playlist; an invalid list returns false without
  // counting.
  if (IsFull(list)) {
    refused_++;
    return false;
  }
  PutLine(list, count_[list] + 1, text);
  if (moveCursor) cursor_[list] = count_[list];
  // A playlist with lines keeps its cursor on a line.
  if (cursor_[list] < 1) cursor_[list] = 1;
  LinesChanged();
  return true;
}

void Playlists::FreeRow(int list) {
  std::vector<fw::WideString*>& row = lines_[list];
  for (fw::WideString* line : row) {
    if (line != nullptr) fw::WideFree(line);
  }
  // This puts back the single null slot at index 0, and shrink_to_fit releases the row's capacity.
  row.assign(1, nullptr);
  row.shrink_to_fit();
  count_[list] = 0;
  LinesChanged();
}

void Playlists::Clear(int list) {
  if (!IsList(list)) return;
  FreeRow(list);
  // A cursor that was never set (0) stays 0.
  if (cursor_[list] != 0) cursor_[list] = 1;
  if (list == played_) playedLine_[list] = 0;
}

void Playlists::ClearAll() {
  for (int list = 0; list < PLAYLIST_COUNT; list++) Clear(list);
}

std::int32_t* Playlists::PlayedOf(int list) {
  return list == played_ ? &playedLine_[list] : nullptr;
}

void Playlists::Remove(int list, int line) {
  if (!IsLine(list, line)) return;
  const int n = count_[list];
  if (std::int32_t* played = PlayedOf(list)) {
    if (*played == line) {
      *played = 0;
    } else if (*played > line) {
      (*played)--;
    }
  }
  std::vector<fw::WideString*>& row = lines_[list];
  fw::WideFree(row[line]);
  row.erase(row.begin() + line);
  count_[list] = n - 1;
  // An emptied playlist keeps its old cursor value.
  if (cursor_[list] > count_[list] && count_[list] >= 1) cursor_[list] = count_[list];
  LinesChanged();
}

bool Playlists::InsertBefore(int list, int line, const fw::WideString* text) {
  // An existing line is needed, so an empty playlist takes lines only through Add. The cursor is
  // left as it is, so it now stands on the new copy.
  if (!IsLine(list, line) || IsFull(list)) return false;
  PutLine(list, line, text);
  if (std::int32_t* played = PlayedOf(list)) {
    if (*played >= line) (*played)++;
  }
  LinesChanged();
  return true;
}

void Playlists::MoveUp(int list, int line) {
  if (!IsLine(list, line)) return;
  const int n = count_[list];
  std::vector<fw::WideString*>& row = lines_[list];
  std::int32_t* played = PlayedOf(list);
  if (line == 1) {
    if (played != nullptr) {
      if (*played == 1) {
        *played = n;
      } else if (*played >= 2) {
        (*played)--;
      }
    }
    std::rotate(row.begin() + 1, row.begin() + 2, row.end());
    cursor_[list] = n;
    LinesChanged();
    return;
  }
  // Only the two swapped lines can change places with the played line.
  if (played != nullptr) {
    if (*played == line) {
      *played = line - 1;
    } else if (*played == line - 1) {
      *played = line;
    }
  }
  std::swap(row[line - 1], row[line]);
  cursor_[list] = line - 1;
  LinesChanged();
}

void Playlists::MoveDown(int list, int line) {
  if (!IsLine(list, line)) return;
  const int n = count_[list];
  std::vector<fw::WideString*>& row = lines_[list];
  std::int32_t* played = PlayedOf(list);
  if (line == n) {
    if (played != nullptr) {
      if (*played == n) {
        *played = 1;
      } else if (*played >= 1) {
        (*played)++;
      }
    }
    std::rotate(row.begin() + 1, row.end() - 1, row.end());
    cursor_[list] = 1;
    LinesChanged();
    return;
  }
  if (played != nullptr) {
    if (*played == line) {
      *played = line + 1;
    } else if (*played == line + 1) {
      *played = line;
    }
  }
  std::swap(row[line + 1], row[line]);
  cursor_[list] = line + 1;
  LinesChanged();
}

int Playlists::Cursor(int list) const {
  return IsList(list) ? cursor_[list] : 0;
}

void Playlists::SetCursor(int list, int line) {
  if (!IsList(list)) return;
  const int count = count_[list];
  // Example: with 3 lines, SetCursor(9) gives 3; an empty playlist takes only 0 or 1.
  cursor_[list] = count > 0 ? std::clamp(line, 1, count) : std::clamp(line, 0, 1);
}

const fw::WideString* Playlists::CursorLine() const {
  return Line(current_, Cursor(current_));
}

int Playlists::PlayedLine(int list) const {
  return IsList(list) ? playedLine_[list] : 0;
}

void Playlists::MarkPlayed(int list, int line) {
  if (!IsList(list)) return;
  // The previous played playlist loses its played line, so at most one playlist has one. A
  // negative line becomes 0.
  if (list != played_) {
    playedLine_[played_] = 0;
    played_ = list;
  }
  playedLine_[list] = std::max(line, 0);
}

void Playlists::ForgetPlayed(int list) {
  if (list == played_) playedLine_[list] = 0;
}

const fw::WideString* Playlists::PlayedLineText() const {
  return Line(played_, playedLine_[played_]);
}

void Playlists::Queue(int list, int line) {
  if (!IsList(list) || line < 0 || line > PLAYLIST_MOST_LINES) return;
  queued_.playlist = list;
  queued_.line = line;
}

QueuedLine Playlists::TakeQueued() {
  QueuedLine taken = queued_;
  queued_ = QueuedLine{};
  return taken;
}

PlaylistSnapshot Playlists::Snapshot(int list) const {
  PlaylistSnapshot s;
  if (!IsList(list)) return s;
  s.lines.reserve(static_cast<std::size_t>(count_[list]));
  // Lines are read from 1 to count, so slot 0 never reaches the snapshot.
  for (int line = 1; line <= count_[list]; ++line) s.lines.push_back(LineText(lines_[list][line]));
  s.cursor = cursor_[list];
  s.played = playedLine_[list];
  s.ready = holdsTracks_[list];
  return s;
}

void Playlists::Reset() {
  // FreeRow calls the listener once for each playlist; lineLimit_ and the listener are kept.
  for (int list = 0; list < PLAYLIST_COUNT; list++) FreeRow(list);
  std::fill(std::begin(cursor_), std::end(cursor_), 0);
  std::fill(std::begin(playedLine_), std::end(playedLine_), 0);
  std::fill(std::begin(holdsTracks_), std::end(holdsTracks_), 0);
  current_ = 0;
  played_ = 0;
  queued_ = QueuedLine{};
  refused_ = 0;
}

}  // namespace player
