// The playlists' files and editing: reading playlist files into a playlist, listing the saved
// ones, writing one out (store.cpp), and the edits at the cursor of the current playlist
// (editing.cpp). The lines themselves live in the Playlists part (playlists.h).
#pragma once

#include "platform/platform.h"

namespace player {

using fw::WideString;

// Appends the entries of the playlist file at `path` to `list`; returns the number of lines added.
int LoadPlaylist(int list, const char* path);
// `list` becomes the playlist file's tracks (cursor on the first line, nothing played in it).
void OpenPlaylistFile(int list, const char* path);
// The playlist file of the first default playlist setting into `list`.
void LoadDefaultPlaylist(int list);
// Empties `list` (its marquee stops).
void CleanPlaylist(int list);
// Empties every playlist.
void ClearPlaylists();
// `list` becomes the listing of the playlist files in `folder` and its subfolders.
void ListPlaylistFiles(int list, const char* folder);
// Saves `list` as a new file named after `base`; tells the user either way.
void SavePlaylist(int list, const char* base);
// What one adding of lines to a playlist came to.
struct LinesAdded {
  int added = 0;
  int leftOut = 0;  // refused by the full playlist
};
// Counts one adding to `list` from its making on (make it once the playlist is in the state the
// adding starts from).
class AddingTally {
 public:
  explicit AddingTally(int list);
  LinesAdded Result() const;
  // Tells the user how many lines were loaded of how many, when some were left out.
  void SayCut() const;

 private:
  int list_;
  int linesBefore_;
  int refusedBefore_;
};
void SaveCurrentPlaylist();
void NextPlaylist();
void PreviousPlaylist();
void fix(char* path);
// True when the name ends in "czl", "m3u" or "m3u8" (any case).
bool IsPlaylistName(const char* name);
void FullpathToFilename(const WideString* path, WideString* name);
void FullpathToFile(const WideString* path, WideString* name);

void DeleteLine();
void MoveLineUp();
void MoveLineDown();
void MoveLineRight();
void MoveLineLeft();
void CopyLine(const WideString* text);

}  // namespace player
