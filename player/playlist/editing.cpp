// Editing of the current playlist in the playlist-edit mode: delete the cursor line, move it up or
// down (wrapping at the ends), move it to the next or previous playlist, or duplicate it when the
// copy flag is set. Every operation keeps the cursor on the line being handled and keeps the played
// line on the same track; the played line is only touched while the current playlist is the played
// one. Lines are moved as objects: their texts are never changed.
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

// A copy of the cursor line's text in a temporary of 256 characters; none without a cursor line.
fw::WideText CursorText() {
  const WideString* line = Program().playlists.CursorLine();
  if (line == nullptr) return fw::WideText();
  fw::WideText temp(256);
  fw::WideCopy(temp, line);
  return temp;
}

// Moves (or, while copying, copies) the cursor line to the end of the neighbouring playlist in
// `direction`, which becomes current with its sideways animation.
void MoveAcross(int direction) {
  fw::WideText temp = CursorText();
  if (temp == nullptr) return;
  const int target = Playlists::Neighbour(Program().playlists.Current(), direction);
  // A full target refuses the line; it then stays where it is.
  if (Program().playlists.IsFull(target)) return;
  if (!Program().input.CopyingLine()) {
    DeleteLine();
  } else {
    Program().input.EndCopying();
    Program().screen.View().StopMarquee();
  }
  Program().screen.Animations().SwitchPlaylist(direction);
  Program().playlists.SetCurrent(
      target);  // the switch has made it current; the line goes there in any case
  Program().playlists.Add(target, temp, true);
}

}  // namespace

void DeleteLine() {
  Program().screen.View().StopMarquee();
  const int list = Program().playlists.Current();
  Program().playlists.Remove(list, Program().playlists.Cursor(list));
}

void CopyLine(const WideString* text) {
  Program().input.EndCopying();
  const int list = Program().playlists.Current();
  Program().playlists.InsertBefore(list, Program().playlists.Cursor(list), text);
}

void MoveLineUp() {
  Program().screen.View().StopMarquee();
  fw::WideText temp = CursorText();
  if (temp == nullptr) return;
  if (Program().input.CopyingLine()) {
    CopyLine(temp);
  } else {
    const int list = Program().playlists.Current();
    Program().playlists.MoveUp(list, Program().playlists.Cursor(list));
  }
}

void MoveLineDown() {
  Program().screen.View().StopMarquee();
  fw::WideText temp = CursorText();
  if (temp == nullptr) return;
  if (Program().input.CopyingLine()) {
    CopyLine(temp);
  } else {
    const int list = Program().playlists.Current();
    Program().playlists.MoveDown(list, Program().playlists.Cursor(list));
  }
}

void MoveLineRight() {
  MoveAcross(1);
}

void MoveLineLeft() {
  MoveAcross(-1);
}

}  // namespace player
