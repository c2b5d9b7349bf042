// The skin editor on a headless phone with a virtual clock: its start on either kind of skin file,
// the three pages and their keys, the auto-repeat of the colour page, saving and the end
// through the exit question.
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <chrono>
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

using namespace std::chrono_literals;
constexpr auto kHold = 1s;  // well past the long press
constexpr fw::Ticks kLongPress{fw::host::LONG_PRESS_TICKS};
constexpr fw::Ticks kRepeat{100};  // between two steps of a held key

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
  // Holds a key for a while of the virtual clock, then lets it go.
  void HoldFor(int key, fw::Ticks time) {
    KeyDown(key);
    fw::host::Advance(time);
    KeyUp(key);
  }
  static std::string ThreeDigits(int value) {
    const std::string digits = std::to_string(value);
    return std::string(3 - digits.size(), '0') + digits;
  }
  static editor::Snapshot Shown() { return editor::TakeSnapshot(); }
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
  EXPECT_EQ(Shown().page, editor::Page::Professional);
  EXPECT_TRUE(Shown().coordinateFile);
  EXPECT_EQ(Shown().imageFolder, "0:\\img\\");
  for (int n = 0; n < 45; ++n) EXPECT_EQ(Shown().coordinates[n], 200 - n) << "slot " << n;
  // The digit registers of slot 0 show its value, 200.
  EXPECT_EQ(Shown().selectedDigits[0], 2);
  EXPECT_EQ(Shown().selectedDigits[1], 0);
  EXPECT_EQ(Shown().selectedDigits[2], 0);
  EXPECT_EQ(TopKind(), "editor");
}

TEST_F(EditorTest, KindByteDecidesWhateverTheName) {
  // A "skin.cfg" whose kind byte is not 1 is a colour file and opens on the colour page, with
  // the buffer loaded from colour 0.
  Write("img/skin.cfg", ColourFile({{10, 20, 30, 40}, {1, 2, 3, 4}}, 0x5A));
  Start("0:\\img\\skin.cfg");
  EXPECT_EQ(Shown().page, editor::Page::Colours);
  EXPECT_FALSE(Shown().coordinateFile);
  EXPECT_EQ(Shown().editedColour[0], 10);
  EXPECT_EQ(Shown().editedColour[3], 40);
  EXPECT_EQ(Shown().colourBytes[48], 0x5A);
}

TEST_F(EditorTest, NoParameterSaysNothingToDoAndSavingFindsNoFile) {
  Start(nullptr);
  EXPECT_TRUE(PopupShown("Nothing to do!"));
  EXPECT_EQ(Shown().page, editor::Page::Professional);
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
  EXPECT_EQ(Shown().page, editor::Page::Professional);
  EXPECT_TRUE(Shown().coordinateFile);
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
  EXPECT_EQ(Shown().selected, 44);
  EXPECT_EQ(Shown().selectedDigits[0], 1);
  EXPECT_EQ(Shown().selectedDigits[1], 2);
  EXPECT_EQ(Shown().selectedDigits[2], 3);
  // Typed but not stored digits are dropped by a move.
  Type("9");
  Press(fw::DOWN_BUTTON);
  EXPECT_EQ(Shown().selected, 0);
  Press(fw::UP_BUTTON);
  EXPECT_EQ(Shown().selectedDigits[2], 3);
  EXPECT_EQ(Shown().coordinates[SkinSlot::ProgressY2Plus], 123);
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
  for (int n = 0; n < SkinSlot::BandRoll2Y; ++n) Press(fw::DOWN_BUTTON);
  for (const Case& c : cases) {
    Type(ThreeDigits(c.start));  // the start value stored, and shown as its digits
    Press(fw::ENTER_BUTTON);
    ASSERT_EQ(Shown().coordinates[SkinSlot::BandRoll2Y], c.start);
    Type(c.digits);
    Press(fw::ENTER_BUTTON);
    EXPECT_EQ(Shown().coordinates[SkinSlot::BandRoll2Y], c.stored)
        << c.start << " then " << c.digits;
  }
}

TEST_F(EditorTest, ListBelowTheSelectionWraps) {
  Write("img/skin.cfg", CoordFile(std::vector<int>(45, 0)));
  Start("0:\\img\\skin.cfg");
  for (int n = 0; n < 3; ++n) Press(fw::UP_BUTTON);  // 44, 43, 42
  EXPECT_EQ(Shown().selected, 42);
  fw::RedrawScreen();
  // The redraw walks slots 43, 44, 0, 1, 2 and leaves j on the last of them.
  EXPECT_EQ(Shown().lastListedRow, 2);
}

// ---- Page cycle
// ------------------------------------------------------------------------------------

