// The skin editor on a headless phone with a virtual clock: its start on either kind of skin file,
// the three pages and their keys, the auto-repeat of the colour page, saving and the end
// through the exit question.
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/entry.h"
#include "platform/host_api.h"
#include "platform/platform.h"
#include "tests/support/scratch_disk.h"
#include "tests/support/test_phone.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using editor::SkinSlot;

constexpr int HOLD_TICKS = fw::TICKS_PER_SECOND;  // a second: well past the long press

// A coordinate file: slot n holds slots[n]; `size` bytes long, the bytes past the layout filled
// with `tail`.
Bytes CoordFile(const std::vector<int>& slots, std::size_t size = 49, std::uint8_t tail = 0) {
  Bytes b(size, tail);
  b[0] = 0xA1;
  b[1] = 0xB2;
  b[2] = 1;
  for (std::size_t n = 0; n < 45; ++n) b[3 + n] = n < slots.size() ? slots[n] : 0;
  return b;
}

// A colour file: colour n is colours[n]; byte 51 is the spare byte.
Bytes ColourFile(const std::vector<std::vector<int>>& colours, std::uint8_t spare,
                 std::size_t size = 52, std::uint8_t tail = 0) {
  Bytes b(size, tail);
  b[0] = 0x11;
  b[1] = 0x22;
  b[2] = 0;
  for (std::size_t n = 0; n < 12 && n < colours.size(); ++n) {
    for (int ch = 0; ch < 4; ++ch) b[3 + 4 * n + ch] = colours[n][ch];
  }
  b[51] = spare;
  return b;
}

