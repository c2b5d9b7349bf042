// The configuration editor: a ".bcfg" file made here is opened, changed with the keypad, saved in
// place, and every process hears message 1009 with the file's path.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "player/program.h"
#include "tests/support/case_names.h"
#include "tests/support/scratch_disk.h"
#include "tests/ui/ui_fixture.h"

namespace {

using casenames::PrintTo;

// Builds a ".bcfg" image and remembers where each value lies.
struct Bcfg {
  std::string bytes;
  void I32(std::int32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<char>((std::uint32_t(v) >> (8 * i)) & 0xFF));
  }
  void Field(const std::string& text, std::size_t size) {
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    bytes += field;
  }
  std::size_t Header(std::int32_t type, const std::string& name, std::int32_t min,
                     std::int32_t max) {
    I32(type);
    Field(name, 32);
    I32(min);
    I32(max);
    return bytes.size();  // where the value starts
  }
  std::int32_t At(std::size_t offset) const { return At(bytes, offset); }
  static std::int32_t At(const std::string& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return static_cast<std::int32_t>(v);
  }
  void Set(std::size_t offset, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes[offset + i] = static_cast<char>((std::uint32_t(v) >> (8 * i)) & 0xFF);
  }
};

const char kPath[] = "0:\\ZBin\\etc\\Test.bcfg";

// Rows as shown: 0 the group "Main", 1 Mode, 2 Volume, 3 Icon, 4 Folder, 5 Speed.
struct Layout {
  Bcfg file;
  std::size_t mode = 0, volume = 0, point = 0, speed = 0;
};

Layout MakeFile() {
  Layout l;
  Bcfg& f = l.file;
  f.Header(9, "Main", 1, 0);
  l.mode = f.Header(5, "Mode", 0, 3);
  f.I32(0);
  for (const char* choice : {"All", "Repeat", "Random"}) f.Field(choice, 32);
  l.volume = f.Header(3, "Volume", 0, 15);
  f.I32(6);
  l.point = f.Header(7, "Icon", 0, 0);
  f.I32(5);
  f.I32(120);
  f.Header(2, "\xCF\xE0\xEF\xEA\xE0", 3, 127);  // "Папка" in Windows-1251
  f.Field("0:\\Sounds\\", 128);
  f.Header(9, "", 0, 0);
  l.speed = f.Header(3, "Speed", 0, 60);
  f.I32(20);
  return l;
}

class ConfigEditorTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    layout = MakeFile();
    WriteFile(kPath, layout.file.bytes);
    StartListener();
  }
  void Open() {
    ASSERT_EQ(fw::internal::OpenConfigEditor(kPath), 1);
    RunUntilIdle();
    ASSERT_EQ(TopKind(), "menu");
  }
  void Keys(const std::vector<int>& keys) {
    for (int key : keys) Press(key);
  }
  std::vector<std::string> ReconfiguredPaths() {
    std::vector<std::string> paths;
    for (const fw::Message& m : Messages()) {
      if (m.msg == fw::MSG_RECONFIGURE) paths.push_back(reinterpret_cast<const char*>(m.data));
    }
    return paths;
  }
  Layout layout;
};

TEST_F(ConfigEditorTest, ChangesAChoiceAndAnIntegerAndSavesInPlace) {
  PlainScreen* below = OpenPlainScreen(0, 0, 200);
  Open();
  Keys({fw::DOWN_BUTTON, fw::RIGHT_BUTTON,                    // Mode: All -> Repeat
        fw::DOWN_BUTTON, fw::RIGHT_BUTTON, fw::RIGHT_BUTTON,  // Volume: 6 -> 8
        fw::LEFT_SOFT});
  Bcfg expected = layout.file;
  expected.Set(layout.mode, 1);
  expected.Set(layout.volume, 8);
  EXPECT_EQ(ReadFile(kPath), expected.bytes);
  EXPECT_EQ(ReconfiguredPaths(), std::vector<std::string>{kPath});
  EXPECT_TRUE(fw::IsGuiOnTop(below->gui.id)) << "saving closes the editor";
}

