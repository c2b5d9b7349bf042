// The skin editor edited the way a desktop user edits it, through the key script: elements dragged
// and bars resized with the mouse, values stepped with the wheel, and every change undone back to
// the file as it was opened and redone, with the keyboard's shortcuts and the keypad's long press.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "host/host_app.h"
#include "platform/host_api.h"
#include "platform/platform.h"
#include "tests/support/case_names.h"
#include "tests/support/test_phone.h"

namespace {

using casenames::PrintTo;
using editor::SkinSlot;
using Bytes = std::vector<std::uint8_t>;

// Only kDefaultSkinFile sits on the drive that FillDriveZero fills together with its pictures. The
// other two are files the tests write themselves.
constexpr const char* kSkinFile = "0:\\img\\skin.cfg";
constexpr const char* kColourFile = "0:\\img\\colour.cfg";
constexpr const char* kDefaultSkinFile = "0:\\ZBin\\Cadenzo\\img\\skin.cfg";
constexpr int kSlotOffset = 3;  // the first slot's byte in a coordinate file

Bytes CoordFile(const std::vector<int>& slots) {
  // Builds a 52-byte coordinate file: a three-byte head, then one byte per slot from kSlotOffset
  // on, and zeros after.
  Bytes b(52, 0);
  b[0] = 0xA1;
  b[1] = 0xB2;
  b[2] = 1;
  for (std::size_t n = 0; n < slots.size(); ++n) b[kSlotOffset + n] = slots[n];
  return b;
}

Bytes ColourFile(const std::vector<int>& firstColour) {
  // Builds a 52-byte file with byte 2 left at 0. The given values start at kSlotOffset and are the
  // first colour's channels; channel 3 is the one that stops at 100.
  Bytes b(52, 0);
  b[2] = 0;
  for (std::size_t n = 0; n < firstColour.size(); ++n) b[kSlotOffset + n] = firstColour[n];
  return b;
}

// A layout with the nine elements in the top-left corner, a progress bar from (20, 102) to
// (110, 108) and a scroll bar from (120, 10) to (125, 90).
std::vector<int> BarsLayout() {
  // All other slots are 0, so the elements start in the corner. The progress bar's top is
  // ProgressY + ProgressYPlus = 102, and the scroll bar is 6 wide, giving x from 120 to 125.
  std::vector<int> slots(SkinSlot::Count, 0);
  slots[SkinSlot::ProgressX] = 20;
  slots[SkinSlot::ProgressY] = 100;
  slots[SkinSlot::ProgressYPlus] = 2;
  slots[SkinSlot::ProgressX2] = 110;
  slots[SkinSlot::ProgressY2] = 108;
  slots[SkinSlot::BandRollX] = 120;
  slots[SkinSlot::BandRoll1Y] = 10;
  slots[SkinSlot::BandRoll2Y] = 90;
  slots[SkinSlot::BandRollWidth] = 6;
  return slots;
}

class EditingTest : public TestPhone {
 protected:
  // The default skin's pictures with `slots`, the volume scale at (40, 40).
  void OpenWithPictures(std::vector<int> slots) {
    FillDriveZero();
    // Moving the volume scale to (40, 40) takes it out of the corner, so a drag from (41, 41)
    // picks it up alone.
    slots[SkinSlot::VolumeX] = 40;
    slots[SkinSlot::VolumeY] = 40;
    Open(kDefaultSkinFile, CoordFile(slots));
  }
  void Open(const char* path, const Bytes& bytes) {
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
    StartEditor(path);
    ASSERT_TRUE(EditorRunning());
  }
  // Runs script lines and expects them all to be good.
  static void Script(const std::string& lines) {
    std::istringstream script(lines);
    std::ostringstream errors;
    // A non-zero result fails the test and prints the script's error text.
    ASSERT_EQ(host::RunScript(script, errors), 0) << errors.str();
  }
  Bytes Saved(const char* path) {
    const std::string text = ReadFile(path);
    return Bytes(text.begin(), text.end());
  }
  static editor::Snapshot Shown() { return editor::TakeSnapshot(); }
  // Undoes with Ctrl+Z until nothing is left to undo; returns how many steps there were.
  static int UndoAll() {
    int steps = 0;
    // The cap of 100 ends the loop even if the undo count never drops to 0.
    while (Shown().undoSteps > 0 && steps < 100) {
      Script("keyboard ctrl+z\n");
      ++steps;
    }
    return steps;
  }
};

TEST_F(EditingTest, ThePlayButtonDraggedWithTheScriptIsSavedThenUndoneAndRedoneByTheShortcuts) {
  FillDriveZero();
  const std::string opened = ReadFile(kDefaultSkinFile);
  StartEditor(kDefaultSkinFile);
  ASSERT_TRUE(EditorRunning());
  // "*" switches from the professional page to the visual page.
  Script("press *\n");
  ASSERT_EQ(Shown().page, editor::Page::Visual);
  const editor::Snapshot before = Shown();
  const int left = before.coordinates[SkinSlot::StatusX];
  // An element's top is its Y plus its Y offset. The grab point is the centre of the play picture.
  const int top = before.coordinates[SkinSlot::StatusY] + before.coordinates[SkinSlot::StatusYPlus];
  const char* play = "0:\\ZBin\\Cadenzo\\img\\play.png";
  const int grabX = left + fw::ImageWidth(play) / 2;
  const int grabY = top + fw::ImageHeight(play) / 2;
  constexpr int kRight = 17;
  constexpr int kDown = 23;
  Script("drag " + std::to_string(grabX) + " " + std::to_string(grabY) + " " +
         std::to_string(grabX + kRight) + " " + std::to_string(grabY + kDown) + "\npress green\n");
  ASSERT_EQ(Shown().movedSlot, SkinSlot::StatusX);
  Bytes moved = Saved(kDefaultSkinFile);
  ASSERT_GE(moved.size(), 52u);
  // The offset is folded into the saved Y and then cleared. With StatusY 50 and offset 4, top is
  // 54, the saved Y is 77 and the offset is 0.
  EXPECT_EQ(moved[kSlotOffset + SkinSlot::StatusX], left + kRight);
  EXPECT_EQ(moved[kSlotOffset + SkinSlot::StatusY], top + kDown);
  EXPECT_EQ(moved[kSlotOffset + SkinSlot::StatusYPlus], 0);
  // Only the play button's slots changed.
  for (int slot = 0; slot < SkinSlot::Count; ++slot) {
    if (slot < SkinSlot::StatusX || slot > SkinSlot::StatusYPlus) {
      EXPECT_EQ(moved[kSlotOffset + slot], static_cast<std::uint8_t>(opened[kSlotOffset + slot]))
          << "slot " << slot;
    }
  }

  // A save writes the whole 52-byte head: the file as opened, then zeros.
  std::string openedAsSaved = opened;
  // If the opened file is shorter than 52 bytes, it is padded with zeros to 52.
  openedAsSaved.resize(std::max<std::size_t>(opened.size(), 52), '\0');
  Script("keyboard ctrl+z\npress green\n");
  EXPECT_EQ(ReadFile(kDefaultSkinFile), openedAsSaved);
  EXPECT_EQ(Shown().undoSteps, 0);
  // Both redo shortcuts bring the drag back.
  for (const char* redo : {"ctrl+y", "shift+ctrl+z"}) {
    // Each redo is saved and compared with the saved drag, then undone and saved again, so the
    // next shortcut starts from the opened file.
    Script(std::string("keyboard ") + redo + "\npress green\n");
    EXPECT_EQ(Saved(kDefaultSkinFile), moved) << redo;
    Script("keyboard ctrl+z\npress green\n");
    EXPECT_EQ(ReadFile(kDefaultSkinFile), openedAsSaved) << redo;
  }
}

// ---- Every change is one step of the history
// -----------------------------------------------------

struct ChangeCase {
  const char* name;
  bool colourFile;
  const char* change;  // script lines
  int steps;           // undo steps the change makes
};

// Each case opens either the colour file or the pictured layout, depending on colourFile.
class EveryChange : public EditingTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(EveryChange, IsUndoneBackToTheOpenedFileAndRedone) {
  const ChangeCase& c = GetParam();
  if (c.colourFile) {
    Open(kColourFile, ColourFile({10, 20, 30, 40}));
  } else {
    OpenWithPictures(BarsLayout());
  }
  const editor::Snapshot opened = Shown();
  Script(c.change);
  const editor::Snapshot changed = Shown();
  // The change has to alter something, or undoing it would prove nothing.
  ASSERT_TRUE(changed.coordinates != opened.coordinates ||
              changed.colourBytes != opened.colourBytes);
  EXPECT_EQ(changed.undoSteps, c.steps);

