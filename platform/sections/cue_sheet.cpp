// Cue sheets, read with libcue. The parser keeps its state in globals, so one sheet is parsed at
// a time (the loop thread and a decoder thread may both ask). What libcue lets pass is checked
// here: every INDEX must be a real time (seconds below 60, frames below 75), every track needs
// its INDEX 01, and the tracks of one file must start in order.
#include <libcue.h>
#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/internal.h"
#include "platform/media/decoder.h"
#include "platform/sections/sections.h"

namespace fw {
namespace {

// Cue sheet times are minutes, seconds and frames at 75 frames a second.
constexpr std::int64_t kCueFramesPerSecond = 75;
constexpr int kSecondsPerMinute = 60;
// A cue sheet is a few kilobytes; anything far larger is no cue sheet.
constexpr std::size_t kMaxCueSheetBytes = 1 << 20;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr int kFirstIndex = 1;

// A function-local static is built on first use, and that construction is thread-safe, so every
// caller shares this one mutex.
std::mutex& ParserLock() {
  static std::mutex lock;
  return lock;
}

// Lets `unique_ptr` free a parsed `Cd` through libcue's own delete function.
struct CdDeleter {
  void operator()(Cd* cd) const { cd_delete(cd); }
};

std::string Trimmed(std::string_view text) {
  std::size_t from = 0;
  std::size_t to = text.size();
  while (from < to && std::isspace(static_cast<unsigned char>(text[from]))) ++from;
  while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1]))) --to;
  return std::string(text.substr(from, to - from));
}

// The line is upper-cased for the comparison, so `word` must be given in upper case. The word must
// end there or be followed by whitespace: "index 01 00:00:00" matches "INDEX", but "INDEXES" does
// not.
bool StartsWithWord(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (std::size_t n = 0; n < word.size(); ++n) {
    if (std::toupper(static_cast<unsigned char>(line[n])) != word[n]) return false;
  }
  return line.size() == word.size() || std::isspace(static_cast<unsigned char>(line[word.size()]));
}

// Reads "mm:ss:ff" with seconds below 60 and frames below 75.
bool IsCueTime(std::string_view text) {
  int parts[3] = {0, 0, 0};
  int part = 0;
  bool digit = false;
  for (char c : text) {
    if (c == ':') {
      // A colon needs at least one digit before it, and at most two colons are allowed, so "1::2"
      // and "1:2:3:4" are refused.
      if (!digit || ++part > 2) return false;
      digit = false;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
      // The check comes before the multiplication, which keeps each part below 1000000 and inside
      // an int.
      if (parts[part] > 99999) return false;
      parts[part] = parts[part] * 10 + (c - '0');
    } else {
      return false;
    }
  }
  // "03:59:74" passes, while "03:60:00" and "3:05" fail. Minutes have no limit beyond the digit
  // cap.
  return part == 2 && digit && parts[1] < kSecondsPerMinute && parts[2] < kCueFramesPerSecond;
}

// Every INDEX line's time is a real time.
bool IndexTimesValid(std::string_view text) {
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    const std::string trimmed = Trimmed(line);
    if (!StartsWithWord(trimmed, "INDEX")) continue;
    std::istringstream words(trimmed);
    std::string keyword, number, time;
    // An INDEX line without a number and a time fails the whole sheet.
    if (!(words >> keyword >> number >> time)) return false;
    if (!IsCueTime(time)) return false;
  }
  return true;
}

// A FILE name as a path below `folder`; empty when it would leave it.
std::string JoinInside(const std::string& folder, const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return {};
  // Any name whose second character is a colon is refused.
  if (name.size() >= 2 && name[1] == ':') return {};  // "C:\..." or a phone drive
  std::string relative = name;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  std::size_t from = 0;
  // Backslashes were turned into slashes first, so each segment between slashes is checked. A
  // segment that is exactly ".." is refused, while "a..b" passes; "Disc\..\x.flac" is refused.
  while (from <= relative.size()) {
    std::size_t to = relative.find('/', from);
    if (to == std::string::npos) to = relative.size();
    if (relative.compare(from, to - from, "..") == 0 && to - from == 2) return {};
    from = to + 1;
  }
  std::string joined = folder;
  // A folder of "." yields "./name".
  if (!joined.empty() && joined.back() != '/') joined += '/';
  return joined + relative;
}

