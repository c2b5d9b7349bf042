// The parsing and writing steps of playlist files beyond player.h, so that they can be driven on
// their own.
#pragma once

#include <string>

#include "player/player.h"

namespace player {

// Appends the entries of a playlist file's text of `size` bytes to `list`; returns
// the number of lines added. Lines that are not phone paths are resolved against the folder of
// the playlist file `playlistPath` (a phone path; null: relative lines stay as written).
int ParsePlaylistText(int list, const char* data, int size, const char* playlistPath = nullptr);

// A playlist line's bytes as UTF-8: valid UTF-8 as it is, anything else read as Windows-1251.
std::string PlaylistLineText(const char* bytes);
// The phone path that a playlist line (UTF-8) names: a phone path or an empty line as written;
// a relative path (either slash) from `playlistHostFolder`; an absolute host path or a file URI
// (percent-decoded) by the mapped drive that holds it. False when the line names nothing inside
// a mapped drive; *phonePath is then the line as written.
bool ResolvePlaylistLine(const std::string& line, const std::string& playlistHostFolder,
                         std::string* phonePath);
// Writes `list` to a new file named after `base`; the name used goes to `written`. True only
// when the file was created and every byte was written.
bool WritePlaylist(int list, const char* base, char* written, int writtenSize);

}  // namespace player
