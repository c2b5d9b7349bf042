// Places in long files and bookmarks, kept in the library's database (library.db in the data
// root), so that every run of the player finds them, `--fresh` ones too.
//
// A file at least `resume_minutes` long (settings.txt; 0 turns this off) keeps the place it stops
// playing at: paused, stopped, left for another track, at the end of the session, and every
// 30 seconds while it plays (a write a crash leaves whole). The next time it starts it goes back
// to two seconds before that place; played to its end, it forgets it. A bookmark is a file and a
// place in it, with the track's title and when it was made; playing one starts the file there.
// A place at or past the file's end starts it at the beginning.
//
// The loop thread writes without waiting: a write that finds the database held by the library's
// scanner is kept and tried again a second later.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/tracks/loudness.h"
#include "player/library/library_store.h"

namespace player {

using Bookmark = library::LibraryStore::Place;

class FilePlaces {
 public:
  // ---- The played track
  // A track has started (`path` its phone path): a long one goes back to its place, or to the
  // place of the bookmark being played.
  void TrackStarted(const std::string& path, int lengthSeconds, int resumeMinutes);
  // The track stops playing for now (paused, the sound lost): a long one keeps its place.
  void TrackPaused();
  // The track stops (stopped, another track, the end of the session): a long one keeps its
  // place, and is followed no more.
  void TrackLeft();
  // The track was played to its end: its place is forgotten.
  void TrackEnded();
  // Once a second while a track plays: every 30 s, a long one's place is written.
  void TrackPlaying();

  // ---- Bookmarks
  // Bookmarks the played track where it is; false (and why) when nothing is played or there is no
  // library.
  bool AddBookmark(std::string* why);
  std::vector<Bookmark> Bookmarks();
  void DeleteBookmark(std::int64_t id);
  // Plays the bookmark's file from its place: the line of the current playlist that holds it, or
  // a line added to it.
  void PlayBookmark(const Bookmark& bookmark);
  // The bookmarks as JSON: [{"path": ..., "position": seconds, "title": ..., "created": ...}].
  std::string BookmarksJson();

  // The Bookmarks list (bookmarks_list.cpp): a row a bookmark, "title m:ss"; the select key plays
  // it, 0 deletes it.
  void ShowBookmarksList();

  // ---- Measured loudness, kept past the run
  // The measurement kept for the file as it is now (and handed to the media layer for the run);
  // nothing when there is none. Measurements made from now on are kept.
  std::optional<fw::MeasuredLoudness> KeptLoudness(const char* phonePath);

  // Back to the start of a run.
  void ResetRun();

 private:
  using Write = std::function<bool(library::LibraryStore&)>;
  // The played track's place in milliseconds.
  static std::int64_t PlayedMillis();
  void KeepPlace();
  void Queue(Write write);
  void WritePending();
  static void RetryLater();
  static int ListKeyHook(void* menu, fw::GuiMessage* message);
  static void ListRow(void* menu, int row);

  std::string followed_;             // the long track whose place is kept; empty when none
  std::uint64_t lastWriteTick_ = 0;  // when its place was last written
  std::string startPath_;            // a bookmark being played: its file and place
  std::int64_t startMillis_ = -1;
  std::vector<Write> pending_;
  fw::Timer retryTimer_{};
  bool keeping_ = false;  // the media layer hands its measurements over

  struct ListRecords {
    fw::MenuHeader header;
    fw::SoftKey softkeys[3];
    fw::SoftKeysTable softkeysTable;
    fw::MenuDescriptor descriptor;
    std::vector<Bookmark> rows;
    int guiId = 0;
  };
  ListRecords list_;
};

}  // namespace player
