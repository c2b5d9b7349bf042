// PNG images by phone path: drawing, measuring, blending, clipping, missing files, the cache that
// notices a changed file, and the screenshot that comes back as it was drawn.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <climits>
#include <fstream>

#include "tests/gfx/gfx_fixture.h"

namespace gfxtest {
namespace {

using namespace std::chrono_literals;

class ImageTest : public GfxTest {
 protected:
  // Writes a PNG into drive 0 and gives its phone path.
  std::string Put(const std::string& name, int width, int height,
                  const std::vector<std::uint32_t>& rgba) {
    EXPECT_TRUE(WritePng(dir_ / name, width, height, rgba));
    return "0:\\" + name;
  }
  // Moves a file's modification time, so that a rewrite is seen even within one clock second.
  void Touch(const std::string& name, int secondsAgo) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= secondsAgo;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, (dir_ / name).c_str(), times, 0);
  }
};

TEST_F(ImageTest, DrawsAtItsTopLeftAndMeasuresItsSize) {
  const std::string path = Put("red.png", 4, 3, SolidImage(4, 3, 255, 0, 0, 255));
  EXPECT_EQ(fw::ImageWidth(path.c_str()), 4);
  EXPECT_EQ(fw::ImageHeight(path.c_str()), 3);
  fw::DrawImage(5, 6, path.c_str());
  EXPECT_EQ(At(5, 6), Rgb({255, 0, 0}));
  EXPECT_EQ(At(8, 8), Rgb({255, 0, 0}));
  EXPECT_FALSE(Painted(9, 6));
  EXPECT_FALSE(Painted(5, 9));
  EXPECT_FALSE(Painted(4, 6));
  EXPECT_EQ(PaintedCount(), 12);
}

TEST_F(ImageTest, TranslucentPixelsBlendAndTransparentOnesLeaveTheScreen) {
  const std::string back = Put("back.png", 3, 1, SolidImage(3, 1, 0, 0, 200, 255));
  std::vector<std::uint32_t> px = {
      0xFF0000FFu,  // opaque red (bytes R, G, B, A)
      0x800000FFu,  // red at half opacity
      0x000000FFu,  // red, fully transparent
  };
  const std::string front = Put("front.png", 3, 1, px);
  fw::DrawImage(10, 10, back.c_str());
  fw::DrawImage(10, 10, front.c_str());
  EXPECT_EQ(At(10, 10), Rgb({255, 0, 0}));
  const Rgb half = At(11, 10);
  EXPECT_NEAR(half[0], 128, 1);
  EXPECT_EQ(half[1], 0);
  EXPECT_NEAR(half[2], 100, 1);
  EXPECT_EQ(At(12, 10), Rgb({0, 0, 200}));
}

TEST_F(ImageTest, MissingOrBrokenImagesMeasureZeroAndDrawNothing) {
  std::ofstream(dir_ / "broken.png") << "this is not a picture";
  for (const char* path :
       {"0:\\nothere.png", "0:\\broken.png", "7:\\x.png", "", "0:\\..\\..\\etc"}) {
    EXPECT_EQ(fw::ImageWidth(path), 0) << path;
    EXPECT_EQ(fw::ImageHeight(path), 0) << path;
    fw::DrawImage(0, 0, path);
  }
  fw::DrawImage(0, 0, nullptr);
  EXPECT_EQ(fw::ImageWidth(nullptr), 0);
  EXPECT_EQ(PaintedCount(), 0);
}

TEST_F(ImageTest, ImagesAreCutAtEveryEdgeOfTheScreen) {
  const std::string path = Put("big.png", 20, 10, SolidImage(20, 10, 0, 255, 0, 255));
  fw::DrawImage(-15, -8, path.c_str());   // 5 x 2 visible
  fw::DrawImage(125, 170, path.c_str());  // 7 x 6 visible
  fw::DrawImage(INT_MIN, INT_MAX, path.c_str());
  fw::DrawImage(INT_MAX, INT_MIN, path.c_str());
  fw::DrawImage(132, 0, path.c_str());
  EXPECT_EQ(PaintedCount(), 5 * 2 + 7 * 6);
  EXPECT_TRUE(Painted(0, 0));
  EXPECT_TRUE(Painted(4, 1));
  EXPECT_FALSE(Painted(5, 1));
  EXPECT_TRUE(Painted(131, 175));
  EXPECT_FALSE(Painted(124, 175));
}

