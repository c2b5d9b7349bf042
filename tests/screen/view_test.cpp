// The playlist view: the window of rows and the cursor row, the colours of the cursor, played and
// other rows, the format line, the counter texts, the scroll bar, the marquee and the listing of
// an empty playlist. Rows are told apart by their text colours in rendered frames.
#include <string>
#include <utility>
#include <vector>

#include "player/program.h"
#include "tests/screen/screen_fixture.h"
#include "tests/support/case_names.h"

namespace screen_test {
namespace {

using casenames::PrintTo;
using player::SkinCoord;

constexpr Rgb kCursorText = {230, 30, 30};
constexpr Rgb kOtherText = {30, 230, 30};
constexpr Rgb kPlayText = {40, 60, 250};
constexpr Rgb kTrack = {100, 100, 100};
constexpr Rgb kThumb = {220, 220, 0};
constexpr int kTop = 20;
constexpr int kPitch = 16;
constexpr int kX = 10;

class ViewTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    player::Program().config.Change([&](player::ConfigBlock& block) {
      block.showPopups.value = 0;
      block.showAllRows.value = 1;
      block.showFormatLine.value = 0;
      block.showEffects.value = 1;
      block.showAnimation.value = 1;
      block.fontSize.value = 7;
    });
    player::Program().screen.View().ShowRowsAs(player::ROW_WHOLE_TEXT);
    SetColour(0, kCursorText);
    SetColour(1, {250, 250, 250});
    SetColour(2, {0, 0, 0});
    SetColour(4, kOtherText);
    SetColour(5, kPlayText);
    SetColour(6, kTrack);
    SetColour(7, kThumb);
    player::Skin& skin = player::Program().screen.Skin();
    for (int slot = 0; slot < SkinCoord::Count; ++slot) skin.SetCoord(slot, 0);
    skin.SetCoord(SkinCoord::RowInterval, kPitch);
    skin.SetCoord(SkinCoord::PlaylistX, kX);
    skin.SetCoord(SkinCoord::PlaylistY, kTop);
    skin.SetCoord(SkinCoord::CounterX, 4);
    skin.SetCoord(SkinCoord::CounterY, 150);
    // scroll bar: x 127, width 3, from y 40 to 140; the thumb in the same column
    skin.SetCoord(SkinCoord::BandRollX, 127);
    skin.SetCoord(SkinCoord::BandRollTop, 40);
    skin.SetCoord(SkinCoord::BandRollBottom, 140);
    skin.SetCoord(SkinCoord::BandRollWidth, 3);
    skin.SetCoord(SkinCoord::BandRollCursorX, 127);
    skin.SetCoord(SkinCoord::BandRollCursorWidth, 3);
    for (auto p :
         {SkinCoord::ProgressLeft, SkinCoord::ProgressTop, SkinCoord::ProgressRight,
          SkinCoord::ProgressBottom, SkinCoord::VolumeX, SkinCoord::VolumeY, SkinCoord::StatusX,
          SkinCoord::StatusY, SkinCoord::PlayModeX, SkinCoord::PlayModeY, SkinCoord::KeyLockX,
          SkinCoord::KeyLockY, SkinCoord::NextTrackX, SkinCoord::NextTrackY,
          SkinCoord::PreviousTrackX, SkinCoord::PreviousTrackY}) {
      skin.SetCoord(p, 175);  // below the screen
    }
    skin.SetCoord(SkinCoord::ElapsedX, 0);
    skin.SetCoord(SkinCoord::ElapsedY, 175);
    skin.SetCoord(SkinCoord::LengthX, 0);
    skin.SetCoord(SkinCoord::LengthY, 175);  // times below the screen
    player::Program().screen.Images().SetProgress(player::SkinImages::IMAGE_COUNT, true);
  }