class EditorTest : public TestPhone {
 protected:
  static std::string Phone(const std::string& rel) {
    std::string phone = "0:\\" + rel;
    for (char& ch : phone) ch = ch == '/' ? '\\' : ch;
    return phone;
  }
  void Write(const std::string& rel, const Bytes& bytes) {
    WriteFile(Phone(rel), std::string(bytes.begin(), bytes.end()));
  }
  Bytes Read(const std::string& rel) {
    std::string text = ReadFile(Phone(rel));
    return Bytes(text.begin(), text.end());
  }
  void Start(const char* parameter) {
    StartEditor(parameter);
    ASSERT_TRUE(EditorRunning());
  }
  void Type(const std::string& keys) {
    for (char ch : keys) {
      int key = ch;
      if (ch == '*') key = fw::KEY_STAR;
      if (ch == '#') key = fw::KEY_HASH;
      Press(key);
    }
  }
  // Holds a key for `ticks` of the virtual clock, then lets it go.
  void HoldTicks(int key, int ticks) {
    KeyDown(key);
    fw::host::Advance(ticks);
    KeyUp(key);
  }
  bool PopupShown(const std::string& text) {
    for (const auto& p : Popups()) {
      if (p.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// ---- Start -----------------------------------------------------------------------------------

TEST_F(EditorTest, CoordinateFileOpensOnProfessionalPageWithItsFolderAsImageFolder) {
  std::vector<int> slots(45);
  for (int n = 0; n < 45; ++n) slots[n] = 200 - n;
  Write("img/skin.cfg", CoordFile(slots));
  Start("0:\\img\\skin.cfg");
  EXPECT_EQ(editor::page.mode, 0);
  EXPECT_EQ(editor::skin.isCoordinateFile, 1);
  EXPECT_STREQ(editor::program.PIC_DIR, "0:\\img\\");
  for (int n = 0; n < 45; ++n) EXPECT_EQ(editor::skin.coord[n], 200 - n) << "slot " << n;
  // The digit registers of slot 0 show its value, 200.
  EXPECT_EQ(editor::page.digits[90], 2);
  EXPECT_EQ(editor::page.digits[45], 0);
  EXPECT_EQ(editor::page.digits[0], 0);
  EXPECT_EQ(TopKind(), "editor");
}

TEST_F(EditorTest, KindByteDecidesWhateverTheName) {
  // A "skin.cfg" whose kind byte is not 1 is a colour file and opens on the colour page, with
  // the buffer loaded from colour 0.
  Write("img/skin.cfg", ColourFile({{10, 20, 30, 40}, {1, 2, 3, 4}}, 0x5A));
  Start("0:\\img\\skin.cfg");
  EXPECT_EQ(editor::page.mode, 2);
  EXPECT_EQ(editor::skin.isCoordinateFile, 0);
  EXPECT_EQ(editor::page.editedColour[0], 10);
  EXPECT_EQ(editor::page.editedColour[3], 40);
  EXPECT_EQ(editor::skin.COLOR[48], 0x5A);
}

TEST_F(EditorTest, NoParameterSaysNothingToDoAndSavingFindsNoFile) {
  Start(nullptr);
  EXPECT_TRUE(PopupShown("Nothing to do!"));
  EXPECT_EQ(editor::page.mode, 0);
  EXPECT_EQ(TopKind(), "editor");
  Press(fw::GREEN_BUTTON);
  EXPECT_TRUE(PopupShown("Can't find file!"));
  EXPECT_FALSE(PopupShown("Cfg file is saved!"));
}

TEST_F(EditorTest, UnreadableFileIsReportedAndLeavesTheTablesAsTheyWere) {
  // A folder by the file's name is found but gives no bytes.
  Write("img/skin.cfg/inner.txt", Bytes{1});
  Start("0:\\img\\skin.cfg");
  EXPECT_TRUE(PopupShown("Can't read skin.cfg!"));
  EXPECT_FALSE(PopupShown("Can't find file!"));
  // Not taken for an empty colour file: the editor stays on the coordinate page.
  EXPECT_EQ(editor::page.mode, 0);
  EXPECT_EQ(editor::skin.isCoordinateFile, 1);
}

TEST_F(EditorTest, MissingFileIsReportedAtStartAndAtSaveAndNeverCreated) {
  Start("0:\\img\\skin.cfg");
  EXPECT_TRUE(PopupShown("Can't find file!"));
  Type("12");
  Press(fw::GREEN_BUTTON);
  EXPECT_FALSE(FileExists("0:\\img\\skin.cfg"));
  EXPECT_FALSE(PopupShown("Cfg file is saved!"));
}

// ---- "Professional mode" ------------------------------------------------------------------------

TEST_F(EditorTest, SelectionWrapsBothWaysAndReloadsTheDigits) {
  std::vector<int> slots(45, 0);
  slots[44] = 123;
  Write("img/skin.cfg", CoordFile(slots));
  Start("0:\\img\\skin.cfg");
  Press(fw::UP_BUTTON);
  EXPECT_EQ(editor::page.selected, 44);
  EXPECT_EQ(editor::page.digits[90 + 44], 1);
  EXPECT_EQ(editor::page.digits[45 + 44], 2);
  EXPECT_EQ(editor::page.digits[44], 3);
  // Typed but not stored digits are dropped by a move.
  Type("9");
  Press(fw::DOWN_BUTTON);
  EXPECT_EQ(editor::page.selected, 0);
  Press(fw::UP_BUTTON);
  EXPECT_EQ(editor::page.digits[44], 3);
  EXPECT_EQ(editor::skin.coord[SkinSlot::ProgressY2Plus], 123);
}

TEST_F(EditorTest, ThreeDigitEntryKeepsTheLastThreeDigitsAndStopsAt172) {
  Write("img/skin.cfg", CoordFile(std::vector<int>(45, 45)));
  Start("0:\\img\\skin.cfg");
  struct Case {
    int start;
    const char* digits;
    int stored;
  };
  // Typing shifts the stored value's digits up: the value is its last three typed digits.
  const Case cases[] = {
      {45, "120", 120}, {1, "5", 15},    {12, "3", 123},  {7, "", 7},     {0, "172", 172},
      {0, "173", 172},  {0, "999", 172}, {0, "451", 172}, {45, "7", 172}, {99, "9", 172},
  };
  for (const Case& c : cases) {
    editor::page.selected = SkinSlot::BandRoll2Y;
    editor::skin.coord[SkinSlot::BandRoll2Y] = c.start;
    editor::ShowSlotDigits();
    Type(c.digits);
    Press(fw::ENTER_BUTTON);
    EXPECT_EQ(editor::skin.coord[SkinSlot::BandRoll2Y], c.stored)
        << c.start << " then " << c.digits;
  }
}

TEST_F(EditorTest, ListBelowTheSelectionWraps) {
  Write("img/skin.cfg", CoordFile(std::vector<int>(45, 0)));
  Start("0:\\img\\skin.cfg");
  for (int n = 0; n < 3; ++n) Press(fw::UP_BUTTON);  // 44, 43, 42
  EXPECT_EQ(editor::page.selected, 42);
  fw::RedrawScreen();
  // The redraw walks slots 43, 44, 0, 1, 2 and leaves j on the last of them.
  EXPECT_EQ(editor::page.listedRow, 2);
}

// ---- Page cycle
// ------------------------------------------------------------------------------------

TEST_F(EditorTest, StarCyclesThePagesAndEnteringColoursLoadsColourZero) {
  Write("img/skin.cfg", CoordFile(std::vector<int>(45, 1)));
  Start("0:\\img\\skin.cfg");
  Press(fw::DOWN_BUTTON);
  Press(fw::DOWN_BUTTON);
  Type("*");
  EXPECT_EQ(editor::page.mode, 1);
  EXPECT_EQ(editor::page.selected, 0);
  Type("*");
  EXPECT_EQ(editor::page.mode, 2);
  EXPECT_EQ(editor::page.selected, 0);
  Type("*");
  EXPECT_EQ(editor::page.mode, 0);
}

TEST_F(EditorTest, UnappliedColourBufferIsDroppedByLeavingThePage) {
  Write("img/colour.cfg", ColourFile({{50, 60, 70, 80}}, 0));
  Start("0:\\img\\colour.cfg");
  Press(fw::RIGHT_BUTTON);
  EXPECT_EQ(editor::page.editedColour[0], 51);
  Type("***");  // colours -> professional -> visual -> colours
  EXPECT_EQ(editor::page.mode, 2);
  EXPECT_EQ(editor::page.editedColour[0], 50);
  EXPECT_EQ(editor::skin.COLOR[0], 50);
  // Applied with enter, it reaches the table.
  Press(fw::RIGHT_BUTTON);
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(editor::skin.COLOR[0], 51);
  // A move of the selection reloads the buffer from the table.
  Press(fw::RIGHT_BUTTON);
  Press(fw::DOWN_BUTTON);
  Press(fw::UP_BUTTON);
  EXPECT_EQ(editor::page.editedColour[0], 51);
  EXPECT_EQ(editor::skin.COLOR[0], 51);
}

// ---- "Visual mode"
// ----------------------------------------------------------------------------------

class VisualTest : public EditorTest {
 protected:
  void StartVisual(const std::vector<int>& slots) {
    Write("img/skin.cfg", CoordFile(slots));
    Start("0:\\img\\skin.cfg");
    Type("*");
    ASSERT_EQ(editor::page.mode, 1);
    ASSERT_EQ(editor::page.movedSlot, SkinSlot::VolumeX);
  }
};

TEST_F(VisualTest, PressMovesByOneWithinTheScreen) {
  std::vector<int> slots(45, 0);
  slots[SkinSlot::VolumeX] = 132;
  slots[SkinSlot::VolumeY] = 176;
  StartVisual(slots);
  Press(fw::DOWN_BUTTON);
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeY], 176);
  Press(fw::RIGHT_BUTTON);
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeX], 132);
  Press(fw::UP_BUTTON);
  Press(fw::LEFT_BUTTON);
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeY], 175);
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeX], 131);
  editor::skin.coord[SkinSlot::VolumeX] = 0;
  editor::skin.coord[SkinSlot::VolumeY] = 0;
  Press(fw::UP_BUTTON);
  Press(fw::LEFT_BUTTON);
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeY], 0);
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeX], 0);
}

