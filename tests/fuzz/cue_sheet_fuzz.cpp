// Cue sheets: any bytes give either a refusal or tracks numbered 1.. whose files lie below the
// sheet's folder and whose ranges follow each other within a file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/sections/sections.h"

namespace {

// The folder the parser is told the sheet lies in; every accepted track's file must start with
// this folder plus a slash.
constexpr const char* kFolder = "/music/Album";
// Ends and starts are compared as frame positions at one fixed rate, so a join must meet on the
// same frame.
constexpr int kRate = 44100;

// Aborting makes the fuzzer keep the input as a crash, with the broken rule printed to stderr.
void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// True for a ".." step in the middle, as in "/music/Album/../x", or as the last step, as in
// "/music/Album/..".
bool ClimbsOut(const std::string& path) {
  return path.find("/../") != std::string::npos ||
         (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fw::SectionedFile sheet;
  // Any result other than None is a refusal and ends the run; only an accepted sheet is checked.
  if (fw::ParseCueSheet(text, kFolder, &sheet) != fw::CueProblem::None) return 0;
  Require(!sheet.sections.empty(), "a good sheet without tracks");
  const std::string inside = std::string(kFolder) + "/";
  for (std::size_t n = 0; n < sheet.sections.size(); ++n) {
    const fw::FileSection& section = sheet.sections[n];
    Require(section.number == static_cast<int>(n) + 1, "tracks not numbered 1..");
    Require(section.audioHostPath.compare(0, inside.size(), inside) == 0,
            "a file outside the sheet's folder");
    Require(!ClimbsOut(section.audioHostPath), "a file that climbs out of the folder");
    Require(section.start.Frame(kRate) >= 0, "a track before the start of its file");
    // A track that does not run to its file's end must be followed by a track in the same file
    // that starts on its end frame, and its end must lie after its start.
    if (!section.toEnd) {
      Require(n + 1 < sheet.sections.size(), "the last track ends before its file does");
      const fw::FileSection& next = sheet.sections[n + 1];
      Require(next.audioHostPath == section.audioHostPath, "a range across two files");
      Require(section.end.Frame(kRate) == next.start.Frame(kRate), "a gap or overlap at a join");
      Require(section.end.value > section.start.value, "a track that ends before it starts");
    }
  }
  return 0;
}
