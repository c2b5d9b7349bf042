// The skin editor's "Visual mode" shows the player's real main screen drawn from the edited file,
// with the demo playlist playing: the same picture `cadenzo --skin-preview` draws of the skin,
// drawn again after every change (a drag, an undo), under the selected element's outline.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "host/host_app.h"
#include "host/skin_package.h"
#include "platform/gfx/picture.h"
#include "platform/host_api.h"
#include "platform/platform.h"
#include "tests/support/test_phone.h"

namespace {

using editor::SkinSlot;

constexpr const char* kSkinFile = "0:\\ZBin\\Cadenzo\\img\\skin.cfg";
constexpr const char* kPlayPicture = "0:\\ZBin\\Cadenzo\\img\\play.png";
constexpr const char* kVolumePicture = "0:\\ZBin\\Cadenzo\\img\\volume.png";
constexpr int kOutlineMargin = 4;  // the selection's outline and mark lie this close to its element

struct Box {
  int left, top, right, bottom;  // inclusive
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

class PreviewTest : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    host::UseSkinPreviewProcess();
  }
  void TearDown() override {
    fw::host::SetSkinPreviewDrawer({});
    TestPhone::TearDown();
  }
  static void Script(const std::string& lines) {
    std::istringstream script(lines);
    std::ostringstream errors;
    ASSERT_EQ(host::RunScript(script, errors), 0) << errors.str();
  }
  static std::vector<std::uint8_t> Screen() {
    int width = 0, height = 0;
    return fw::host::Snapshot(&width, &height);
  }
  // The picture `cadenzo --skin-preview` draws of the skin folder as it is on the disk, as RGBA.
  std::vector<std::uint8_t> DrawnByTheSkinPreviewOption() {
    const std::string out = Root() + "/reference.png";
    std::filesystem::remove(out);
    const std::string command = std::string("'") + CADENZO_BINARY_DIR +
                                "/cadenzo' --skin-preview '" + HostPath("0:\\ZBin\\Cadenzo\\img") +
                                "' '" + out + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fw::gfx::Picture picture;
    EXPECT_TRUE(fw::gfx::DecodePicture(
        {reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, 0, 0, &picture));
    EXPECT_EQ(picture.width, fw::ScreenWidth());
    EXPECT_EQ(picture.height, fw::ScreenHeight());
    std::vector<std::uint8_t> rgba(picture.Bytes());
    std::memcpy(rgba.data(), picture.pixels.data(), rgba.size());
    return rgba;
  }
  // An element's box (its x slot, its picture) and the margin of its outline around it.
  static Box ElementWithOutline(int xSlot, const char* picture) {
    const editor::Snapshot s = editor::TakeSnapshot();
    const int left = s.coordinates[xSlot];
    const int top = s.coordinates[xSlot + 1] + s.coordinates[xSlot + 2];
    return {left - kOutlineMargin, top - kOutlineMargin,
            left + fw::ImageWidth(picture) + kOutlineMargin,
            top + fw::ImageHeight(picture) + kOutlineMargin};
  }
  static Box PlayButtonWithOutline() { return ElementWithOutline(SkinSlot::StatusX, kPlayPicture); }
  // Pixels that differ between two screens, outside `skip`.
  static int DifferingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                             const Box& skip) {
    int differing = 0;
    const int width = fw::ScreenWidth();
    for (std::size_t p = 0; p + 3 < a.size() && p + 3 < b.size(); p += 4) {
      const int x = static_cast<int>(p / 4) % width;
      const int y = static_cast<int>(p / 4) / width;
      if (skip.Contains(x, y)) continue;
      if (a[p] != b[p] || a[p + 1] != b[p + 1] || a[p + 2] != b[p + 2]) ++differing;
    }
    return differing;
  }
};

TEST_F(PreviewTest, VisualModeShowsThePlayersScreenOfTheEditedFileAfterEveryChange) {
  FillDriveZero();
  StartEditor(kSkinFile);
  ASSERT_TRUE(EditorRunning());
  Script("press *\npress #\n");  // "Visual mode", the play button selected
  ASSERT_EQ(editor::TakeSnapshot().page, editor::Page::Visual);
  ASSERT_EQ(editor::TakeSnapshot().movedSlot, SkinSlot::StatusX);
  ASSERT_FALSE(fw::host::SkinPreviewPending());
  const Box before = PlayButtonWithOutline();
  const std::vector<std::uint8_t> opened = Screen();
  const std::vector<std::uint8_t> reference = DrawnByTheSkinPreviewOption();
  EXPECT_EQ(DifferingPixels(opened, reference, before), 0);

  // The play button dragged: the editor's screen is the player's screen of the moved button,
  // which a saved file gives the preview option too.
  const int grabX = (before.left + before.right) / 2;
  const int grabY = (before.top + before.bottom) / 2;
  Script("drag " + std::to_string(grabX) + " " + std::to_string(grabY) + " " +
         std::to_string(grabX + 30) + " " + std::to_string(grabY + 40) + "\n");
  ASSERT_FALSE(fw::host::SkinPreviewPending());
  const Box after = PlayButtonWithOutline();
  ASSERT_EQ(after.left, before.left + 30);
  const std::vector<std::uint8_t> moved = Screen();
  Script("press green\n");
  const std::vector<std::uint8_t> movedReference = DrawnByTheSkinPreviewOption();
  EXPECT_EQ(DifferingPixels(moved, movedReference, after), 0);
  // The button left its old place in the picture.
  const Box nowhere{-1, -1, -1, -1};
  EXPECT_GT(DifferingPixels(reference, movedReference, nowhere), 0);
  EXPECT_GT(DifferingPixels(opened, moved, after), 0);

  // Undone: the first picture again (once the save's popup has gone).
  Script("wait 3\nkeyboard ctrl+z\n");
  EXPECT_EQ(DifferingPixels(Screen(), reference, before), 0);
}

fw::Timer previewWatch;
int previewWatchTicksLeft = 0;
constexpr int kWatchStepTicks = 10;
constexpr int kWatchLimitTicks = 30 * fw::TICKS_PER_SECOND;
void WatchPreview() {
  previewWatchTicksLeft -= kWatchStepTicks;
  if (!fw::host::SkinPreviewPending() || previewWatchTicksLeft <= 0) {
    fw::host::Quit();
    return;
  }
  fw::StartTimer(&previewWatch, kWatchStepTicks, WatchPreview);
}

TEST_F(PreviewTest, OnTheRealClockThePreviewIsDrawnAwayFromTheLoop) {
  FillDriveZero();
  StartEditor(kSkinFile);
  ASSERT_TRUE(EditorRunning());
  fw::host::UseRealClock();
  Press(fw::KEY_STAR);  // "Visual mode": the preview is asked for
  // The loop has nothing left to do while the preview is still being drawn.
  EXPECT_TRUE(fw::host::SkinPreviewPending());
  previewWatchTicksLeft = kWatchLimitTicks;
  fw::StartTimer(&previewWatch, kWatchStepTicks, WatchPreview);
  fw::host::RunLoop();
  fw::StopTimer(&previewWatch);
  ASSERT_FALSE(fw::host::SkinPreviewPending());
  fw::host::RunUntilIdle();
  ASSERT_EQ(editor::TakeSnapshot().movedSlot, SkinSlot::VolumeX);
  EXPECT_EQ(DifferingPixels(Screen(), DrawnByTheSkinPreviewOption(),
                            ElementWithOutline(SkinSlot::VolumeX, kVolumePicture)),
            0);
}

}  // namespace
