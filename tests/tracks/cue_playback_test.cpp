// Cue sheets and chapters through whole runs of the host, heard through the capture sink: an
// album ripped as one FLAC file with its cue sheet, and a book with chapters made by ffmpeg, are
// opened as folders and files are, played, stepped through and sought in; what is heard is
// compared sample for sample with the whole file played alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host_app.h"
#include "platform/gfx/covers.h"
#include "tests/support/case_names.h"
#include "tests/support/media_files.h"
#include "tests/support/test_phone.h"

namespace {

using casenames::PrintTo;

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr std::size_t kWavHeaderBytes = 44;
constexpr double kAlbumSeconds = 9.0;
// The album's cue sheet: INDEX 01 of track 2 at 0:03:17, of track 3 at 0:06:41 (75 frames a
// second), neither on a zero crossing of the sweep.
constexpr std::int64_t kSecondTrackFrame = (3 * 75 + 17) * kRate / 75;
constexpr std::int64_t kThirdTrackFrame = (6 * 75 + 41) * kRate / 75;
// A cut fades the sound before it out over 5 ms before the next sound comes.
constexpr std::int64_t kCutFadeFrames = kRate * 5 / 1000;
// How closely a landing place is found from what is heard around a cut's fades.
constexpr std::int64_t kLandingToleranceFrames = 2;

const char* const kAlbumCueSheet =
    "PERFORMER \"The Band\"\r\n"
    "TITLE \"Live Album\"\r\n"
    "FILE \"Live.flac\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n"
    "    TITLE \"Opening\"\r\n"
    "    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n"
    "    TITLE \"Middle\"\r\n"
    "    PERFORMER \"Guest\"\r\n"
    "    INDEX 00 00:02:70\r\n"
    "    INDEX 01 00:03:17\r\n"
    "  TRACK 03 AUDIO\r\n"
    "    TITLE \"Closing\"\r\n"
    "    INDEX 01 00:06:41\r\n";

bool HaveTool(const char* name) {
  const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Runs a command built from test-made paths (all in the test's own temporary folder).
void RunTool(const std::string& command) {
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The left channel of the capture sink's WAV (16-bit stereo), without the silence at its end.
std::vector<std::int16_t> LeftChannel(const std::string& wavPath) {
  const std::string bytes = Slurp(wavPath);
  std::vector<std::int16_t> left;
  for (std::size_t at = kWavHeaderBytes; at + kChannels * 2 <= bytes.size(); at += kChannels * 2) {
    left.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                             (static_cast<unsigned char>(bytes[at + 1]) << 8)));
  }
  while (!left.empty() && left.back() == 0) left.pop_back();
  return left;
}

// A stretch of the capture that is the reference's sound unchanged.
struct HeardRun {
  std::int64_t captureFrom = 0;
  std::int64_t captureTo = 0;
  std::int64_t referenceFrom = 0;
};

// The stretches of at least `minimum` frames of `heard` that are the same samples as somewhere
// in `reference` (a sweep, so every place in it is unlike every other).
std::vector<HeardRun> RunsOfTheReference(const std::vector<std::int16_t>& heard,
                                         const std::vector<std::int16_t>& reference,
                                         std::int64_t minimum) {
  constexpr std::size_t kKeyFrames = 16;
  auto key = [](const std::vector<std::int16_t>& samples, std::size_t at) {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t n = 0; n < kKeyFrames; ++n)
      hash = (hash ^ static_cast<std::uint16_t>(samples[at + n])) * 1099511628211ull;
    return hash;
  };
  std::unordered_map<std::uint64_t, std::size_t> places;
  for (std::size_t at = 0; at + kKeyFrames <= reference.size(); ++at)
    places.emplace(key(reference, at), at);
  std::vector<HeardRun> runs;
  std::size_t at = 0;
  while (at + kKeyFrames <= heard.size()) {
    const auto found = places.find(key(heard, at));
    if (found == places.end()) {
      ++at;
      continue;
    }
    std::size_t from = at;
    std::size_t in = found->second;
    while (at < heard.size() && in < reference.size() && heard[at] == reference[in]) {
      ++at;
      ++in;
    }
    if (static_cast<std::int64_t>(at - from) >= minimum) {
      runs.push_back(HeardRun{static_cast<std::int64_t>(from), static_cast<std::int64_t>(at),
                              static_cast<std::int64_t>(found->second)});
    }
    if (at == from) ++at;
  }
  return runs;
}

// Where in the file a jump landed: the stretch `after` is the file's sound from its start on,
// heard once the stretch `before` was cut (faded out, then the new sound faded in).
std::int64_t LandingFrame(const HeardRun& before, const HeardRun& after) {
  const std::int64_t newSoundAt = before.captureTo + kCutFadeFrames;
  return after.referenceFrom - (after.captureFrom - newSoundAt);
}

class CueSheetHost : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    if (!HaveTool("sox") || !HaveTool("ffmpeg"))
      GTEST_SKIP() << "needs sox and ffmpeg (tools/deps.sh installs them)";
    data_ = Root() + "/data";
    music_ = Root() + "/music";
    std::filesystem::create_directories(data_);
    std::filesystem::create_directories(music_ + "/Live");
    // A sweep, so that every stretch of the album is unlike every other.
    RunTool("sox -n -r 44100 -c 2 -b 16 " + Quoted(music_ + "/Live/Live.flac") + " synth " +
            std::to_string(kAlbumSeconds) + " sine 200-3000 vol 0.5");
    std::ofstream(music_ + "/Live/Live.cue") << kAlbumCueSheet;
  }

  // Runs a script at full volume with loudness levelling off, so the capture is the decoded
  // sound itself; writes the capture to `capture`.
  void RunScript(const std::string& lines, const std::string& capture) {
    const std::string script = Root() + "/run" + std::to_string(++runs_) + ".script";
    std::ofstream(script) << "remote set loudness off\nremote volume 14\n" << lines;
    host::Options options;
    options.root = data_;
    options.drives.emplace_back(1, music_);
    options.fresh = true;
    options.script = script;
    options.audioOut = Root() + "/" + capture;
    ASSERT_EQ(host::RunHost(options, false), 0);
  }
  std::string StatePath(const std::string& name) { return Root() + "/" + name; }
  std::string State(const std::string& name) { return Slurp(StatePath(name)); }

  // The whole FLAC file played alone, as a track of its own.
  std::vector<std::int16_t> WholeFileHeard() {
    RunScript("remote open " + music_ + "/Live/Live.flac\nwait 11\n", "whole.wav");
    return LeftChannel(Root() + "/whole.wav");
  }

  std::string data_;
  std::string music_;
  int runs_ = 0;
};