TEST_F(VisualTest, LongPressMovesByFiveAndStopsAtTheEdges) {
  std::vector<int> slots(45, 0);
  slots[SkinSlot::VolumeX] = 130;
  slots[SkinSlot::VolumeY] = 3;
  StartVisual(slots);
  HoldTicks(fw::UP_BUTTON, HOLD_TICKS);  // press 3 -> 2, long press -> 0
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeY], 0);
  HoldTicks(fw::RIGHT_BUTTON, HOLD_TICKS);  // 131, then at most 132
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeX], 132);
  HoldTicks(fw::DOWN_BUTTON, HOLD_TICKS);  // 1, then 6
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeY], 6);
  HoldTicks(fw::LEFT_BUTTON, HOLD_TICKS);  // 131, then 126
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeX], 126);
}

TEST_F(VisualTest, VerticalMoveClearsTheCompanionSlot) {
  std::vector<int> slots(45, 0);
  slots[SkinSlot::VolumeY] = 100;
  slots[SkinSlot::VolumeYPlus] = 20;
  StartVisual(slots);
  Press(fw::UP_BUTTON);
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeY], 99);
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeYPlus], 0);
}

TEST_F(VisualTest, HashWalksTheNineElementsAndWraps) {
  StartVisual(std::vector<int>(45, 50));
  std::vector<int> seen;
  for (int n = 0; n < 9; ++n) {
    seen.push_back(editor::page.movedSlot);
    Type("#");
  }
  EXPECT_EQ(seen,
            (std::vector<int>{SkinSlot::VolumeX, SkinSlot::StatusX, SkinSlot::NumberX,
                              SkinSlot::PlayModeX, SkinSlot::KeyLockX, SkinSlot::NextTrackX,
                              SkinSlot::PreviousTrackX, SkinSlot::PastTimeX, SkinSlot::LengthX}));
  EXPECT_EQ(editor::page.movedSlot, SkinSlot::VolumeX);
  // The selected element is the one that moves.
  Type("#");
  Press(fw::RIGHT_BUTTON);
  EXPECT_EQ(editor::skin.coord[SkinSlot::StatusX], 51);
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeX], 50);
}

