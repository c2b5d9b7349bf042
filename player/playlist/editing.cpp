// Editing of the current playlist in the playlist-edit mode: delete the cursor line, move it up or
// down (wrapping at the ends), move it to the next or previous playlist, or duplicate it when the
// copy flag is set. Every operation keeps the cursor on the line being handled and keeps the played
// line on the same track; the played line is only touched while the current playlist is the played
// one. Lines are moved as objects: their texts are never changed.
#include <cstring>

#include "player/player.h"

namespace player {

namespace {

int Cursor() {
  return store.CurrentTrack[store.CurrentPlaylist];
}
int Count() {
  return store.LineCount[store.CurrentPlaylist];
}
WideString** Row() {
  return store.playlist_lines[store.CurrentPlaylist];
}

// The played line when the current playlist is the played one, else null.
std::int32_t* Played() {
  return store.CurrentPlaylist == store.PlayedPlaylist ? &store.PlayedTrack[store.PlayedPlaylist]
                                                       : nullptr;
}

// A copy of the cursor line's text in a temporary of 256 characters; none without a cursor line.
fw::WideText CursorText() {
  int k = Cursor();
  if (k < 1 || k > Count() || Row()[k] == nullptr) return fw::WideText();
  fw::WideText temp(256);
  fw::WideCopy(temp, Row()[k]);
  return temp;
}

void MoveAcross(void (*switchPlaylist)()) {
  fw::WideText temp = CursorText();
  if (temp == nullptr) return;
  int target = (store.CurrentPlaylist + (switchPlaylist == NextPlaylist ? 1 : PLAYLIST_COUNT - 1)) %
               PLAYLIST_COUNT;
  // A full target refuses the line; it then stays where it is.
  if (store.LineCount[target] >= PLAYLIST_MAX_LINES) return;
  if (!CopyingLine()) {
    DeleteLine();
  } else {
    EndCopying();
    StopMarquee();
  }
  switchPlaylist();
  store.CurrentPlaylist =
      target;  // the switch has made it current; the line goes there in any case
  AddLine(temp, 1);
}

}  // namespace

void DeleteLine() {
  StopMarquee();
  int k = Cursor();
  int n = Count();
  if (k < 1 || n == 0 || k > n) return;
  if (std::int32_t* played = Played()) {
    if (*played == k) {
      *played = 0;
    } else if (*played > k) {
      (*played)--;
    }
  }
  WideString** row = Row();
  WideString* removed = row[k];
  for (int i = k; i < n; i++) row[i] = row[i + 1];
  row[n] = nullptr;
  fw::WideFree(removed);
  store.LineCount[store.CurrentPlaylist] = n - 1;
  if (k == n && k >= 2) store.CurrentTrack[store.CurrentPlaylist] = k - 1;
  NoteSessionPlaylistsEdited();
}

void CopyLine(const WideString* text) {
  int k = Cursor();
  int n = Count();
  EndCopying();
  if (n >= PLAYLIST_MAX_LINES || k < 1 || k > n) return;  // no room, or no cursor line
  WideString** row = Row();
  std::memmove(&row[k + 1], &row[k], static_cast<std::size_t>(n - k + 1) * sizeof row[0]);
  row[k] = fw::WideAlloc(256);
  if (text != nullptr) fw::WideCopy(row[k], text);
  store.LineCount[store.CurrentPlaylist] = n + 1;
  if (std::int32_t* played = Played()) {
    if (*played >= k) (*played)++;
  }
  NoteSessionPlaylistsEdited();
}

void MoveLineUp() {
  StopMarquee();
  fw::WideText temp = CursorText();
  if (temp == nullptr) return;
  int k = Cursor();
  int n = Count();
  WideString** row = Row();
  std::int32_t* played = Played();
  if (CopyingLine()) {
    CopyLine(temp);
  } else if (k == 1) {
    if (played != nullptr) {
      if (*played == 1) {
        *played = n;
      } else if (*played >= 2) {
        (*played)--;
      }
    }
    WideString* first = row[1];
    for (int i = 1; i < n; i++) row[i] = row[i + 1];
    row[n] = first;
    store.CurrentTrack[store.CurrentPlaylist] = n;
  } else {
    if (played != nullptr) {
      if (*played == k) {
        *played = k - 1;
      } else if (*played == k - 1) {
        *played = k;
      }
    }
    WideString* swap = row[k - 1];
    row[k - 1] = row[k];
    row[k] = swap;
    store.CurrentTrack[store.CurrentPlaylist] = k - 1;
  }
  NoteSessionPlaylistsEdited();
}

void MoveLineDown() {
  StopMarquee();
  fw::WideText temp = CursorText();
  if (temp == nullptr) return;
  int k = Cursor();
  int n = Count();
  WideString** row = Row();
  std::int32_t* played = Played();
  if (CopyingLine()) {
    CopyLine(temp);
  } else if (k == n) {
    if (played != nullptr) {
      if (*played == n) {
        *played = 1;
      } else if (*played >= 1) {
        (*played)++;
      }
    }
    WideString* last = row[n];
    for (int i = n; i > 1; i--) row[i] = row[i - 1];
    row[1] = last;
    store.CurrentTrack[store.CurrentPlaylist] = 1;
  } else {
    if (played != nullptr) {
      if (*played == k) {
        *played = k + 1;
      } else if (*played == k + 1) {
        *played = k;
      }
    }
    WideString* swap = row[k + 1];
    row[k + 1] = row[k];
    row[k] = swap;
    store.CurrentTrack[store.CurrentPlaylist] = k + 1;
  }
  NoteSessionPlaylistsEdited();
}

void MoveLineRight() {
  MoveAcross(NextPlaylist);
}

void MoveLineLeft() {
  MoveAcross(PreviousPlaylist);
}

}  // namespace player