TEST_F(EditorTest, StarCyclesThePagesAndEnteringColoursLoadsColourZero) {
  Write("img/skin.cfg", CoordFile(std::vector<int>(45, 1)));
  Start("0:\\img\\skin.cfg");
  Press(fw::DOWN_BUTTON);
  Press(fw::DOWN_BUTTON);
  Type("*");
  EXPECT_EQ(Shown().page, editor::Page::Visual);
  EXPECT_EQ(Shown().selected, 0);
  Type("*");
  EXPECT_EQ(Shown().page, editor::Page::Colours);
  EXPECT_EQ(Shown().selected, 0);
  Type("*");
  EXPECT_EQ(Shown().page, editor::Page::Professional);
}

TEST_F(EditorTest, UnappliedColourBufferIsDroppedByLeavingThePage) {
  Write("img/colour.cfg", ColourFile({{50, 60, 70, 80}}, 0));
  Start("0:\\img\\colour.cfg");
  Press(fw::RIGHT_BUTTON);
  EXPECT_EQ(Shown().editedColour[0], 51);
  Type("***");  // colours -> professional -> visual -> colours
  EXPECT_EQ(Shown().page, editor::Page::Colours);
  EXPECT_EQ(Shown().editedColour[0], 50);
  EXPECT_EQ(Shown().colourBytes[0], 50);
  // Applied with enter, it reaches the table.
  Press(fw::RIGHT_BUTTON);
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(Shown().colourBytes[0], 51);
  // A move of the selection reloads the buffer from the table.
  Press(fw::RIGHT_BUTTON);
  Press(fw::DOWN_BUTTON);
  Press(fw::UP_BUTTON);
  EXPECT_EQ(Shown().editedColour[0], 51);
  EXPECT_EQ(Shown().colourBytes[0], 51);
}

// ---- "Visual mode"
// ----------------------------------------------------------------------------------

class VisualTest : public EditorTest {
 protected:
  void StartVisual(const std::vector<int>& slots) {
    Write("img/skin.cfg", CoordFile(slots));
    Start("0:\\img\\skin.cfg");
    Type("*");
    ASSERT_EQ(Shown().page, editor::Page::Visual);
    ASSERT_EQ(Shown().movedSlot, SkinSlot::VolumeX);
  }
};

TEST_F(VisualTest, PressMovesByOneWithinTheScreen) {
  std::vector<int> slots(45, 0);
  slots[SkinSlot::VolumeX] = 132;
  slots[SkinSlot::VolumeY] = 176;
  StartVisual(slots);
  Press(fw::DOWN_BUTTON);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeY], 176);
  Press(fw::RIGHT_BUTTON);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeX], 132);
  Press(fw::UP_BUTTON);
  Press(fw::LEFT_BUTTON);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeY], 175);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeX], 131);
  // Both to 0 through "Professional mode", then back.
  Type("**");
  for (int n = 0; n < SkinSlot::VolumeX; ++n) Press(fw::DOWN_BUTTON);
  Type("000");
  Press(fw::ENTER_BUTTON);
  Press(fw::DOWN_BUTTON);
  Type("000");
  Press(fw::ENTER_BUTTON);
  Type("*");
  ASSERT_EQ(Shown().page, editor::Page::Visual);
  Press(fw::UP_BUTTON);
  Press(fw::LEFT_BUTTON);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeY], 0);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeX], 0);
}

TEST_F(VisualTest, LongPressMovesByFiveAndStopsAtTheEdges) {
  std::vector<int> slots(45, 0);
  slots[SkinSlot::VolumeX] = 130;
  slots[SkinSlot::VolumeY] = 3;
  StartVisual(slots);
  HoldFor(fw::UP_BUTTON, kHold);  // press 3 -> 2, long press -> 0
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeY], 0);
  HoldFor(fw::RIGHT_BUTTON, kHold);  // 131, then at most 132
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeX], 132);
  HoldFor(fw::DOWN_BUTTON, kHold);  // 1, then 6
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeY], 6);
  HoldFor(fw::LEFT_BUTTON, kHold);  // 131, then 126
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeX], 126);
}

TEST_F(VisualTest, VerticalMoveClearsTheCompanionSlot) {
  std::vector<int> slots(45, 0);
  slots[SkinSlot::VolumeY] = 100;
  slots[SkinSlot::VolumeYPlus] = 20;
  StartVisual(slots);
  Press(fw::UP_BUTTON);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeY], 99);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeYPlus], 0);
}