  // Undoing everything must take exactly the steps the change made and bring back both the
  // coordinates and the colour bytes as opened.
  EXPECT_EQ(UndoAll(), c.steps);
  EXPECT_EQ(Shown().coordinates, opened.coordinates);
  EXPECT_EQ(Shown().colourBytes, opened.colourBytes);
  Script("keyboard ctrl+z\n");  // nothing left: nothing changes
  EXPECT_EQ(Shown().coordinates, opened.coordinates);
  // The undo with nothing left must not use up any redo step.
  EXPECT_EQ(Shown().redoSteps, c.steps);

  for (int n = 0; n < c.steps; ++n) Script("keyboard ctrl+y\n");
  EXPECT_EQ(Shown().coordinates, changed.coordinates);
  EXPECT_EQ(Shown().colourBytes, changed.colourBytes);
  EXPECT_EQ(Shown().redoSteps, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, EveryChange,
    ::testing::Values(
        ChangeCase{"ArrowKeysInVisualMode", false, "press *\npress right\npress down\n", 2},
        // A long press is a step on the press, then five on the long press.
        ChangeCase{"LongPressMovesFar", false, "press *\nhold left 1\n", 2},
        ChangeCase{"DigitsStoredInProfessionalMode", false,
                   "press 1\npress 2\npress 3\npress enter\n", 1},
        ChangeCase{"TypedDigitsChangeNothingUntilStored", false,
                   "press 9\npress enter\npress down\npress 7\n", 1},
        ChangeCase{"ColourStoredOnTheColourPage", true, "press right\npress right\npress enter\n",
                   1},
        ChangeCase{"WheelOnTheProfessionalPage", false, "wheel 3 60 60\nwheel -1 60 60\n", 2},
        ChangeCase{"WheelOnTheColourPage", true, "wheel 4 60 60\n", 1},
        ChangeCase{"ElementDragged", false, "press *\ndrag 41 41 70 60\n", 1},
        ChangeCase{"ProgressBarResized", false, "press *\ndrag 110 108 100 120\n", 1},
        ChangeCase{"TwoDragsAreTwoSteps", false, "press *\ndrag 41 41 70 60\ndrag 120 10 100 5\n",
                   2}),
    CaseName{});

TEST_F(EditingTest, TheMovesOfOneDragAreOneStep) {
  OpenWithPictures(BarsLayout());
  Script("press *\n");
  auto send = [](fw::PointerAction action, int x, int y) {
    fw::PointerEvent event;
    event.action = action;
    event.button = fw::PointerButton::Left;
    event.x = x;
    event.y = y;
    fw::host::Pointer(event);
    fw::host::RunUntilIdle();
  };
  send(fw::PointerAction::Press, 41, 41);
  // Ten moves step 3 right and 1 down, ending at (71, 51). The release there moves the scale by
  // (30, 10) to (70, 50), and all of it is a single undo step.
  for (int n = 1; n <= 10; ++n) send(fw::PointerAction::Drag, 41 + 3 * n, 41 + n);
  send(fw::PointerAction::Release, 71, 51);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeX], 70);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeY], 50);
  EXPECT_EQ(Shown().undoSteps, 1);
  Script("keyboard ctrl+z\n");
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeX], 40);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeY], 40);
}

