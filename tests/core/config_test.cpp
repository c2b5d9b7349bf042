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
#include "player/program.h"
#include "tests/support/scratch_disk.h"
#include "tests/support/test_phone.h"

namespace {

namespace fs = std::filesystem;
using player::ConfigBlock;
using player::kConfigDefaults;

// Every ConfigFile test reads and writes the single configuration held by Program(), which is why
// the fixture resets it and DefaultValues restores a saved block.
player::Configuration& Settings() {
  return player::Program().config;
}

// The tests below show drive 4 chosen over a file on drive 0 whenever drive 4 is writable, and
// drive 0 read when drive 4 is not mapped.
constexpr const char* kDrive4Path = "4:\\ZBin\\etc\\Cadenzo.bcfg";
constexpr const char* kDrive0Path = "0:\\ZBin\\etc\\Cadenzo.bcfg";

// Reads the whole file as bytes. A file that cannot be opened yields an empty vector, which never
// equals a 3632-byte block.
std::vector<std::uint8_t> ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates any missing folders first, so a file can be placed without WritableDrive. trunc makes a
// shorter write replace all the old bytes.
void WriteHostFile(const fs::path& path, const void* data, std::size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Returns all sizeof(block) bytes of the object as they lie in memory; the file is compared
// against these byte for byte.
std::vector<std::uint8_t> BlockBytes(const ConfigBlock& block) {
  auto* p = reinterpret_cast<const std::uint8_t*>(&block);
  return {p, p + sizeof(block)};
}

// Little-endian read of four bytes: 0x02 0x00 0x00 0x00 gives 2. The top byte is widened to
// unsigned before the 24-bit shift, because a byte promoted to int and shifted into the sign bit
// would overflow.
std::int32_t Int32At(const std::vector<std::uint8_t>& image, std::size_t offset) {
  return static_cast<std::int32_t>(image[offset] | image[offset + 1] << 8 |
                                   image[offset + 2] << 16 |
                                   static_cast<std::uint32_t>(image[offset + 3]) << 24);
}

// The test phone's temporary root with no drive mapped: each test maps the drives it needs.
class ConfigFile : public TestPhone {
 protected:
  // Drives are unmapped after the base SetUp, so no drive from the host or an earlier test is
  // visible. Reset makes each test start from the default block.
  void SetUp() override {
    TestPhone::SetUp();
    fw::host::UnmapDrives();
    root_ = Root();
    Settings().Reset();
  }
  // Resets before the base teardown so that no changed setting or file path reaches the next test.
  void TearDown() override {
    Settings().Reset();
    TestPhone::TearDown();
  }
  // Maps drive N to root/N with its ZBin\etc folder, where the file lives.
  void WritableDrive(int n) {
    // The ZBin\etc folder is made before the drive is mapped.
    // NeitherDriveUsableKeepsTheBlockAndNoFileName maps a drive without that folder to test the
    // other case.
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
  // Type, min and max are checked at header bytes 0, 36 and 40, with a 32-byte name at 4, 44 bytes
  // in all. The choices count is used only to size a type-5 value.
  std::int32_t type;
  int choices;
  std::int32_t min;
  std::int32_t max;
};
// Thirty-seven items, whose headers and values add up to 3632 bytes.
constexpr ItemLayout kItems[] = {
    {2, 0, 3, 127}, {2, 0, 3, 127}, {2, 0, 3, 127}, {7, 0, 0, 0},   {3, 0, 0, 2000}, {9, 0, 1, 0},
    {5, 3, 0, 3},   {5, 2, 0, 2},   {5, 2, 0, 2},   {5, 2, 0, 2},   {5, 2, 0, 2},    {5, 2, 0, 2},
    {5, 4, 0, 4},   {5, 2, 0, 2},   {3, 0, 0, 15},  {3, 0, 0, 20},  {5, 3, 0, 3},    {9, 0, 0, 0},
    {9, 0, 1, 0},   {2, 0, 3, 127}, {2, 0, 3, 127}, {2, 0, 3, 127}, {2, 0, 3, 127},  {2, 0, 3, 127},
    {9, 0, 0, 0},   {9, 0, 1, 0},   {5, 2, 0, 2},   {2, 0, 3, 127}, {9, 0, 0, 0},    {9, 0, 1, 0},
    {3, 0, 0, 30},  {3, 0, 0, 30},  {3, 0, 0, 60},  {3, 0, 0, 60},  {3, 0, 0, 40},   {3, 0, 0, 40},
    {9, 0, 0, 0},
};

// Gives the size of the value after the 44-byte header, by type: 128 for type 2, 4 for type 3, 8
// for type 7, and 4 plus 32 per choice text for type 5 (item 12 with 4 choices gives 132). Any
// other type, such as 9, has no value.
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

// Builds a running sum of 44 plus each value size. Item 0 (type 2) starts at 0, item 1 at 172,
// item 2 at 344, item 3 at 516 and item 4 at 568. The extra last entry is the total size.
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
    // strnlen stops at the 32-byte field, so a name with no zero cannot run into the min bytes.
    // The ASSERT then rejects such a name.
    std::size_t length = strnlen(reinterpret_cast<const char*>(name), 32);
    ASSERT_LT(length, 32u);
    for (std::size_t k = length; k < 32; ++k) EXPECT_EQ(name[k], 0) << "name byte " << k;
  }
}

// Each setting reads its own item: a value written at the item's place in the file image comes
// back through the setting's accessor, and no other setting sees it.
TEST(ConfigImage, EachSettingReadsItsOwnItem) {
  std::vector<std::size_t> o = HeaderOffsets();
  auto at = [&](std::size_t item) { return o[item] + 44; };  // the value follows the header
  using Number = std::int32_t (*)(const player::Configuration&);
  using Text = const char* (*)(const player::Configuration&);
  // offset selects a number inside one item: item 3 holds two four-byte numbers, read by IdleIconX
  // at 0 and IdleIconY at 4.
  struct NumberCase {
    std::size_t item;
    std::size_t offset;  // within the item's value
    Number read;
  } numbers[] = {
      {3, 0, [](const auto& c) { return c.IdleIconX(); }},
      {3, 4, [](const auto& c) { return c.IdleIconY(); }},
      {4, 0, [](const auto& c) { return c.AutoExitMinutes(); }},
      {6, 0, [](const auto& c) { return c.ShowNames(); }},
      {7, 0, [](const auto& c) { return std::int32_t{c.ShowEffects()}; }},
      {8, 0, [](const auto& c) { return std::int32_t{c.ShowAnimation()}; }},
      {9, 0, [](const auto& c) { return std::int32_t{c.ShowFormatLine()}; }},
      {10, 0, [](const auto& c) { return std::int32_t{c.ShowPopups()}; }},
      {11, 0, [](const auto& c) { return std::int32_t{c.ShowAllRows()}; }},
      {12, 0, [](const auto& c) { return c.PlayMode(); }},
      {13, 0, [](const auto& c) { return c.PlaylistEnding(); }},
      {14, 0, [](const auto& c) { return c.DefaultVolume(); }},
      {15, 0, [](const auto& c) { return c.FontSize(); }},
      {16, 0, [](const auto& c) { return c.SendFileName(); }},
      {26, 0, [](const auto& c) { return std::int32_t{c.LoadKeys()}; }},
      {30, 0, [](const auto& c) { return c.FastScrollSpeed(); }},
      {31, 0, [](const auto& c) { return c.FastScrollStep(); }},
      {32, 0, [](const auto& c) { return c.WindSpeed(); }},
      {33, 0, [](const auto& c) { return c.WindStep(); }},
      {34, 0, [](const auto& c) { return c.PlaylistSwitchSpeed(); }},
      {35, 0, [](const auto& c) { return c.PlaylistOpenSpeed(); }},
  };
  struct TextCase {
    std::size_t item;
    Text read;
  } texts[] = {
      {0, [](const auto& c) { return c.DefaultPlaylist(0); }},
      {1, [](const auto& c) { return c.DefaultPlaylist(1); }},
      {2, [](const auto& c) { return c.DefaultPlaylist(2); }},
      {19, [](const auto& c) { return c.GraphicsFolder(); }},
      {20, [](const auto& c) { return c.PlaylistsFolder(); }},
      {21, [](const auto& c) { return c.MusicFolder(); }},
      {22, [](const auto& c) { return c.SkinEditor(); }},
      {23, [](const auto& c) { return c.LanguageFile(); }},
      {27, [](const auto& c) { return c.KeyMapFile(); }},
  };
  // Uses a local Configuration instead of Program()'s, so this test leaves the shared state alone.
  player::Configuration settings;
  auto load = [&](const std::vector<std::uint8_t>& image) {
    ConfigBlock block{};
    // Copies the whole image in as a block; Replace is what makes the accessors see it.
    std::memcpy(&block, image.data(), sizeof block);
    settings.Replace(block);
  };
  // Every number item zeroed, then one at a time set to a value no other item holds (the yes/no
  // choices read it as "on").
  std::vector<std::uint8_t> zeroed = BlockBytes(kConfigDefaults);
  // Zeroing every number item first means that any reading other than the marked one must come out
  // as 0.
  for (const NumberCase& n : numbers) std::memset(&zeroed[at(n.item) + n.offset], 0, 4);
  for (const NumberCase& c : numbers) {
    std::vector<std::uint8_t> image = zeroed;
    // Each marker is distinct and never 0 or 1, because item*8 steps by 8 and offset is 0 or 4.
    // Item 3 offset 4 gives 35, and item 4 gives 39.
    const std::int32_t marker = 7 + static_cast<std::int32_t>(c.item * 8 + c.offset);
    std::memcpy(&image[at(c.item) + c.offset], &marker, 4);
    load(image);
    for (const NumberCase& n : numbers) {
      const bool own = n.item == c.item && n.offset == c.offset;
      const std::int32_t value = n.read(settings);
      if (!own) {
        EXPECT_EQ(value, 0) << "item " << n.item << " sees item " << c.item;
      } else if (value != 1) {  // a yes/no choice reads any marker as "on"
        EXPECT_EQ(value, marker) << "item " << c.item << " offset " << c.offset;
      }
    }
  }
  for (const TextCase& c : texts) {
    std::vector<std::uint8_t> image = BlockBytes(kConfigDefaults);
    // Each marker names its item, such as "0:\item19\" for item 19, so it matches no default text
    // and no other marker. It is copied with its terminating zero.
    const std::string marker = "0:\\item" + std::to_string(c.item) + "\\";
    std::memcpy(&image[at(c.item)], marker.c_str(), marker.size() + 1);
    load(image);
    for (const TextCase& t : texts)
      EXPECT_EQ(std::string(t.read(settings)) == marker, t.item == c.item)
          << "item " << t.item << " while item " << c.item << " was set";
  }
  EXPECT_STREQ(settings.DefaultPlaylist(player::DEFAULT_PLAYLIST_FILES), "")
      << "no fourth default playlist";
}

TEST(ConfigImage, DefaultValues) {
  // Saves the block and puts it back at the end, because this plain TEST has no fixture to reset
  // the shared configuration.
  ConfigBlock saved = Settings().Block();
  Settings().Reset();
  EXPECT_STREQ(Settings().DefaultPlaylist(0), "0:\\Sounds\\Playlist.m3u");
  EXPECT_STREQ(Settings().DefaultPlaylist(1), "0:\\Sounds\\Playlist2.m3u");
  EXPECT_STREQ(Settings().DefaultPlaylist(2), "0:\\Sounds\\Playlist3.m3u");
  EXPECT_EQ(Settings().IdleIconX(), 5);
  EXPECT_EQ(Settings().IdleIconY(), 120);
  EXPECT_EQ(Settings().AutoExitMinutes(), 0);
  EXPECT_EQ(Settings().ShowNames(), 2);
  EXPECT_EQ(Settings().ShowEffects(), 1);
  EXPECT_EQ(Settings().ShowAnimation(), 1);
  EXPECT_EQ(Settings().ShowFormatLine(), 1);
  EXPECT_EQ(Settings().ShowPopups(), 1);
  EXPECT_EQ(Settings().ShowAllRows(), 1);
  EXPECT_EQ(Settings().PlayMode(), 0);
  EXPECT_EQ(Settings().PlaylistEnding(), 0);
  EXPECT_EQ(Settings().DefaultVolume(), 6);
  EXPECT_EQ(Settings().FontSize(), 7);
  EXPECT_EQ(Settings().SendFileName(), 0);
  EXPECT_STREQ(Settings().GraphicsFolder(), "0:\\ZBin\\Cadenzo\\img\\");
  EXPECT_STREQ(Settings().PlaylistsFolder(), "0:\\ZBin\\Cadenzo\\Playlists\\");
  EXPECT_STREQ(Settings().MusicFolder(), "0:\\Sounds\\");
  EXPECT_STREQ(Settings().SkinEditor(), "0:\\ZBin\\Cadenzo\\Cadenzo cfg editor.elf");
  EXPECT_STREQ(Settings().LanguageFile(), "0:\\ZBin\\Cadenzo\\RU.txt");
  EXPECT_EQ(Settings().LoadKeys(), 1);
  EXPECT_STREQ(Settings().KeyMapFile(), "0:\\ZBin\\Cadenzo\\czkeys.cfg");
  EXPECT_EQ(Settings().FastScrollSpeed(), 10);
  EXPECT_EQ(Settings().FastScrollStep(), 1);
  EXPECT_EQ(Settings().WindSpeed(), 20);
  EXPECT_EQ(Settings().WindStep(), 1);
  EXPECT_EQ(Settings().PlaylistSwitchSpeed(), 10);
  EXPECT_EQ(Settings().PlaylistOpenSpeed(), 10);
  Settings().Replace(saved);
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
    // Takes one byte more than the expected text, so the zero that must follow it is checked too.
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

// With both drives writable and no file, the defaults are written to drive 4 alone, and that path
// becomes the file path.
TEST_F(ConfigFile, NoFileAnywhereCreatesItOnDrive4) {
  WritableDrive(4);
  WritableDrive(0);
  Settings().LoadFromStandardPlaces();
  EXPECT_EQ(ReadHostFile(File(4)), BlockBytes(kConfigDefaults));
  EXPECT_STREQ(Settings().FilePath(), kDrive4Path);
  EXPECT_FALSE(fs::exists(File(0)));
}

// Only drive 0 is mapped, so drive 4 cannot be used. The changed values must come from drive 0's
// file.
TEST_F(ConfigFile, Drive0FileIsLoadedWhenDrive4IsAbsent) {
  WritableDrive(0);
  ConfigBlock file = kConfigDefaults;
  file.playMode.value = 3;
  std::strcpy(file.graphicsFolder.value, "0:\\Skins\\Blue\\");
  WriteHostFile(File(0), &file, sizeof file);

  Settings().LoadFromStandardPlaces();
  EXPECT_EQ(Settings().PlayMode(), 3);
  EXPECT_STREQ(Settings().GraphicsFolder(), "0:\\Skins\\Blue\\");
  EXPECT_STREQ(Settings().FilePath(), kDrive0Path);
  EXPECT_EQ(ReadHostFile(File(0)), BlockBytes(file));  // read, not rewritten
}

// Drive 0's file asks for play mode 2, yet the defaults written to drive 4 are what get loaded.
TEST_F(ConfigFile, WritableDrive4WinsOverAFileOnDrive0) {
  WritableDrive(4);
  WritableDrive(0);
  ConfigBlock file = kConfigDefaults;
  file.playMode.value = 2;
  WriteHostFile(File(0), &file, sizeof file);

  Settings().LoadFromStandardPlaces();
  EXPECT_EQ(Settings().PlayMode(), 0);
  EXPECT_EQ(ReadHostFile(File(4)), BlockBytes(kConfigDefaults));
  EXPECT_STREQ(Settings().FilePath(), kDrive4Path);
  EXPECT_EQ(ReadHostFile(File(0)), BlockBytes(file));
}

// Drive 4 stays unmapped and drive 0 lacks its folder. Nothing is written, the block keeps its
// defaults, and a direct Load of the drive 0 path fails.
TEST_F(ConfigFile, NeitherDriveUsableKeepsTheBlockAndNoFileName) {
  fs::create_directories(root_ / "0");  // drive 0 without its ZBin\etc folder
  fw::host::MapDrive(0, (root_ / "0").string());
  Settings().LoadFromStandardPlaces();
  EXPECT_EQ(BlockBytes(Settings().Block()), BlockBytes(kConfigDefaults));
  EXPECT_STREQ(Settings().FilePath(), "");
  EXPECT_FALSE(Settings().Load(kDrive0Path));
}

TEST_F(ConfigFile, ADamagedFileOnAFullDiskStaysAsItWasAndTheUserIsTold) {
  WritableDrive(0);
  // A 64 KiB disk is mounted over drive 0's folder; the test is skipped where it cannot be
  // mounted.
  ScratchDisk disk(Etc(0).string(), 64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "the block is smaller than a file-size limit refuses";
  const std::string damaged = "a settings file cut short";
  WriteHostFile(File(0), damaged.data(), damaged.size());
  // The short file is written before the disk is filled, so the loader finds a file of the wrong
  // size and no room to rewrite it.
  disk.Fill();
  Settings().LoadFromStandardPlaces();
  EXPECT_EQ(ReadHostFile(File(0)), std::vector<std::uint8_t>(damaged.begin(), damaged.end()));
  const std::vector<std::string> popups = fw::host::PopupHistory();
  // The popups are counted rather than just found, so a repeated popup also fails the test.
  EXPECT_EQ(std::count(popups.begin(), popups.end(), "Can't save Cadenzo.bcfg!"), 1);
  EXPECT_STREQ(Settings().FilePath(), "");
}

// A file of another size is replaced by the block as it stands in memory.
class ConfigWrongSize : public ConfigFile, public ::testing::WithParamInterface<int> {};

// The block in memory (volume 11) differs from both the defaults and the file (volume 3), so the
// checks show which one was kept and written.
TEST_P(ConfigWrongSize, IsRewrittenWithTheCurrentBlock) {
  WritableDrive(4);
  // The block in memory differs from the defaults.
  Settings().Change([](ConfigBlock& block) { block.defaultVolume.value = 11; });
  ConfigBlock other = kConfigDefaults;
  other.defaultVolume.value = 3;
  std::vector<std::uint8_t> bytes = BlockBytes(other);
  // Cuts the bytes to the parameter's size or pads them past the block with 0x5A; 3633 is the
  // 3632-byte block plus one 0x5A.
  bytes.resize(static_cast<std::size_t>(GetParam()), 0x5A);
  WriteHostFile(File(4), bytes.data(), bytes.size());

  // Load still returns true: a file of the wrong size is replaced, not reported as a failure.
  EXPECT_TRUE(Settings().Load(kDrive4Path));
  EXPECT_EQ(Settings().DefaultVolume(), 11);
  EXPECT_EQ(ReadHostFile(File(4)), BlockBytes(Settings().Block()));
  EXPECT_STREQ(Settings().FilePath(), kDrive4Path);
}

// The sizes are empty, one byte, one short of 3632, one past it, and far larger.
INSTANTIATE_TEST_SUITE_P(Sizes, ConfigWrongSize, ::testing::Values(0, 1, 3631, 3633, 8000));

TEST_F(ConfigFile, ValuesOutsideTheirBoundsAreKept) {
  WritableDrive(4);
  ConfigBlock file = kConfigDefaults;
  file.playMode.value = 7;        // bounds 0..4
  file.defaultVolume.value = 99;  // bounds 0..15
  file.autoExitMinutes.value = -5;
  file.idleIconPosition.h.max = 1234;  // headers are taken over too
  WriteHostFile(File(4), &file, sizeof file);

  Settings().LoadFromStandardPlaces();
  EXPECT_EQ(Settings().PlayMode(), 7);
  EXPECT_EQ(Settings().DefaultVolume(), 99);
  EXPECT_EQ(Settings().AutoExitMinutes(), -5);
  // The whole file, headers included, equals the block in memory, so nothing is clamped to min or
  // max.
  EXPECT_EQ(BlockBytes(Settings().Block()), BlockBytes(file));
}

TEST_F(ConfigFile, TextWithoutTerminatorIsEndedInsideItsField) {
  WritableDrive(4);
  ConfigBlock file = kConfigDefaults;
  // Fills two 128-byte text fields with no zero in them.
  std::memset(file.graphicsFolder.value, 'A', sizeof file.graphicsFolder.value);
  std::memset(file.languageFile.value, 'B',
              sizeof file.languageFile.value);  // last text item
  WriteHostFile(File(4), &file, sizeof file);

  Settings().LoadFromStandardPlaces();
  // Each text is 127 characters long: the last byte of its field becomes the terminator, so the
  // text ends inside the field.
  EXPECT_EQ(std::strlen(Settings().GraphicsFolder()), 127u);
  EXPECT_EQ(std::strlen(Settings().LanguageFile()), 127u);
  // The item after it is untouched.
  EXPECT_EQ(Settings().Block().pathsGroupEnd.h.type, player::CFG_GROUP);
}

// A second load with the file gone keeps the values from the first load and writes them back as a
// new file.
TEST_F(ConfigFile, ReloadAfterTheFileVanishedWritesTheLastLoadedValues) {
  WritableDrive(4);
  ConfigBlock file = kConfigDefaults;
  file.playMode.value = 2;
  WriteHostFile(File(4), &file, sizeof file);
  Settings().LoadFromStandardPlaces();
  ASSERT_EQ(Settings().PlayMode(), 2);

  fs::remove(File(4));
  Settings().LoadFromStandardPlaces();
  EXPECT_EQ(Settings().PlayMode(), 2);
  EXPECT_EQ(ReadHostFile(File(4)), BlockBytes(file));
}

// FilePath must keep its own copy, because the caller's buffer is overwritten after Load returns.
TEST_F(ConfigFile, FileNameIsKeptInItsOwnBuffer) {
  WritableDrive(4);
  char path[64];
  std::strcpy(path, kDrive4Path);
  ASSERT_TRUE(Settings().Load(path));
  std::strcpy(path, "garbage");
  EXPECT_STREQ(Settings().FilePath(), kDrive4Path);
}

}  // namespace