// ---- The pointer
// ----------------------------------------------------------------------------------

class EditorPointerTest : public EditorTest {
 protected:
  // The default skin's pictures, with a coordinate file that puts each of the nine movable
  // elements on a row of its own (x 10, y 5 + 19 * n).
  void StartWithPictures() {
    FillDriveZero();
    std::vector<int> slots(45, 0);
    for (int n = 0; n < 9; ++n) {
      slots[SkinSlot::VolumeX + 3 * n] = 10;
      slots[SkinSlot::VolumeY + 3 * n] = 5 + 19 * n;
    }
    slots[SkinSlot::NextTrackYPlus] = 2;
    Write("ZBin/Cadenzo/img/skin.cfg", CoordFile(slots));
    Start("0:\\ZBin\\Cadenzo\\img\\skin.cfg");
  }
  static void Send(fw::PointerAction action, int x, int y) {
    fw::PointerEvent event;
    event.action = action;
    event.button = fw::PointerButton::Left;
    event.x = x;
    event.y = y;
    fw::host::Pointer(event);
    fw::host::RunUntilIdle();
  }
};

TEST_F(EditorPointerTest, AClickOnAListedRowSelectsIt) {
  StartWithPictures();
  ASSERT_EQ(editor::page.mode, 0);
  constexpr int kListTop = 50;
  constexpr int kRowPitch = 15;
  Send(fw::PointerAction::Press, 20, kListTop + 3 * kRowPitch + 2);
  EXPECT_EQ(editor::page.selected, 3);
  Send(fw::PointerAction::Press, 20, kListTop + 2);  // the selected row itself
  EXPECT_EQ(editor::page.selected, 3);
  Send(fw::PointerAction::Press, 20, 10);  // the title
  EXPECT_EQ(editor::page.selected, 3);
}