TEST_F(ConfigEditorTest, ClicksSelectRowsDoubleClicksStepAndTheSaveLabelSaves) {
  Open();
  // Rows from the top of the body: the group (one line), then two lines per item.
  const int line = std::max(fw::FontHeight(7), 8) + 2;
  const int modeTop = fw::HeaderHeight() + line + 2;
  const int volumeTop = modeTop + 2 * line + 2;
  SendPointer(fw::PointerAction::Press, 30, volumeTop + 3);
  Press(fw::RIGHT_BUTTON);  // the volume row is selected: 6 -> 7
  SendPointer(fw::PointerAction::DoubleClick, 30, modeTop + 3);  // enter on Mode: All -> Repeat
  SendPointer(fw::PointerAction::Press, 5, SoftBarY());          // "Save"
  Bcfg expected = layout.file;
  expected.Set(layout.mode, 1);
  expected.Set(layout.volume, 7);
  EXPECT_EQ(ReadFile(kPath), expected.bytes);
  EXPECT_EQ(ReconfiguredPaths(), std::vector<std::string>{kPath});
}

TEST_F(ConfigEditorTest, AReadOnlyFolderKeepsTheFileAndTheEditorSaysSo) {
  ScratchDisk disk(HostPath("0:\\ZBin\\etc"), 64 * 1024);
  WriteFile(kPath, layout.file.bytes);  // on the disk of its own
  if (!disk.MakeReadOnly()) GTEST_SKIP() << "no read-only folder here (root without mount)";
  Open();
  Keys({fw::DOWN_BUTTON, fw::RIGHT_BUTTON, fw::LEFT_SOFT});
  EXPECT_EQ(ReadFile(kPath), layout.file.bytes);
  const std::vector<std::string> popups = Popups();
  EXPECT_EQ(std::count(popups.begin(), popups.end(), "Can't save Test.bcfg!"), 1);
  EXPECT_TRUE(ReconfiguredPaths().empty());
  EXPECT_EQ(TopKind(), "menu") << "the editor stays open";
  Press(fw::RIGHT_SOFT);
}

struct IntegerCase {
  const char* name;
  std::vector<int> keys;  // on the Volume row (0..15, starting at 6)
  std::int32_t expected;
};

class ConfigIntegerTest : public ConfigEditorTest,
                          public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(ConfigIntegerTest, IntegersStayWithinTheirBounds) {
  Open();
  Keys({fw::DOWN_BUTTON, fw::DOWN_BUTTON});
  Keys(GetParam().keys);
  Press(fw::GREEN_BUTTON);
  EXPECT_EQ(Bcfg::At(ReadFile(kPath), layout.volume), GetParam().expected);
}

constexpr int K(int digit) {
  return fw::KEY_0 + digit;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigIntegerTest,
    ::testing::Values(
        IntegerCase{"LeftStopsAtTheLowestValue", std::vector<int>(8, fw::LEFT_BUTTON), 0},
        IntegerCase{"RightStopsAtTheHighestValue", std::vector<int>(12, fw::RIGHT_BUTTON), 15},
        IntegerCase{"DigitsTypeTheValue", {K(1), K(2)}, 12},
        IntegerCase{"TypedValueStopsAtTheHighest", {K(9), K(9)}, 15},
        IntegerCase{"LeftStepsDownFromATypedValue", {K(1), fw::LEFT_BUTTON}, 0},
        IntegerCase{"MovingAwayAndBackKeepsTheTypedValue",
                    {K(1), K(3), fw::UP_BUTTON, fw::DOWN_BUTTON},
                    13}),
    CaseName{});

TEST_F(ConfigEditorTest, ChoicesCycleBothWaysAndPointsEditXThenY) {
  Open();
  Keys({fw::DOWN_BUTTON, fw::LEFT_BUTTON});  // Mode wraps from the first to the last choice
  Keys({fw::DOWN_BUTTON, fw::DOWN_BUTTON, fw::RIGHT_BUTTON, fw::ENTER_BUTTON, K(4), K(0)});
  Press(fw::LEFT_SOFT);
  const std::string saved = ReadFile(kPath);
  EXPECT_EQ(Bcfg::At(saved, layout.mode), 2);
  EXPECT_EQ(Bcfg::At(saved, layout.point), 6);
  EXPECT_EQ(Bcfg::At(saved, layout.point + 4), 40);

  Open();
  Keys({fw::DOWN_BUTTON, fw::ENTER_BUTTON, fw::ENTER_BUTTON});  // Random -> All -> Repeat
  Press(fw::LEFT_SOFT);
  EXPECT_EQ(Bcfg::At(ReadFile(kPath), layout.mode), 1);
}

TEST_F(ConfigEditorTest, TheRightSoftKeyLeavesWithoutSaving) {
  PlainScreen* below = OpenPlainScreen(0, 0, 200);
  Open();
  Keys({fw::DOWN_BUTTON, fw::RIGHT_BUTTON, fw::RIGHT_SOFT});
  EXPECT_TRUE(fw::IsGuiOnTop(below->gui.id));
  EXPECT_EQ(ReadFile(kPath), layout.file.bytes);
  EXPECT_TRUE(ReconfiguredPaths().empty());
}

