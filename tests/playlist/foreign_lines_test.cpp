// Playlists written by other players: relative lines, absolute host paths and file URIs become the
// phone paths of the mapped drives that hold them; lines outside every drive stay as written and
// play as missing files; a Windows-1251 playlist reads as Cyrillic and plays.
#include <chrono>
#include <filesystem>
#include <fstream>

#include "player/playlist/playlist_internal.h"
#include "player/program.h"
#include "tests/playlist/playlist_fixture.h"
#include "tests/support/media_files.h"

using player::Program;

namespace playlist_test {
namespace {

using namespace std::chrono_literals;

// A silent mono 8 kHz WAV of a quarter second.
std::string SilentWav() {
  // The parameters are 8000 Hz, one channel, 0.25 seconds and silence.
  return testfiles::WavFile(8000, 1, 0.25, testfiles::WavSound::Silence);
}

// Host folders: {root}/1 is drive 1 (the playlist lives in 1:\Lists\), {root}/2 is drive 2,
// {root}/1/Nested is drive 3 as well, {root}/outside is no drive.
class ForeignLines : public PhoneFixture {
 protected:
  // Drive 3 is mapped onto a folder inside drive 1, so a path in that folder lies in two drives.
  // The nested-drive case expects the inner drive, 3, to win.
  void SetUp() override {
    PhoneFixture::SetUp();
    drive1_ = MapDrive(1);
    drive2_ = MapDrive(2);
    // Lists holds the playlist, and relative lines resolve against it. Nested has to exist before
    // drive 3 is mapped onto it.
    std::filesystem::create_directories(drive1_ + "/Lists");
    std::filesystem::create_directories(drive1_ + "/Nested");
    fw::host::MapDrive(3, drive1_ + "/Nested");
  }
  // Loads the lines (CR LF ends) as 1:\Lists\mix.m3u into the current playlist.
  std::vector<std::string> LoadLines(const std::vector<std::string>& lines) {
    // An #EXTM3U header opens the file, and each line ends in CR LF.
    std::string text = "#EXTM3U\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    // The file is written in binary so the CR LF endings reach the disk unchanged.
    std::ofstream(drive1_ + "/Lists/mix.m3u", std::ios::binary) << text;
    // The file is opened by its phone path, 1:\Lists\mix.m3u. Relative lines therefore resolve
    // against 1:\Lists\.
    player::OpenPlaylistFile(player::Program().playlists.Current(), "1:\\Lists\\mix.m3u");
    return Lines(Program().playlists.Current());
  }
  std::string drive1_;
  std::string drive2_;
};

struct LineCase {
  const char* name;
  std::string line;      // {1} {2} {root} stand for the host folders of drives 1, 2 and the root
  std::string expected;  // the stored line; "{same}": the line as written
};

// Test output names a case by its name field alone, not by its full contents.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

class ResolvesLine : public ForeignLines, public ::testing::WithParamInterface<LineCase> {
 protected:
  // Expands the placeholders in order {1}, {2}, {root}, replacing every occurrence of each with
  // the fixture's host folder.
  std::string Expand(std::string text) {
    auto replace = [&](const std::string& key, const std::string& value) {
      for (std::size_t at; (at = text.find(key)) != std::string::npos;) {
        text.replace(at, key.size(), value);
      }
    };
    replace("{1}", drive1_);
    replace("{2}", drive2_);
    replace("{root}", Root());
    return text;
  }
};

TEST_P(ResolvesLine, ToThePhonePathOfItsDrive) {
  const LineCase& c = GetParam();
  std::string line = Expand(c.line);
  // "{same}" compares against the expanded input, so a line that resolves to no drive must come
  // back exactly as written.
  std::string expected = c.expected == "{same}" ? line : Expand(c.expected);
  EXPECT_EQ(LoadLines({line}), std::vector<std::string>{expected}) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ResolvesLine,
    ::testing::Values(
        LineCase{"PhonePathStaysAsWritten", "2:\\Album\\a.mp3", "2:\\Album\\a.mp3"},
        LineCase{"PhonePathOfAnUnmappedDriveStays", "4:\\a.mp3", "4:\\a.mp3"},
        LineCase{"EmptyLineStaysAnEmptyEntry", "", ""},
        LineCase{"RelativeName", "a.mp3", "1:\\Lists\\a.mp3"},
        LineCase{"RelativeIntoASubfolder", "./Sub/b.flac", "1:\\Lists\\Sub\\b.flac"},
        LineCase{"RelativeUpward", "../Album/b.flac", "1:\\Album\\b.flac"},
        LineCase{"RelativeWithBackslashes", "..\\Album\\c.mp3", "1:\\Album\\c.mp3"},
        LineCase{"RelativeIntoANestedDriveTakesTheInnerDrive", "../Nested/n.ogg", "3:\\n.ogg"},
        LineCase{"RelativeAboveTheDriveStays", "../../outside/x.mp3", "{same}"},
        LineCase{"AbsoluteHostPathInAnotherDrive", "{2}/Album/a.mp3", "2:\\Album\\a.mp3"},
        LineCase{"AbsoluteHostPathWithDotDotInside", "{2}/Album/../b.mp3", "2:\\b.mp3"},
        LineCase{"AbsoluteHostPathOutsideEveryDrive", "{root}/outside/a.mp3", "{same}"},
        LineCase{"AbsolutePathEscapingByDotDot", "{2}/../outside/a.mp3", "{same}"},
        LineCase{"FileUriPercentDecoded", "file://{2}/My%20Album/%D0%96.mp3",
                 "2:\\My Album\\\xD0\x96.mp3"},
        LineCase{"FileUriOfLocalhost", "file://localhost{2}/a.mp3", "2:\\a.mp3"},
        LineCase{"FileUriWithOneSlash", "file:{2}/a.mp3", "2:\\a.mp3"},
        LineCase{"FileUriInCapitals", "FILE://{2}/a.mp3", "2:\\a.mp3"},
        LineCase{"FileUriOfAnotherMachineStays", "file://server{2}/a.mp3", "{same}"},
        LineCase{"FileUriOutsideEveryDriveStays", "file://{root}/outside/a.mp3", "{same}"},
        LineCase{"FileUriWithAZeroByteStays", "file://{2}/a%00.mp3", "{same}"},
        LineCase{"FileUriWithABadEscapeKeepsThePercent", "file://{2}/100%.mp3", "2:\\100%.mp3"},
        LineCase{"WebAddressStays", "http://example.org/a.mp3", "{same}"},
        LineCase{"DriveLetterOfAnotherSystemStays", "C:\\Music\\a.mp3", "{same}"},
        LineCase{"NetworkShareStays", "\\\\server\\share\\a.mp3", "{same}"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(ForeignLines, SavingWritesThePhonePaths) {
  // Sets a config value before saving. The expected text below is what the saved file must then
  // contain.
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.playlistEnding.value = 1; });
  LoadLines({"a.mp3", "file://" + drive2_ + "/b%20c.mp3"});
  char written[256] = {};
  // The 256-byte buffer receives the path of the file written, and ReadFile reads that file back.
  ASSERT_TRUE(player::WritePlaylist(player::Program().playlists.Current(), "0:\\saved", written,
                                    sizeof written));
  // The file holds the resolved phone paths, not the relative line and the URI that were loaded.
  EXPECT_EQ(ReadFile(written), "#EXTM3U\r\n1:\\Lists\\a.mp3\r\n2:\\b c.mp3\r\n");
}

TEST_F(ForeignLines, TextWithoutAPlaylistFileKeepsRelativeLines) {
  std::string text = "a.mp3\r\n" + drive2_ + "/b.mp3\r\n";
  // No playlist file gives a folder, so a relative line stays as written. An absolute host path
  // inside drive 2 still resolves. The return value is the line count, 2.
  EXPECT_EQ(player::ParsePlaylistText(player::Program().playlists.Current(), text.data(),
                                      static_cast<int>(text.size())),
            2);
  EXPECT_EQ(Lines(Program().playlists.Current()), (std::vector<std::string>{"a.mp3", "2:\\b.mp3"}));
}

TEST_F(ForeignLines, WindowsCyrillicLinesReadAsCyrillic) {
  // "Песня.mp3" and "1:\Ёлка.mp3" in Windows-1251, beside a UTF-8 line of the same file.
  std::vector<std::string> lines =
      LoadLines({"\xCF\xE5\xF1\xED\xFF.mp3", "1:\\\xA8\xEB\xEA\xE0.mp3",
                 "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.mp3"});
  // The first and third lines, one in Windows-1251 and one in UTF-8, both come out as the same
  // UTF-8 path under 1:\Lists\. The second, already a phone path, is converted but not moved.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"1:\\Lists\\\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.mp3",
                                      "1:\\\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0.mp3",
                                      "1:\\Lists\\\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.mp3"}));
}

