// Chapters as tracks, and the track references of playlist lines ("FILE#N").
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <limits>

#include "platform/internal.h"
#include "platform/media/decoder.h"
#include "platform/sections/sections.h"

namespace fw {
namespace {

// An ID3v2 header is "ID3", two version bytes, a flags byte, then four size bytes; the size counts
// the tag bytes after these ten.
constexpr std::size_t kId3v2HeaderBytes = 10;
constexpr int kSynchSafeBits = 7;
// An ID3v2 tag is looked into this far for a CHAP frame (cover pictures make tags large).
constexpr std::size_t kMaxTagBytesSearched = 16u << 20;
constexpr int kMaxTrackNumberDigits = 5;
constexpr int kDecimalBase = 10;

// The endings whose containers carry chapters or a cue sheet comment.
constexpr std::array<std::string_view, 10> kChapterEndings = {"m4b",  "m4a", "mp4", "mka",  "mkv",
                                                              "webm", "ogg", "oga", "opus", "flac"};

std::string LowerEnding(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ending = path.substr(dot + 1);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending;
}

// Whether the ID3v2 tag at the start of the file holds a CHAP frame.
bool Id3v2HoldsChapters(const std::string& hostPath) {
  // Only MP3 files reach this; a file that cannot be opened counts as having no chapters.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char header[kId3v2HeaderBytes] = {};
  bool found = false;
  if (::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header) &&
      std::memcmp(header, "ID3", 3) == 0) {
    std::size_t size = 0;
    // The size is synchsafe: bytes 6 to 9 give 7 bits each with the top bit dropped, so bytes 00
    // 00 02 01 give 2 * 128 + 1 = 257.
    for (std::size_t n = 6; n < kId3v2HeaderBytes; ++n)
      size = (size << kSynchSafeBits) | (header[n] & 0x7F);
    std::string tag(std::min(size, kMaxTagBytesSearched), '\0');
    // One read may return fewer bytes than asked for, so only the `got` bytes are searched and the
    // zero-filled rest is ignored.
    const ssize_t got = ::read(fd, tag.data(), tag.size());
    if (got > 0)
      found = tag.substr(0, static_cast<std::size_t>(got)).find("CHAP") != std::string::npos;
  }
  ::close(fd);
  return found;
}

// `a` is before `b`, compared exactly.
bool Earlier(const ChapterMark& a, const ChapterMark& b) {
  // Cross-multiplying compares start * num / den without division or rounding; each product fits
  // easily in 128 bits. For example, 1500 at 1/1000 and 135000 at 1/90000 compare equal, so the
  // stable sort keeps their container order.
  return static_cast<__int128>(a.start) * a.timeBaseNum * b.timeBaseDen <
         static_cast<__int128>(b.start) * b.timeBaseNum * a.timeBaseDen;
}

// Each track of one file ends where the next one starts; the last runs to the end.
void JoinInOrder(std::vector<FileSection>* sections) {
  // The sections must already be in order of their starts and belong to one file; any `end` set
  // earlier is overwritten.
  for (std::size_t n = 0; n < sections->size(); ++n) {
    FileSection& section = (*sections)[n];
    section.toEnd = n + 1 == sections->size();
    section.end = section.toEnd ? SectionTime{} : (*sections)[n + 1].start;
  }
}

// The embedded cue sheet's tracks, all in this file.
SectionedFile FromEmbeddedCueSheet(const std::string& hostPath, const std::string& text) {
  SectionedFile sheet;
  const std::size_t slash = hostPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : hostPath.substr(0, slash);
  if (ParseCueSheet(text, folder, &sheet) != CueProblem::None) return {};
  for (FileSection& section : sheet.sections) {
    section.audioHostPath = hostPath;
    // When the path has no slash, npos + 1 wraps to 0 and the whole path becomes the name.
    section.audioFileName = hostPath.substr(slash + 1);
  }
  for (std::size_t n = 1; n < sheet.sections.size(); ++n) {
    // Comparing only `value` works because every cue sheet start shares 75 frames a second. All
    // tracks now play from this one file, so starts must rise across the whole sheet, not just per
    // FILE.
    if (sheet.sections[n - 1].start.value >= sheet.sections[n].start.value) return {};
  }
  JoinInOrder(&sheet.sections);
  return sheet;
}

}  // namespace