TEST_F(ConfigEditorTest, BytesAfterAnUnknownItemAreWrittenBackUnchanged) {
  Bcfg& f = layout.file;
  f.Header(42, "Unknown", 0, 0);
  f.bytes += std::string("\x01\x02\x03\x00\xFF\xFE", 6);
  WriteFile(kPath, f.bytes);
  Open();
  Keys({fw::UP_BUTTON, fw::RIGHT_BUTTON});  // wraps to the last row, Speed: 20 -> 21
  Press(fw::GREEN_BUTTON);
  Bcfg expected = f;
  expected.Set(layout.speed, 21);
  EXPECT_EQ(ReadFile(kPath), expected.bytes);
}

TEST_F(ConfigEditorTest, ExecutingABcfgFileOpensTheEditor) {
  fw::WideString* path = fw::WideAlloc(64);
  fw::TextToWide(path, kPath, 64);
  EXPECT_EQ(fw::ExecuteFile(path, 0, nullptr), 1);
  fw::WideFree(path);
  RunUntilIdle();
  EXPECT_EQ(TopKind(), "menu");
  Keys({fw::DOWN_BUTTON, fw::DOWN_BUTTON, fw::LEFT_BUTTON, fw::LEFT_SOFT});
  EXPECT_EQ(Bcfg::At(ReadFile(kPath), layout.volume), 5);
  EXPECT_EQ(ReconfiguredPaths(), std::vector<std::string>{kPath});
}

TEST_F(ConfigEditorTest, ThePlayersOwnSettingsFileRoundTrips) {
  FillDriveZero();
  StartPlayer();
  const std::string path = player::Program().config.FilePath();
  ASSERT_FALSE(path.empty());
  const std::string before = ReadFile(path);
  ASSERT_EQ(fw::internal::OpenConfigEditor(path.c_str()), 1);
  RunUntilIdle();
  const std::size_t popups = Popups().size();
  const std::int32_t speed = player::Program().config.PlaylistOpenSpeed();
  Keys({fw::UP_BUTTON, fw::RIGHT_BUTTON, fw::GREEN_BUTTON});  // the last item: a speed, + 1
  const std::string after = ReadFile(path);
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(player::Program().config.PlaylistOpenSpeed(), speed + 1)
      << "the player reloads the saved file";
  EXPECT_EQ(Popups().size(), popups + 1) << "the player tells that its settings were updated";
  EXPECT_EQ(TopKind(), "player");
  // Only the bytes of that one value changed.
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] != after[i]) changed.push_back(i);
  }
  ASSERT_FALSE(changed.empty());
  EXPECT_LT(changed.back() - changed.front(), 4u);
}

TEST_F(ConfigEditorTest, FilesItCannotReadOpenNothing) {
  WriteFile("0:\\ZBin\\etc\\Short.bcfg", "tiny");
  EXPECT_EQ(fw::internal::OpenConfigEditor("0:\\ZBin\\etc\\Short.bcfg"), 0);
  EXPECT_EQ(fw::internal::OpenConfigEditor("0:\\ZBin\\etc\\Missing.bcfg"), 0);
  EXPECT_EQ(fw::internal::OpenConfigEditor(nullptr), 0);
  RunUntilIdle();
  EXPECT_EQ(TopKind(), "other");
}

// A text that names a file steps through the files of its folder with the same extension, so a
// language pack can be picked with the keypad; a folder text stays as it is.
struct FileTextCase {
  const char* name;
  std::vector<int> keys;  // on the first row, the language file "0:\Lang\RU.txt"
  std::string expected;
};

class ConfigFileTextTest : public ConfigEditorTest,
                           public ::testing::WithParamInterface<FileTextCase> {
 protected:
  void SetUp() override {
    ConfigEditorTest::SetUp();
    Bcfg f;
    language = f.Header(2, "Language", 3, 127);
    f.Field("0:\\Lang\\RU.txt", 128);
    folder = f.Header(2, "Folder", 3, 127);
    f.Field("0:\\Lang\\", 128);
    file = f.bytes;
    WriteFile(kPath, file);
    for (const char* name :
         {"RU.txt", "EN.txt", "de.TXT", "readme.md", "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0.txt"}) {
      WriteFile(std::string("0:\\Lang\\") + name, "x");
    }
    WriteFile("0:\\Lang\\old.txt\\inner.txt", "x");  // a folder with the ending is no choice
  }
  std::string Field(const std::string& bytes, std::size_t at) {
    return std::string(bytes.c_str() + at);  // up to the terminating zero of the field
  }
  std::size_t language = 0, folder = 0;
  std::string file;
};

