// The configuration block as a file: its exact bytes, where it is loaded from, and what is
// written back when the file is missing or has the wrong size.
#include "player/core/config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "tests/support/scratch_disk.h"
#include "tests/support/test_phone.h"

namespace {

namespace fs = std::filesystem;
using player::config;
using player::ConfigBlock;
using player::kConfigDefaults;

constexpr const char* kDrive4Path = "4:\\ZBin\\etc\\Cadenzo.bcfg";
constexpr const char* kDrive0Path = "0:\\ZBin\\etc\\Cadenzo.bcfg";

std::vector<std::uint8_t> ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteHostFile(const fs::path& path, const void* data, std::size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<std::uint8_t> BlockBytes(const ConfigBlock& block) {
  auto* p = reinterpret_cast<const std::uint8_t*>(&block);
  return {p, p + sizeof(block)};
}

std::int32_t Int32At(const std::vector<std::uint8_t>& image, std::size_t offset) {
  return static_cast<std::int32_t>(image[offset] | image[offset + 1] << 8 |
                                   image[offset + 2] << 16 |
                                   static_cast<std::uint32_t>(image[offset + 3]) << 24);
}

// The test phone's temporary root with no drive mapped: each test maps the drives it needs.
class ConfigFile : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    fw::host::UnmapDrives();
    root_ = Root();
    player::ResetConfig();
  }
  void TearDown() override {
    player::ResetConfig();
    TestPhone::TearDown();
  }
  // Maps drive N to root/N with its ZBin\etc folder, where the file lives.
  void WritableDrive(int n) {
    fs::create_directories(Etc(n));
    fw::host::MapDrive(n, (root_ / std::to_string(n)).string());
  }
  fs::path Etc(int n) const { return root_ / std::to_string(n) / "ZBin" / "etc"; }
  fs::path File(int n) const { return Etc(n) / "Cadenzo.bcfg"; }

  fs::path root_;
};

// Every item of the block in order: its type and, for a choice, the number of its texts. The
// offsets follow from the sizes alone, so the layout is checked against the file format rather
// than against the struct.
struct ItemLayout {
  std::int32_t type;
  int choices;
  std::int32_t min;
  std::int32_t max;
};
constexpr ItemLayout kItems[] = {
    {2, 0, 3, 127}, {2, 0, 3, 127}, {2, 0, 3, 127}, {7, 0, 0, 0},   {3, 0, 0, 2000}, {9, 0, 1, 0},
    {5, 3, 0, 3},   {5, 2, 0, 2},   {5, 2, 0, 2},   {5, 2, 0, 2},   {5, 2, 0, 2},    {5, 2, 0, 2},
    {5, 4, 0, 4},   {5, 2, 0, 2},   {3, 0, 0, 15},  {3, 0, 0, 20},  {5, 3, 0, 3},    {9, 0, 0, 0},
    {9, 0, 1, 0},   {2, 0, 3, 127}, {2, 0, 3, 127}, {2, 0, 3, 127}, {2, 0, 3, 127},  {2, 0, 3, 127},
    {9, 0, 0, 0},   {9, 0, 1, 0},   {5, 2, 0, 2},   {2, 0, 3, 127}, {9, 0, 0, 0},    {9, 0, 1, 0},
    {3, 0, 0, 30},  {3, 0, 0, 30},  {3, 0, 0, 60},  {3, 0, 0, 60},  {3, 0, 0, 40},   {3, 0, 0, 40},
    {9, 0, 0, 0},
};

std::size_t ValueSize(const ItemLayout& item) {
  switch (item.type) {
    case 2:
      return 128;
    case 3:
      return 4;
    case 5:
      return 4 + 32 * static_cast<std::size_t>(item.choices);
    case 7:
      return 8;
    default:
      return 0;
  }
}

std::vector<std::size_t> HeaderOffsets() {
  std::vector<std::size_t> offsets;
  std::size_t at = 0;
  for (const ItemLayout& item : kItems) {
    offsets.push_back(at);
    at += 44 + ValueSize(item);
  }
  offsets.push_back(at);  // the end
  return offsets;
}