TEST_F(EditorPointerTest, DraggingInVisualModeMovesTheElementUnderThePointerWithinTheScreen) {
  StartWithPictures();
  Type("*");
  ASSERT_EQ(editor::page.mode, 1);
  // The next-track picture: x 10, y 5 + 19 * 5 plus its companion 2.
  const std::string next = "0:\\ZBin\\Cadenzo\\img\\next.png";
  const int left = 10;
  const int top = 5 + 19 * 5 + 2;
  const int grabX = left + fw::ImageWidth(next.c_str()) / 2;
  const int grabY = top + fw::ImageHeight(next.c_str()) / 2;
  Send(fw::PointerAction::Press, grabX, grabY);
  EXPECT_EQ(editor::page.movedSlot, SkinSlot::NextTrackX);
  Send(fw::PointerAction::Drag, grabX + 15, grabY - 30);
  EXPECT_EQ(editor::skin.coord[SkinSlot::NextTrackX], left + 15);
  EXPECT_EQ(editor::skin.coord[SkinSlot::NextTrackY], top - 30);
  EXPECT_EQ(editor::skin.coord[SkinSlot::NextTrackYPlus], 0);
  Send(fw::PointerAction::Drag, -40, -40);  // past the top-left corner: held at 0, 0
  EXPECT_EQ(editor::skin.coord[SkinSlot::NextTrackX], 0);
  EXPECT_EQ(editor::skin.coord[SkinSlot::NextTrackY], 0);
  Send(fw::PointerAction::Drag, 500, 900);  // past the far corner: the screen's edge
  EXPECT_EQ(editor::skin.coord[SkinSlot::NextTrackX], fw::ScreenWidth() - 1 - grabX + left);
  EXPECT_EQ(editor::skin.coord[SkinSlot::NextTrackY], fw::ScreenHeight() - 1 - grabY + top);
  Send(fw::PointerAction::Release, 900, 900);  // released off the screen: the drag still ends
  Send(fw::PointerAction::Drag, 60, 60);       // no button held since the release: nothing moves
  EXPECT_EQ(editor::skin.coord[SkinSlot::NextTrackX], fw::ScreenWidth() - 1 - grabX + left);
  // Only the dragged element moved.
  EXPECT_EQ(editor::skin.coord[SkinSlot::PreviousTrackX], 10);
  EXPECT_EQ(editor::skin.coord[SkinSlot::VolumeY], 5);
}

TEST_F(EditorPointerTest, APressBesideEveryElementKeepsTheSelection) {
  StartWithPictures();
  Type("*");
  Type("#");
  ASSERT_EQ(editor::page.movedSlot, SkinSlot::StatusX);
  Send(fw::PointerAction::Press, 125, 170);
  EXPECT_EQ(editor::page.movedSlot, SkinSlot::StatusX);
  Send(fw::PointerAction::Drag, 100, 100);
  EXPECT_EQ(editor::skin.coord[SkinSlot::StatusX], 10);
}

// ---- Colour page
// ---------------------------------------------------------------------------------------

TEST_F(EditorTest, ChannelPressesWrapWithinTheirRanges) {
  Write("img/colour.cfg", ColourFile({{0, 255, 7, 100}}, 0));
  Start("0:\\img\\colour.cfg");
  struct Case {
    int channel;
    int key;
    int expected;
  };
  const Case cases[] = {
      {0, fw::LEFT_BUTTON, 255},  // red 0 -> 255
      {1, fw::RIGHT_BUTTON, 0},   // green 255 -> 0
      {2, fw::LEFT_BUTTON, 6},    // blue 7 -> 6
      {3, fw::RIGHT_BUTTON, 0},   // opacity 100 -> 0
      {3, fw::LEFT_BUTTON, 100},  // opacity 0 -> 100
  };
  for (const Case& c : cases) {
    while (editor::page.channel != c.channel) Type("#");
    Press(c.key);
    EXPECT_EQ(editor::page.editedColour[c.channel], c.expected) << "channel " << c.channel;
  }
}

