// The idle screen: reached from the process root down to its canvas, redrawn once a second with a
// message to every process after each redraw, left with a key, shown again over other screens.

#include "tests/ui/ui_fixture.h"

namespace {

using namespace std::chrono_literals;

// A background process that draws a red square on the idle screen on every message it receives
// while the idle screen is on top, the way the player draws its status icon.
struct IconProcess {
  int ticks = 0;
  bool drawIcon = true;
};
IconProcess icon;
constexpr int kIconX = 10, kIconY = 130, kIconSize = 10;
const std::uint8_t kRed[4] = {255, 0, 0, 100};

void* IdleCanvas() {
  fw::ProcessRoot_t* root = fw::ProcessRoot();
  if (root == nullptr) return nullptr;
  fw::ProcessRecord* idle = fw::FindProcess(root->idleProcessId);
  if (idle == nullptr || !fw::IsGuiOnTop(idle->guiId)) return nullptr;
  fw::Gui* top = fw::TopGui();
  if (top == nullptr) return nullptr;
  auto* item = static_cast<fw::IdleItem*>(fw::GuiItemData(top, 2));
  return item != nullptr ? item->canvas : nullptr;
}

int IconMessage(fw::ProcessRecord*, fw::Message* message) {
  if (message->msg == fw::MSG_IDLE_TICK) ++icon.ticks;
  void* canvas = IdleCanvas();
  if (canvas == nullptr) return 1;
  const int x2 = kIconX + kIconSize - 1, y2 = kIconY + kIconSize - 1;
  fw::DrawCanvasRegion(canvas, kIconX, kIconY, x2, y2, 1);
  if (icon.drawIcon) fw::DrawFrame(kIconX, kIconY, x2, y2, 0, 0, 0, nullptr, kRed);
  return 1;
}
fw::WideString iconName{u"Icon", 16};
const fw::ProcessDescriptor kIconProcess = {IconMessage, nullptr, nullptr, &iconName};

class IdleTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    icon = IconProcess{};
  }
  void ShowIdle() {
    fw::host::ShowIdleScreen();
    RunUntilIdle();
  }
  bool IconShown() {
    return Pixel(Shot(), kIconX + kIconSize / 2, kIconY + kIconSize / 2) ==
           (std::array<int, 3>{255, 0, 0});
  }
};

TEST_F(IdleTest, TheProcessRootLeadsToTheIdleScreensCanvas) {
  fw::ProcessRoot_t* root = fw::ProcessRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_NE(fw::FindProcess(root->idleProcessId), nullptr);
  EXPECT_EQ(IdleCanvas(), nullptr) << "the idle screen is not shown yet";

  OpenPlainScreen(0, 0, 200);
  ShowIdle();
  EXPECT_EQ(TopKind(), "idle");
  fw::ProcessRecord* idle = fw::FindProcess(fw::ProcessRoot()->idleProcessId);
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(idle->guiId, fw::TopGuiId());
  EXPECT_NE(IdleCanvas(), nullptr);
}

TEST_F(IdleTest, RedrawsOnceASecondAndTellsEveryProcessSoIconsAreShown) {
  fw::CreateProcess(&kIconProcess);
  OpenPlainScreen(0, 0, 200);
  RunUntilIdle();
  EXPECT_EQ(icon.ticks, 0);
  ShowIdle();
  EXPECT_GE(icon.ticks, 1) << "the first redraw comes at once";
  const int first = icon.ticks;
  Wait(3s);
  EXPECT_GE(icon.ticks - first, 3);
  EXPECT_LE(icon.ticks - first, 4);
  EXPECT_TRUE(IconShown());

  // Repainting the canvas under the icon brings the idle screen's own content back.
  icon.drawIcon = false;
  Wait(1s);
  EXPECT_FALSE(IconShown());
}

TEST_F(IdleTest, ShowsTheClockThatMovesWithThePlatformTime) {
  ShowIdle();
  std::vector<std::uint8_t> now = Shot();
  Wait(61s);
  EXPECT_NE(Shot(), now) << "a minute later the clock shows another minute";
}

class IdleLeaveTest : public IdleTest, public ::testing::WithParamInterface<int> {};

TEST_P(IdleLeaveTest, AKeyLeavesItAndTheTicksStop) {
  fw::CreateProcess(&kIconProcess);
  PlainScreen* below = OpenPlainScreen(0, 0, 200);
  ShowIdle();
  Press(GetParam());
  EXPECT_TRUE(fw::IsGuiOnTop(below->gui.id));
  EXPECT_TRUE(below->keys.empty()) << "the key that left the idle screen is not passed on";
  const int ticks = icon.ticks;
  Wait(3s);
  EXPECT_EQ(icon.ticks, ticks);
  EXPECT_EQ(Pixel(Shot(), 60, 60), (std::array<int, 3>{0, 0, 200}));
}

INSTANTIATE_TEST_SUITE_P(Keys, IdleLeaveTest, ::testing::Values(fw::RED_BUTTON, fw::RIGHT_SOFT));

TEST_F(IdleTest, ComesBackOnTopAfterAnotherScreenCoveredIt) {
  fw::CreateProcess(&kIconProcess);
  ShowIdle();
  PlainScreen* front = OpenPlainScreen(0, 200, 0);  // as when a program is brought to the front
  const int ticks = icon.ticks;
  Wait(2s);
  EXPECT_EQ(icon.ticks, ticks) << "no redraws while covered";
  ShowIdle();
  EXPECT_EQ(TopKind(), "idle");
  EXPECT_FALSE(front->destroyed) << "the program's screen stays underneath";
  Wait(2s);
  EXPECT_GT(icon.ticks, ticks);
  EXPECT_TRUE(IconShown());
}

}  // namespace