TEST(ConfigImage, EveryHeaderStandsAtItsOffsetWithTypeAndBounds) {
  std::vector<std::uint8_t> image = BlockBytes(kConfigDefaults);
  std::vector<std::size_t> offsets = HeaderOffsets();
  ASSERT_EQ(offsets.back(), 3632u);
  ASSERT_EQ(image.size(), 3632u);
  for (std::size_t i = 0; i < std::size(kItems); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    std::size_t at = offsets[i];
    EXPECT_EQ(Int32At(image, at), kItems[i].type);
    EXPECT_EQ(Int32At(image, at + 36), kItems[i].min);
    EXPECT_EQ(Int32At(image, at + 40), kItems[i].max);
    // The name is zero-terminated with zeros to its end.
    const std::uint8_t* name = &image[at + 4];
    std::size_t length = strnlen(reinterpret_cast<const char*>(name), 32);
    ASSERT_LT(length, 32u);
    for (std::size_t k = length; k < 32; ++k) EXPECT_EQ(name[k], 0) << "name byte " << k;
  }
}

TEST(ConfigImage, SettingsReadTheirValuesInPlace) {
  std::vector<std::size_t> o = HeaderOffsets();
  auto at = [&](std::size_t item) { return o[item] + 44; };  // the value follows the header
  auto offsetOf = [](const void* p) {
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(p) -
                                    reinterpret_cast<const std::uint8_t*>(&config));
  };
  struct Case {
    const void* setting;
    std::size_t item;
  } cases[] = {
      {player::DEFAULT_PLAYLIST, 0},   {player::DEFAULT_PLAYLIST1, 1},
      {player::DEFAULT_PLAYLIST2, 2},  {&player::IDLE_X, 3},
      {&player::AUTO_EXIT_MIN, 4},     {&player::SHOW_NAMES, 6},
      {&player::SHOW_EFFECTS, 7},      {&player::SHOW_ANIMATION, 8},
      {&player::SHOW_FORMAT_LINE, 9},  {&player::SHOW_POPUP, 10},
      {&player::SHOW_ALL_ROWS, 11},    {&player::DEFAULT_PLAY_MODE, 12},
      {&player::PLAYLIST_ENDING, 13},  {&player::DEFAULT_VOLUME, 14},
      {&player::FONT_SIZE, 15},        {&player::SEND_FILE_NAME, 16},
      {player::PIC_DIR, 19},           {player::PLAYLISTS, 20},
      {player::MUSIC_DIR, 21},         {player::SKIN_EDITOR, 22},
      {player::LANGFILE, 23},          {&player::LOAD_KEYS, 26},
      {player::KEYCFG_PATH, 27},       {&player::SCROLL_MULT, 30},
      {&player::STEP_SCROLL_MULT, 31}, {&player::SPEED_REW, 32},
      {&player::STEP_REW, 33},         {&player::SPEED_MOVE, 34},
      {&player::SPEED_OPEN_MOVE, 35},
  };
  for (const Case& c : cases) EXPECT_EQ(offsetOf(c.setting), at(c.item)) << "item " << c.item;
  EXPECT_EQ(offsetOf(&player::IDLE_Y), at(3) + 4);
}