  // What each of the six row bands shows: 'C' cursor colour, 'O' other rows, 'P' played colour,
  // '-' nothing. Bands follow the layout without animation: the cursor row takes two pitches.
  std::string Bands(const Frame& f, int cursorRow) const {
    std::string out;
    int y = kTop;
    const int h = fw::FontHeight(7);
    for (int j = 0; j < 6; ++j) {
      auto has = [&](Rgb c) { return f.Count(kX, y, 125, y + h - 1, c) > 0; };
      char k = '-';
      if (has(kCursorText)) k = 'C';
      if (has(kOtherText)) k = k == '-' ? 'O' : '?';
      if (has(kPlayText)) k = k == '-' ? 'P' : '?';
      out += k;
      y += j == cursorRow ? 2 * kPitch : kPitch;
    }
    return out;
  }

  // Band of the line under the cursor row (the format line's place).
  bool FormatLineShown(const Frame& f, int cursorRow) const {
    int y = kTop + cursorRow * kPitch + kPitch;
    return f.Count(kX, y, 125, y + kPitch - 1, kPlayText) > 0;
  }

  Frame Render(int count, int cursor, int played = 0) {
    if (player::Program().playlists.LineCount(0) != count) {
      ClearStore();
      SetLines(0, count);
    }
    player::Program().playlists.SetCursor(0, cursor);
    player::Program().playlists.MarkPlayed(0, played);
    player::Program().playlists.SetCurrent(0);
    if (mainGui_ == nullptr) OpenMainScreen();
    return Shot();
  }
};

struct WindowCase {
  int count;
  int cursor;
  int first;  // line shown in row 0
  int row;    // the cursor's row
  std::string Name() const {
    return "Cursor" + std::to_string(cursor) + "Of" + std::to_string(count);
  }
};
class WindowTest : public ViewTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowTest, RowsShowTheirLinesAroundTheCursor) {
  const WindowCase& w = GetParam();
  const int shown = std::min(w.count, 6);
  std::string expected;
  for (int j = 0; j < 6; ++j) expected += j >= shown ? '-' : (j == w.row ? 'C' : 'O');
  EXPECT_EQ(Bands(Render(w.count, w.cursor), w.row), expected);

  // The first and last shown lines are where the window says; their neighbours are not shown.
  std::string firstPlayed = expected;
  firstPlayed[0] = 'P';
  EXPECT_EQ(Bands(Render(w.count, w.cursor, w.first), w.row), firstPlayed);
  std::string lastPlayed = expected;
  lastPlayed[shown - 1] = 'P';
  EXPECT_EQ(Bands(Render(w.count, w.cursor, w.first + shown - 1), w.row), lastPlayed);
  if (w.first > 1) {
    EXPECT_EQ(Bands(Render(w.count, w.cursor, w.first - 1), w.row), expected);
  }
  if (w.first + 6 <= w.count) {
    EXPECT_EQ(Bands(Render(w.count, w.cursor, w.first + 6), w.row), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowTest,
                         ::testing::Values(WindowCase{20, 10, 8, 2}, WindowCase{20, 19, 15, 4},
                                           WindowCase{20, 1, 1, 0}, WindowCase{20, 2, 1, 1},
                                           WindowCase{20, 3, 1, 2}, WindowCase{20, 18, 15, 3},
                                           WindowCase{20, 20, 15, 5}, WindowCase{4, 4, 1, 3},
                                           WindowCase{4, 1, 1, 0}, WindowCase{6, 3, 1, 2},
                                           WindowCase{6, 4, 1, 3}, WindowCase{1, 1, 1, 0}),
                         CaseName{});

TEST_F(ViewTest, CursorOutsideTheListIsShownOnTheNearestLine) {
  EXPECT_EQ(Bands(Render(20, 0), 0), "COOOOO");
  EXPECT_EQ(Bands(Render(20, 0, 1), 0), "POOOOO");
  EXPECT_EQ(Bands(Render(20, 25), 5), "OOOOOC");
}

TEST_F(ViewTest, OnlyTheCursorRowWithoutAllTracks) {
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showAllRows.value = 0; });
  Frame f = Render(20, 10);
  // Every row is at the top row's place; only the cursor row is drawn there.
  const int h = fw::FontHeight(7);
  EXPECT_GT(f.Count(kX, kTop, 125, kTop + h - 1, kCursorText), 0);
  EXPECT_EQ(f.Count(0, 0, 131, 175, kOtherText), 0);
}