TEST_F(CueSheetHost, ACueAlbumPlaysThroughItsTracksAsTheWholeFileSampleForSample) {
  const std::vector<std::int16_t> whole = WholeFileHeard();
  ASSERT_GT(whole.size(), static_cast<std::size_t>(kAlbumSeconds * kRate * 0.99));

  RunScript(
      "remote open " + music_ + "/Live\nwait 1\nstate " + StatePath("first.json") + "\nwait 10\n",
      "album.wav");
  const std::vector<std::int16_t> album = LeftChannel(Root() + "/album.wav");
  ASSERT_EQ(album.size(), whole.size()) << "the tracks together are as long as the file";
  std::size_t firstDifference = 0;
  while (firstDifference < album.size() && album[firstDifference] == whole[firstDifference])
    ++firstDifference;
  EXPECT_EQ(firstDifference, album.size())
      << "the album's sound differs from the file's at frame " << firstDifference;

  // The folder's cue sheet stands for the file: its tracks are the lines, the file is not.
  const std::string first = State("first.json");
  EXPECT_NE(first.find("\"1:\\\\Live\\\\Live.cue#1\", \"1:\\\\Live\\\\Live.cue#2\", "
                       "\"1:\\\\Live\\\\Live.cue#3\""),
            std::string::npos)
      << first;
  EXPECT_EQ(first.find("Live.flac"), std::string::npos) << first;
  EXPECT_NE(first.find("\"title\": \"Opening\", \"artist\": \"The Band\""), std::string::npos)
      << first;
  EXPECT_NE(first.find("\"length\": 3,"), std::string::npos) << "the track's own length";
}

