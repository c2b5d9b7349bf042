// The skin files and the image loader.
#include <fstream>
#include <iterator>
#include <numeric>

#include "player/core/lang.h"
#include "tests/screen/screen_fixture.h"

namespace screen_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using player::SkinCoord;

// A coordinate file whose slot n holds n + 1 (so every sum is distinct), of the given length.
Bytes CoordinateFile(std::size_t length, std::uint8_t kind = 1) {
  // Byte 2 is the kind byte and slot n sits at byte 3 + n. Bytes 3..47 hold 1..45, so slots 0..44
  // read as n + 1 and sums of different slots stay distinct. Bytes 0 and 1 stay zero.
  Bytes b(length, 0);
  // A file of two bytes or fewer has no kind byte, so none is written.
  if (length > 2) b[2] = kind;
  for (std::size_t k = 3; k < length && k < 48; ++k) b[k] = static_cast<std::uint8_t>(k - 2);
  // Bytes from 48 on are filled with 0xEE. A reader that took a slot past 44 would then show a
  // wrong coordinate instead of a harmless zero.
  for (std::size_t k = 48; k < length; ++k) b[k] = 0xEE;
  return b;
}

// The coord entries that slot values n + 1 give, built from the slot table.
std::array<int, player::SkinCoord::Count> ExpectedCoordinates(int slotsRead) {
  // Slots at or beyond slotsRead count as zero. This mirrors how a file cut short is read.
  auto slot = [&](int n) { return n < slotsRead ? n + 1 : 0; };
  std::array<int, player::SkinCoord::Count> c{};
  // Entry 0 takes slot 0 alone. Entries 1 and 2 each add a pair of slots, and entries 3..6 take
  // one slot each.
  c[0] = slot(0);
  c[1] = slot(1) + slot(2);
  c[2] = slot(3) + slot(4);
  for (int k = 0; k < 4; ++k) c[3 + k] = slot(5 + k);
  // The twelve three-slot rows end the table. For i = 11, entry 29 = slot 42 = 43 and entry 30 =
  // slot 43 + slot 44 = 44 + 45 = 89. Slot 44 is the last one read, hence the 45 slots.
  for (int i = 0; i < 12; ++i) {
    c[7 + 2 * i] = slot(9 + 3 * i);
    c[8 + 2 * i] = slot(10 + 3 * i) + slot(11 + 3 * i);
  }
  return c;
}

class SkinFileTest : public ScreenTest {
 protected:
  void Load(const std::string& name) {
    // Tests write a file with Img(name) and read it back here through the player's own drive path
    // for the same folder.
    std::string path = "0:\\img\\" + name;
    player::Program().screen.Skin().ReadFile(path.c_str());
  }
  // Gives a snapshot of every coord entry, so a whole table can be compared at once with
  // ExpectedCoordinates.
  std::array<int, player::SkinCoord::Count> Coordinates() const {
    std::array<int, player::SkinCoord::Count> c{};
    for (int k = 0; k < player::SkinCoord::Count; ++k)
      c[k] = player::Program().screen.Skin().Coord(k);
    return c;
  }
  // Byte k of the colour table: the four bytes of each colour slot in turn.
  static int ColourByte(int k) {
    // k / SKIN_COLOUR_BYTES picks the colour slot and the remainder picks the byte within it. With
    // four bytes per slot, k = 9 is slot 2, byte 1.
    return player::Program().screen.Skin().Colour(
        k / player::SKIN_COLOUR_BYTES)[k % player::SKIN_COLOUR_BYTES];
  }
};

TEST_F(SkinFileTest, CoordinateFileFillsEntriesWithSums) {
  WriteHostFile(Img("skin.cfg"), CoordinateFile(49));
  Load("skin.cfg");
  // Byte 48 lies past the table, so the 0xEE there changes nothing. The colour table stays at zero
  // because kind 1 writes only coordinates.
  EXPECT_EQ(Coordinates(), ExpectedCoordinates(45));
  for (int k = 0; k < 48; ++k) EXPECT_EQ(ColourByte(k), 0) << k;
}

