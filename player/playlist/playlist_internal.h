// The parsing and writing steps of playlist files beyond player.h, so that they can be driven on
// their own.
#pragma once

#include "player/player.h"

namespace player {

// Appends the entries of a playlist file's text of `size` bytes to the current playlist; returns
// the number of lines added.
int ParsePlaylistText(const char* data, int size);
// Writes the current playlist to a new file named after `base`; the name used goes to `written`.
// Returns 1 only when the file was created and every byte was written.
int WritePlaylist(const char* base, char* written, int writtenSize);

}  // namespace player