TEST_F(EditorTest, HeldKeysStepByTwoEvery100TicksAndWrap) {
  Write("img/colour.cfg", ColourFile({{254, 0, 0, 99}}, 0));
  Start("0:\\img\\colour.cfg");
  // Right on red 254: the press gives 255, the long press steps past the top to 0.
  fw::host::KeyDown(fw::RIGHT_BUTTON);
  fw::host::Advance(HOLD_TICKS);
  EXPECT_EQ(editor::page.editedColour[0], 0);
  fw::host::Advance(100);
  EXPECT_EQ(editor::page.editedColour[0], 2);
  fw::host::Advance(100);
  EXPECT_EQ(editor::page.editedColour[0], 4);
  fw::host::KeyUp(fw::RIGHT_BUTTON);
  fw::host::RunUntilIdle();
  fw::host::Advance(1000);
  EXPECT_EQ(editor::page.editedColour[0], 4);
  EXPECT_FALSE(fw::IsTimerRunning(&editor::program.timer));

  // Left held on red 4: the press gives 3, the step below 4 wraps to 255.
  fw::host::KeyDown(fw::LEFT_BUTTON);
  fw::host::Advance(HOLD_TICKS);
  EXPECT_EQ(editor::page.editedColour[0], 255);
  fw::host::Advance(100);
  EXPECT_EQ(editor::page.editedColour[0], 253);
  fw::host::KeyUp(fw::LEFT_BUTTON);
  fw::host::RunUntilIdle();
  fw::host::Advance(500);
  EXPECT_EQ(editor::page.editedColour[0], 253);
}

// "*" pressed while right is held leaves the colour page; the release, which then reaches
// "Professional mode", still ends the repeat, so the colour page is found as it was left.
TEST_F(EditorTest, ReleaseOnAnotherPageStillEndsTheRepeat) {
  Write("img/colour.cfg", ColourFile({{10, 20, 30, 40}}, 0));
  Start("0:\\img\\colour.cfg");
  fw::host::KeyDown(fw::RIGHT_BUTTON);
  fw::host::Advance(HOLD_TICKS);
  ASSERT_TRUE(fw::IsTimerRunning(&editor::program.timer));
  Press(fw::KEY_STAR);
  ASSERT_EQ(editor::page.mode, 0);
  fw::host::KeyUp(fw::RIGHT_BUTTON);
  fw::host::RunUntilIdle();
  fw::host::Advance(300);
  EXPECT_FALSE(fw::IsTimerRunning(&editor::program.timer));
  Type("**");  // through "Visual mode" back to the colour page: colour 0 as stored
  ASSERT_EQ(editor::page.mode, 2);
  const std::uint8_t stored[4] = {10, 20, 30, 40};
  fw::host::Advance(500);
  for (int ch = 0; ch < 4; ++ch)
    EXPECT_EQ(editor::page.editedColour[ch], stored[ch]) << "channel " << ch;
}

TEST_F(EditorTest, RepeatStepsOnOpacityStayWithin0To100) {
  Write("img/colour.cfg", ColourFile({{0, 0, 0, 99}}, 0));
  Start("0:\\img\\colour.cfg");
  editor::page.channel = 3;
  editor::page.repeatStopped = 0;
  editor::RepeatChannelUp();  // 99 + 2 = 101 is past the top
  EXPECT_EQ(editor::page.editedColour[3], 0);
  editor::page.editedColour[3] = 3;
  editor::RepeatChannelDown();  // below 4 wraps to 100
  EXPECT_EQ(editor::page.editedColour[3], 100);
  editor::page.repeatStopped = 1;
  fw::host::Advance(200);
  EXPECT_FALSE(fw::IsTimerRunning(&editor::program.timer));
}

// ---- Saving
// ------------------------------------------------------------------------------------------

