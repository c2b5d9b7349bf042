// The main screen: its methods, the splash screen and the drawn parts of the player screen, checked
// on the pixels of rendered frames.
#include "player/program.h"
#include "tests/screen/screen_fixture.h"
#include "tests/support/case_names.h"

namespace screen_test {
namespace {

using casenames::PrintTo;
using player::SkinCoord;

// Each drawn part gets its own colour, so an exact pixel match shows which part covers a pixel.
constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kScale = {200, 40, 40};
constexpr Rgb kKnob = {40, 200, 40};
constexpr Rgb kBarFill = {30, 30, 120};
constexpr Rgb kElapsed = {240, 200, 20};
constexpr Rgb kTimeText = {250, 250, 250};

// Converts palette entry n to Rgb so it can be compared with frame pixels.
Rgb Palette(int n) {
  fw::Colour c = fw::PaletteColour(n);
  return {c[0], c[1], c[2]};
}

// Fixture that gives every test a known skin. Palette slot 2 is the screen fill, slot 1 the time
// text, slots 8–9 the bar and slots 10–11 its elapsed part. Every skin coordinate starts at 170,
// so parts a test does not place are drawn away from the pixels it checks. Three playlist lines
// are added and the skin images are marked as loaded, so the player screen is drawn instead of the
// splash.
class MainScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Popups are turned off before any frame is taken.
    player::Program().config.Change(
        [&](player::ConfigBlock& block) { block.showPopups.value = 0; });
    SetColour(2, kBlack);  // the screen fill
    SetColour(1, kTimeText);
    SetColour(8, kBarFill);
    SetColour(9, kBarFill);
    SetColour(10, kElapsed);
    SetColour(11, kElapsed);
    // Everything that is not under test is placed out of the way, at the bottom right.
    for (int slot = 0; slot < SkinCoord::Count; ++slot)
      player::Program().screen.Skin().SetCoord(slot, 170);
    SetLines(0, 3);
    player::Program().playlists.SetCursor(0, 1);
    // Marks every skin image as examined and the loader as done, so OpenMainScreen shows the
    // player screen; splash tests reset this to (0, false) before opening.
    player::Program().screen.Images().SetProgress(player::SkinImages::IMAGE_COUNT, true);
  }

  // Sets the four corners of the progress bar; each value is cast to the uint16 that SetCoord
  // takes, so callers pass small non-negative numbers.
  void PlaceProgress(int x1, int y1, int x2, int y2) {
    player::Skin& skin = player::Program().screen.Skin();
    skin.SetCoord(SkinCoord::ProgressLeft, static_cast<std::uint16_t>(x1));
    skin.SetCoord(SkinCoord::ProgressTop, static_cast<std::uint16_t>(y1));
    skin.SetCoord(SkinCoord::ProgressRight, static_cast<std::uint16_t>(x2));
    skin.SetCoord(SkinCoord::ProgressBottom, static_cast<std::uint16_t>(y2));
  }
};

// Checks that each slot of the method table holds its handler, that slots 6 and the end are null
// and that slots 8 and 9 return 0, then walks the screen state 0 → 1 → 2 → 1 → 0 through create,
// focus, unfocus and close.
TEST_F(MainScreenTest, MethodTableAndScreenStates) {
  const fw::GuiMethods& m = player::gui_methods;
  EXPECT_EQ(m.redraw, &player::OnRedraw);
  EXPECT_EQ(m.create, &player::onCreate);
  EXPECT_EQ(m.close, &player::onClose);
  EXPECT_EQ(m.focus, &player::onFocus);
  EXPECT_EQ(m.unfocus, &player::onUnfocus);
  EXPECT_EQ(m.key, &player::OnKey);
  EXPECT_EQ(m.reserved6, nullptr);
  EXPECT_EQ(m.destroy, &player::FreeWith);
  EXPECT_EQ(m.unusedMethod8(), 0);
  EXPECT_EQ(m.unusedMethod9(), 0);
  EXPECT_EQ(m.endOfTable, nullptr);

  // Value-initialised, so state starts at 0 and the first unfocus shows that an unfocused screen
  // is left alone.
  fw::Gui gui{};
  player::onUnfocus(&gui);
  EXPECT_EQ(gui.state, 0) << "unfocus acts only on a focused screen";
  player::onCreate(&gui);
  EXPECT_EQ(gui.state, 1);
  player::onFocus(&gui);
  EXPECT_EQ(gui.state, 2);
  player::onUnfocus(&gui);
  EXPECT_EQ(gui.state, 1);
  player::onClose(&gui);
  EXPECT_EQ(gui.state, 0);
}