std::string CdText(const Cdtext* cdtext, Pti field) {
  if (cdtext == nullptr) return {};
  const char* text = cdtext_get(field, cdtext);
  return text ? Trimmed(text) : std::string();
}

bool IsRegularFile(const std::string& hostPath) {
  struct stat st {};
  // `stat` follows symbolic links, so a link to a regular file passes and a directory does not.
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::int64_t SectionTime::Frame(int rate) const {
  if (perSecond <= 0 || value <= 0 || rate <= 0) return 0;
  // The product is taken in 128 bits before dividing and is rounded down. For example, 150 cue
  // frames at 44100 Hz give 150 * 44100 / 75 = 88200.
  const __int128 frame = static_cast<__int128>(value) * rate / perSecond;
  constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
  // A result beyond int64 is clamped to the largest int64. A non-positive value, rate or
  // `perSecond` gives frame 0.
  return frame > kLast ? kLast : static_cast<std::int64_t>(frame);
}

std::int64_t SectionTime::Milliseconds() const {
  // This rounds down as well: 1 cue frame gives 1000 / 75 = 13 ms.
  return Frame(1000);
}

const char* CueProblemText(CueProblem problem) {
  switch (problem) {
    case CueProblem::None:
      return "";
    case CueProblem::Unreadable:
      return "cannot be read";
    case CueProblem::BrokenText:
      return "broken text";
    case CueProblem::WrongTimes:
      return "wrong times";
    case CueProblem::MissingFile:
      return "missing file";
    case CueProblem::OutsideDrives:
      return "file outside the drives";
  }
  // A value outside the listed enumerators gets the empty text, the same as None.
  return "";
}

bool IsCueSheetName(std::string_view name) {
  constexpr std::string_view kEnding = ".cue";
  // The name must have something before ".cue", so ".cue" alone is refused.
  if (name.size() <= kEnding.size()) return false;
  for (std::size_t n = 0; n < kEnding.size(); ++n) {
    const char c = name[name.size() - kEnding.size() + n];
    if (std::tolower(static_cast<unsigned char>(c)) != kEnding[n]) return false;
  }
  return true;
}

CueProblem ParseCueSheet(std::string_view text, const std::string& folderHostPath,
                         SectionedFile* sheet) {
  *sheet = SectionedFile{};
  // The parser is handed a C string, so an embedded NUL would silently cut the text; such text is
  // refused instead.
  if (text.size() > kMaxCueSheetBytes || text.find('\0') != std::string_view::npos)
    return CueProblem::BrokenText;
  // The byte order mark is removed before the 8-bit conversion sees it.
  if (text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
    text.remove_prefix(kUtf8ByteOrderMark.size());
  std::string utf8 = internal::EightBitToUtf8(std::string(text));
  // The parser wants every line ended, the last one too (sheets kept in a tag often end bare).
  if (!utf8.empty() && utf8.back() != '\n') utf8 += '\n';
  if (!IndexTimesValid(utf8)) return CueProblem::WrongTimes;

  std::unique_ptr<Cd, CdDeleter> cd;
  {
    // The lock covers only the parse; the returned `Cd` is read afterwards without it.
    std::lock_guard lock(ParserLock());
    cd.reset(cue_parse_string(utf8.c_str()));
  }
  if (!cd) return CueProblem::BrokenText;
  const int count = cd_get_ntrack(cd.get());
  if (count <= 0) return CueProblem::BrokenText;
  sheet->title = CdText(cd_get_cdtext(cd.get()), PTI_TITLE);
  sheet->performer = CdText(cd_get_cdtext(cd.get()), PTI_PERFORMER);

  int number = 0;
  for (int n = 1; n <= count; ++n) {
    const Track* track = cd_get_track(cd.get(), n);
    if (track == nullptr) return CueProblem::BrokenText;
    // Data tracks are skipped without using up a number, so audio tracks number 1, 2, 3 in sheet
    // order.
    if (track_get_mode(track) != MODE_AUDIO) continue;
    const char* file = track_get_filename(track);
    if (file == nullptr || file[0] == 0) return CueProblem::BrokenText;
    const long index = track_get_index(track, kFirstIndex);
    // A negative result is taken to mean the track has no INDEX 01.
    if (index < 0) return CueProblem::WrongTimes;
    FileSection section;
    section.number = ++number;
    section.title = CdText(track_get_cdtext(track), PTI_TITLE);
    section.performer = CdText(track_get_cdtext(track), PTI_PERFORMER);
    // A track without its own performer takes the album performer.
    if (section.performer.empty()) section.performer = sheet->performer;
    section.audioHostPath = JoinInside(folderHostPath, file);
    section.audioFileName = file;
    if (section.audioHostPath.empty()) return CueProblem::OutsideDrives;
    section.start = SectionTime{index, kCueFramesPerSecond};
    if (!sheet->sections.empty()) {
      FileSection& before = sheet->sections.back();
      // Only neighbouring tracks of the same file are linked. A track followed by another file's
      // track keeps `toEnd` and runs to its file's end. Equal starts in one file are refused.
      if (before.audioHostPath == section.audioHostPath) {
        if (before.start.value >= section.start.value) return CueProblem::WrongTimes;
        before.end = section.start;
        before.toEnd = false;
      }
    }
    sheet->sections.push_back(std::move(section));
  }
  // A sheet of nothing but data tracks counts as broken.
  if (sheet->sections.empty()) return CueProblem::BrokenText;
  return CueProblem::None;
}

CueProblem ReadCueSheetFile(const std::string& cueHostPath, CueCheck check, SectionedFile* sheet) {
  *sheet = SectionedFile{};
  // Binary mode keeps the bytes unchanged for the text checks.
  std::ifstream in(cueHostPath, std::ios::binary);
  if (!in) return CueProblem::Unreadable;
  std::string text;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reading to the end sets eof and fail on its own, so only `bad()` marks a read error.
  if (in.bad()) return CueProblem::Unreadable;
  const std::size_t slash = cueHostPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : cueHostPath.substr(0, slash);
  const CueProblem problem = ParseCueSheet(text, folder, sheet);
  if (problem != CueProblem::None) return problem;

  std::string lastFile;
  media::StreamInfo stream;
  for (const FileSection& section : sheet->sections) {
    // Each run of tracks in one file is checked once. A file that comes back after another file is
    // checked again.
    if (section.audioHostPath != lastFile) {
      if (!IsRegularFile(section.audioHostPath)) return CueProblem::MissingFile;
      // `stream` keeps the last probed file's duration for the start checks of that file's tracks.
      if (check == CueCheck::FilesPlayed && !media::ProbeStream(section.audioHostPath, &stream))
        return CueProblem::MissingFile;
      lastFile = section.audioHostPath;
    }
    // Under `FilesExist` nothing is probed, so the duration stays 0 and this check never applies;
    // an unknown duration of 0 skips it as well.
    if (check == CueCheck::FilesPlayed && stream.durationMs > 0 &&
        section.start.Milliseconds() >= stream.durationMs)
      return CueProblem::WrongTimes;
  }
  return CueProblem::None;
}

CueProblem ReadCueSheetAt(const char* cuePhonePath, SectionedFile* sheet) {
  *sheet = SectionedFile{};
  // A null path counts as unreadable.
  if (cuePhonePath == nullptr) return CueProblem::Unreadable;
  const std::string hostPath = internal::ResolvePath(cuePhonePath);
  // A phone path that cannot be resolved to a host path counts as unreadable.
  if (hostPath.empty()) return CueProblem::Unreadable;
  return ReadCueSheetFile(hostPath, CueCheck::FilesPlayed, sheet);
}

}  // namespace fw