SectionedFile ChaptersAsSections(const std::string& hostPath, std::vector<ChapterMark> chapters,
                                 std::int64_t lengthMs, const std::string& embeddedCueSheet) {
  if (!embeddedCueSheet.empty()) {
    SectionedFile sheet = FromEmbeddedCueSheet(hostPath, embeddedCueSheet);
    // A sheet that fails to parse or has fewer than two tracks falls back to the container's
    // chapters.
    if (sheet.sections.size() >= 2) return sheet;
  }
  std::erase_if(chapters, [](const ChapterMark& chapter) {
    // A chapter is dropped when its start is negative or either time base part is not positive.
    // This runs before sorting because `Earlier` relies on positive denominators.
    return chapter.start < 0 || chapter.timeBaseNum <= 0 || chapter.timeBaseDen <= 0;
  });
  std::stable_sort(chapters.begin(), chapters.end(), Earlier);
  SectionedFile file;
  for (const ChapterMark& chapter : chapters) {
    const __int128 value = static_cast<__int128>(chapter.start) * chapter.timeBaseNum;
    // `SectionTime` keeps start * num over den, so the numerator must fit in 64 bits. The loop
    // stops at the first chapter where it does not.
    if (value > std::numeric_limits<std::int64_t>::max()) break;  // and so is every later one
    FileSection section;
    section.start = SectionTime{static_cast<std::int64_t>(value), chapter.timeBaseDen};
    // A chapter past the end (a cue sheet block's lead-out) names no sound.
    if (lengthMs > 0 && section.start.Milliseconds() >= lengthMs) break;
    if (!file.sections.empty()) {
      const SectionTime& before = file.sections.back().start;
      // Since the list is sorted, `>=` can only mean the same time. The first chapter at that time
      // is kept, so its title wins.
      if (static_cast<__int128>(before.value) * section.start.perSecond >=
          static_cast<__int128>(section.start.value) * before.perSecond)
        continue;  // the same place twice
    }
    // Numbers are given only to kept chapters, so they run 1, 2, 3 with no gaps.
    section.number = static_cast<int>(file.sections.size()) + 1;
    section.title = chapter.title;
    section.audioHostPath = hostPath;
    section.audioFileName = hostPath.substr(hostPath.rfind('/') + 1);
    file.sections.push_back(std::move(section));
  }
  if (file.sections.size() < 2) return {};
  JoinInOrder(&file.sections);
  return file;
}

SectionedFile ReadChapters(const std::string& hostPath) {
  media::FileChapters found;
  // When the FFmpeg read fails, the result is an empty file with no sections.
  if (!media::ReadFfmpegChapters(hostPath, &found)) return {};
  std::vector<ChapterMark> chapters;
  chapters.reserve(found.chapters.size());
  for (const media::FileChapter& chapter : found.chapters)
    chapters.push_back(
        ChapterMark{chapter.start, chapter.timeBaseNum, chapter.timeBaseDen, chapter.title});
  return ChaptersAsSections(hostPath, std::move(chapters), found.lengthMs, found.cueSheet);
}

bool MayHoldChapters(const std::string& hostPath) {
  const std::string ending = LowerEnding(hostPath);
  if (std::find(kChapterEndings.begin(), kChapterEndings.end(), ending) != kChapterEndings.end())
    return true;
  // Other endings are judged by name alone; only an MP3's tag is opened and read.
  return ending == "mp3" && Id3v2HoldsChapters(hostPath);
}

bool SplitTrackReference(std::string_view path, std::string* file, int* number) {
  // The last '#' splits the path, so "a#b#3" gives file "a#b" and track 3. A '#' in first place
  // leaves no file name and is refused.
  const std::size_t hash = path.rfind('#');
  if (hash == std::string_view::npos || hash == 0) return false;
  const std::string_view digits = path.substr(hash + 1);
  // Five digits at most keeps `value` below 100000, so it cannot overflow an int. "#012" gives 12,
  // and "#0" is refused.
  if (digits.empty() || digits.size() > kMaxTrackNumberDigits) return false;
  int value = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * kDecimalBase + (c - '0');
  }
  if (value < 1) return false;
  *file = std::string(path.substr(0, hash));
  *number = value;
  return true;
}

bool FindTrackSection(const std::string& hostFile, int number, FileSection* section,
                      SectionedFile* whole) {
  SectionedFile file;
  if (IsCueSheetName(hostFile)) {
    // Only the audio files' existence is checked here, not whether they play.
    if (ReadCueSheetFile(hostFile, CueCheck::FilesExist, &file) != CueProblem::None) return false;
  } else {
    file = ReadChapters(hostFile);
  }
  for (const FileSection& candidate : file.sections) {
    // The match is on the track number, not the position in the list.
    if (candidate.number != number) continue;
    *section = candidate;
    // `file` is moved only after the section has been copied out of it.
    if (whole) *whole = std::move(file);
    return true;
  }
  return false;
}

int ChapterCountAt(const char* phonePath) {
  if (phonePath == nullptr) return 0;
  const std::string hostPath = internal::ResolvePath(phonePath);
  // Checking the name first avoids loading the FFmpeg module for files that cannot hold chapters.
  if (hostPath.empty() || !MayHoldChapters(hostPath)) return 0;
  // `ReadChapters` returns nothing for fewer than two tracks, so the count is 0 or at least 2.
  return static_cast<int>(ReadChapters(hostPath).sections.size());
}

}  // namespace fw