TEST_F(SkinFileTest, HighRowsAddTheirTwoSlots) {
  Bytes b(49, 0);
  b[2] = 1;
  b[3 + 40] = 200;  // "Progress_y"
  b[3 + 41] = 100;  // "Progress_y+"
  b[3 + 43] = 255;  // "Progress_y2"
  b[3 + 44] = 255;  // "Progress_y2+"
  WriteHostFile(Img("skin.cfg"), b);
  Load("skin.cfg");
  // Slot bytes are unsigned and their sums exceed a byte. 200 + 100 gives 300 for ProgressTop, and
  // 255 + 255 gives 510 for ProgressBottom, so the entries must be wider than the slots.
  EXPECT_EQ(player::Program().screen.Skin().Coord(player::SkinCoord::ProgressTop), 300);
  EXPECT_EQ(player::Program().screen.Skin().Coord(player::SkinCoord::ProgressBottom), 510);
}

TEST_F(SkinFileTest, KindByteDecidesNotTheName) {
  // The file is named colour.cfg, but its kind byte 1 makes it a coordinate file.
  WriteHostFile(Img("colour.cfg"), CoordinateFile(52));
  Load("colour.cfg");
  EXPECT_EQ(Coordinates(), ExpectedCoordinates(45));

  Bytes colours(52);
  // Byte k holds 7 + k, and byte 2 is then cleared to kind 0. Colour byte k should therefore be
  // colours[3 + k] = 10 + k, and the largest byte, 58, fits in a uint8_t.
  std::iota(colours.begin(), colours.end(), 7);
  colours[2] = 0;
  WriteHostFile(Img("skin.cfg"), colours);
  Load("skin.cfg");
  for (int k = 0; k < 48; ++k) EXPECT_EQ(ColourByte(k), colours[3 + k]) << k;
  EXPECT_EQ(Coordinates(), ExpectedCoordinates(45)) << "a colour file leaves coord alone";
}

TEST_F(SkinFileTest, ShortAndLongCoordinateFiles) {
  // 48 bytes hold every slot; bytes 48..51 of a longer file change nothing.
  WriteHostFile(Img("a.cfg"), CoordinateFile(48));
  Load("a.cfg");
  EXPECT_EQ(Coordinates(), ExpectedCoordinates(45));
  // A 300-byte file gives the same table as a 48-byte one, so reading stops after slot 44.
  WriteHostFile(Img("b.cfg"), CoordinateFile(300));
  Load("b.cfg");
  EXPECT_EQ(Coordinates(), ExpectedCoordinates(45));

  // A file cut after slot 19: the slots beyond its end read as zero.
  WriteHostFile(Img("c.cfg"), CoordinateFile(3 + 20));
  Load("c.cfg");
  // Only slots 0..19 exist here. For example, entry 14 = slot 19 + slot 20 = 20 + 0 = 20.
  EXPECT_EQ(Coordinates(), ExpectedCoordinates(20));
}

TEST_F(SkinFileTest, ShortColourFileReadsZerosBeyondItsEnd) {
  Bytes full(52, 0x55);
  full[2] = 0;
  // The first load fills every colour byte with 0x55, so the later short file must overwrite it
  // with zeros rather than leave it.
  WriteHostFile(Img("colour.cfg"), full);
  Load("colour.cfg");
  // Five colour bytes follow the header. Colour byte 4 = 50 closes slot 1 at byte 0, and every
  // byte after that must read zero.
  Bytes cut = {0, 0, 0, 10, 20, 30, 40, 50};
  WriteHostFile(Img("colour.cfg"), cut);
  Load("colour.cfg");
  EXPECT_EQ(ColourByte(0), 10);
  EXPECT_EQ(ColourByte(4), 50);
  for (int k = 5; k < 48; ++k) EXPECT_EQ(ColourByte(k), 0) << k;
}

TEST_F(SkinFileTest, MissingOrHeadlessFilesLeaveTheTables) {
  WriteHostFile(Img("skin.cfg"), CoordinateFile(49));
  Load("skin.cfg");
  const auto before = Coordinates();
  player::Program().screen.Skin().SetColour(2, {0, 77, 0, 0});  // byte 9

  // Popups are enabled before the three loads. Only the missing file produces one; the empty and
  // two-byte files are silent.
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showPopups.value = 1; });
  Load("nothing.cfg");
  WriteHostFile(Img("empty.cfg"), {});
  Load("empty.cfg");
  WriteHostFile(Img("two.cfg"), {0, 0});
  Load("two.cfg");
  EXPECT_EQ(Coordinates(), before);
  EXPECT_EQ(ColourByte(9), 77);
  auto popups = fw::host::PopupHistory();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], "Can't find file!");

  // With popups off, a missing file adds nothing to the history.
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showPopups.value = 0; });
  Load("nothing.cfg");
  EXPECT_EQ(fw::host::PopupHistory().size(), 1u);
}