// Mode 0 names rows by their tags; lines without a readable file fall back to the file name.
TEST_F(ViewTest, DisplayModeZeroDrawsFileNamesWithoutTags) {
  player::Program().screen.View().ShowRowsAs(player::ROW_TAG_NAME);
  EXPECT_EQ(Bands(Render(20, 10), 2), "OOCOOO");
}

TEST_F(ViewTest, FormatLineUnderThePlayedCursorRow) {
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.showFormatLine.value = 1; });
  Frame f = Render(20, 10, 10);
  EXPECT_EQ(Bands(f, 2), "OOPOOO");
  EXPECT_TRUE(FormatLineShown(f, 2));

  // Played elsewhere: that row is in the play colour, no format line.
  f = Render(20, 10, 11);
  EXPECT_EQ(Bands(f, 2), "OOCPOO");
  EXPECT_FALSE(FormatLineShown(f, 2));

  // While the cursor moves the format line is left out.
  Render(20, 1, 2);
  player::Program().screen.Animations().MoveCursorDown();
  ASSERT_NE(player::Program().screen.Animations().Frames().cursorImageOffset, 0);
  EXPECT_FALSE(FormatLineShown(Shot(), 1));
  fw::host::Advance(fw::Ticks{50});  // the animation ends
  ASSERT_EQ(player::Program().screen.Animations().Frames().cursorImageOffset, 0);
  EXPECT_TRUE(FormatLineShown(Render(20, 2, 2), 1));

  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.showFormatLine.value = 0; });
  EXPECT_FALSE(FormatLineShown(Render(20, 2, 2), 1));
}

TEST_F(ViewTest, CursorImageSlidesWithTheCursorMove) {
  constexpr Rgb kBar = {9, 90, 160};
  WriteImage("cursor.png", 100, 2, kBar);
  SetLines(0, 20);
  player::Program().playlists.SetCursor(0, 1);
  OpenMainScreen();
  auto barTop = [&] {
    Frame f = Shot();
    for (int y = 0; y < f.height; ++y) {
      if (f.At(60, y) == kBar) return y;
    }
    return -1;
  };
  // Cursor row 0 at y 20: the bar is 3 pixels above the row's top.
  EXPECT_EQ(barTop(), kTop - 3);
  player::Program().screen.Animations().MoveCursorDown();  // to line 2, row 1; the bar starts 3/4
                                                           // of a pitch above and slides down
  EXPECT_EQ(barTop(), kTop + kPitch - 3 - 12);
  fw::host::Advance(fw::Ticks{10});
  EXPECT_EQ(barTop(), kTop + kPitch - 3 - 8);
  fw::host::Advance(fw::Ticks{20});
  EXPECT_EQ(barTop(), kTop + kPitch - 3);
  fw::host::Advance(fw::Ticks{10});                      // the animation ends
  player::Program().screen.Animations().MoveCursorUp();  // back to row 0: the bar comes from below
  EXPECT_EQ(barTop(), kTop - 3 + 12);
}

TEST_F(ViewTest, ScrollBarFromSevenLines) {
  EXPECT_EQ(Render(6, 1).Count(127, 40, 129, 140, kTrack), 0);
  EXPECT_EQ(Render(6, 1).Count(127, 40, 129, 140, kThumb), 0);
  EXPECT_GT(Render(7, 1).Count(127, 40, 129, 140, kTrack), 0);

  // 20 lines, cursor 10: span 100, the thumb from 40 + 50 - 5 to 40 + 50.
  Frame f = Render(20, 10);
  for (int y = 85; y <= 90; ++y) EXPECT_EQ(f.At(128, y), kThumb) << y;
  EXPECT_EQ(f.At(128, 84), kTrack);
  EXPECT_EQ(f.At(128, 91), kTrack);
  EXPECT_EQ(f.At(126, 60), Rgb({0, 0, 0}));
  EXPECT_EQ(f.At(130, 60), Rgb({0, 0, 0}));
}

