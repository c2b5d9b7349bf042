// The names the player shows for its tracks: "Artist - Title" from a file's tags, read once per
// track and kept for the whole run. Rows of the playlist only look names up while they are drawn;
// a track not read yet is queued and read on the loop a moment later (a few files per timer tick),
// after which the screen is redrawn. The played track's tags are read when it starts, since the
// process name, the name receiver and the state document need them at once.
#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/tracks/tracks.h"

namespace player {

// Windows-1251 when the loaded language pack is Russian (its code "ru"), else Latin-1.
fw::EightBitCharset TagCharset();

// The tags of a playlist line, read now unless known already.
const fw::TrackTags& TagsOfLine(const fw::WideString* line);
// The name from the tags of a playlist line, empty when it has none or has not been read yet (it
// is then queued for reading). Never reads a file itself.
const std::u16string& CachedTagName(const fw::WideString* line);

// The title a playlist file gives a line (its "#EXTINF:" line), kept for the run. A later title
// for the same line wins; an empty one is ignored.
void KeepListedTitle(const std::u16string& line, const std::u16string& title);

// The name a row shows for a line by the "show full names" setting: 0 the tags' "Artist - Title"
// (for a file without tags, or until its tags are read, the title its playlist file gave it, else
// the file name without its ending), 1 the whole path, 2 the file name without its ending, 3 the
// file name.
void ShownName(int showNames, const fw::WideString* line, fw::WideString* text);

// The tags of the track that started last (empty before any start).
void SetPlayedTrackTags(const fw::WideString* line);
const fw::TrackTags& PlayedTrackTags();

void ResetTrackNamesState();

}  // namespace player