TEST_F(CueSheetHost, NextLandsOnTheNextIndexOneAndSeekingStaysInsideTheTrack) {
  const std::vector<std::int16_t> whole = WholeFileHeard();
  RunScript("remote open " + music_ + "/Live\nwait 1\nremote next\nwait 0.5\nstate " +
                StatePath("next.json") + "\nremote seek 2\nwait 0.5\nstate " +
                StatePath("seek.json") + "\nremote seek 100\nwait 1\nstate " +
                StatePath("past.json") + "\nwait 5\n",
            "steps.wav");
  const std::vector<std::int16_t> heard = LeftChannel(Root() + "/steps.wav");
  const std::vector<HeardRun> runs = RunsOfTheReference(heard, whole, kRate / 10);
  ASSERT_EQ(runs.size(), 4u) << "the first track, the next, the place sought, past the end";
  EXPECT_EQ(runs[0].referenceFrom, 0);

  // `next` from the first track: the second one's INDEX 01, not its pregap (INDEX 00).
  EXPECT_NEAR(LandingFrame(runs[0], runs[1]), kSecondTrackFrame, kLandingToleranceFrames);
  const std::string next = State("next.json");
  EXPECT_NE(next.find("\"played_path\": \"1:\\\\Live\\\\Live.cue#2\""), std::string::npos) << next;
  EXPECT_NE(next.find("\"title\": \"Middle\", \"artist\": \"Guest\""), std::string::npos) << next;
  EXPECT_NE(next.find("\"length\": 3,"), std::string::npos) << next;

  // Two seconds into the track are two seconds after its INDEX 01.
  EXPECT_NEAR(LandingFrame(runs[1], runs[2]), kSecondTrackFrame + 2 * kRate,
              kLandingToleranceFrames);
  EXPECT_NE(State("seek.json").find("\"position\": 2,"), std::string::npos) << State("seek.json");

  // Far past the track's end: still inside the track, which then runs into the next one
  // without a break to the end of the file.
  const std::int64_t landed = LandingFrame(runs[2], runs[3]);
  EXPECT_GE(landed, kSecondTrackFrame);
  EXPECT_LT(landed, kThirdTrackFrame);
  EXPECT_EQ(runs[3].captureTo, static_cast<std::int64_t>(heard.size()));
  EXPECT_EQ(runs[3].referenceFrom + (runs[3].captureTo - runs[3].captureFrom),
            static_cast<std::int64_t>(whole.size()));
  const std::string past = State("past.json");
  EXPECT_NE(past.find("\"played_path\": \"1:\\\\Live\\\\Live.cue#3\""), std::string::npos) << past;
  EXPECT_NE(past.find("\"title\": \"Closing\""), std::string::npos) << past;
}

// A FLAC file that carries its cue sheet in its CUESHEET comment (written by ffmpeg, without an
// end to its last line, as tag writers leave it) is an album of its own.
TEST_F(CueSheetHost, AFlacFileWithItsOwnCueSheetPlaysAsItsTracks) {
  const std::vector<std::int16_t> whole = WholeFileHeard();
  std::filesystem::create_directories(music_ + "/Own");
  std::string sheet = kAlbumCueSheet;
  while (!sheet.empty() && (sheet.back() == '\n' || sheet.back() == '\r')) sheet.pop_back();
  const std::string sheetFile = Root() + "/sheet.txt";
  std::ofstream(sheetFile) << sheet;
  RunTool("ffmpeg -loglevel error -y -i " + Quoted(music_ + "/Live/Live.flac") +
          " -metadata CUESHEET=\"$(cat " + Quoted(sheetFile) + ")\" " +
          Quoted(music_ + "/Own/Own.flac"));

  RunScript("remote open " + music_ + "/Own/Own.flac\nwait 4\nstate " + StatePath("own.json") +
                "\nwait 7\n",
            "own.wav");
  const std::string state = State("own.json");
  EXPECT_NE(state.find("\"1:\\\\Own\\\\Own.flac#1\", \"1:\\\\Own\\\\Own.flac#2\", "
                       "\"1:\\\\Own\\\\Own.flac#3\"]"),
            std::string::npos)
      << state;
  EXPECT_NE(state.find("\"title\": \"Middle\", \"artist\": \"Guest\""), std::string::npos) << state;
  EXPECT_EQ(LeftChannel(Root() + "/own.wav"), whole) << "the tracks join as the file's sound";
}