TEST_F(SkinFileTest, ReadFilesReadsBothFromThePictureFolder) {
  WriteHostFile(Img("skin.cfg"), CoordinateFile(49));
  // Every byte is 9 except the kind byte. Colour byte 47 is the last byte of the last slot.
  Bytes colours(52, 9);
  colours[2] = 0;
  WriteHostFile(Img("colour.cfg"), colours);
  // ReadFiles needs no name: it reads both skin.cfg and colour.cfg from the image folder.
  player::Program().screen.Skin().ReadFiles();
  EXPECT_EQ(Coordinates(), ExpectedCoordinates(45));
  EXPECT_EQ(ColourByte(47), 9);
}

TEST_F(SkinFileTest, DefaultSkinFilesHaveTheirLayout) {
  std::ifstream skinFile(CADENZO_ASSETS_DIR "/skin/skin.cfg", std::ios::binary);
  Bytes coord((std::istreambuf_iterator<char>(skinFile)), {});
  std::ifstream colourFile(CADENZO_ASSETS_DIR "/skin/colour.cfg", std::ios::binary);
  Bytes colour((std::istreambuf_iterator<char>(colourFile)), {});
  ASSERT_EQ(coord.size(), 49u);
  ASSERT_EQ(colour.size(), 52u);
  EXPECT_EQ(coord[2], 1);
  EXPECT_NE(colour[2], 1);
  // Every colour of the default skin is opaque, and the two row colours differ from the playing
  // row's, so the playing line stands out.
  for (int n = 0; n < 12; ++n) EXPECT_EQ(colour[3 + 4 * n + 3], 100) << n;
  // Returns the first three bytes of colour slot n and leaves out the fourth byte, which holds the
  // 100 checked above.
  auto rgb = [&](int n) { return Bytes(colour.begin() + 3 + 4 * n, colour.begin() + 6 + 4 * n); };
  EXPECT_NE(rgb(5), rgb(0));
  EXPECT_NE(rgb(5), rgb(4));
}

