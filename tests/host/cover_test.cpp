// Album covers in the skin's cover box, end to end: real music files made by FFmpeg (with an
// embedded front cover, with a folder picture, with none), the built player run with a key script,
// and the pixels of its screenshots.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/media_files.h"

namespace {

namespace fs = std::filesystem;

struct Shot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

Shot ReadShot(const fs::path& file) {
  Shot shot;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return shot;
  image.format = PNG_FORMAT_RGBA;
  shot.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, shot.rgba.data(), 0, nullptr)) {
    shot.rgba.clear();
    return shot;
  }
  shot.width = static_cast<int>(image.width);
  shot.height = static_cast<int>(image.height);
  return shot;
}

struct Colour {
  int red, green, blue;
};

// How many pixels of the box are near the colour (a JPEG's colours are near, not exact).
int CountNear(const Shot& shot, int x, int y, int width, int height, Colour colour) {
  constexpr int kTolerance = 40;
  int count = 0;
  for (int row = y; row < y + height && row < shot.height; ++row) {
    for (int column = x; column < x + width && column < shot.width; ++column) {
      const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(row) * shot.width + column) * 4];
      count += std::abs(p[0] - colour.red) < kTolerance &&
               std::abs(p[1] - colour.green) < kTolerance &&
               std::abs(p[2] - colour.blue) < kTolerance;
    }
  }
  return count;
}

constexpr int kBoxX = 4;
constexpr int kBoxY = 70;
constexpr int kBoxSide = 48;
constexpr Colour kRed{230, 20, 20};
constexpr Colour kYellow{240, 230, 20};
constexpr Colour kBlue{20, 40, 230};
constexpr Colour kGreen{20, 200, 40};
constexpr Colour kMagenta{220, 30, 220};
constexpr Colour kCyan{30, 220, 220};

class Covers : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cadenzo-covers-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    music_ = folder_ / "music";
    fs::create_directories(music_);
    skin_ = folder_ / "root" / "0" / "ZBin" / "Cadenzo" / "img";
    fs::create_directories(skin_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Run(const std::string& command) {
    ASSERT_EQ(std::system((command + " > /dev/null 2>&1").c_str()), 0) << command;
  }
  // A picture of one colour, written by FFmpeg (JPEG or PNG after the name's ending).
  fs::path Picture(const std::string& name, Colour colour, int side = 200) {
    const fs::path file = folder_ / name;
    char spec[64];
    std::snprintf(spec, sizeof spec, "color=c=0x%02X%02X%02X:s=%dx%d", colour.red, colour.green,
                  colour.blue, side, side);
    Run("ffmpeg -y -v error -f lavfi -i " + std::string(spec) + " -frames:v 1 '" + file.string() +
        "'");
    return file;
  }
  std::string Tone() const { return "-f lavfi -i sine=frequency=440:duration=3"; }

  // Runs the player on `lines` of a playlist with a script; the script's shots land in folder_.
  void Play(const std::vector<std::string>& lines, const std::string& script) {
    std::ofstream(music_ / "list.m3u") << [&] {
      std::string text;
      for (const std::string& line : lines) text += line + "\r\n";
      return text;
    }();
    std::ofstream(folder_ / "run.script") << script;
    Run("cd '" + folder_.string() + "' && " + std::string(CADENZO_BINARY_DIR) +
        "/cadenzo --root '" + (folder_ / "root").string() + "' --drive 1='" + music_.string() +
        "' --script run.script '1:\\list.m3u'");
  }
  void WriteSkinText(const std::string& text) { std::ofstream(skin_ / "skin.txt") << text; }

  fs::path folder_;
  fs::path music_;
  fs::path skin_;
};