TEST_F(EditorTest, SavingAColourFileKeepsSpareByteAndTail) {
  Bytes original = ColourFile({{1, 2, 3, 4}, {5, 6, 7, 8}}, 0x77, 60, 0xEE);
  Write("img/colour.cfg", original);
  Start("0:\\img\\colour.cfg");
  Press(fw::DOWN_BUTTON);  // colour 1
  Press(fw::RIGHT_BUTTON);
  Press(fw::GREEN_BUTTON);
  EXPECT_TRUE(PopupShown("Cfg file is saved!"));
  Bytes saved = Read("img/colour.cfg");
  ASSERT_EQ(saved.size(), 60u);
  Bytes expected = original;
  expected[3 + 4] = 6;  // colour 1 red 5 -> 6
  EXPECT_EQ(saved, expected);
}

// A save that the disk refuses leaves the file as it was and says so, naming it. The file is
// longer than what a file-size limit lets grow, so that the limit stands in for a full disk where
// no disk of its own can be mounted.
class RefusedEditorSave : public EditorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RefusedEditorSave, LeavesTheFileAsItWasAndSaysSo) {
  const bool readOnly = GetParam();
  constexpr std::size_t kDiskBytes = 64 * 1024;
  ScratchDisk disk(Root() + "/0/img", kDiskBytes);
  const Bytes original = ColourFile({{1, 2, 3, 4}}, 0x77, 2 * ScratchDisk::kFileLimitBytes, 0xEE);
  Write("img/colour.cfg", original);
  if (readOnly) {
    if (!disk.MakeReadOnly()) GTEST_SKIP() << "no read-only folder here (root without mount)";
  } else {
    disk.Fill();
  }
  Start("0:\\img\\colour.cfg");
  Press(fw::RIGHT_BUTTON);
  Press(fw::GREEN_BUTTON);
  EXPECT_TRUE(PopupShown("Can't save colour.cfg!"));
  EXPECT_FALSE(PopupShown("Cfg file is saved!"));
  EXPECT_EQ(Read("img/colour.cfg"), original);
}

INSTANTIATE_TEST_SUITE_P(Disks, RefusedEditorSave, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ReadOnlyFolder" : "FullDisk";
                         });

class CoordinateSaveTest : public EditorTest, public ::testing::WithParamInterface<std::size_t> {};

// A 49-byte file grows to 52 bytes; a longer one keeps its tail.
TEST_P(CoordinateSaveTest, Writes52BytesAndKeepsTheTail) {
  const std::size_t size = GetParam();
  std::vector<int> slots(45);
  for (int n = 0; n < 45; ++n) slots[n] = n;
  Bytes original = CoordFile(slots, size, 0xCC);
  Write("img/skin.cfg", original);
  Start("0:\\img\\skin.cfg");
  Press(fw::DOWN_BUTTON);  // slot 1
  Type("160");
  Press(fw::GREEN_BUTTON);
  EXPECT_TRUE(PopupShown("Cfg file is saved!"));
  Bytes saved = Read("img/skin.cfg");
  ASSERT_EQ(saved.size(), std::max<std::size_t>(size, 52));
  EXPECT_EQ(saved[2], 1);
  EXPECT_EQ(saved[3 + 1], 160);
  for (int n = 0; n < 45; ++n) {
    if (n != 1) {
      EXPECT_EQ(saved[3 + n], n) << "slot " << n;
    }
  }
  EXPECT_EQ(saved[0], 0xA1);
  EXPECT_EQ(saved[1], 0xB2);
  for (std::size_t b = 52; b < saved.size(); ++b) EXPECT_EQ(saved[b], 0xCC) << "byte " << b;
}
INSTANTIATE_TEST_SUITE_P(Sizes, CoordinateSaveTest, ::testing::Values(49, 70));