TEST_F(ImageTest, AChangedFileIsReadAgainWithinAboutASecond) {
  const std::string path = Put("pic.png", 4, 3, SolidImage(4, 3, 255, 0, 0, 255));
  Touch("pic.png", 10);
  fw::DrawImage(0, 0, path.c_str());
  ASSERT_EQ(At(0, 0), Rgb({255, 0, 0}));

  Put("pic.png", 6, 2, SolidImage(6, 2, 0, 0, 255, 255));
  // Redraws in the same second use what was decoded: the disk is not read on every redraw.
  fw::DrawImage(0, 0, path.c_str());
  EXPECT_EQ(At(0, 0), Rgb({255, 0, 0}));
  EXPECT_EQ(fw::ImageWidth(path.c_str()), 4);

  fw::host::Advance(1s);
  EXPECT_EQ(fw::ImageWidth(path.c_str()), 6);
  EXPECT_EQ(fw::ImageHeight(path.c_str()), 2);
  fw::internal::ClearFramebuffer();
  fw::DrawImage(0, 0, path.c_str());
  EXPECT_EQ(At(0, 0), Rgb({0, 0, 255}));
  EXPECT_EQ(PaintedCount(), 12);

  // A removed file is gone a second later; one that appears shows a second after that.
  std::filesystem::remove(dir_ / "pic.png");
  fw::host::Advance(1s);
  EXPECT_EQ(fw::ImageWidth(path.c_str()), 0);
  Put("pic.png", 2, 2, SolidImage(2, 2, 0, 255, 0, 255));
  fw::host::Advance(1s);
  EXPECT_EQ(fw::ImageWidth(path.c_str()), 2);
}

TEST_F(ImageTest, ResetForgetsCachedImages) {
  const std::string path = Put("pic.png", 4, 3, SolidImage(4, 3, 255, 0, 0, 255));
  ASSERT_EQ(fw::ImageWidth(path.c_str()), 4);
  // The next test's drive holds another picture under the same phone path.
  fw::host::Reset();
  fw::host::UseVirtualClock();
  const std::filesystem::path other = dir_ / "other";
  std::filesystem::create_directories(other);
  ASSERT_TRUE(WritePng(other / "pic.png", 7, 1, SolidImage(7, 1, 1, 2, 3, 255)));
  fw::host::MapDrive(0, other.string());
  EXPECT_EQ(fw::ImageWidth(path.c_str()), 7);
}

// A screen that draws a fixed picture, as a program's redraw method would.
void RedrawScene(fw::Gui*) {
  static const std::uint8_t kBack[4] = {10, 20, 30, 100}, kPen[4] = {250, 200, 0, 100},
                            kHalf[4] = {255, 255, 255, 50};
  fw::DrawFrame(0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1, 0, 0, 0, nullptr, kBack);
  fw::DrawFrame(5, 5, 60, 40, 4, 4, 0, kPen, kHalf);
  fw::DrawImage(70, 10, "0:\\red.png");
  const fw::WideString text = Wide(u"Снимок 12:34");
  fw::DrawText(&text, 4, 150, 127, 175, 7, fw::TEXT_ALIGNRIGHT, kPen, nullptr);
}
void DestroyScene(void* data, fw::FreeFunction freeFn) {
  if (freeFn != nullptr) freeFn(data);
}
const fw::GuiMethods kSceneMethods = {RedrawScene, nullptr, nullptr, nullptr,
                                      nullptr,     nullptr, nullptr, DestroyScene};

TEST_F(ImageTest, ScreenshotHoldsExactlyTheRedrawnScreen) {
  Put("red.png", 4, 3, SolidImage(4, 3, 255, 0, 0, 255));
  auto* gui = static_cast<fw::Gui*>(fw::MemAlloc(sizeof(fw::Gui)));
  new (gui) fw::Gui();
  gui->methods = &kSceneMethods;
  gui->freeFn = fw::MemFree;
  fw::CreateGui(gui);

  int width = 0, height = 0;
  const std::vector<std::uint8_t> shown = fw::host::Snapshot(&width, &height);
  ASSERT_EQ(width, 132);
  ASSERT_EQ(height, 176);
  ASSERT_EQ(shown.size(), std::size_t(132 * 176 * 4));
  EXPECT_EQ(shown[(std::size_t(10) * 132 + 70) * 4], 255);  // the image is in the snapshot
  EXPECT_EQ(shown[3], 255);                                 // opaque

  const std::filesystem::path file = dir_ / "shot.png";
  ASSERT_TRUE(fw::host::SaveScreenPng(file.string()));
  int readWidth = 0, readHeight = 0;
  std::vector<std::uint8_t> read;
  ASSERT_TRUE(ReadPng(file, &readWidth, &readHeight, &read));
  EXPECT_EQ(readWidth, 132);
  EXPECT_EQ(readHeight, 176);
  EXPECT_TRUE(read == shown);

  EXPECT_FALSE(fw::host::SaveScreenPng((dir_ / "no" / "such" / "folder.png").string()));
}

}  // namespace
}  // namespace gfxtest
