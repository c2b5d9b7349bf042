// Cue sheets and chapters as playlist lines.
#include "player/tracks/track_sections.h"

#include <cstdio>
#include <cstring>

#include "platform/sections/sections.h"
#include "player/player.h"
#include "player/program.h"

namespace player {
namespace {

// Returns true without adding anything when the line does not fit a PathText, so an overlong name
// is skipped and not taken for a full playlist. Otherwise it widens the line and returns what Add
// reports.
constexpr const char* kCueSheetRefused = "Cue sheet refused: %s (%s)";
constexpr std::size_t kMessageBytes = 512;

bool AddOneLine(int list, const std::string& line) {
  fw::PathText fits;
  if (!fits.Assign(line.c_str())) return true;  // too long for a line: left out
  fw::WideText text(fw::PATH_CHARS);
  fw::Utf8ToWide(text, line.c_str(), fw::PATH_CHARS);
  return Program().playlists.Add(list, text);
}

// The text after the last backslash: "1:\Live\Live.cue" gives "Live.cue". A path with no backslash
// comes back whole.
std::string NameOf(const char* phonePath) {
  const char* slash = std::strrchr(phonePath, '\\');
  return slash ? slash + 1 : phonePath;
}

// Adds path#1 up to path#count and stops at the first refused line. A count of 0 adds nothing and
// returns true.
bool AddNumberedLines(int list, const char* phonePath, int count) {
  for (int number = 1; number <= count; ++number) {
    if (!AddOneLine(list, std::string(phonePath) + '#' + std::to_string(number))) return false;
  }
  return true;
}

}  // namespace

bool IsCueSheetFileName(const char* name) {
  return name != nullptr && fw::IsCueSheetName(name);
}

bool AddFileLines(int list, const char* phonePath) {
  // Having nothing to add is not a full playlist, so it returns true.
  if (phonePath == nullptr || phonePath[0] == 0) return true;
  if (IsCueSheetFileName(phonePath)) {
    fw::SectionedFile sheet;
    const fw::CueProblem problem = fw::ReadCueSheetAt(phonePath, &sheet);
    if (problem != fw::CueProblem::None) {
      char message[kMessageBytes] = {};
      std::snprintf(message, sizeof message, kCueSheetRefused, NameOf(phonePath).c_str(),
                    fw::CueProblemText(problem));
      fw::ShowMessage(fw::MESSAGE_NOTICE, message);
      // Returns true so that adding the other files goes on after the notice.
      return true;
    }
    return AddNumberedLines(list, phonePath, static_cast<int>(sheet.sections.size()));
  }
  // Only a positive chapter count splits the file; with 0 or a negative count the path goes in as
  // a single line.
  const int chapters = fw::ChapterCountAt(phonePath);
  if (chapters > 0) return AddNumberedLines(list, phonePath, chapters);
  return AddOneLine(list, phonePath);
}

std::vector<std::string> NamesCoveredByCueSheets(const char* folder,
                                                 const std::vector<fw::FolderEntry>& entries) {
  std::vector<std::string> covered;
  for (const fw::FolderEntry& entry : entries) {
    if (entry.isFolder || !IsCueSheetFileName(entry.name.c_str())) continue;
    fw::PathText path;
    // The folder is joined as it stands, so it must end with a backslash, and a joined path that
    // does not fit is skipped. An audio file named by two sheets appears twice.
    if (!path.Format("%s%s", folder, entry.name.c_str())) continue;
    fw::SectionedFile sheet;
    if (fw::ReadCueSheetAt(path.c_str(), &sheet) != fw::CueProblem::None) continue;
    for (const fw::FileSection& section : sheet.sections) covered.push_back(section.audioFileName);
  }
  return covered;
}

std::string FileOfLine(const char* line) {
  if (line == nullptr) return {};
  // A line that names an existing file is returned whole even if it holds a '#'. A track reference
  // is split off only when no such file exists.
  if (fw::FileStat(line) >= 0) return line;
  std::string file;
  int number = 0;
  if (fw::SplitTrackReference(line, &file, &number)) return file;
  return line;
}

}  // namespace player