TEST(ConfigImage, DefaultValues) {
  ConfigBlock saved = config;
  player::ResetConfig();
  EXPECT_STREQ(player::DEFAULT_PLAYLIST, "0:\\Sounds\\Playlist.m3u");
  EXPECT_STREQ(player::DEFAULT_PLAYLIST1, "0:\\Sounds\\Playlist2.m3u");
  EXPECT_STREQ(player::DEFAULT_PLAYLIST2, "0:\\Sounds\\Playlist3.m3u");
  EXPECT_EQ(player::IDLE_X, 5);
  EXPECT_EQ(player::IDLE_Y, 120);
  EXPECT_EQ(player::AUTO_EXIT_MIN, 0);
  EXPECT_EQ(player::SHOW_NAMES, 2);
  EXPECT_EQ(player::SHOW_EFFECTS, 1);
  EXPECT_EQ(player::SHOW_ANIMATION, 1);
  EXPECT_EQ(player::SHOW_FORMAT_LINE, 1);
  EXPECT_EQ(player::SHOW_POPUP, 1);
  EXPECT_EQ(player::SHOW_ALL_ROWS, 1);
  EXPECT_EQ(player::DEFAULT_PLAY_MODE, 0);
  EXPECT_EQ(player::PLAYLIST_ENDING, 0);
  EXPECT_EQ(player::DEFAULT_VOLUME, 6);
  EXPECT_EQ(player::FONT_SIZE, 7);
  EXPECT_EQ(player::SEND_FILE_NAME, 0);
  EXPECT_STREQ(player::PIC_DIR, "0:\\ZBin\\Cadenzo\\img\\");
  EXPECT_STREQ(player::PLAYLISTS, "0:\\ZBin\\Cadenzo\\Playlists\\");
  EXPECT_STREQ(player::MUSIC_DIR, "0:\\Sounds\\");
  EXPECT_STREQ(player::SKIN_EDITOR, "0:\\ZBin\\Cadenzo\\Cadenzo cfg editor.elf");
  EXPECT_STREQ(player::LANGFILE, "0:\\ZBin\\Cadenzo\\RU.txt");
  EXPECT_EQ(player::LOAD_KEYS, 1);
  EXPECT_STREQ(player::KEYCFG_PATH, "0:\\ZBin\\Cadenzo\\czkeys.cfg");
  EXPECT_EQ(player::SCROLL_MULT, 10);
  EXPECT_EQ(player::STEP_SCROLL_MULT, 1);
  EXPECT_EQ(player::SPEED_REW, 20);
  EXPECT_EQ(player::STEP_REW, 1);
  EXPECT_EQ(player::SPEED_MOVE, 10);
  EXPECT_EQ(player::SPEED_OPEN_MOVE, 10);
  config = saved;
}

// Displayed names and choice texts are Windows-1251 bytes.
TEST(ConfigImage, RussianNamesAndChoicesAreWindows1251Bytes) {
  std::vector<std::uint8_t> image = BlockBytes(kConfigDefaults);
  std::vector<std::size_t> o = HeaderOffsets();
  struct Case {
    std::size_t offset;
    std::vector<std::uint8_t> bytes;  // without the terminating zero
  } cases[] = {
      // "Станд. плейлист"
      {o[0] + 4,
       {0xD1, 0xF2, 0xE0, 0xED, 0xE4, 0x2E, 0x20, 0xEF, 0xEB, 0xE5, 0xE9, 0xEB, 0xE8, 0xF1, 0xF2}},
      // "Настройки" (a group title)
      {o[5] + 4, {0xCD, 0xE0, 0xF1, 0xF2, 0xF0, 0xEE, 0xE9, 0xEA, 0xE8}},
      // "Режим воспр."
      {o[12] + 4, {0xD0, 0xE5, 0xE6, 0xE8, 0xEC, 0x20, 0xE2, 0xEE, 0xF1, 0xEF, 0xF0, 0x2E}},
      // play mode choice 3: "Повторять один"
      {o[12] + 48 + 3 * 32,
       {0xCF, 0xEE, 0xE2, 0xF2, 0xEE, 0xF0, 0xFF, 0xF2, 0xFC, 0x20, 0xEE, 0xE4, 0xE8, 0xED}},
      // "Показывать 1 трек": choices "Да", "Нет" in that order
      {o[11] + 48, {0xC4, 0xE0}},
      {o[11] + 48 + 32, {0xCD, 0xE5, 0xF2}},
      // show-names choice 0, plain ASCII
      {o[6] + 48,
       {'T', 'a', 'g', 's', '(', 'd', 'o', 'n', '\'', 't', ' ', 'w', 'o', 'r', 'k', ')'}},
      // "Скорость перелистывания пл", the longest name
      {o[34] + 4, {0xD1, 0xEA, 0xEE, 0xF0, 0xEE, 0xF1, 0xF2, 0xFC, 0x20, 0xEF, 0xE5, 0xF0, 0xE5,
                   0xEB, 0xE8, 0xF1, 0xF2, 0xFB, 0xE2, 0xE0, 0xED, 0xE8, 0xFF, 0x20, 0xEF, 0xEB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset));
    std::vector<std::uint8_t> actual(image.begin() + static_cast<std::ptrdiff_t>(c.offset),
                                     image.begin() + static_cast<std::ptrdiff_t>(c.offset) +
                                         static_cast<std::ptrdiff_t>(c.bytes.size()) + 1);
    std::vector<std::uint8_t> expected = c.bytes;
    expected.push_back(0);
    EXPECT_EQ(actual, expected);
  }
  // Group closers have an empty name.
  for (std::size_t item : {17u, 24u, 28u, 36u}) EXPECT_EQ(image[o[item] + 4], 0) << item;
}