TEST_F(ViewTest, TheScrollBarsThumbStaysAPixelHighAtTheMostLines) {
  player::UseSettingsFile({"playlist_lines = 100000\n", {}});
  SetLines(0, player::PLAYLIST_MOST_LINES);
  ASSERT_EQ(player::Program().playlists.LineCount(0), player::PLAYLIST_MOST_LINES);
  // Span 100: the thumb is one row at the cursor's share of the track.
  struct Case {
    int cursor;
    int row;
  };
  for (const Case c : {Case{1, 40}, Case{50000, 90}, Case{99999, 139}, Case{100000, 140}}) {
    Frame f = Render(player::PLAYLIST_MOST_LINES, c.cursor);
    EXPECT_EQ(f.Count(127, 40, 129, 140, kThumb), 3) << c.cursor;
    EXPECT_EQ(f.Count(127, c.row, 129, c.row, kThumb), 3) << c.cursor;
  }
}

class CounterTest : public ViewTest {
 protected:
  Frame Expected(const char* text) {
    return ReferenceShot([text] {
      fw::WideString* w = fw::WideAlloc(64);
      fw::TextToWide(w, text, 64);
      fw::DrawText(w, 4, 150, fw::ScreenWidth(), 150 + fw::FontHeight(7), 7, 0,
                   player::Program().screen.Skin().Colour(player::SkinColourSlot::Line), nullptr);
      fw::WideFree(w);
    });
  }
};

TEST_F(CounterTest, MainScreenCounterNamesThePlayedPlaylist) {
  SetLines(1, 8);
  player::Program().playlists.MarkPlayed(1, 5);
  SetLines(0, 25);
  player::Program().playlists.SetCursor(0, 3);
  OpenMainScreen();
  Frame f = Shot();
  EXPECT_TRUE(f.SameRegion(Expected("3/25/1;5/2"), 1, 150, 125, 150 + fw::FontHeight(7)));
  EXPECT_EQ(f.Count(kX, kTop, 125, 130, kPlayText), 0) << "no played row in playlist 1";
}

TEST_F(CounterTest, SixDigitNumbersAreShortenedToFitRatherThanCut) {
  player::UseSettingsFile({"playlist_lines = 100000\n", {}});
  SetLines(0, player::PLAYLIST_MOST_LINES);
  player::Program().playlists.SetCursor(0, 100000);
  player::Program().playlists.MarkPlayed(0, 100000);
  OpenMainScreen();
  const auto widthOf = [](const char* text) {
    fw::WideText wide(64);
    fw::TextToWide(wide, text, 64);
    return fw::TextWidth(wide, 7);
  };
  const int room = fw::ScreenWidth() - 4;
  ASSERT_GT(widthOf("100000/100000/1;100000/1"), room);  // whole, it would be cut
  ASSERT_LE(widthOf("100000/100k/1;100000/1"), room);
  EXPECT_TRUE(Shot().SameRegion(Expected("100000/100k/1;100000/1"), 1, 150, fw::ScreenWidth() - 1,
                                150 + fw::FontHeight(7)));
  // Five digits fit whole.
  ClearStore();
  SetLines(0, 54321);
  player::Program().playlists.SetCursor(0, 54321);
  player::Program().playlists.MarkPlayed(0, 12345);
  EXPECT_TRUE(Shot().SameRegion(Expected("54321/54321/1;12345/1"), 1, 150, fw::ScreenWidth() - 1,
                                150 + fw::FontHeight(7)));
}

struct FileList {
  fw::WideString* lines[41] = {};
  std::int32_t marks[41] = {};
  std::int32_t cursor = 2;
  std::int32_t count = 40;
};
FileList* fileList = nullptr;