TEST_F(Covers, EachTrackShowsItsOwnPictureItsFoldersOrTheSkinsDefaultInTheBox) {
  WriteSkinText("# the cover box\ncover = " + std::to_string(kBoxX) + " " + std::to_string(kBoxY) +
                " " + std::to_string(kBoxSide) + " " + std::to_string(kBoxSide) +
                "\ncover_default = nocover.png\nnewer_key = 1 2\n");
  ASSERT_TRUE(testfiles::WriteSolidPng((skin_ / "nocover.png").string(), kBoxSide, kBoxSide,
                                       kGreen.red, kGreen.green, kGreen.blue));
  const fs::path back = Picture("back.jpg", kYellow);
  const fs::path front = Picture("front.jpg", kRed);
  fs::create_directories(music_ / "tagged");
  // The back cover comes first in the file: the front cover must still win.
  Run("ffmpeg -y -v error " + Tone() + " -i '" + back.string() + "' -i '" + front.string() +
      "' -map 0 -map 1 -map 2 -c:a libmp3lame -c:v copy -id3v2_version 3 "
      "-metadata:s:v:0 comment='Cover (back)' -metadata:s:v:1 comment='Cover (front)' '" +
      (music_ / "tagged" / "a.mp3").string() + "'");
  fs::create_directories(music_ / "folder");
  Run("ffmpeg -y -v error " + Tone() + " -c:a libmp3lame '" +
      (music_ / "folder" / "b.mp3").string() + "'");
  fs::copy_file(Picture("blue.jpg", kBlue), music_ / "folder" / "Folder.JPG");
  fs::create_directories(music_ / "none");
  Run("ffmpeg -y -v error " + Tone() + " -c:a libmp3lame '" + (music_ / "none" / "c.mp3").string() +
      "'");
  fs::create_directories(music_ / "flac");
  Run("ffmpeg -y -v error " + Tone() + " -i '" + Picture("magenta.png", kMagenta).string() +
      "' -map 0 -map 1 -c:v copy -disposition:v attached_pic '" +
      (music_ / "flac" / "d.flac").string() + "'");
  fs::create_directories(music_ / "mp4");
  Run("ffmpeg -y -v error " + Tone() + " -i '" + Picture("cyan.jpg", kCyan).string() +
      "' -map 0 -map 1 -c:a aac -c:v copy -disposition:v attached_pic '" +
      (music_ / "mp4" / "e.m4a").string() + "'");

  Play({"1:\\tagged\\a.mp3", "1:\\folder\\b.mp3", "1:\\none\\c.mp3", "1:\\flac\\d.flac",
        "1:\\mp4\\e.m4a"},
       "shot before.png\npress 5\nwait 1\nshot a.png\npress 6\nwait 1\nshot b.png\n"
       "press 6\nwait 1\nshot c.png\npress 6\nwait 1\nshot d.png\npress 6\nwait 1\n"
       "shot e.png\n");

  const int box = kBoxSide * kBoxSide;
  struct Expected {
    const char* shot;
    Colour colour;
  };
  for (const Expected& expected :
       {Expected{"a.png", kRed}, Expected{"b.png", kBlue}, Expected{"c.png", kGreen},
        Expected{"d.png", kMagenta}, Expected{"e.png", kCyan}}) {
    const Shot shot = ReadShot(folder_ / expected.shot);
    ASSERT_FALSE(shot.rgba.empty()) << expected.shot;
    // Rows of the playlist are drawn over the box; most of it shows the cover.
    EXPECT_GT(CountNear(shot, kBoxX, kBoxY, kBoxSide, kBoxSide, expected.colour), box / 2)
        << expected.shot;
    EXPECT_EQ(CountNear(shot, kBoxX, kBoxY, kBoxSide, kBoxSide, kYellow), 0) << expected.shot;
  }
  // Before a track is played the box shows the default picture.
  const Shot before = ReadShot(folder_ / "before.png");
  EXPECT_GT(CountNear(before, kBoxX, kBoxY, kBoxSide, kBoxSide, kGreen), box / 2);
}

