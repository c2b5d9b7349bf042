// The scanner: finds the music files of the drives, reads the tags of those that are new or have
// changed (size or modification time) and keeps the library's rows in step with them. It works
// on a store of its own and knows nothing of the event loop, so the same scan runs on the player's
// scanning thread and in `cadenzo --scan`.
//
// A file whose tags cannot be read (damaged, of an unknown encoding, or a tag too large to read)
// is still listed, by its file name; a file that vanishes while the scan runs is left out; a
// failed write (a full disk) ends the scan with the library as the last whole batch left it.
// Tags are read on a few threads at once while the scanning thread writes what was read before;
// only the scanning thread touches the store.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/tracks/tracks.h"
#include "player/library/library_store.h"

namespace player::library {

// A drive whose music the library holds: its digit and its host folder.
struct MusicDrive {
  int drive = 0;
  std::string hostFolder;
};
// The drives that hold music: 1 to 4 (drive 0 holds the program).
constexpr int FIRST_MUSIC_DRIVE = 1;
constexpr int LAST_MUSIC_DRIVE = 4;

struct ScanProgress {
  std::int64_t scanned = 0;  // files looked at so far
  std::int64_t total = 0;    // files found on the drives
};

struct ScanResult {
  bool finished = false;  // false: stopped or failed (see error)
  std::string error;
  LibraryStore::ScanCounts counts;
  std::int64_t tracks = 0;              // tracks in the library afterwards
  std::vector<std::string> unreadable;  // phone paths of files listed without their tags
};

class Scanner {
 public:
  // The scanner writes into `store`, which it does not own and which no other thread uses while
  // it works.
  Scanner(LibraryStore* store, std::vector<MusicDrive> drives, fw::EightBitCharset charset);

  // Scans every drive. `progress` is called now and then (on this thread); the scan ends early,
  // unfinished, when `stop` turns true.
  ScanResult ScanAll(const std::atomic<bool>& stop,
                     const std::function<void(const ScanProgress&)>& progress);

  // The phone path of a host path on one of the drives, or empty.
  std::string PhonePathOf(const std::string& hostPath) const;

 private:
  struct ChangedFile;
  class ScanState;
  // The next files (from *next on) that are new or changed, the unchanged ones marked found.
  std::vector<ChangedFile> NextChangedFiles(const std::vector<std::string>& files,
                                            std::size_t* next, ScanState* state,
                                            const std::atomic<bool>& stop);
  void ReadChangedFile(ChangedFile* file) const;  // on a reader thread
  std::future<void> ReadInBackground(std::vector<ChangedFile>* files,
                                     const std::atomic<bool>& stop) const;
  // Puts what was read into the store. False on a write error.
  bool WriteChangedFiles(const std::vector<ChangedFile>& files, ScanState* state,
                         ScanResult* result);

  LibraryStore* store_;
  std::vector<MusicDrive> drives_;
  fw::EightBitCharset charset_;
};

}  // namespace player::library