TEST_F(CounterTest, FileManagerCounterCountsMarks) {
  FileList files;
  for (int n = 1; n <= 40; ++n) {
    files.lines[n] = fw::WideAlloc(16);
    fw::TextToWide(files.lines[n], "MMM", 16);
  }
  files.marks[4] = files.marks[7] = files.marks[40] = 1;
  fileList = &files;
  SetLines(0, 12);
  player::Program().fileManager.Show();
  Wait(std::chrono::seconds(1));  // its opening animation over
  OpenOtherScreen([](fw::Gui*) {
    static const std::uint8_t black[4] = {0, 0, 0, 100};
    fw::DrawFrame(0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1, 0, 0, 0, black, black);
    player::Program().screen.View().DrawList(fileList->lines, &fileList->cursor, nullptr,
                                             fileList->marks, &fileList->count, 0, 0);
  });
  Frame f = Shot();
  EXPECT_TRUE(f.SameRegion(Expected("2/40;3(12)"), 1, 150, 125, 150 + fw::FontHeight(7)));
  // Line 4 is marked and shown in row 2 (cursor 2 is on row 1).
  EXPECT_EQ(Bands(f, 1), "OCOPOO");
  for (auto* line : files.lines) fw::WideFree(line);
  fileList = nullptr;
}

TEST_F(ViewTest, EmptyPlaylistIsReplacedByTheListingOfPlaylistFiles) {
  WriteHostFile(root_ / "0" / "lists" / "mine.czl", {'a', '\r', '\n'});
  // The file manager open on an empty folder draws its own empty list in the playlist view.
  fs::create_directories(root_ / "0" / "empty");
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { fw::StrCpy(block.musicFolder.value, "0:\\empty\\"); });
  player::Program().fileManager.Show();
  fw::host::RunUntilIdle();
  ASSERT_TRUE(player::Program().fileManager.IsOpen());
  ASSERT_EQ(player::Program().fileManager.EntryCount(), 0);
  fw::RedrawScreen();
  EXPECT_EQ(player::Program().playlists.LineCount(0), 0) << "the file manager shows its own list";
  player::Program().fileManager.Close();
  fw::CloseGui(fw::TopGuiId());
  fw::host::RunUntilIdle();
  Render(0, 0);
  EXPECT_EQ(player::Program().playlists.LineCount(0), 1);
  EXPECT_FALSE(player::Program().playlists.HoldsTracks(0));
}

// ---- The marquee ----------------------------------------------------------------------------

class MarqueeTest : public ViewTest {
 protected:
  static player::MarqueeSnapshot Marquee() { return player::Program().screen.View().Marquee(); }
  // A line wider than the screen allows whose end offset is a multiple of five.
  int SetLongLine() {
    std::string text = "A rather long track name that runs off the screen";
    fw::WideString* w = fw::WideAlloc(256);
    for (;;) {
      fw::TextToWide(w, text.c_str(), 255);
      int m = fw::TextWidth(w, 7) - fw::ScreenWidth() + 9;
      if (m > 10 && m % 5 == 0) break;
      text += "i";
    }
    SetLines(0, 3, text.c_str());
    player::Program().playlists.SetCursor(0, 1);
    int m = fw::TextWidth(w, 7) - fw::ScreenWidth() + 9;
    fw::WideFree(w);
    return m;
  }
};

TEST_F(MarqueeTest, RestsRunsRestsAndReturns) {
  const int m = SetLongLine();
  OpenMainScreen();
  Shot();
  EXPECT_EQ(Marquee().maxOffset, m);
  EXPECT_EQ(Marquee().offset, 0);
  fw::host::Advance(fw::Ticks{431});
  EXPECT_EQ(Marquee().offset, 0);
  fw::host::Advance(fw::Ticks{1});
  EXPECT_EQ(Marquee().offset, 5);
  for (int offset = 10; offset <= m; offset += 5) {
    fw::host::Advance(fw::Ticks{26});
    EXPECT_EQ(Marquee().offset, offset - 5);
    fw::host::Advance(fw::Ticks{1});
    EXPECT_EQ(Marquee().offset, offset);
  }
  fw::host::Advance(fw::Ticks{431});
  EXPECT_EQ(Marquee().offset, m) << "rests at the end";
  fw::host::Advance(fw::Ticks{1});
  EXPECT_EQ(Marquee().offset, 0);
  fw::host::Advance(fw::Ticks{431});
  EXPECT_EQ(Marquee().offset, 0) << "rests at the start";
  fw::host::Advance(fw::Ticks{1});
  EXPECT_EQ(Marquee().offset, 5);
  EXPECT_EQ(Marquee().maxOffset, m);
}

