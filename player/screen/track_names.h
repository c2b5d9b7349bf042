// The names the player shows for its tracks: "Artist - Title" from a file's tags, read once per
// track and kept for the whole run. Rows of the playlist only look names up while they are drawn;
// a track not read yet is queued and read on the loop a moment later (a few files per timer tick),
// after which the screen is redrawn. The played track's tags are read when it starts, since the
// process name, the name receiver and the state document need them at once.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/tracks/tracks.h"

namespace player {

// Windows-1251 when the loaded language pack is Russian (its code "ru"), else Latin-1.
fw::EightBitCharset TagCharset();

// The tag cache behind the shown names. Keys are the lines' texts (the phone paths), so a line
// moved, copied or loaded again finds its entry; an entry is never dropped during a run, and the
// whole cache starts afresh when the 8-bit charset changes with the language pack.
class TrackNames {
 public:
  // The tags of a playlist line, read now unless known already.
  const fw::TrackTags& TagsOfLine(const fw::WideString* line);
  // The name from the tags of a playlist line, empty when it has none or has not been read yet
  // (it is then queued for reading). Never reads a file itself.
  const std::u16string& CachedTagName(const fw::WideString* line);

  // The title a playlist file gives a line (its "#EXTINF:" line), kept for the run. A later title
  // for the same line wins; an empty one is ignored.
  void KeepListedTitle(const std::u16string& line, const std::u16string& title);

  // The name a row shows for a line by the "show full names" setting: 0 the tags' "Artist -
  // Title" (for a file without tags, or until its tags are read, the title its playlist file gave
  // it, else the file name without its ending), 1 the whole path, 2 the file name without its
  // ending, 3 the file name.
  void ShownName(int showNames, const fw::WideString* line, fw::WideString* text);

  // The tags of the track that started last (empty before any start).
  void SetPlayedTrackTags(const fw::WideString* line);
  const fw::TrackTags& PlayedTrackTags() const { return played_; }

  // The waiting reads stopped, every name forgotten.
  void Reset();

 private:
  struct KnownTrack {
    fw::TrackTags tags;
    std::u16string name;  // tags.DisplayName() as wide text
  };

  // Forgets every entry read in another charset.
  void FollowCharset();
  const KnownTrack& ReadAndKeep(const std::u16string& path);
  // Reads a few of the waiting lines, and arms itself again while more wait.
  void ReadWaiting();

  std::unordered_map<std::u16string, KnownTrack> known_;
  std::vector<std::u16string> waiting_;  // lines to read, in the order rows asked
  std::unordered_map<std::u16string, std::u16string> listedTitles_;  // line -> its #EXTINF title
  fw::EightBitCharset charset_ = fw::EightBitCharset::Latin1;
  fw::TrackTags played_;
  fw::TrackTags noTags_;   // what a missing line has, never changed: no tags
  std::u16string noName_;  // and no name
  fw::Timer readTimer_;
};

}  // namespace player