// The default skin, read as the player reads it, keeps its parts apart on a 132 x 176 screen: the
// buttons, times, volume scale and progress bar do not overlap, the rows (with the cursor bar and
// the format line) end before the scroll bar and the counter, and every image lies on the screen.
TEST_F(SkinFileTest, DefaultSkinKeepsItsPartsApartOnTheScreen) {
  // Copies the shipped skin into the image folder, so ReadFiles and the image sizes below both use
  // it.
  for (const auto& entry : fs::directory_iterator(CADENZO_ASSETS_DIR "/skin")) {
    fs::copy_file(entry.path(), Img(entry.path().filename().string()));
  }
  player::Program().screen.Skin().ReadFiles();
  const player::Skin& skin = player::Program().screen.Skin();
  const int W = fw::ScreenWidth();
  const int H = fw::ScreenHeight();
  const int font = fw::FontHeight(7);

  // Both corners are inclusive. A box one pixel wide has x1 == x2.
  struct Box {
    const char* what;
    int x1, y1, x2, y2;  // inclusive
  };
  // An image box is its position plus its file's size. A missing image fails the width check
  // rather than yielding an empty box that overlaps nothing.
  auto image = [&](const char* what, const char* name, int x, int y) {
    std::string path = std::string("0:\\img\\") + name + ".png";
    const int w = fw::ImageWidth(path.c_str());
    const int h = fw::ImageHeight(path.c_str());
    EXPECT_GT(w, 0) << name;
    return Box{what, x, y, x + w - 1, y + h - 1};
  };
  // The time fields are measured with the text "00:00" at font size 7.
  fw::WideString* time = fw::WideAlloc(8);
  fw::TextToWide(time, "00:00", 8);
  const int timeWidth = fw::TextWidth(time, 7);
  fw::WideFree(time);

  const Box parts[] = {
      image("previous", "prev", skin.Coord(SkinCoord::PreviousTrackX),
            skin.Coord(SkinCoord::PreviousTrackY)),
      image("status", "play", skin.Coord(SkinCoord::StatusX), skin.Coord(SkinCoord::StatusY)),
      image("next", "next", skin.Coord(SkinCoord::NextTrackX), skin.Coord(SkinCoord::NextTrackY)),
      image("play mode", "playall", skin.Coord(SkinCoord::PlayModeX),
            skin.Coord(SkinCoord::PlayModeY)),
      image("key lock", "keylock", skin.Coord(SkinCoord::KeyLockX),
            skin.Coord(SkinCoord::KeyLockY)),
      image("volume", "volume", skin.Coord(SkinCoord::VolumeX), skin.Coord(SkinCoord::VolumeY)),
      Box{"progress", skin.Coord(SkinCoord::ProgressLeft), skin.Coord(SkinCoord::ProgressTop),
          skin.Coord(SkinCoord::ProgressRight), skin.Coord(SkinCoord::ProgressBottom)},
      Box{"elapsed", skin.Coord(SkinCoord::ElapsedX), skin.Coord(SkinCoord::ElapsedY),
          skin.Coord(SkinCoord::ElapsedX) + timeWidth, skin.Coord(SkinCoord::ElapsedY) + font - 1},
      Box{"length", skin.Coord(SkinCoord::LengthX), skin.Coord(SkinCoord::LengthY),
          skin.Coord(SkinCoord::LengthX) + timeWidth, skin.Coord(SkinCoord::LengthY) + font - 1},
      // rows at rest: six rows, the cursor row two pitches high, the last one a font high
      Box{"rows", skin.Coord(SkinCoord::PlaylistX) - 1, skin.Coord(SkinCoord::PlaylistY) - 3, W - 7,
          skin.Coord(SkinCoord::PlaylistY) + 6 * skin.Coord(SkinCoord::RowInterval) + font - 1},
      Box{"scroll bar", skin.Coord(SkinCoord::BandRollX), skin.Coord(SkinCoord::BandRollTop),
          skin.Coord(SkinCoord::BandRollX) + skin.Coord(SkinCoord::BandRollWidth) - 1,
          skin.Coord(SkinCoord::BandRollBottom)},
      Box{"counter", skin.Coord(SkinCoord::CounterX), skin.Coord(SkinCoord::CounterY), W - 1,
          skin.Coord(SkinCoord::CounterY) + font - 1},
  };
  for (const Box& a : parts) {
    EXPECT_GE(a.x1, 0) << a.what;
    EXPECT_GE(a.y1, 0) << a.what;
    EXPECT_LT(a.x2, W) << a.what;
    EXPECT_LT(a.y2, H) << a.what;
    for (const Box& b : parts) {
      // Array order makes this compare each unordered pair once and skip a box against itself.
      if (&a >= &b) continue;
      // Two inclusive boxes are apart when one ends before the other begins on either axis. With
      // a.x2 = 10, b.x1 = 11 is apart, but b.x1 = 10 shares a column and counts as overlap.
      const bool apart = a.x2 < b.x1 || b.x2 < a.x1 || a.y2 < b.y1 || b.y2 < a.y1;
      EXPECT_TRUE(apart) << a.what << " overlaps " << b.what;
    }
  }
  // The scroll bar's thumb runs in its track; the knob on its scale; the cursor bar ends before
  // the scroll bar.
  EXPECT_EQ(skin.Coord(SkinCoord::BandRollCursorX), skin.Coord(SkinCoord::BandRollX));
  EXPECT_LE(skin.Coord(SkinCoord::BandRollCursorWidth), skin.Coord(SkinCoord::BandRollWidth));
  // The cursor bar is placed where the rows box starts: one pixel left of PlaylistX and three
  // pixels above PlaylistY.
  const Box cursor = image("cursor", "cursor", skin.Coord(SkinCoord::PlaylistX) - 1,
                           skin.Coord(SkinCoord::PlaylistY) - 3);
  EXPECT_LT(cursor.x2, skin.Coord(SkinCoord::BandRollX));
  EXPECT_LE(cursor.y2 - cursor.y1 + 1, 2 * skin.Coord(SkinCoord::RowInterval))
      << "the cursor bar stays within its two pitches";
  // Both images are placed at 0, 0, so comparing their right edges compares their widths.
  const Box knob = image("knob", "volume1", 0, 0);
  const Box scale = image("scale", "volume", 0, 0);
  EXPECT_LT(knob.x2, scale.x2);
}