TEST_F(MarqueeTest, TextMovesWithTheOffset) {
  SetLongLine();
  OpenMainScreen();
  Frame still = Shot();
  fw::host::Advance(fw::Ticks{432 + 27});
  Frame moved = Shot();
  EXPECT_EQ(Marquee().offset, 10);
  EXPECT_FALSE(still.SameRegion(moved, kX, kTop, 125, kTop + fw::FontHeight(7)));
}

TEST_F(MarqueeTest, StopsWhenTheCursorMovesOrTheScreenIsCovered) {
  SetLongLine();
  OpenMainScreen();
  fw::host::Advance(fw::Ticks{432 + 27});
  ASSERT_EQ(Marquee().offset, 10);
  player::Program().screen.Animations().MoveCursorDown();
  EXPECT_EQ(Marquee().offset, 0);
  EXPECT_EQ(Marquee().maxOffset, 0);
  EXPECT_FALSE(Marquee().ticking);

  // Back on the long line: the marquee starts again, and stops at its first tick once another
  // screen is on top.
  player::Program().screen.Animations().MoveCursorUp();
  fw::host::Advance(fw::Ticks{40});
  ASSERT_NE(Marquee().maxOffset, 0);
  OpenOtherScreen([](fw::Gui*) {});
  fw::host::Advance(fw::Ticks{432});
  EXPECT_EQ(Marquee().maxOffset, 0);
  EXPECT_EQ(Marquee().offset, 0);
  EXPECT_FALSE(Marquee().ticking);
}

TEST_F(MarqueeTest, ShortLinesAndNoEffectsNeverMove) {
  SetLines(0, 3);
  player::Program().playlists.SetCursor(0, 1);
  OpenMainScreen();
  EXPECT_EQ(Marquee().maxOffset, 0);
  EXPECT_FALSE(Marquee().ticking);

  ClearStore();
  SetLongLine();
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showEffects.value = 0; });
  Shot();
  fw::host::Advance(fw::Ticks{2000});
  EXPECT_EQ(Marquee().maxOffset, 0);
  EXPECT_EQ(Marquee().offset, 0);
}

// ---- Animation offsets applied to the rows --------------------------------------------------

// Each line is one "M" after 4 x ((n - 1) mod 6) spaces, so the six visible rows stand in columns
// of their own and can be found even where the rows overlap.
class RowOffsetTest : public ViewTest {
 protected:
  void SetStaggeredLines(int count, int list = 0) {
    if (list == 0) ClearStore();
    for (int n = 1; n <= count; ++n) {
      fw::WideString* line = Staggered(n);
      player::Program().playlists.Add(list, line);
      fw::WideFree(line);
    }
  }

  static fw::WideString* Staggered(int n) {
    std::string text(static_cast<std::size_t>(4 * ((n - 1) % 6)), ' ');
    text += "M";
    fw::WideString* w = fw::WideAlloc(64);
    fw::TextToWide(w, text.c_str(), 63);
    return w;
  }

  // The first and last pixel columns of line n's letter when its row is shifted right by `shift`.
  static std::pair<int, int> LetterColumns(int n, int shift) {
    fw::WideString* before = Staggered(n);
    fw::WideString* letter = fw::WideAlloc(4);
    fw::TextToWide(letter, "M", 4);
    // The text is drawn one pixel left of its box.
    const int x1 = kX - 1 + shift + fw::TextWidth(before, 7) - fw::TextWidth(letter, 7);
    const int x2 = x1 + fw::TextWidth(letter, 7) - 1;
    fw::WideFree(before);
    fw::WideFree(letter);
    return {x1, x2};
  }

  // The top pixel row of line n's letter when its row is shifted right by `shift`; -1: none.
  static int LetterTop(const Frame& f, int n, int shift) {
    const auto [x1, x2] = LetterColumns(n, shift);
    for (int y = 0; y < 149; ++y) {
      for (int x = x1; x <= x2; ++x) {
        if (f.At(x, y) != Rgb({0, 0, 0})) return y;
      }
    }
    return -1;
  }