TEST_F(VisualTest, HashWalksTheNineElementsAndWraps) {
  StartVisual(std::vector<int>(45, 50));
  std::vector<int> seen;
  for (int n = 0; n < 9; ++n) {
    seen.push_back(Shown().movedSlot);
    Type("#");
  }
  EXPECT_EQ(seen,
            (std::vector<int>{SkinSlot::VolumeX, SkinSlot::StatusX, SkinSlot::NumberX,
                              SkinSlot::PlayModeX, SkinSlot::KeyLockX, SkinSlot::NextTrackX,
                              SkinSlot::PreviousTrackX, SkinSlot::PastTimeX, SkinSlot::LengthX}));
  EXPECT_EQ(Shown().movedSlot, SkinSlot::VolumeX);
  // The selected element is the one that moves.
  Type("#");
  Press(fw::RIGHT_BUTTON);
  EXPECT_EQ(Shown().coordinates[SkinSlot::StatusX], 51);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeX], 50);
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
  ASSERT_EQ(Shown().page, editor::Page::Professional);
  constexpr int kListTop = 50;
  constexpr int kRowPitch = 15;
  Send(fw::PointerAction::Press, 20, kListTop + 3 * kRowPitch + 2);
  EXPECT_EQ(Shown().selected, 3);
  Send(fw::PointerAction::Press, 20, kListTop + 2);  // the selected row itself
  EXPECT_EQ(Shown().selected, 3);
  Send(fw::PointerAction::Press, 20, 10);  // the title
  EXPECT_EQ(Shown().selected, 3);
}

TEST_F(EditorPointerTest, DraggingInVisualModeMovesTheElementUnderThePointerWithinTheScreen) {
  StartWithPictures();
  Type("*");
  ASSERT_EQ(Shown().page, editor::Page::Visual);
  // The next-track picture: x 10, y 5 + 19 * 5 plus its companion 2.
  const std::string next = "0:\\ZBin\\Cadenzo\\img\\next.png";
  const int left = 10;
  const int top = 5 + 19 * 5 + 2;
  const int grabX = left + fw::ImageWidth(next.c_str()) / 2;
  const int grabY = top + fw::ImageHeight(next.c_str()) / 2;
  Send(fw::PointerAction::Press, grabX, grabY);
  EXPECT_EQ(Shown().movedSlot, SkinSlot::NextTrackX);
  Send(fw::PointerAction::Drag, grabX + 15, grabY - 30);
  EXPECT_EQ(Shown().coordinates[SkinSlot::NextTrackX], left + 15);
  EXPECT_EQ(Shown().coordinates[SkinSlot::NextTrackY], top - 30);
  EXPECT_EQ(Shown().coordinates[SkinSlot::NextTrackYPlus], 0);
  Send(fw::PointerAction::Drag, -40, -40);  // past the top-left corner: held at 0, 0
  EXPECT_EQ(Shown().coordinates[SkinSlot::NextTrackX], 0);
  EXPECT_EQ(Shown().coordinates[SkinSlot::NextTrackY], 0);
  Send(fw::PointerAction::Drag, 500, 900);  // past the far corner: the screen's edge
  EXPECT_EQ(Shown().coordinates[SkinSlot::NextTrackX], fw::ScreenWidth() - 1 - grabX + left);
  EXPECT_EQ(Shown().coordinates[SkinSlot::NextTrackY], fw::ScreenHeight() - 1 - grabY + top);
  Send(fw::PointerAction::Release, 900, 900);  // released off the screen: the drag still ends
  Send(fw::PointerAction::Drag, 60, 60);       // no button held since the release: nothing moves
  EXPECT_EQ(Shown().coordinates[SkinSlot::NextTrackX], fw::ScreenWidth() - 1 - grabX + left);
  // Only the dragged element moved.
  EXPECT_EQ(Shown().coordinates[SkinSlot::PreviousTrackX], 10);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeY], 5);
}

TEST_F(EditorPointerTest, APressBesideEveryElementKeepsTheSelection) {
  StartWithPictures();
  Type("*");
  Type("#");
  ASSERT_EQ(Shown().movedSlot, SkinSlot::StatusX);
  Send(fw::PointerAction::Press, 125, 170);
  EXPECT_EQ(Shown().movedSlot, SkinSlot::StatusX);
  Send(fw::PointerAction::Drag, 100, 100);
  EXPECT_EQ(Shown().coordinates[SkinSlot::StatusX], 10);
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
    while (Shown().channel != c.channel) Type("#");
    Press(c.key);
    EXPECT_EQ(Shown().editedColour[c.channel], c.expected) << "channel " << c.channel;
  }
}