TEST_P(ConfigFileTextTest, AFileTextStepsThroughItsFolder) {
  Open();
  Keys(GetParam().keys);
  Keys({fw::DOWN_BUTTON, fw::RIGHT_BUTTON, fw::GREEN_BUTTON});
  const std::string saved = ReadFile(kPath);
  ASSERT_EQ(saved.size(), file.size());
  const std::string chosen = Field(saved, language);
  EXPECT_EQ(chosen, GetParam().expected);
  EXPECT_GT(fw::FileStat(chosen.c_str()), 0) << "the stored path opens the file";
  EXPECT_EQ(Field(saved, folder), "0:\\Lang\\");
  // The rest of the field stays zero, so no tail of the longer old name is left behind.
  EXPECT_EQ(saved.substr(language + chosen.size(), 128 - chosen.size()),
            std::string(128 - chosen.size(), '\0'));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ConfigFileTextTest,
    ::testing::Values(
        FileTextCase{"LeftStepsBack", {fw::LEFT_BUTTON}, "0:\\Lang\\EN.txt"},
        FileTextCase{
            "LeftTwiceStepsBackTwice", {fw::LEFT_BUTTON, fw::LEFT_BUTTON}, "0:\\Lang\\de.TXT"},
        // "Ёлка.txt", kept in Windows-1251 like every phone text, sorts last
        FileTextCase{"RightStepsToTheLast", {fw::RIGHT_BUTTON}, "0:\\Lang\\\xA8\xEB\xEA\xE0.txt"},
        FileTextCase{"RightPastTheLastWrapsToTheFirst",
                     {fw::RIGHT_BUTTON, fw::RIGHT_BUTTON},
                     "0:\\Lang\\de.TXT"},
        FileTextCase{"NoStepKeepsTheFile", {}, "0:\\Lang\\RU.txt"}),
    CaseName{});

// The player's Russian labels and choices as an English user sees them: while the interface
// speaks English the editor draws exactly what it draws for a file that stores the English texts,
// and the file keeps its bytes.
Bcfg SettingsFile(const std::string& group, const std::string& label,
                  const std::vector<std::string>& choices, const std::string& number) {
  Bcfg f;
  f.Header(9, group, 1, 0);
  f.Header(5, label, 0, static_cast<std::int32_t>(choices.size()));
  f.I32(1);
  for (const std::string& choice : choices) f.Field(choice, 32);
  f.Header(3, number, 0, 20);
  f.I32(7);
  f.Header(9, "", 0, 0);
  return f;
}

class ConfigEditorLanguage : public UiTest {
 protected:
  // The editor's picture of a file, with the interface speaking `language` ("" for none set).
  std::vector<std::uint8_t> Picture(const Bcfg& file, const char* language) {
    WriteFile(kPath, file.bytes);
    fw::SetInterfaceLanguage(language);
    EXPECT_EQ(fw::internal::OpenConfigEditor(kPath), 1);
    RunUntilIdle();
    std::vector<std::uint8_t> picture = Shot();
    Press(fw::RIGHT_SOFT);  // leave without saving
    return picture;
  }
};

TEST_F(ConfigEditorLanguage, RussianTextsShowInEnglishUnlessTheInterfaceIsRussian) {
  // "Настройки", "Режим воспр." with "Воспр. все" / "Повторить все", "Размер шрифта", stored
  // in Windows-1251 as the player writes them.
  const Bcfg russian =
      SettingsFile(fw::Utf8ToCp1251("Настройки"), fw::Utf8ToCp1251("Режим воспр."),
                   {fw::Utf8ToCp1251("Воспр. все"), fw::Utf8ToCp1251("Повторить все")},
                   fw::Utf8ToCp1251("Размер шрифта"));
  const Bcfg english =
      SettingsFile("Settings", "Play mode", {"Play all", "Repeat all"}, "Font size");

  const std::vector<std::uint8_t> englishAsStored = Picture(english, "");
  const std::vector<std::uint8_t> russianAsStored = Picture(russian, "");
  ASSERT_NE(englishAsStored, russianAsStored);
  EXPECT_EQ(Picture(russian, "en"), englishAsStored);
  EXPECT_EQ(Picture(russian, "ru"), russianAsStored);
  EXPECT_EQ(ReadFile(kPath), russian.bytes);
}

}  // namespace