TEST_F(EditorTest, VisualSaveWritesTheMovedElement) {
  Write("img/skin.cfg", CoordFile(std::vector<int>(45, 10)));
  Start("0:\\img\\skin.cfg");
  Type("*");
  Press(fw::DOWN_BUTTON);
  Press(fw::GREEN_BUTTON);
  Bytes saved = Read("img/skin.cfg");
  EXPECT_EQ(saved[3 + 13], 11);
  EXPECT_EQ(saved[3 + 14], 0);
}

// ---- Leaving
// -------------------------------------------------------------------------------------------

TEST_F(EditorTest, AnsweringNoKeepsTheEditorAndYesEndsIt) {
  Write("img/skin.cfg", CoordFile(std::vector<int>(45, 10)));
  Start("0:\\img\\skin.cfg");
  Press(fw::RIGHT_SOFT);
  EXPECT_EQ(TopKind(), "question");
  EXPECT_TRUE(PopupShown("cfg editor?"));
  Press(fw::RIGHT_SOFT);  // no
  EXPECT_EQ(TopKind(), "editor");
  EXPECT_EQ(editor::program.Quit_Required, 0);
  EXPECT_TRUE(fw::host::ProgramRunning(editor::PROGRAM_FILE));

  Press(fw::RIGHT_SOFT);
  Press(fw::LEFT_SOFT);  // yes
  // The editor ends at its next message or key (its state goes back to the start with it).
  Press(fw::KEY_0 + 5);
  fw::host::Advance(10);
  EXPECT_FALSE(fw::host::ProgramRunning(editor::PROGRAM_FILE));
  EXPECT_NE(TopKind(), "editor");
}

TEST_F(EditorTest, AboutShowsTheVersion) {
  Write("img/skin.cfg", CoordFile(std::vector<int>(45, 10)));
  Start("0:\\img\\skin.cfg");
  Press(fw::LEFT_SOFT);
  // The programs' one version, which the player and --version show too.
  EXPECT_TRUE(PopupShown("Cadenzo cfg editor v" CADENZO_VERSION "\nBy the Cadenzo team"));
}

TEST_F(EditorTest, ClosedFromOutsideEndsTheProgramAndStopsTheTimer) {
  Write("img/colour.cfg", ColourFile({{10, 0, 0, 0}}, 0));
  Start("0:\\img\\colour.cfg");
  fw::host::KeyDown(fw::RIGHT_BUTTON);
  fw::host::Advance(HOLD_TICKS);
  ASSERT_TRUE(fw::IsTimerRunning(&editor::program.timer));
  fw::CloseGui(static_cast<int>(editor::program.MAINGUI_ID));
  fw::host::Advance(10);
  EXPECT_FALSE(fw::host::ProgramRunning(editor::PROGRAM_FILE));
  EXPECT_FALSE(fw::IsTimerRunning(&editor::program.timer));
  fw::host::KeyUp(fw::RIGHT_BUTTON);
  fw::host::RunUntilIdle();
}

// The exit question speaks the interface's language: English unless it is Russian (or unset).
TEST_F(EditorTest, TheExitQuestionFollowsTheInterfaceLanguage) {
  Write("img/skin.cfg", CoordFile(std::vector<int>(45, 10)));
  const std::pair<const char*, std::string> cases[] = {
      {"en", "Close Cadenzo cfg editor?"},
      {"ru", fw::Cp1251ToUtf8("\xC7\xE0\xEA\xF0\xFB\xF2\xFC") + " Cadenzo cfg editor?"},
  };
  for (const auto& [language, question] : cases) {
    SCOPED_TRACE(language);
    fw::SetInterfaceLanguage(language);
    Start("0:\\img\\skin.cfg");
    Press(fw::RIGHT_SOFT);
    EXPECT_EQ(TopKind(), "question");
    EXPECT_EQ(Popups().back(), question);
    Press(fw::RIGHT_SOFT);  // no
    Press(fw::RIGHT_SOFT);
    Press(fw::LEFT_SOFT);  // yes
    Press(fw::KEY_0 + 5);
    fw::host::Advance(10);
    ASSERT_FALSE(fw::host::ProgramRunning(editor::PROGRAM_FILE));
  }
}

}  // namespace
