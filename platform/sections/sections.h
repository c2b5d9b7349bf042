// Tracks inside one file: the tracks of a cue sheet (a `.cue` file beside its audio, or the
// sheet a FLAC file carries in its CUESHEET comment) and the chapters of a file (MP4/M4B
// chapters, ID3v2 CHAP frames, Matroska and Ogg chapters, a FLAC cue sheet block, as the FFmpeg
// module reads them). A playlist line names one such track as the file's phone path, `#` and the
// track's number: "1:\Albums\Live.cue#3", "1:\Books\Dune.m4b#12". The media player plays that
// line as the sample range of its audio file; the tag reader names it by the track's title.
//
// Within one audio file a track runs from its own start (a cue sheet's INDEX 01) to the next
// track's start, and the last one to the end of the file, so that tracks played one after the
// other give every sample of the file exactly once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// A place in a file, as `value / perSecond` seconds: exact for a cue sheet's frames (75 a
// second) and for a chapter's time base alike.
struct SectionTime {
  std::int64_t value = 0;
  std::int64_t perSecond = 1;
  // The sample frame at this place in a stream of `rate` frames a second (rounded down).
  std::int64_t Frame(int rate) const;
  std::int64_t Milliseconds() const;
};

struct FileSection {
  int number = 0;  // as the line writes it, from 1
  std::string title;
  std::string performer;
  std::string audioHostPath;  // the file whose samples it is
  std::string audioFileName;  // that file as the cue sheet names it, from the sheet's folder
  SectionTime start;
  SectionTime end;
  bool toEnd = true;  // runs to the end of its file; `end` is meaningless then
};

struct SectionedFile {
  std::string title;      // a cue sheet's album title, empty for chapters
  std::string performer;  // a cue sheet's album performer
  std::vector<FileSection> sections;
};

// Why a cue sheet is refused.
enum class CueProblem { None, Unreadable, BrokenText, WrongTimes, MissingFile, OutsideDrives };
// The English words a message uses for a problem ("wrong times").
const char* CueProblemText(CueProblem problem);

// A cue sheet's text (any bytes: UTF-8, else read as Windows-1251). Its FILE names are joined to
// `folderHostPath` (the cue sheet's own folder, with or without a closing slash); a name that is
// absolute, names a drive letter or climbs out with ".." is refused (OutsideDrives). Nothing on
// disk is looked at. Tracks are numbered 1.. in the sheet's order; data tracks are left out.
CueProblem ParseCueSheet(std::string_view text, const std::string& folderHostPath,
                         SectionedFile* sheet);

// Options for reading a cue sheet from disk.
enum class CueCheck {
  FilesExist,   // each audio file must exist
  FilesPlayed,  // and the media player must play it, every track starting before its end
};
// A `.cue` file by its host path: read, parsed and checked as asked.
CueProblem ReadCueSheetFile(const std::string& cueHostPath, CueCheck check, SectionedFile* sheet);

// True for a name ending in ".cue" (any case).
bool IsCueSheetName(std::string_view name);

// The chapters of a media file (or the cue sheet inside it), each ranging over the file itself.
// Empty when it has fewer than two. Loads the FFmpeg module, so callers look first at whether
// the file may have any (MayHoldChapters).
SectionedFile ReadChapters(const std::string& hostPath);
// One chapter as a container lists it: its start in units of timeBaseNum / timeBaseDen seconds.
struct ChapterMark {
  std::int64_t start = 0;
  int timeBaseNum = 1;
  int timeBaseDen = 1;
  std::string title;
};
// The tracks of a file at `hostPath` from what its header holds: the tracks of its embedded cue
// sheet when it has a good one of two tracks or more, else its chapters in the order of their
// starts (one track per place; those at or past `lengthMs`, when known, name no sound and are
// left out). Empty when fewer than two are left.
SectionedFile ChaptersAsSections(const std::string& hostPath, std::vector<ChapterMark> chapters,
                                 std::int64_t lengthMs, const std::string& embeddedCueSheet);
// Whether a file of this name may hold chapters or a cue sheet worth reading: MP4/M4B, Matroska,
// Ogg, Opus, FLAC, and MP3 files whose ID3v2 tag holds a CHAP frame (the file is looked into).
bool MayHoldChapters(const std::string& hostPath);

// A track reference "FILE#N" cut into the file and the track number; false when the path does
// not end in '#' and a number from 1. Only the text is looked at: a file that really is named
// so is for the caller to find first.
bool SplitTrackReference(std::string_view path, std::string* file, int* number);
// The track `number` of the file at `hostFile` (a cue sheet, or a file with chapters).
bool FindTrackSection(const std::string& hostFile, int number, FileSection* section,
                      SectionedFile* whole = nullptr);

// ---- For the programs, by phone path ---------------------------------------------------------

// A `.cue` file at a phone path, each of its audio files played by the media player and each
// track starting inside its file.
CueProblem ReadCueSheetAt(const char* cuePhonePath, SectionedFile* sheet);
// How many chapters (or tracks of an embedded cue sheet) the file at a phone path has as tracks:
// 0 when it has none, or fewer than two.
int ChapterCountAt(const char* phonePath);

}  // namespace fw
