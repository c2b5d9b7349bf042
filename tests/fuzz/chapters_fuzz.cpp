// Chapters as tracks: any list of chapter starts and time bases (and any embedded cue sheet text)
// gives either no tracks or two and more, numbered 1.., in the order of their starts, each
// ending where the next begins and the last at the end of the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sections/sections.h"

namespace {

constexpr const char* kFile = "/books/Book.m4b";
constexpr int kRate = 48000;
constexpr std::size_t kChapterBytes = 16;  // start (8), numerator (4), denominator (4)

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  std::int64_t lengthMs = 0;
  std::memcpy(&lengthMs, data, sizeof lengthMs);
  const bool withCueSheet = (data[8] & 1) != 0;
  data += 9;
  size -= 9;
  std::vector<fw::ChapterMark> chapters;
  while (size >= kChapterBytes && !withCueSheet) {
    fw::ChapterMark chapter;
    std::memcpy(&chapter.start, data, 8);
    std::memcpy(&chapter.timeBaseNum, data + 8, 4);
    std::memcpy(&chapter.timeBaseDen, data + 12, 4);
    chapter.title = "chapter " + std::to_string(chapters.size() + 1);
    chapters.push_back(chapter);
    data += kChapterBytes;
    size -= kChapterBytes;
  }
  const std::string cueSheet =
      withCueSheet ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
  const fw::SectionedFile file = fw::ChaptersAsSections(kFile, chapters, lengthMs, cueSheet);
  if (file.sections.empty()) return 0;
  Require(file.sections.size() >= 2, "a single chapter made a track");
  for (std::size_t n = 0; n < file.sections.size(); ++n) {
    const fw::FileSection& section = file.sections[n];
    Require(section.number == static_cast<int>(n) + 1, "tracks not numbered 1..");
    Require(section.audioHostPath == kFile, "a chapter of another file");
    const bool last = n + 1 == file.sections.size();
    Require(section.toEnd == last, "only the last track runs to the end");
    if (last) continue;
    const std::int64_t start = section.start.Frame(kRate);
    const std::int64_t end = section.end.Frame(kRate);
    Require(start >= 0 && end >= start, "a track that ends before it starts");
    Require(end == file.sections[n + 1].start.Frame(kRate), "a gap or overlap at a join");
    if (lengthMs > 0 && !withCueSheet)
      Require(section.start.Milliseconds() < lengthMs, "a chapter past the end");
  }
  return 0;
}