// ---- The image loader -------------------------------------------------------------------------

const char* const kImageNames[] = {
    "splash",       "background",     "cursor",      "volume",    "volume1",
    "setnexttrack", "showid3",        "fm",          "setsmenu",  "settings",
    "about",        "exit",           "coordinates", "colours",   "refresh",
    "stop",         "stop_down",      "stop_idle",   "pause",     "pause_down",
    "pause_idle",   "play",           "play_down",   "play_idle", "playall",
    "playall_down", "repeat",         "repeat_down", "random",    "random_down",
    "repeatone",    "repeatone_down", "next_down",   "next",      "prev_down",
    "prev",         "keylock",        "rewtb",       "rewte"};

TEST_F(SkinFileTest, DefaultSkinHasEveryImage) {
  // The count of names is pinned to 39, the number the loader reports as examined.
  ASSERT_EQ(std::size(kImageNames), 39u);
  for (const char* name : kImageNames) {
    EXPECT_TRUE(fs::exists(fs::path(CADENZO_ASSETS_DIR "/skin") / (std::string(name) + ".png")))
        << name;
  }
}

TEST_F(SkinFileTest, LoaderWithEveryImagePresentIsSilent) {
  for (const auto& entry : fs::directory_iterator(CADENZO_ASSETS_DIR "/skin")) {
    fs::copy_file(entry.path(), Img(entry.path().filename().string()));
  }
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showPopups.value = 1; });
  player::Program().screen.Images().Preload();
  // Every one of the 39 images is examined whether or not it is found.
  EXPECT_EQ(player::Program().screen.Images().ExaminedCount(), 39);
  EXPECT_TRUE(player::Program().screen.Images().Ready());
  EXPECT_TRUE(fw::host::PopupHistory().empty());
}

TEST_F(SkinFileTest, LoaderCountsMissingImages) {
  // All but three present: the message names the three.
  for (const char* name : kImageNames) {
    std::string n = name;
    if (n == "rewte" || n == "volume1" || n == "play_idle") continue;
    WriteImage(n + ".png", 2, 2, {1, 2, 3});
  }
  // A PNG outside the name list is not counted and does not change the message.
  WriteImage("unrelated.png", 2, 2, {1, 2, 3});
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showPopups.value = 1; });
  player::Program().screen.Images().Preload();
  EXPECT_EQ(player::Program().screen.Images().ExaminedCount(), 39);
  EXPECT_TRUE(player::Program().screen.Images().Ready());
  auto popups = fw::host::PopupHistory();
  ASSERT_EQ(popups.size(), 1u);
  // LangText may return null. The expected text then falls back to the English message.
  std::string text = player::LangText(player::TextId::PngFilesAbsent)
                         ? player::LangText(player::TextId::PngFilesAbsent)
                         : " png-files are absent. It can reduce speed of work";
  EXPECT_EQ(popups[0], "3" + text);
}

TEST_F(SkinFileTest, LoaderWithEmptyFolder) {
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showPopups.value = 1; });
  player::Program().screen.Images().Preload();
  EXPECT_EQ(player::Program().screen.Images().ExaminedCount(), 39);
  EXPECT_TRUE(player::Program().screen.Images().Ready());
  auto popups = fw::host::PopupHistory();
  ASSERT_EQ(popups.size(), 1u);
  // rfind with position 0 matches only at the start, so this checks that the message begins with
  // "39 ".
  EXPECT_EQ(popups[0].rfind("39 ", 0), 0u) << popups[0];

  // After a reset, a second Preload with popups off must still become ready and add no message.
  player::Program().screen.Reset();
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showPopups.value = 0; });
  player::Program().screen.Images().Preload();
  EXPECT_TRUE(player::Program().screen.Images().Ready());
  EXPECT_EQ(fw::host::PopupHistory().size(), 1u);
}

}  // namespace
}  // namespace screen_test
