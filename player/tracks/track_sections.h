// Files that stand for several tracks: a cue sheet's tracks and a file's chapters become one
// playlist line each, the file's phone path, '#' and the track's number ("1:\Live\Live.cue#3").
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace player {

// True for a cue sheet's name (".cue", any case).
bool IsCueSheetFileName(const char* name);

// Adds to playlist `list` the lines the file at `phonePath` stands for: a cue sheet's tracks, a
// file's chapters, else the file itself. A cue sheet that is refused adds nothing and says why.
// False once the playlist is full.
bool AddFileLines(int list, const char* phonePath);

// Of the entries of a folder's listing, the names of the audio files that the folder's cue
// sheets cover: adding the folder adds those through their cue sheets alone. A cue sheet that is
// refused covers nothing.
std::vector<std::string> NamesCoveredByCueSheets(const char* folder,
                                                 const std::vector<fw::FolderEntry>& entries);

// A playlist line that names a track inside a file: that file's phone path, else the line.
std::string FileOfLine(const char* line);

}  // namespace player
