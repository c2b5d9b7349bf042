// The language pack read from its file: line splitting, the 39 entries, the language code, the
// defaults, and the texts shipped with the player.
#include "player/core/lang.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_api.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/support/case_names.h"
#include "tests/support/test_phone.h"

namespace {

using casenames::PrintTo;

namespace fs = std::filesystem;
using player::LANG_COUNT;
using player::TextId;

// This is the text that each entry gets when the language file exists but has no line for that
// entry.
constexpr const char* kMissing = "Error! Update lang.txt!";

// The compiled-in text of entry `i`, as a user of the player sees it without a language file.
const char* English(int i) {
  // These are the compiled-in defaults, which the final assertion of the English test shows to be
  // code names such as "SetNextTrack".
  return player::DefaultText(static_cast<player::TextId>(i));
}

// The text of entry `i` in force.
const char* Entry(int i) {
  return player::Program().lang.Text(static_cast<player::TextId>(i));
}

// Reads the language file that the settings name, as the start and the reload do.
void LoadPack() {
  player::Program().lang.Load(player::Program().config.LanguageFile());
}

void FreePack() {
  player::Program().lang.Free();
}

// For example, Lines(3, "t", "\r\n") gives "t0\r\nt1\r\nt2\r\n".
std::string Lines(int count, const char* prefix, const char* end) {
  std::string text;
  for (int i = 0; i < count; ++i) text += prefix + std::to_string(i) + end;
  return text;
}

// The test phone's drive 0 with the folder of the language file.
class LangPack : public TestPhone {
 protected:
  // The folder is created here so that WriteLangFile can open its file inside it.
  void SetUp() override {
    TestPhone::SetUp();
    root_ = Root();
    fs::create_directories(root_ / "0" / "ZBin" / "Cadenzo");
  }
  // The pack is freed before the phone is torn down, also when a test stopped at a failed
  // assertion.
  void TearDown() override {
    FreePack();
    TestPhone::TearDown();
  }
  // Writes the language file named by the settings (0:\ZBin\Cadenzo\RU.txt).
  void WriteLangFile(const std::string& bytes) {
    // The file is written in binary mode and truncated, so the bytes reach the file unchanged,
    // with no translation of line ends.
    std::ofstream out(root_ / "0" / "ZBin" / "Cadenzo" / "RU.txt",
                      std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    for (int i = 0; i < LANG_COUNT; ++i) {
      const char* text = Entry(i);
      entries.push_back(text != nullptr ? text : "<null>");
    }
    return entries;
  }
  // Without a file, the pack reports that nothing was read and every entry equals its compiled-in
  // default.
  void ExpectDefaults() {
    EXPECT_FALSE(player::Program().lang.ReadFromFile());
    for (int i = 0; i < LANG_COUNT; ++i) EXPECT_STREQ(Entry(i), English(i)) << i;
  }

  fs::path root_;
};

TEST_F(LangPack, MissingFileGivesTheEnglishDefaults) {
  LoadPack();
  ExpectDefaults();
}

// An empty file still counts as read, unlike a missing one, yet it supplies no entry.
TEST_F(LangPack, EmptyFileGivesTheUpdateMessageEverywhere) {
  WriteLangFile("");
  LoadPack();
  EXPECT_TRUE(player::Program().lang.ReadFromFile());
  for (int i = 0; i < LANG_COUNT; ++i) EXPECT_STREQ(Entry(i), kMissing) << i;
}

// Files that must all give the entries "t0" .. "t38" (with the code rule for entry 38 not
// applying, since "t38" is three characters: it becomes "ru").
struct SplitCase {
  // bytes is the exact content of the file, and name gives the test its name.
  const char* name;
  std::string bytes;
};

class LangSplit : public LangPack, public ::testing::WithParamInterface<SplitCase> {};

// The last entry is checked separately because "t38", being three characters long, becomes the
// language code "ru".
TEST_P(LangSplit, GivesTheNonEmptyLinesInOrder) {
  WriteLangFile(GetParam().bytes);
  LoadPack();
  ASSERT_TRUE(player::Program().lang.ReadFromFile());
  for (int i = 0; i < LANG_COUNT - 1; ++i) {
    EXPECT_STREQ(Entry(i), ("t" + std::to_string(i)).c_str()) << i;
  }
  EXPECT_STREQ(player::LangText(TextId::LanguageCode), "ru");
}

// All of these files must give the same entries. Empty lines between texts are skipped, lines past
// the 39th are ignored, and a zero byte ends the text, so "late" is never read.
INSTANTIATE_TEST_SUITE_P(
    Files, LangSplit,
    ::testing::Values(SplitCase{"CrLf", Lines(39, "t", "\r\n")},
                      SplitCase{"NoFinalLineEnd", Lines(38, "t", "\r\n") + "t38"},
                      SplitCase{"LfOnly", Lines(39, "t", "\n")},
                      SplitCase{"CrOnly", Lines(39, "t", "\r")},
                      SplitCase{"BlankLinesBetween", "\r\n\r\n" + Lines(39, "t", "\r\n\n\r\r\n")},
                      SplitCase{"FortyAndMoreLines",
                                Lines(39, "t", "\r\n") + Lines(10, "x", "\r\n")},
                      SplitCase{"TextEndsAtZeroByte",
                                Lines(39, "t", "\r\n") + std::string(1, '\0') + "late\r\n"}),
    CaseName{});

// The empty second line takes no entry, and the last line counts even without a line end.
TEST_F(LangPack, FewerLinesLeaveTheRestAsUpdateMessages) {
  WriteLangFile("one\r\n\r\n two \r\nthree");
  LoadPack();
  EXPECT_STREQ(Entry(0), "one");
  EXPECT_STREQ(Entry(1), " two ");  // nothing is trimmed
  EXPECT_STREQ(Entry(2), "three");
  for (int i = 3; i < LANG_COUNT; ++i) EXPECT_STREQ(Entry(i), kMissing) << i;
  // Each missing entry is a copy of its own.
  EXPECT_NE(Entry(3), Entry(4));
}

TEST_F(LangPack, ZeroByteInTheFirstLineEndsTheText) {
  // The explicit length of 11 keeps the zero byte inside the string. Because the text ends at that
  // byte, "cd" and everything after it are never read.
  WriteLangFile(std::string("ab\0cd\r\nef\r\n", 11));
  LoadPack();
  EXPECT_STREQ(Entry(0), "ab");
  EXPECT_STREQ(Entry(1), kMissing);
}

// Thirty-eight text lines put the code on the last entry. Codes of one or two characters are kept,
// and longer ones become "ru". The pack is freed before each new load.
TEST_F(LangPack, LanguageCodeOfThreeOrMoreCharactersBecomesRu) {
  struct Case {
    const char* code;
    const char* expected;
  } cases[] = {{"eng", "ru"}, {"english", "ru"}, {"ua", "ua"}, {"d", "d"}};
  for (const Case& c : cases) {
    WriteLangFile(Lines(38, "t", "\r\n") + c.code + "\r\n");
    LoadPack();
    EXPECT_STREQ(player::LangText(TextId::LanguageCode), c.expected) << c.code;
    FreePack();
  }
}

// The 200-byte line keeps its first 128 bytes, and its remaining 72 bytes are dropped, so they do
// not take entry 1.
TEST_F(LangPack, LongLinesAreCutAt128Bytes) {
  std::string first(200, 'a');
  std::string exact(128, 'b');
  WriteLangFile(first + "\r\n" + exact + "\r\nshort\r\n");
  LoadPack();
  EXPECT_EQ(std::string(Entry(0)), std::string(128, 'a'));
  EXPECT_EQ(std::string(Entry(1)), exact);
  EXPECT_STREQ(Entry(2), "short");  // the cut line's rest takes no entry
}

TEST_F(LangPack, TenMegabyteSingleLine) {
  std::string huge(10 * 1024 * 1024, 'z');
  // Making the first byte differ shows that the cut keeps the start of the line.
  huge[0] = 'A';
  WriteLangFile(huge);
  LoadPack();
  EXPECT_EQ(std::string(Entry(0)), "A" + std::string(127, 'z'));
  EXPECT_STREQ(Entry(1), kMissing);
}

TEST_F(LangPack, LeadingSpaceOfThePngMessageIsKept) {
  // Thirty-seven lines come first, so the PNG message is entry 37 and "en" is the code in the last
  // entry.
  std::string text =
      Lines(37, "t", "\r\n") + " png-files are absent. It can reduce speed of work\r\nen\r\n";
  WriteLangFile(text);
  LoadPack();
  EXPECT_STREQ(player::LangText(TextId::PngFilesAbsent),
               " png-files are absent. It can reduce speed of work");
  EXPECT_STREQ(player::LangText(TextId::LanguageCode), "en");
}

// Reloading after the file has been removed gives the defaults again and reports that nothing was
// read.
TEST_F(LangPack, ReloadWithTheFileRemovedFallsBackToTheDefaults) {
  WriteLangFile(Lines(39, "t", "\r\n"));
  LoadPack();
  ASSERT_TRUE(player::Program().lang.ReadFromFile());
  ASSERT_STREQ(Entry(0), "t0");

  fs::remove(root_ / "0" / "ZBin" / "Cadenzo" / "RU.txt");
  FreePack();
  LoadPack();
  ExpectDefaults();
}

TEST_F(LangPack, FreeingTwiceAndBuildingWithoutFreeingAreSafe) {
  WriteLangFile(Lines(39, "t", "\r\n"));
  LoadPack();
  LoadPack();  // rebuilt without a free in between: nothing leaks (sanitizer run)
  EXPECT_STREQ(Entry(5), "t5");
  FreePack();
  FreePack();  // nothing is freed twice
  // Whoever reads the table before the next build finds texts, not freed memory.
  for (int i = 0; i < LANG_COUNT; ++i) ASSERT_NE(Entry(i), nullptr) << i;
}

TEST_F(LangPack, LanguageFileFromTheConfiguration) {
  // The configured path is changed to EN.txt while RU.txt also exists with other text. Reading
  // "Hello" therefore shows that the configured file is the one loaded.
  player::Program().config.Change([&](player::ConfigBlock& block) {
    std::strcpy(block.languageFile.value, "0:\\ZBin\\Cadenzo\\EN.txt");
  });
  std::ofstream(root_ / "0" / "ZBin" / "Cadenzo" / "EN.txt", std::ios::binary) << "Hello\r\n";
  WriteLangFile("Privet\r\n");
  LoadPack();
  EXPECT_STREQ(Entry(0), "Hello");
}

// The language files shipped with the player.
std::string ReadAsset(const char* name) {
  // A missing asset gives an empty string, which the callers' assertions reject.
  std::ifstream in(fs::path(CADENZO_ASSETS_DIR) / "lang" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shipped English pack reads as English to a user; the compiled-in texts stay as they are.
TEST_F(LangPack, ShippedEnglishFileReadsAsEnglish) {
  std::string text = ReadAsset("EN.txt");
  ASSERT_FALSE(text.empty());
  WriteLangFile(text);
  LoadPack();
  EXPECT_TRUE(player::Program().lang.ReadFromFile());
  using player::TextId;
  const std::pair<TextId, const char*> expected[] = {
      {TextId::SetNextTrack, "Play next"},
      {TextId::ShowTrackInfo, "Track info"},
      {TextId::FileManager, "Files"},
      {TextId::Instruments, "Tools"},
      {TextId::Settings, "Settings"},
      {TextId::About, "About"},
      {TextId::Exit, "Exit"},
      {TextId::Select, "Select"},
      {TextId::Back, "Back"},
      {TextId::EditPlaylist, "Edit playlist"},
      {TextId::Coordinates, "Skin layout"},
      {TextId::Colours, "Skin colours"},
      {TextId::Refresh, "Reload skin"},
      {TextId::TrackInfoTitle, "Track info"},
      {TextId::LanguageCode, "en"},
  };
  for (const auto& [id, english] : expected) EXPECT_STREQ(player::LangText(id), english);
  // No entry is a code name: no underscores, no words run together in capitals.
  for (int i = 0; i < LANG_COUNT; ++i) {
    std::string entry = Entry(i);
    EXPECT_EQ(entry.find('_'), std::string::npos) << entry;
    for (std::size_t n = 1; n < entry.size(); ++n) {
      bool runTogether = std::islower(static_cast<unsigned char>(entry[n - 1])) &&
                         std::isupper(static_cast<unsigned char>(entry[n]));
      EXPECT_FALSE(runTogether) << entry;
    }
  }
  // The compiled-in default remains the code name, which the loop above would reject if it were
  // shown.
  EXPECT_STREQ(player::DefaultText(TextId::SetNextTrack), "SetNextTrack");
}

TEST(LangAssets, FilesAreCrLfLinesOfEightBitText) {
  for (const char* name : {"EN.txt", "RU.txt"}) {
    SCOPED_TRACE(name);
    std::string text = ReadAsset(name);
    ASSERT_FALSE(text.empty());
    std::vector<std::string> lines;
    std::size_t at = 0;
    // The text is split at each CR LF, and a last line without CR LF fails the assertion below.
    while (at < text.size()) {
      std::size_t end = text.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    // Each shipped file must have one line for each of the 39 entries, none empty and none longer
    // than the 128-byte cut.
    ASSERT_EQ(lines.size(), 39u);
    for (const std::string& line : lines) {
      EXPECT_FALSE(line.empty());
      EXPECT_LE(line.size(), 128u);
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    }
    // Entry 37 begins with a space, which the loader keeps as shown in
    // LeadingSpaceOfThePngMessageIsKept.
    EXPECT_EQ(lines[37][0], ' ') << "the count of missing images stands before it";
  }
  std::string ru = ReadAsset("RU.txt");
  // The Russian file ends with its two-character code, which is kept because it has fewer than
  // three characters.
  EXPECT_EQ(ru.substr(ru.size() - 4), "ru\r\n");
  // Russian text in Windows-1251, not UTF-8: "Меню" is CC E5 ED FE.
  EXPECT_EQ(ru.substr(0, 4), "\xCC\xE5\xED\xFE");
  // The check for invalid UTF-8 confirms that the Russian file is stored in an eight-bit encoding.
  EXPECT_FALSE(fw::IsValidUtf8(ru));
}

}  // namespace

namespace {

// taken and offered are the two counts, what chooses between the lines and entries wording, and
// russian chooses the language.
struct CutCase {
  const char* name;
  player::CutCount what;
  int taken;
  int offered;
  bool russian;
  const char* text;
};

class CutTexts : public ::testing::TestWithParam<CutCase> {};

// Thousands are grouped with commas in English and with spaces in Russian. For example, 1234567
// becomes "1,234,567".
TEST_P(CutTexts, SayHowManyWereTakenOfHowManyWithTheThousandsGrouped) {
  const CutCase& c = GetParam();
  EXPECT_EQ(player::CutText(c.what, c.taken, c.offered, c.russian), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutTexts,
    ::testing::Values(CutCase{"LinesOfAnM3u", player::CutCount::Lines, 511, 5000, false,
                              "511 of 5,000 lines loaded"},
                      CutCase{"NothingOfAFewLines", player::CutCount::Lines, 0, 12, false,
                              "0 of 12 lines loaded"},
                      CutCase{"EntriesOfABigFolder", player::CutCount::Entries, 255, 20000, false,
                              "255 of 20,000 entries listed"},
                      CutCase{"AMillionAndMore", player::CutCount::Entries, 100000, 1234567, false,
                              "100,000 of 1,234,567 entries listed"},
                      CutCase{"RussianLines", player::CutCount::Lines, 511, 5000, true,
                              "Загружено строк: 511 из 5 000"},
                      CutCase{"RussianEntries", player::CutCount::Entries, 255, 20000, true,
                              "Показано файлов: 255 из 20 000"}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

}  // namespace