TEST_F(EditingTest, ANewChangeAfterAnUndoDropsWhatCouldHaveBeenRedone) {
  Open(kSkinFile, CoordFile(BarsLayout()));
  // Two Rights move VolumeX from 0 to 2, and the undo takes it back to 1. That leaves one redo
  // step, until Down moves VolumeY to 1 and drops it.
  Script("press *\npress right\npress right\nkeyboard ctrl+z\n");
  EXPECT_EQ(Shown().redoSteps, 1);
  Script("press down\n");
  EXPECT_EQ(Shown().redoSteps, 0);
  Script("keyboard ctrl+y\n");  // nothing to redo: the down move stays
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeX], 1);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeY], 1);
}

TEST_F(EditingTest, HoldingTheRedKeyUndoesOnTheKeypad) {
  Open(kSkinFile, CoordFile(BarsLayout()));
  // Holding red undoes only the Down. VolumeY returns to 0 while VolumeX stays at 1.
  Script("press *\npress right\npress down\nhold red 1\n");
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeY], 0);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeX], 1);
  Script("press red\n");  // a short press is no undo
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeX], 1);
  EXPECT_TRUE(EditorRunning());
}

TEST_F(EditingTest, UndoOnTheColourPageShowsTheColourBackInItsChannels) {
  Open(kColourFile, ColourFile({10, 20, 30, 40}));
  // Right raises the edited channel from 10 to 11, and Enter stores it.
  Script("press right\npress enter\n");
  ASSERT_EQ(Shown().colourBytes[0], 11);
  Script("keyboard ctrl+z\n");
  EXPECT_EQ(Shown().colourBytes[0], 10);
  // Undo restores the stored byte and also the channel value the page shows.
  EXPECT_EQ(Shown().editedColour[0], 10);
}

// ---- Bars resized by their corners -------------------------------------------------------------

struct CornerCase {
  const char* name;
  int fromX, fromY, toX, toY;
  std::vector<std::pair<int, int>> slots;  // slot, value after the drag
};