TEST_F(ConfigFile, NoFileAnywhereCreatesItOnDrive4) {
  WritableDrive(4);
  WritableDrive(0);
  player::InitConfig();
  EXPECT_EQ(ReadHostFile(File(4)), BlockBytes(kConfigDefaults));
  EXPECT_STREQ(player::loaded_config_path, kDrive4Path);
  EXPECT_FALSE(fs::exists(File(0)));
}

TEST_F(ConfigFile, Drive0FileIsLoadedWhenDrive4IsAbsent) {
  WritableDrive(0);
  ConfigBlock file = kConfigDefaults;
  file.playMode.value = 3;  // DEFAULT_PLAY_MODE
  std::strcpy(file.graphicsFolder.value, "0:\\Skins\\Blue\\");
  WriteHostFile(File(0), &file, sizeof file);

  player::InitConfig();
  EXPECT_EQ(player::DEFAULT_PLAY_MODE, 3);
  EXPECT_STREQ(player::PIC_DIR, "0:\\Skins\\Blue\\");
  EXPECT_STREQ(player::loaded_config_path, kDrive0Path);
  EXPECT_EQ(ReadHostFile(File(0)), BlockBytes(file));  // read, not rewritten
}

TEST_F(ConfigFile, WritableDrive4WinsOverAFileOnDrive0) {
  WritableDrive(4);
  WritableDrive(0);
  ConfigBlock file = kConfigDefaults;
  file.playMode.value = 2;
  WriteHostFile(File(0), &file, sizeof file);

  player::InitConfig();
  EXPECT_EQ(player::DEFAULT_PLAY_MODE, 0);
  EXPECT_EQ(ReadHostFile(File(4)), BlockBytes(kConfigDefaults));
  EXPECT_STREQ(player::loaded_config_path, kDrive4Path);
  EXPECT_EQ(ReadHostFile(File(0)), BlockBytes(file));
}

TEST_F(ConfigFile, NeitherDriveUsableKeepsTheBlockAndNoFileName) {
  fs::create_directories(root_ / "0");  // drive 0 without its ZBin\etc folder
  fw::host::MapDrive(0, (root_ / "0").string());
  player::InitConfig();
  EXPECT_EQ(BlockBytes(config), BlockBytes(kConfigDefaults));
  EXPECT_STREQ(player::loaded_config_path, "");
  EXPECT_FALSE(player::LoadConfigData(kDrive0Path));
}