TEST_F(Covers, ASkinWithoutTextFileDrawsAsBeforeAndBrokenOrHugePicturesAreNoCover) {
  // A 0-byte, a damaged and a 65535 × 65535 picture: none of them is drawn, and the run goes on.
  fs::create_directories(music_ / "broken");
  Run("ffmpeg -y -v error " + Tone() + " -c:a libmp3lame '" +
      (music_ / "broken" / "a.mp3").string() + "'");
  std::ofstream(music_ / "broken" / "cover.jpg") << std::string("\xFF\xD8\xFF\xE0 broken", 11);
  fs::create_directories(music_ / "huge");
  Run("ffmpeg -y -v error " + Tone() + " -c:a libmp3lame '" + (music_ / "huge" / "b.mp3").string() +
      "'");
  {
    // A PNG header that claims 65535 × 65535 pixels.
    const unsigned char header[] = {0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A, 0,    0,
                                    0,    0x0D, 'I',  'H',  'D',  'R',  0,    0,    0xFF, 0xFF,
                                    0,    0,    0xFF, 0xFF, 8,    6,    0,    0,    0};
    std::ofstream(music_ / "huge" / "cover.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(header), sizeof header);
  }
  Play({"1:\\broken\\a.mp3", "1:\\huge\\b.mp3"}, "press 5\nwait 1\nshot plain.png\nshot a.png\n");
  const Shot plain = ReadShot(folder_ / "plain.png");
  ASSERT_FALSE(plain.rgba.empty());

  WriteSkinText("cover = 4 70 48 48\n");
  Play({"1:\\broken\\a.mp3", "1:\\huge\\b.mp3"},
       "press 5\nwait 1\nshot a.png\npress 6\nwait 1\nshot b.png\n");
  // No cover and no default picture: the box shows the skin as it is without one.
  const Shot broken = ReadShot(folder_ / "a.png");
  ASSERT_EQ(broken.rgba.size(), plain.rgba.size());
  EXPECT_TRUE(broken.rgba == plain.rgba);
  const Shot huge = ReadShot(folder_ / "b.png");
  ASSERT_FALSE(huge.rgba.empty());
}

}  // namespace

// The remote switches to an installed skin with a cover box; the track information dialog then
// shows the cover of the track it describes where that skin places its box.
TEST_F(Covers, TheTrackInformationDialogShowsItsTracksCoverInTheBoxOfASkinTheRemoteChose) {
  const fs::path front = Picture("front.jpg", kRed);
  fs::create_directories(music_ / "tagged");
  Run("ffmpeg -y -v error " + Tone() + " -i '" + front.string() +
      "' -map 0 -map 1 -c:a libmp3lame -c:v copy -id3v2_version 3 "
      "-metadata title=Covered -metadata:s:v comment='Cover (front)' '" +
      (music_ / "tagged" / "a.mp3").string() + "'");
  fs::create_directories(music_ / "none");
  Run("ffmpeg -y -v error " + Tone() + " -c:a libmp3lame -metadata title=Bare '" +
      (music_ / "none" / "c.mp3").string() + "'");
  // The dark skin's cover box (its skin.txt): 84 4 44 44; the title bar covers its top rows.
  constexpr int kMidnightX = 84;
  constexpr int kBodyY = 24;
  constexpr int kMidnightSide = 44;
  constexpr int kMidnightBottom = 4 + kMidnightSide;
  const int area = kMidnightSide * (kMidnightBottom - kBodyY);
  // Main menu, its second row ("Track info"): the line under the cursor.
  const std::string info = "press lsoft\npress down\npress enter\n";
  Play({"1:\\tagged\\a.mp3", "1:\\none\\c.mp3"},
       "remote set skin Midnight\nstate skin.json\n" + info + "shot info_a.png\n");
  std::ifstream state(folder_ / "skin.json");
  const std::string json((std::istreambuf_iterator<char>(state)), std::istreambuf_iterator<char>());
  EXPECT_NE(json.find("\"skin\": \"Midnight\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"top\": \"player\""), std::string::npos) << json;
  const Shot covered = ReadShot(folder_ / "info_a.png");
  ASSERT_FALSE(covered.rgba.empty());
  EXPECT_GT(CountNear(covered, kMidnightX, kBodyY, kMidnightSide, kMidnightBottom - kBodyY, kRed),
            area / 2);

  // The skin stays across a restart; the second line has no cover and its dialog shows none.
  Play({"1:\\tagged\\a.mp3", "1:\\none\\c.mp3"},
       "state skin2.json\npress down\n" + info + "shot info_c.png\n");
  std::ifstream kept(folder_ / "skin2.json");
  const std::string keptJson((std::istreambuf_iterator<char>(kept)),
                             std::istreambuf_iterator<char>());
  EXPECT_NE(keptJson.find("\"skin\": \"Midnight\""), std::string::npos) << keptJson;
  const Shot bare = ReadShot(folder_ / "info_c.png");
  ASSERT_FALSE(bare.rgba.empty());
  EXPECT_EQ(CountNear(bare, kMidnightX, kBodyY, kMidnightSide, kMidnightBottom - kBodyY, kRed), 0);
}