TEST_F(ForeignLines, ALongWindowsCyrillicLineKeepsItsLastLetter) {
  // 255 bytes of "я" (0xFF) and more: cut at 255 whole letters, none dropped as a broken UTF-8
  // sequence would be.
  std::string line = "1:\\" + std::string(300, '\xFF');
  std::ofstream(drive1_ + "/Lists/long.m3u", std::ios::binary) << line << "\r\n";
  player::OpenPlaylistFile(player::Program().playlists.Current(), "1:\\Lists\\long.m3u");
  ASSERT_EQ(Program().playlists.LineCount(Program().playlists.Current()), 1);
  // The stored text is UTF-16 and is cut at 255 units: 3 for "1:\" plus 252 letters. The 300 input
  // bytes map to whole letters, so none is lost at the cut.
  std::u16string expected = u"1:\\" + std::u16string(252, u'\u044F');
  EXPECT_EQ(Program().playlists.Line(Program().playlists.Current(), 1)->text, expected);
}

TEST_F(ForeignLines, AWindowsCyrillicPlaylistPlaysItsTracks) {
  // The track is written under its UTF-8 name. The playlist below names it in Windows-1251, so
  // playing it works only if the line is converted.
  std::ofstream(drive1_ + "/Lists/\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.wav", std::ios::binary)
      << SilentWav();
  std::ofstream(drive1_ + "/Lists/cp1251.m3u", std::ios::binary)
      << "#EXTM3U\r\n#EXTINF:1,\xCF\xE5\xF1\xED\xFF\r\n\xCF\xE5\xF1\xED\xFF.wav\r\n";
  StartPlayer("1:\\Lists\\cp1251.m3u");
  // The test expects this key press to start playback within the 100 ms wait.
  Press(fw::KEY_0 + 5);
  Wait(100ms);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  // The process name carries the track's file name in UTF-8, which shows that the converted line
  // reached the file that is playing.
  EXPECT_EQ(fw::Utf16ToUtf8(player::Program().process.Name().text),
            "Cadenzo - \xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.wav");
  for (const std::string& popup : Popups()) EXPECT_NE(popup, "Can not find file!");
}

TEST_F(ForeignLines, ALineOutsideEveryDriveIsReportedAndSkippedAsAMissingFile) {
  std::filesystem::create_directories(Root() + "/outside");
  std::ofstream(Root() + "/outside/away.wav", std::ios::binary) << SilentWav();
  std::ofstream(drive2_ + "/here.wav", std::ios::binary) << SilentWav();
  std::ofstream(drive1_ + "/Lists/mixed.m3u", std::ios::binary)
      << "#EXTM3U\r\n"
      << Root() << "/outside/away.wav\r\n"
      << "file://" << drive2_ << "/here.wav\r\n";
  StartPlayer("1:\\Lists\\mixed.m3u");
  // The outside path is stored exactly as written; only the URI becomes a phone path.
  ASSERT_EQ(Lines(0), (std::vector<std::string>{Root() + "/outside/away.wav", "2:\\here.wav"}));
  Press(fw::KEY_0 + 5);
  Wait(100ms);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_EQ(Program().playlists.PlayedLine(0), 2);
  std::vector<std::string> popups = Popups();
  EXPECT_NE(std::find(popups.begin(), popups.end(), "Can not find file!"), popups.end());
}

}  // namespace
}  // namespace playlist_test