struct ChapterCase {
  const char* name;
  const char* ending;
  const char* codec;  // ffmpeg's options for the sound
  bool fileTagsRead;  // the tag reader knows the container's own tags (the book's author)
};

class ChapterBook : public CueSheetHost, public ::testing::WithParamInterface<ChapterCase> {};

// A book whose chapters ffmpeg writes from a metadata file: MP4 chapters, ID3v2 CHAP frames,
// Matroska chapters and Ogg's chapter comments (on whole seconds: ffmpeg's Ogg muxer writes a
// chapter at 2.5 s as 3.5 s).
TEST_P(ChapterBook, HasItsChaptersAsTracksNamedByTheirTitlesEachWithItsOwnClock) {
  const ChapterCase& c = GetParam();
  const std::string meta = Root() + "/chapters.txt";
  std::ofstream(meta) << ";FFMETADATA1\ntitle=Dune\nartist=Frank Writer\n"
                         "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=3000\ntitle=Prologue\n"
                         "[CHAPTER]\nTIMEBASE=1/1000\nSTART=3000\nEND=5000\ntitle=The Desert\n"
                         "[CHAPTER]\nTIMEBASE=1/1000\nSTART=5000\nEND=9000\ntitle=Epilogue\n";
  std::filesystem::create_directories(music_ + "/Books");
  const std::string book = std::string("Dune.") + c.ending;
  RunTool("ffmpeg -loglevel error -y -i " + Quoted(music_ + "/Live/Live.flac") + " -i " +
          Quoted(meta) + " -map 0:a -map_metadata 1 -map_chapters 1 " + c.codec + " " +
          Quoted(music_ + "/Books/" + book));

  RunScript("remote open " + music_ + "/Books/" + book + "\nwait 1\nstate " +
                StatePath("one.json") + "\nremote next\nwait 1.5\nstate " + StatePath("two.json") +
                "\nwait 8\nstate " + StatePath("end.json") + "\n",
            "book.wav");
  const std::string line = "\"1:\\\\Books\\\\" + book + "#";
  const std::string one = State("one.json");
  EXPECT_NE(one.find(line + "1\", " + line + "2\", " + line + "3\"]"), std::string::npos) << one;
  EXPECT_NE(one.find(c.fileTagsRead ? "\"title\": \"Prologue\", \"artist\": \"Frank Writer\""
                                    : "\"title\": \"Prologue\""),
            std::string::npos)
      << one;
  EXPECT_NE(one.find("\"length\": 3,"), std::string::npos) << one;
  const std::string two = State("two.json");
  EXPECT_NE(two.find("\"title\": \"The Desert\""), std::string::npos) << two;
  EXPECT_NE(two.find("\"elapsed\": 1,"), std::string::npos) << "the chapter's own clock: " << two;
  const std::string end = State("end.json");
  EXPECT_NE(end.find("\"status\": \"stopped\""), std::string::npos) << "the last chapter ended";
  EXPECT_NE(end.find("\"title\": \"Epilogue\""), std::string::npos) << end;
}

INSTANTIATE_TEST_SUITE_P(
    Containers, ChapterBook,
    ::testing::Values(ChapterCase{"M4b", "m4b", "-c:a aac -b:a 128k", true},
                      ChapterCase{"Mp3", "mp3", "-c:a libmp3lame -b:a 128k -id3v2_version 3", true},
                      ChapterCase{"Matroska", "mka", "-c:a flac", false},
                      ChapterCase{"OggOpus", "opus", "-c:a libopus -b:a 96k", true}),
    CaseName{});

