// The playlist view: a window of six rows of a list, drawn by the main screen for the current
// playlist and by the file manager for its entries.
//
// The cursor stays on the third row while the list scrolls under it and moves to the first two or
// the last three rows near the list's ends. The cursor row has the cursor image behind it, runs a
// marquee when its text is too wide, and leaves room under it for the format line of the playing
// track. The animations of the cursor moves, of the playlist switch and of the opening
// (view_animations.h) are applied here as offsets. Each redraw converts the visible lines afresh;
// only the names taken from tags are cached (track_names.h). Below the rows come the counter text
// and the scroll bar. An empty current playlist is replaced by the listing of the playlists folder.
#include "player/screen/playlist_view.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "player/player.h"
#include "player/program.h"
#include "player/screen/track_names.h"
#include "player/screen/view_animations.h"

namespace player {

namespace {

constexpr int kRows = VIEW_ROWS;
constexpr int kCounterFont = 7;
constexpr int kScrollRestTicks = 432;
constexpr int kScrollStepTicks = 27;
constexpr int kScrollStep = 5;

const char* FormatName(std::uint8_t code) {
  switch (code) {
    case 2:
      return "3GP ::";
    case 4:
      return "MID ::";
    case 8:
      return "WAV ::";
    case 10:
      return "MP3 ::";
    default:
      return " - ";
  }
}

const char* RateName(std::uint8_t code) {
  switch (code) {
    case 4:
      return ", 22 kHz";
    case 5:
      return ", 32 kHz";
    case 7:
      return ", 44 kHz";
    case 8:
      return ", 48 kHz";
    default:
      return " - ";
  }
}

std::uint8_t StreamByte(const std::uint8_t* address) {
  return address ? *address : 0xFF;
}

void BuildFormatText(fw::WideString* text) {
  std::uint8_t format = StreamByte(fw::PlayerFormatAddress());
  const std::uint8_t* channelsAddress = fw::PlayerChannelsAddress();
  const char* channels = (channelsAddress && *channelsAddress == 0) ? " mono" : " stereo";
  std::uint8_t rate = StreamByte(fw::PlayerSampleRateAddress());
  fw::WideFormat(text, "%t%t%t", FormatName(format), channels, RateName(rate));
}

// The row of the cursor within the six and whether the list scrolls under a fixed cursor.
void CursorRow(int cursor, int count, int* row, int* scrolls) {
  *scrolls = 0;
  if (count >= kRows) {
    if (cursor == 1) {
      *row = 0;
    } else if (cursor == 2) {
      *row = 1;
    } else if (cursor == count - 2) {
      *row = 3;
    } else if (cursor == count - 1) {
      *row = 4;
    } else if (cursor == count) {
      *row = 5;
    } else {
      *row = 2;
      *scrolls = 1;
    }
  } else {
    *row = cursor - 1;
  }
}

// A number of the counter: whole, or from 10,000 on in whole thousands ("100k") when `thousands`.
std::string CounterNumber(int number, bool thousands) {
  constexpr int kThousandsFrom = 10000;
  if (thousands && number >= kThousandsFrom) return std::to_string(number / 1000) + "k";
  return std::to_string(number);
}

// How much a counter gives up to fit its room: first nothing, then its counts are shown in
// thousands, then every number is.
enum class CounterShortening { None, Counts, All };

// The counter's text: "cursor/count/playlist;played/playlist" on the main screen,
// "cursor/count;marked(lines of the current playlist)" in the file manager.
std::string CounterText(const std::int32_t* cursors, const std::int32_t* played,
                        const std::int32_t* marks, const std::int32_t* counts, int list,
                        int playedList, CounterShortening shortening) {
  const bool countsInThousands = shortening != CounterShortening::None;
  const bool allInThousands = shortening == CounterShortening::All;
  const int cursor = cursors[list];
  const int count = counts[list];
  if (played != nullptr) {
    int playedLine = (playedList >= 0 && playedList < PLAYLIST_COUNT) ? played[playedList] : 0;
    return CounterNumber(cursor, allInThousands) + "/" + CounterNumber(count, countsInThousands) +
           "/" + std::to_string(list + 1) + ";" + CounterNumber(playedLine, allInThousands) + "/" +
           std::to_string(playedList + 1);
  }
  int marked = 0;
  if (marks != nullptr) {
    for (int k = 1; k <= count; ++k) marked += marks[k] == 1 ? 1 : 0;
  }
  const int currentCount = Program().playlists.LineCount(Program().playlists.Current());
  return CounterNumber(cursor, allInThousands) + "/" + CounterNumber(count, countsInThousands) +
         ";" + CounterNumber(marked, allInThousands) + "(" +
         CounterNumber(currentCount, countsInThousands) + ")";
}

// The counter in its room from CounterX to the screen's edge: with long lists (five and six
// digits) it is shortened as little as fits rather than cut at the edge.
void DrawCounter(const std::int32_t* cursors, const std::int32_t* played, const std::int32_t* marks,
                 const std::int32_t* counts, int list, int playedList, int width) {
  const Skin& skin = Program().screen.Skin();
  fw::WideText text(64);
  for (CounterShortening shortening :
       {CounterShortening::None, CounterShortening::Counts, CounterShortening::All}) {
    const std::string shown =
        CounterText(cursors, played, marks, counts, list, playedList, shortening);
    fw::TextToWide(text, shown.c_str(), 64);
    if (skin.Coord(SkinCoord::CounterX) + fw::TextWidth(text, kCounterFont) <= width) break;
  }
  fw::DrawText(text, skin.Coord(SkinCoord::CounterX), skin.Coord(SkinCoord::CounterY), width,
               skin.Coord(SkinCoord::CounterY) + fw::FontHeight(kCounterFont), kCounterFont, 0,
               skin.Colour(SkinColourSlot::Line), nullptr);
}

}  // namespace

void PlaylistView::ShownText(const fw::WideString* line, fw::WideString* text) const {
  Program().screen.Names().ShownName(rowTextKind_, line, text);
}

void PlaylistView::FollowCursorRowWidth(int overflow) {
  if (overflow < 0) {
    StopMarquee();
    return;
  }
  if (marqueeMaxOffset_ == 0) {
    fw::StartTimer(&marqueeTimer_, kScrollRestTicks, [] { Program().screen.View().StepMarquee(); });
  }
  marqueeMaxOffset_ = overflow;
}

void PlaylistView::DrawRows(fw::WideString* const* lines, const std::int32_t* cursors,
                            const std::int32_t* played, const std::int32_t* marks,
                            const std::int32_t* counts, int list, int width) {
  ViewAnimations& animations = Program().screen.Animations();
  const AnimationFrames& frames = animations.Frames();
  const Skin& skin = Program().screen.Skin();
  int count = counts[list];
  int playedLine = played != nullptr ? played[list] : 0;
  // A cursor outside 1..count (0 after a list was emptied) is shown on the nearest line.
  int cursor = cursors[list];
  if (cursor < 1) cursor = 1;
  if (cursor > count) cursor = count;

  fw::WideText formatText(32);
  if (Program().config.ShowFormatLine()) BuildFormatText(formatText);

  // The distance between rows; 0 when only the cursor row is shown.
  auto pitch = static_cast<std::int16_t>(
      Program().config.ShowAllRows() ? skin.Coord(SkinCoord::RowInterval) : 0);
  fw::WideText text(128);
  int textHeight = fw::FontHeight(Program().config.FontSize());

  int cursorRow = 0;
  int scrolls = 0;
  CursorRow(cursor, count, &cursorRow, &scrolls);
  int first = cursor - cursorRow;

  std::int16_t rowTop = 0;   // the row's distance below the first row
  int shiftAfterCursor = 0;  // the row after the cursor row follows its slide
  for (int row = 0; row < kRows && row < count; ++row) {
    int lineNo = first + row;
    int y = skin.Coord(SkinCoord::PlaylistY) + rowTop;
    int left = skin.Coord(SkinCoord::PlaylistX) + frames.switchRowShift[row];
    int right = width - 7;
    bool highlighted =
        (played != nullptr && lineNo == playedLine) || (marks != nullptr && marks[lineNo] == 1);
    if (row == cursorRow) {
      ShownText(lines[lineNo], text);
      const fw::PathText cursorImage = SkinImagePath("cursor");
      int imageShift = (1 - scrolls) * frames.cursorImageOffset * frames.cursorDirection;
      fw::DrawImage(left - 1, y + imageShift - 3, cursorImage.c_str());
      if (Program().config.ShowEffects()) {
        int overflow = fw::TextWidth(text, Program().config.FontSize()) - width + 9;
        FollowCursorRowWidth(overflow);
      }
      int shift =
          scrolls * frames.cursorDirection *
          (frames.cursorTextOffset * frames.movingDown + frames.rowTextOffset * frames.movingUp);
      fw::DrawScrollText(
          text, left, y - shift, right, y - shift + textHeight, marqueeOffset_ + 1,
          Program().config.FontSize(), 0,
          skin.Colour(highlighted ? SkinColourSlot::PlayedText : SkinColourSlot::CursorRowText),
          nullptr);
      if (highlighted && Program().config.ShowFormatLine() && played != nullptr &&
          frames.cursorImageOffset == 0) {
        fw::DrawText(formatText, left, y - shift + skin.Coord(SkinCoord::RowInterval), right,
                     y - shift + 2 * skin.Coord(SkinCoord::RowInterval),
                     Program().config.FontSize(), 0, skin.Colour(SkinColourSlot::PlayedText),
                     nullptr);
      }
      shiftAfterCursor = -(frames.cursorTextOffset * frames.movingUp);
    } else {
      if (Program().config.ShowAllRows()) {
        ShownText(lines[lineNo], text);
        int shift = scrolls * (shiftAfterCursor - frames.rowTextOffset * frames.cursorDirection);
        fw::DrawScrollText(
            text, left, y + shift, right, y + shift + textHeight, 1, Program().config.FontSize(), 0,
            skin.Colour(highlighted ? SkinColourSlot::PlayedText : SkinColourSlot::OtherRowText),
            nullptr);
      }
      shiftAfterCursor = 0;
    }

    // Vertical advance; the cursor row has room for the format line under it. While the list
    // opens, rows advance by a quarter pitch until they have unfolded.
    if (frames.openProgress == 0) {
      rowTop = static_cast<std::int16_t>(rowTop + (row == cursorRow ? 2 * pitch : pitch));
    } else {
      if (row == cursorRow) {
        rowTop = static_cast<std::int16_t>(rowTop + (frames.openProgress >= 2 ? pitch : pitch / 4));
      }
      int rowsAbove = pitch != 0 ? rowTop / pitch : 0;
      bool unfolded = row < rowsAbove && row + 2 < frames.openProgress && frames.openProgress >= 3;
      rowTop = static_cast<std::int16_t>(rowTop + (unfolded ? pitch : pitch / 4));
    }
  }

  animations.SetRestingRowOffsets(pitch);
}

void PlaylistView::DrawList(fw::WideString* const* lines, const std::int32_t* cursors,
                            const std::int32_t* played, const std::int32_t* marks,
                            const std::int32_t* counts, int list, int playedList, int rowText) {
  if (rowText >= 0) rowTextKind_ = static_cast<RowText>(rowText);
  if (lines == nullptr || cursors == nullptr || counts == nullptr) return;
  int width = fw::ScreenWidth();
  if (counts[list] <= 0) {
    if (!Program().fileManager.IsOpen())
      ListPlaylistFiles(list, Program().config.PlaylistsFolder());
  } else {
    DrawRows(lines, cursors, played, marks, counts, list, width);
  }
  DrawCounter(cursors, played, marks, counts, list, playedList, width);
  DrawBandRoll(cursors[list], counts[list]);
}

void PlaylistView::DrawBandRoll(int cursor, int count) {
  if (count < 7) return;
  const Skin& skin = Program().screen.Skin();
  const int top = skin.Coord(SkinCoord::BandRollTop);
  const int span = skin.Coord(SkinCoord::BandRollBottom) - top;
  // The thumb ends at the cursor's share of the track and is one line's share high; both its rows
  // are drawn, so it stays one pixel high however many lines there are. The product is taken in
  // 64 bits: a tall skin's track times a hundred thousand lines passes an int.
  const std::int64_t line = std::clamp(cursor, 1, count);
  const int end = static_cast<int>(span * line / count);
  const int height = span / count;
  fw::DrawFrame(skin.Coord(SkinCoord::BandRollX), top,
                skin.Coord(SkinCoord::BandRollX) + skin.Coord(SkinCoord::BandRollWidth) - 1,
                skin.Coord(SkinCoord::BandRollBottom), 0, 0, 0, nullptr,
                skin.Colour(SkinColourSlot::BandRoll));
  fw::DrawFrame(
      skin.Coord(SkinCoord::BandRollCursorX), top + end - height,
      skin.Coord(SkinCoord::BandRollCursorX) + skin.Coord(SkinCoord::BandRollCursorWidth) - 1,
      top + end, 0, 0, 0, nullptr, skin.Colour(SkinColourSlot::BandRollCursor));
}

void PlaylistView::ShowRowsAsSet() {
  rowTextKind_ = static_cast<RowText>(Program().config.ShowNames());
}

void PlaylistView::StopMarquee() {
  fw::StopTimer(&marqueeTimer_);
  marqueeMaxOffset_ = 0;
  marqueeOffset_ = 0;
}

void PlaylistView::StopMarqueeTimer() {
  fw::StopTimer(&marqueeTimer_);
}

MarqueeSnapshot PlaylistView::Marquee() const {
  return {marqueeOffset_, marqueeMaxOffset_, fw::IsTimerRunning(&marqueeTimer_) != 0};
}

void PlaylistView::Reset() {
  fw::StopTimer(&marqueeTimer_);
  rowTextKind_ = ROW_TAG_NAME;
  marqueeOffset_ = 0;
  marqueeMaxOffset_ = 0;
  marqueeTimer_ = fw::Timer{};
}

void PlaylistView::StepMarquee() {
  bool onTop = fw::IsGuiOnTop(static_cast<int>(Program().process.ScreenGuiId())) != 0;
  if (marqueeMaxOffset_ == 0 || !onTop) {
    StopMarquee();
    return;
  }
  if (marqueeOffset_ >= marqueeMaxOffset_) {
    marqueeOffset_ = 0;
    fw::StartTimer(&marqueeTimer_, kScrollRestTicks, [] { Program().screen.View().StepMarquee(); });
  } else {
    marqueeOffset_ += kScrollStep;
    bool atEnd = marqueeOffset_ == marqueeMaxOffset_;
    fw::StartTimer(&marqueeTimer_, atEnd ? kScrollRestTicks : kScrollStepTicks,
                   [] { Program().screen.View().StepMarquee(); });
  }
  fw::RequestRedraw();
}

}  // namespace player