class BarCorners : public EditingTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(BarCorners, DraggedCornersResizeTheirBarWithinTheScreen) {
  const CornerCase& c = GetParam();
  Open(kSkinFile, CoordFile(BarsLayout()));
  Script("press *\ndrag " + std::to_string(c.fromX) + " " + std::to_string(c.fromY) + " " +
         std::to_string(c.toX) + " " + std::to_string(c.toY) + "\n");
  const editor::Snapshot after = Shown();
  std::vector<int> expected = BarsLayout();
  // Only the slots named in the case change. Every other slot must keep its BarsLayout value.
  for (const auto& [slot, value] : c.slots) expected[slot] = value;
  for (int slot = 0; slot < SkinSlot::Count; ++slot) {
    EXPECT_EQ(after.coordinates[slot], expected[slot]) << "slot " << slot;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Corners, BarCorners,
    ::testing::Values(
        CornerCase{
            "ProgressTopLeftGrabbedBesideIt",
            21,
            103,
            31,
            96,
            {{SkinSlot::ProgressX, 30}, {SkinSlot::ProgressY, 95}, {SkinSlot::ProgressYPlus, 0}}},
        CornerCase{"ProgressBottomRight",
                   110,
                   108,
                   125,
                   115,
                   {{SkinSlot::ProgressX2, 125}, {SkinSlot::ProgressY2, 115}}},
        CornerCase{
            "ProgressTopLeftStopsAtTheOtherCorner",
            20,
            102,
            200,
            200,
            {{SkinSlot::ProgressX, 110}, {SkinSlot::ProgressY, 108}, {SkinSlot::ProgressYPlus, 0}}},
        CornerCase{"ScrollBarTopLeftKeepsItsRightEdge",
                   120,
                   10,
                   100,
                   20,
                   {{SkinSlot::BandRollX, 100},
                    {SkinSlot::BandRollWidth, 26},
                    {SkinSlot::BandRoll1Y, 20}}},
        CornerCase{"ScrollBarBottomRight",
                   125,
                   90,
                   131,
                   150,
                   {{SkinSlot::BandRollWidth, 12}, {SkinSlot::BandRoll2Y, 150}}},
        // The pointer stops at the screen's last pixel, 131 x 175.
        CornerCase{"ScrollBarBottomRightStopsAtTheScreensEdge",
                   125,
                   90,
                   500,
                   500,
                   {{SkinSlot::BandRollWidth, 12}, {SkinSlot::BandRoll2Y, 175}}}),
    CaseName{});

// ---- The wheel and the colour page's clicks ----------------------------------------------------

TEST_F(EditingTest, TheWheelStepsTheSelectedSlotWithinItsRange) {
  // Slot 0 is selected on the professional page. Wheel +5 from 170 stops at 172, the top of its
  // range here, and -3 then gives 169. The digits show the value one decimal digit each.
  std::vector<int> slots = BarsLayout();
  slots[0] = 170;
  Open(kSkinFile, CoordFile(slots));
  Script("wheel 5 60 60\n");
  EXPECT_EQ(Shown().coordinates[0], 172);
  EXPECT_EQ(Shown().selectedDigits, (std::array<int, 3>{1, 7, 2}));
  Script("wheel -3 60 60\n");
  EXPECT_EQ(Shown().coordinates[0], 169);
}

TEST_F(EditingTest, TheWheelMovesTheSelectedElementUpAndDownInVisualMode) {
  std::vector<int> slots = BarsLayout();
  slots[SkinSlot::VolumeY] = 50;
  slots[SkinSlot::VolumeYPlus] = 4;
  Open(kSkinFile, CoordFile(slots));
  // In visual mode a positive wheel moves the element up. VolumeY goes from 50 to 48 and the
  // offset is cleared, then -1 brings Y back to 49.
  Script("press *\nwheel 2 60 60\n");
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeY], 48);
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeYPlus], 0);  // as the arrow keys clear it
  Script("wheel -1 60 60\n");
  EXPECT_EQ(Shown().coordinates[SkinSlot::VolumeY], 49);
}

TEST_F(EditingTest, OnTheColourPageTheWheelStoresTheChannelAndAClickChoosesTheChannel) {
  Open(kColourFile, ColourFile({250, 20, 30, 95}));
  // Channel 0 stops at 255 going up from 250.
  Script("wheel 10 60 60\n");
  EXPECT_EQ(Shown().colourBytes[0], 255);
  constexpr int kSwatchLeft = 12;
  constexpr int kSwatchPitch = 22;
  // x = 12 + 3 × 22 + 5 = 83 falls on the fourth swatch, channel 3. That channel stops at 100.
  Script("click " + std::to_string(kSwatchLeft + 3 * kSwatchPitch + 5) + " 30\n");
  EXPECT_EQ(Shown().channel, 3);
  Script("wheel 10 60 60\n");
  EXPECT_EQ(Shown().colourBytes[3], 100);  // opacity tops at 100
  // x = 12 + 22 - 1 = 33 falls in the gap between two swatches, so the chosen channel stays 3.
  Script("click " + std::to_string(kSwatchLeft + kSwatchPitch - 1) + " 30\n");  // between two
  EXPECT_EQ(Shown().channel, 3);
}

}  // namespace