// A chapter's cover is the picture its file carries, and a cue track's the one beside its sheet.
TEST_F(CueSheetHost, AChapterShowsItsBooksPictureAndACueTrackItsFoldersPicture) {
  const std::string meta = Root() + "/chapters.txt";
  std::ofstream(meta) << ";FFMETADATA1\n"
                         "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=3000\ntitle=One\n"
                         "[CHAPTER]\nTIMEBASE=1/1000\nSTART=3000\nEND=9000\ntitle=Two\n";
  const std::string picture = Root() + "/front.png";
  ASSERT_TRUE(testfiles::WriteSolidPng(picture, 8, 8, 200, 10, 10));
  std::filesystem::create_directories(music_ + "/Books");
  const std::string book = music_ + "/Books/Book.mp3";
  RunTool("ffmpeg -loglevel error -y -i " + Quoted(music_ + "/Live/Live.flac") + " -i " +
          Quoted(picture) + " -i " + Quoted(meta) +
          " -map 0:a -map 1:v -map_chapters 2 -c:a libmp3lame -b:a 128k -c:v copy "
          "-id3v2_version 3 -disposition:v attached_pic " +
          Quoted(book));
  std::string source;
  EXPECT_EQ(fw::gfx::FindCoverPicture(book + "#2", &source), Slurp(picture));

  std::filesystem::copy_file(picture, music_ + "/Live/cover.png");
  EXPECT_EQ(fw::gfx::FindCoverPicture(music_ + "/Live/Live.cue#3", &source), Slurp(picture));
}

// A folder with a good cue sheet, one with wrong times, one whose file is missing and one that
// points outside its folder: the good one's tracks stand for its file, each bad one is refused
// with a message that names it, and everything else in the folder is added.
TEST_F(CueSheetHost, BadCueSheetsAreRefusedWithAMessageAndTheRestOfTheFolderIsAdded) {
  RunTool("sox -n -r 44100 -c 2 -b 16 " + Quoted(music_ + "/Live/other.wav") +
          " synth 1 sine 440 vol 0.5");
  RunTool("sox -n -r 44100 -c 2 -b 16 " + Quoted(Root() + "/secret.wav") +
          " synth 1 sine 440 vol 0.5");
  std::ofstream(music_ + "/Live/Broken.cue")
      << "FILE \"other.wav\" WAVE\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n"
         " TRACK 02 AUDIO\n INDEX 01 00:00:99\n";
  std::ofstream(music_ + "/Live/Gone.cue")
      << "FILE \"gone.flac\" WAVE\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n";
  std::ofstream(music_ + "/Live/Outside.cue")
      << "FILE \"../../secret.wav\" WAVE\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n";
  std::ofstream(music_ + "/Live/Late.cue")
      << "FILE \"other.wav\" WAVE\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n"
         " TRACK 02 AUDIO\n INDEX 01 00:30:00\n";

  RunScript("remote open " + music_ + "/Live\nwait 0.5\nstate " + StatePath("folder.json") + "\n",
            "folder.wav");
  const std::string state = State("folder.json");
  for (const char* line : {"Live.cue#1", "Live.cue#2", "Live.cue#3", "other.wav"})
    EXPECT_NE(state.find(std::string("\\\\Live\\\\") + line + "\""), std::string::npos)
        << line << " in " << state;
  for (const char* line : {"Live.flac", "Broken.cue#", "Gone.cue#", "Outside.cue#", "Late.cue#"})
    EXPECT_EQ(state.find(line), std::string::npos) << line << " in " << state;
  for (const char* popup :
       {"Cue sheet refused: Broken.cue (wrong times)", "Cue sheet refused: Gone.cue (missing file)",
        "Cue sheet refused: Outside.cue (file outside the drives)",
        "Cue sheet refused: Late.cue (wrong times)"})
    EXPECT_NE(state.find(popup), std::string::npos) << popup << " in " << state;
}

}  // namespace