TEST_F(EditorTest, HeldKeysStepByTwoEvery100TicksAndWrap) {
  Write("img/colour.cfg", ColourFile({{254, 0, 0, 99}}, 0));
  Start("0:\\img\\colour.cfg");
  // Right on red 254: the press gives 255, the long press steps past the top to 0.
  fw::host::KeyDown(fw::RIGHT_BUTTON);
  fw::host::Advance(kHold);
  EXPECT_EQ(Shown().editedColour[0], 0);
  fw::host::Advance(kRepeat);
  EXPECT_EQ(Shown().editedColour[0], 2);
  fw::host::Advance(kRepeat);
  EXPECT_EQ(Shown().editedColour[0], 4);
  fw::host::KeyUp(fw::RIGHT_BUTTON);
  fw::host::RunUntilIdle();
  fw::host::Advance(fw::Ticks{1000});
  EXPECT_EQ(Shown().editedColour[0], 4);
  EXPECT_FALSE(Shown().repeatRunning);

  // Left held on red 4: the press gives 3, the step below 4 wraps to 255.
  fw::host::KeyDown(fw::LEFT_BUTTON);
  fw::host::Advance(kHold);
  EXPECT_EQ(Shown().editedColour[0], 255);
  fw::host::Advance(kRepeat);
  EXPECT_EQ(Shown().editedColour[0], 253);
  fw::host::KeyUp(fw::LEFT_BUTTON);
  fw::host::RunUntilIdle();
  fw::host::Advance(fw::Ticks{500});
  EXPECT_EQ(Shown().editedColour[0], 253);
}

// "*" pressed while right is held leaves the colour page; the release, which then reaches
// "Professional mode", still ends the repeat, so the colour page is found as it was left.
TEST_F(EditorTest, ReleaseOnAnotherPageStillEndsTheRepeat) {
  Write("img/colour.cfg", ColourFile({{10, 20, 30, 40}}, 0));
  Start("0:\\img\\colour.cfg");
  fw::host::KeyDown(fw::RIGHT_BUTTON);
  fw::host::Advance(kHold);
  ASSERT_TRUE(Shown().repeatRunning);
  Press(fw::KEY_STAR);
  ASSERT_EQ(Shown().page, editor::Page::Professional);
  fw::host::KeyUp(fw::RIGHT_BUTTON);
  fw::host::RunUntilIdle();
  fw::host::Advance(fw::Ticks{300});
  EXPECT_FALSE(Shown().repeatRunning);
  Type("**");  // through "Visual mode" back to the colour page: colour 0 as stored
  ASSERT_EQ(Shown().page, editor::Page::Colours);
  const std::uint8_t stored[4] = {10, 20, 30, 40};
  fw::host::Advance(fw::Ticks{500});
  for (int ch = 0; ch < 4; ++ch)
    EXPECT_EQ(Shown().editedColour[ch], stored[ch]) << "channel " << ch;
}

TEST_F(EditorTest, RepeatStepsOnOpacityStayWithin0To100) {
  Write("img/colour.cfg", ColourFile({{0, 0, 0, 99}, {0, 0, 0, 4}}, 0));
  Start("0:\\img\\colour.cfg");
  Type("###");  // opacity
  ASSERT_EQ(Shown().channel, 3);
  // Right held on 99: the press gives 100, the first repeat step (102) is past the top.
  fw::host::KeyDown(fw::RIGHT_BUTTON);
  fw::host::Advance(kLongPress);
  EXPECT_EQ(Shown().editedColour[3], 0);
  fw::host::KeyUp(fw::RIGHT_BUTTON);
  fw::host::RunUntilIdle();
  // Left held on colour 1's 4: the press gives 3, the repeat step below 4 wraps to 100.
  Press(fw::DOWN_BUTTON);
  fw::host::KeyDown(fw::LEFT_BUTTON);
  fw::host::Advance(kLongPress);
  EXPECT_EQ(Shown().editedColour[3], 100);
  fw::host::KeyUp(fw::LEFT_BUTTON);
  fw::host::RunUntilIdle();
  fw::host::Advance(fw::Ticks{200});
  EXPECT_FALSE(Shown().repeatRunning);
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
  EXPECT_FALSE(Shown().exitAnswered);
  EXPECT_TRUE(fw::host::ProgramRunning(editor::PROGRAM_FILE));

  Press(fw::RIGHT_SOFT);
  Press(fw::LEFT_SOFT);  // yes
  // The editor ends at its next message or key (its state goes back to the start with it).
  Press(fw::KEY_0 + 5);
  fw::host::Advance(fw::Ticks{10});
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
  fw::host::Advance(kHold);
  ASSERT_TRUE(Shown().repeatRunning);
  fw::CloseGui(Shown().screenId);
  fw::host::Advance(fw::Ticks{10});
  EXPECT_FALSE(fw::host::ProgramRunning(editor::PROGRAM_FILE));
  EXPECT_FALSE(Shown().repeatRunning);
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
    fw::host::Advance(fw::Ticks{10});
    ASSERT_FALSE(fw::host::ProgramRunning(editor::PROGRAM_FILE));
  }
}

}  // namespace