  // How far the letter's top lies below its row's top, measured on row 0 at rest.
  int LetterInset() {
    SetStaggeredLines(20);
    Frame f = Render(20, 1);
    return LetterTop(f, 1, 0) - kTop;
  }
};

struct OpeningCase {
  int openProgress;
  int rowTop[6];  // below "Playlist_y", cursor on row 0, pitch 16
  std::string Name() const { return "Step" + std::to_string(openProgress); }
};
class OpeningTest : public RowOffsetTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(OpeningTest, RowsUnfoldFromAQuarterPitch) {
  const int inset = LetterInset();
  // The first step comes at once, each further one a frame period later.
  constexpr int kFrameTicks = 10;
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.playlistOpenSpeed.value = kFrameTicks; });
  player::Program().screen.Animations().StartOpening();
  fw::host::Advance(fw::Ticks{kFrameTicks * (GetParam().openProgress - 1)});
  ASSERT_EQ(player::Program().screen.Animations().Frames().openProgress, GetParam().openProgress);
  Frame f = Shot();
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(LetterTop(f, 1 + j, 0), kTop + GetParam().rowTop[j] + inset) << "row " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, OpeningTest,
                         ::testing::Values(OpeningCase{1, {0, 8, 12, 16, 20, 24}},
                                           OpeningCase{3, {0, 32, 36, 40, 44, 48}},
                                           OpeningCase{6, {0, 32, 48, 64, 80, 84}}),
                         CaseName{});

TEST_F(RowOffsetTest, SwitchDisplacementShiftsEachRowSideways) {
  const int inset = LetterInset();
  // The next playlist holds the same lines; its rows come in from the right.
  SetStaggeredLines(20, 1);
  player::Program().playlists.SetCursor(1, 1);
  constexpr int kFrameTicks = 10;
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.playlistSwitchSpeed.value = kFrameTicks; });
  player::Program().screen.Animations().SwitchPlaylist(1);
  fw::host::Advance(fw::Ticks{3 * kFrameTicks});  // the fourth frame: the rows still stand apart
  const std::int16_t* shifts = player::Program().screen.Animations().Frames().switchRowShift;
  Frame f = Shot();
  const int rowTop[6] = {0, 32, 48, 64, 80, 96};
  std::vector<int> checkedShifts;
  for (int j = 0; j < 6; ++j) {
    if (LetterColumns(1 + j, shifts[j]).second >= fw::ScreenWidth() - 7) continue;  // cut off
    EXPECT_EQ(LetterTop(f, 1 + j, shifts[j]), kTop + rowTop[j] + inset) << "row " << j;
    checkedShifts.push_back(shifts[j]);
  }
  // Rows at rest and rows displaced by different amounts were both found where they belong.
  ASSERT_GE(checkedShifts.size(), 4U);
  EXPECT_EQ(checkedShifts.front(), 0);
  EXPECT_LT(checkedShifts[1], checkedShifts[2]);
  EXPECT_LT(checkedShifts[2], checkedShifts[3]);
  EXPECT_GT(checkedShifts[1], 0);
}

TEST_F(RowOffsetTest, ScrollingListSlidesUpUnderTheFixedCursor) {
  const int inset = LetterInset();
  SetStaggeredLines(20);
  Render(20, 10);  // sets the animation's starting distances
  player::Program().screen.Animations().MoveCursorDown();  // to line 11 on the third row; the first
                                                           // frame is drawn at once
  Frame f = Shot();
  // Rows show lines 9..14; at rest their tops are 0, 16, 32, 64, 80, 96. The first frame draws
  // the ordinary rows 3/4 of a pitch lower and the cursor row's text 3/2 of a pitch lower.
  const int expected[6] = {12, 28, 56, 76, 92, 108};
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(LetterTop(f, 9 + j, 0), kTop + expected[j] + inset) << "row " << j;
  }
  fw::host::Advance(fw::Ticks{50});  // the animation ends
  f = Shot();
  const int rest[6] = {0, 16, 32, 64, 80, 96};
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(LetterTop(f, 9 + j, 0), kTop + rest[j] + inset) << "row " << j;
  }
}

}  // namespace
}  // namespace screen_test
