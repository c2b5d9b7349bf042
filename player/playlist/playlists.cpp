// The playlists' lines, cursors, played line and queue, and the rules they keep (playlists.h).
#include "player/playlist/playlists.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace player {

namespace {

constexpr int LINE_CHARS = fw::PATH_CHARS;

std::string LineText(const fw::WideString* line) {
  if (line == nullptr) return {};
  std::string text(static_cast<std::size_t>(fw::Utf8Length(line)) + 1, '\0');
  int length = fw::WideToUtf8(text.data(), text.size(), line);
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

fw::WideString* CopyOf(const fw::WideString* text) {
  fw::WideString* copy = fw::WideAlloc(LINE_CHARS);
  if (text != nullptr) fw::WideCopy(copy, text);
  return copy;
}

}  // namespace

Playlists::~Playlists() {
  linesChanged_ = nullptr;  // whoever listened may be gone already
  for (int list = 0; list < PLAYLIST_COUNT; list++) FreeRow(list);
}

void Playlists::SetCurrent(int list) {
  if (IsList(list)) current_ = list;
}

int Playlists::Neighbour(int list, int direction) {
  int next = list + direction;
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
  return IsList(list) ? lines_[list] : nullptr;
}

bool Playlists::HoldsTracks(int list) const {
  return IsList(list) && holdsTracks_[list] != 0;
}

void Playlists::SetHoldsTracks(int list, bool holdsTracks) {
  if (IsList(list)) holdsTracks_[list] = holdsTracks ? 1 : 0;
}

bool Playlists::Add(int list, const fw::WideString* text, bool moveCursor) {
  if (!IsList(list)) return false;
  if (count_[list] >= PLAYLIST_MAX_LINES) {
    refused_++;
    return false;
  }
  count_[list]++;
  lines_[list][count_[list]] = CopyOf(text);
  if (moveCursor) cursor_[list] = count_[list];
  // A playlist with lines keeps its cursor on a line.
  if (cursor_[list] < 1) cursor_[list] = 1;
  LinesChanged();
  return true;
}

void Playlists::FreeRow(int list) {
  for (int n = 1; n <= PLAYLIST_MAX_LINES; n++) {
    if (lines_[list][n] != nullptr) {
      fw::WideFree(lines_[list][n]);
      lines_[list][n] = nullptr;
    }
  }
  count_[list] = 0;
  LinesChanged();
}

void Playlists::Clear(int list) {
  if (!IsList(list)) return;
  FreeRow(list);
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
  fw::WideString** row = lines_[list];
  fw::WideString* removed = row[line];
  for (int i = line; i < n; i++) row[i] = row[i + 1];
  row[n] = nullptr;
  fw::WideFree(removed);
  count_[list] = n - 1;
  if (cursor_[list] > count_[list] && count_[list] >= 1) cursor_[list] = count_[list];
  LinesChanged();
}

bool Playlists::InsertBefore(int list, int line, const fw::WideString* text) {
  if (!IsLine(list, line) || count_[list] >= PLAYLIST_MAX_LINES) return false;
  const int n = count_[list];
  fw::WideString** row = lines_[list];
  std::memmove(&row[line + 1], &row[line], static_cast<std::size_t>(n - line + 1) * sizeof row[0]);
  row[line] = CopyOf(text);
  count_[list] = n + 1;
  if (std::int32_t* played = PlayedOf(list)) {
    if (*played >= line) (*played)++;
  }
  LinesChanged();
  return true;
}

void Playlists::MoveUp(int list, int line) {
  if (!IsLine(list, line)) return;
  const int n = count_[list];
  fw::WideString** row = lines_[list];
  std::int32_t* played = PlayedOf(list);
  if (line == 1) {
    if (played != nullptr) {
      if (*played == 1) {
        *played = n;
      } else if (*played >= 2) {
        (*played)--;
      }
    }
    fw::WideString* first = row[1];
    for (int i = 1; i < n; i++) row[i] = row[i + 1];
    row[n] = first;
    cursor_[list] = n;
    LinesChanged();
    return;
  }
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
  fw::WideString** row = lines_[list];
  std::int32_t* played = PlayedOf(list);
  if (line == n) {
    if (played != nullptr) {
      if (*played == n) {
        *played = 1;
      } else if (*played >= 1) {
        (*played)++;
      }
    }
    fw::WideString* last = row[n];
    for (int i = n; i > 1; i--) row[i] = row[i - 1];
    row[1] = last;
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
  if (!IsList(list) || line < 0 || line > PLAYLIST_MAX_LINES) return;
  queued_.playlist = static_cast<std::uint16_t>(list);
  queued_.line = static_cast<std::uint16_t>(line);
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
  for (int line = 1; line <= count_[list]; ++line) s.lines.push_back(LineText(lines_[list][line]));
  s.cursor = cursor_[list];
  s.played = playedLine_[list];
  s.ready = holdsTracks_[list];
  return s;
}

void Playlists::Reset() {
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