TEST_F(ConfigFile, ADamagedFileOnAFullDiskStaysAsItWasAndTheUserIsTold) {
  WritableDrive(0);
  ScratchDisk disk(Etc(0).string(), 64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "the block is smaller than a file-size limit refuses";
  const std::string damaged = "a settings file cut short";
  WriteHostFile(File(0), damaged.data(), damaged.size());
  disk.Fill();
  player::InitConfig();
  EXPECT_EQ(ReadHostFile(File(0)), std::vector<std::uint8_t>(damaged.begin(), damaged.end()));
  const std::vector<std::string> popups = fw::host::PopupHistory();
  EXPECT_EQ(std::count(popups.begin(), popups.end(), "Can't save Cadenzo.bcfg!"), 1);
  EXPECT_STREQ(player::loaded_config_path, "");
}

// A file of another size is replaced by the block as it stands in memory.
class ConfigWrongSize : public ConfigFile, public ::testing::WithParamInterface<int> {};

TEST_P(ConfigWrongSize, IsRewrittenWithTheCurrentBlock) {
  WritableDrive(4);
  config.defaultVolume.value = 11;  // the block in memory differs from the defaults
  ConfigBlock other = kConfigDefaults;
  other.defaultVolume.value = 3;
  std::vector<std::uint8_t> bytes = BlockBytes(other);
  bytes.resize(static_cast<std::size_t>(GetParam()), 0x5A);
  WriteHostFile(File(4), bytes.data(), bytes.size());

  EXPECT_TRUE(player::LoadConfigData(kDrive4Path));
  EXPECT_EQ(player::DEFAULT_VOLUME, 11);
  EXPECT_EQ(ReadHostFile(File(4)), BlockBytes(config));
  EXPECT_STREQ(player::loaded_config_path, kDrive4Path);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConfigWrongSize, ::testing::Values(0, 1, 3631, 3633, 8000));

TEST_F(ConfigFile, ValuesOutsideTheirBoundsAreKept) {
  WritableDrive(4);
  ConfigBlock file = kConfigDefaults;
  file.playMode.value = 7;             // DEFAULT_PLAY_MODE, bounds 0..4
  file.defaultVolume.value = 99;       // DEFAULT_VOLUME, bounds 0..15
  file.autoExitMinutes.value = -5;     // AUTO_EXIT_MIN
  file.idleIconPosition.h.max = 1234;  // headers are taken over too
  WriteHostFile(File(4), &file, sizeof file);

  player::InitConfig();
  EXPECT_EQ(player::DEFAULT_PLAY_MODE, 7);
  EXPECT_EQ(player::DEFAULT_VOLUME, 99);
  EXPECT_EQ(player::AUTO_EXIT_MIN, -5);
  EXPECT_EQ(BlockBytes(config), BlockBytes(file));
}

TEST_F(ConfigFile, TextWithoutTerminatorIsEndedInsideItsField) {
  WritableDrive(4);
  ConfigBlock file = kConfigDefaults;
  std::memset(file.graphicsFolder.value, 'A', sizeof file.graphicsFolder.value);  // PIC_DIR
  std::memset(file.languageFile.value, 'B',
              sizeof file.languageFile.value);  // LANGFILE, last text item
  WriteHostFile(File(4), &file, sizeof file);

  player::InitConfig();
  EXPECT_EQ(std::strlen(player::PIC_DIR), 127u);
  EXPECT_EQ(std::strlen(player::LANGFILE), 127u);
  // The item after it is untouched.
  EXPECT_EQ(config.pathsGroupEnd.h.type, player::CFG_GROUP);
}

TEST_F(ConfigFile, ReloadAfterTheFileVanishedWritesTheLastLoadedValues) {
  WritableDrive(4);
  ConfigBlock file = kConfigDefaults;
  file.playMode.value = 2;
  WriteHostFile(File(4), &file, sizeof file);
  player::InitConfig();
  ASSERT_EQ(player::DEFAULT_PLAY_MODE, 2);

  fs::remove(File(4));
  player::InitConfig();
  EXPECT_EQ(player::DEFAULT_PLAY_MODE, 2);
  EXPECT_EQ(ReadHostFile(File(4)), BlockBytes(file));
}

TEST_F(ConfigFile, FileNameIsKeptInItsOwnBuffer) {
  WritableDrive(4);
  char path[64];
  std::strcpy(path, kDrive4Path);
  ASSERT_TRUE(player::LoadConfigData(path));
  std::strcpy(path, "garbage");
  EXPECT_STREQ(player::loaded_config_path, kDrive4Path);
}

}  // namespace