// The splash bar runs from x = 0 to w - v - 4, where v is the width of the version text in font 7,
// and its filled end is (w - v - 4) × examined / 39; with a bar 108 wide, 13 images give (108 ×
// 13) / 39 = 36.
TEST_F(MainScreenTest, SplashProgressFollowsExaminedImages) {
  player::Program().screen.Images().SetProgress(0, false);
  OpenMainScreen();
  fw::WideString* version = fw::WideAlloc(16);
  fw::TextToWide(version, player::VERSION, 16);
  const int w = fw::ScreenWidth();
  const int h = fw::ScreenHeight();
  const int v = fw::TextWidth(version, 7);
  fw::WideFree(version);
  // If these two entries were equal, filled and unfilled pixels could not be told apart.
  ASSERT_NE(Palette(0), Palette(1));

  // A third, two thirds and all of the 39 images; row h - 3 crosses the bar.
  for (int examined : {13, 26, 39}) {
    player::Program().screen.Images().SetProgress(examined, false);
    const int fill = ((w - v - 4) * examined) / 39;
    Frame f = Shot();
    EXPECT_EQ(f.At(fill, h - 3), Palette(1)) << examined;
    EXPECT_EQ(f.At(10, h - 3), Palette(1)) << examined;
    // At 39 images fill is w - v - 4, so fill + 1 lies past the bar and the unfilled check is
    // skipped.
    if (fill + 1 < w - v - 3) {
      EXPECT_EQ(f.At(fill + 1, h - 3), Palette(0)) << examined;
    }
  }
}

// The fill is recoloured before opening; the frame after the loader is marked done is taken
// without reopening, so the screen must redraw on its own.
TEST_F(MainScreenTest, SplashUntilTheLoaderIsDone) {
  player::Program().screen.Images().SetProgress(0, false);
  SetColour(2, {90, 10, 10});
  OpenMainScreen();
  Frame splash = Shot();
  EXPECT_EQ(splash.Count(1, 1, 60, 60, {90, 10, 10}), 0) << "the player's fill is not drawn";
  player::Program().screen.Images().SetProgress(player::SkinImages::IMAGE_COUNT, true);
  Frame playerFrame = Shot();
  EXPECT_EQ(playerFrame.At(30, 30), Rgb({90, 10, 10}));
}

// The other screen's redraw draws nothing, so OnRedraw called directly must leave the count of
// fill pixels unchanged.
TEST_F(MainScreenTest, NothingDrawnWhenAnotherScreenIsOnTop) {
  OpenMainScreen();
  SetColour(2, {90, 10, 10});
  OpenOtherScreen([](fw::Gui*) {});
  Frame before = Shot();
  player::OnRedraw(mainGui_);
  Frame after = Shot();
  EXPECT_EQ(after.Count(0, 0, 131, 175, {90, 10, 10}), before.Count(0, 0, 131, 175, {90, 10, 10}));
}

// The example of a 61 s track at 30 s on a bar from x = 10 to x = 71: P = 30 x 60 / 61 = 29.
struct ProgressCase {
  // Seconds played, passed as the elapsed time of a stopped track.
  int elapsed;
  // Track length in seconds; 0 means nothing elapsed is drawn.
  int length;
  int lastElapsedX;  // 0: no elapsed part
  // Returns names such as "Second30Of61".
  std::string Name() const {
    return "Second" + std::to_string(elapsed) + "Of" + std::to_string(length);
  }
};
class ProgressTest : public MainScreenTest, public ::testing::WithParamInterface<ProgressCase> {};

// The bar spans x = 10..71 and y = 100..108; row 104 crosses its middle. Its end columns stay bar
// fill, and the elapsed part covers columns 11 through 10 + P.
TEST_P(ProgressTest, ElapsedPartEndsAtItsColumn) {
  const ProgressCase& pc = GetParam();
  PlaceProgress(10, 100, 71, 108);
  player::Program().playback.ShowTrackState(player::PlayStatus::Stopped, pc.elapsed, pc.length);
  OpenMainScreen();
  Frame f = Shot();
  const int y = 104;
  EXPECT_EQ(f.At(10, y), kBarFill);
  EXPECT_EQ(f.At(71, y), kBarFill);
  if (pc.lastElapsedX == 0) {
    EXPECT_EQ(f.Count(10, y, 71, y, kElapsed), 0);
  } else {
    EXPECT_EQ(f.At(11, y), kElapsed);
    EXPECT_EQ(f.At(pc.lastElapsedX, y), kElapsed);
    EXPECT_EQ(f.At(pc.lastElapsedX + 1, y), kBarFill);
    EXPECT_EQ(f.Count(10, y, 71, y, kElapsed), pc.lastElapsedX - 10);
  }
}

// P = elapsed × 60 / length: 61 of 61 gives 60, so x = 70; 1 of 61 gives 0, so nothing is drawn; 2
// of 61 gives 1, so only x = 11; 0 of 200 and a zero length also draw nothing.
INSTANTIATE_TEST_SUITE_P(Bars, ProgressTest,
                         ::testing::Values(ProgressCase{30, 61, 39}, ProgressCase{61, 61, 70},
                                           ProgressCase{1, 61, 0}, ProgressCase{2, 61, 11},
                                           ProgressCase{30, 0, 0}, ProgressCase{0, 200, 0}),
                         CaseName{});

struct KnobCase {
  // Sizes of the scale and knob images, and a volume level from 0 to 14.
  int scaleW, scaleH, knobW, knobH, level;
  int dx, dy;  // the knob's top-left relative to the scale
  std::string Name() const {
    return "Scale" + std::to_string(scaleW) + "x" + std::to_string(scaleH) + "Level" +
           std::to_string(level);
  }
};
class KnobTest : public MainScreenTest, public ::testing::WithParamInterface<KnobCase> {};

// The knob's corners must be at the expected place, its area must appear once in the whole frame,
// and the pixels left of and above its top-left must not be knob.
TEST_P(KnobTest, KnobSitsAtItsLevel) {
  const KnobCase& k = GetParam();
  WriteImage("volume.png", k.scaleW, k.scaleH, kScale);
  WriteImage("volume1.png", k.knobW, k.knobH, kKnob);
  player::Skin& skin = player::Program().screen.Skin();
  skin.SetCoord(SkinCoord::VolumeX, 20);
  skin.SetCoord(SkinCoord::VolumeY, 30);
  player::Program().playback.SetVolume(k.level);
  OpenMainScreen();
  Frame f = Shot();
  const int x = 20 + k.dx;
  const int y = 30 + k.dy;
  EXPECT_EQ(f.At(x, y), kKnob);
  EXPECT_EQ(f.At(x + k.knobW - 1, y + k.knobH - 1), kKnob);
  EXPECT_EQ(f.Count(0, 0, 131, 175, kKnob), k.knobW * k.knobH) << "the knob is drawn once";
  EXPECT_NE(f.At(x - 1, y), kKnob);
  EXPECT_NE(f.At(x, y - 1), kKnob);
}

INSTANTIATE_TEST_SUITE_P(Scales, KnobTest,
                         ::testing::Values(
                             // horizontal: x = (L x (W - knob width - 2)) / 14 + 1, y = 3H / 5
                             KnobCase{40, 10, 6, 4, 0, 1, 6}, KnobCase{40, 10, 6, 4, 7, 17, 6},
                             KnobCase{40, 10, 6, 4, 14, 33, 6},
                             // vertical: x = W / 5, y = ((14 - L) x (H - knob height - 2)) / 14 + 1
                             KnobCase{10, 40, 4, 6, 14, 2, 1}, KnobCase{10, 40, 4, 6, 0, 2, 33},
                             KnobCase{10, 40, 4, 6, 5, 2, 21},
                             // a square scale is vertical
                             KnobCase{20, 20, 4, 4, 14, 4, 1}, KnobCase{20, 20, 4, 4, 0, 4, 15}),
                         CaseName{});

struct TimeCase {
  int seconds;
  const char* text;
  std::string Name() const { return "Shows" + CaseIdentifier(text); }
};
class TimeTest : public MainScreenTest, public ::testing::WithParamInterface<TimeCase> {};

// Elapsed and length are compared with a reference frame that draws the expected strings in font 7
// and the Line colour at the same places; a length of 59 must read "00:59".
TEST_P(TimeTest, ElapsedAndLengthPrintMinutesAndSeconds) {
  const TimeCase& t = GetParam();
  player::Skin& skin = player::Program().screen.Skin();
  skin.SetCoord(SkinCoord::ElapsedX, 4);
  skin.SetCoord(SkinCoord::ElapsedY, 20);
  skin.SetCoord(SkinCoord::LengthX, 4);
  skin.SetCoord(SkinCoord::LengthY, 60);
  player::Program().playback.ShowTrackState(player::PlayStatus::Stopped, t.seconds, 59);
  OpenMainScreen();
  Frame f = Shot();
  // The reference uses the skin's own Line colour, so only the text and its position can differ.
  const std::uint8_t* colour = player::Program().screen.Skin().Colour(player::SkinColourSlot::Line);
  auto text = [](const char* s) {
    fw::WideString* w = fw::WideAlloc(32);
    fw::TextToWide(w, s, 32);
    return w;
  };
  Frame expected = ReferenceShot([&] {
    // The elapsed string sits at y = 20 and the length string at y = 60, matching the skin
    // coordinates set above.
    for (auto [s, y] : {std::pair{t.text, 20}, std::pair{"00:59", 60}}) {
      fw::WideString* w = text(s);
      fw::DrawText(w, 4, y, 4 + fw::TextWidth(w, 7), y + fw::FontHeight(7), 7, 0, colour, nullptr);
      fw::WideFree(w);
    }
  });
  const int h = fw::FontHeight(7);
  EXPECT_TRUE(f.SameRegion(expected, 1, 20, 80, 20 + h)) << t.text;
  EXPECT_TRUE(f.SameRegion(expected, 1, 60, 80, 60 + h));
}

// Minutes do not wrap at an hour: 6000 s gives "100:00" and 6005 s gives "100:05".
INSTANTIATE_TEST_SUITE_P(Times, TimeTest,
                         ::testing::Values(TimeCase{0, "00:00"}, TimeCase{61, "01:01"},
                                           TimeCase{3599, "59:59"}, TimeCase{6000, "100:00"},
                                           TimeCase{6005, "100:05"}),
                         CaseName{});

// Each 4 × 4 button image has its own colour and is checked at (+1, +1). The button state chooses
// the file: stopped gives stop, random mode gives random, a winding Next gives rewte and a pressed
// Previous gives prev_down. Later frames are taken without reopening, so the screen picks up state
// changes on its own.
TEST_F(MainScreenTest, ButtonImagesFollowTheState) {
  constexpr Rgb kStop = {1, 1, 200}, kPauseDown = {2, 2, 200}, kRandom = {3, 3, 200},
                kRewTe = {4, 4, 200}, kPrevDown = {5, 5, 200}, kLock = {6, 6, 200},
                kPlay = {7, 7, 200};
  WriteImage("stop.png", 4, 4, kStop);
  WriteImage("pause_down.png", 4, 4, kPauseDown);
  WriteImage("play.png", 4, 4, kPlay);
  WriteImage("random.png", 4, 4, kRandom);
  WriteImage("rewte.png", 4, 4, kRewTe);
  WriteImage("prev_down.png", 4, 4, kPrevDown);
  WriteImage("keylock.png", 4, 4, kLock);
  player::Skin& skin = player::Program().screen.Skin();
  skin.SetCoord(SkinCoord::StatusX, 10);
  skin.SetCoord(SkinCoord::StatusY, 10);  // status
  skin.SetCoord(SkinCoord::PlayModeX, 20);
  skin.SetCoord(SkinCoord::PlayModeY, 10);  // play mode
  skin.SetCoord(SkinCoord::NextTrackX, 30);
  skin.SetCoord(SkinCoord::NextTrackY, 10);  // next
  skin.SetCoord(SkinCoord::PreviousTrackX, 40);
  skin.SetCoord(SkinCoord::PreviousTrackY, 10);  // previous
  skin.SetCoord(SkinCoord::KeyLockX, 50);
  skin.SetCoord(SkinCoord::KeyLockY, 10);  // key lock
  player::Program().playback.SetPlayMode(player::PlayMode::Random);
  player::Program().input.SetButtonLook(player::SkinButton::Next, player::ButtonLook::Winding);
  player::Program().input.SetButtonLook(player::SkinButton::Previous, player::ButtonLook::Pressed);
  OpenMainScreen();
  Frame f = Shot();
  EXPECT_EQ(f.At(11, 11), kStop);
  EXPECT_EQ(f.At(21, 11), kRandom);
  EXPECT_EQ(f.At(31, 11), kRewTe);
  EXPECT_EQ(f.At(41, 11), kPrevDown);
  // The whole 4 × 4 area at the key-lock place is checked, so no part of the image shows while
  // keys are unlocked.
  EXPECT_EQ(f.Count(50, 10, 53, 13, kLock), 0) << "no lock image while unlocked";

  player::Program().playback.ShowTrackState(player::PlayStatus::Paused, 0, 0);
  player::Program().input.SetButtonLook(player::SkinButton::Status, player::ButtonLook::Pressed);
  // Pausing with Status pressed must give pause_down, and locking the keys must bring the lock
  // image in.
  player::Program().input.LockKeys();
  f = Shot();
  EXPECT_EQ(f.At(11, 11), kPauseDown);
  EXPECT_EQ(f.At(51, 11), kLock);

  player::Program().playback.ShowTrackState(player::PlayStatus::Playing, 0, 0);
  // Playing with Status up must give play.
  player::Program().input.SetButtonLook(player::SkinButton::Status, player::ButtonLook::Up);
  f = Shot();
  EXPECT_EQ(f.At(11, 11), kPlay);
}

}  // namespace
}  // namespace screen_test
