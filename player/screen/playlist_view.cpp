// The playlist view: a window of six rows of a list, drawn by the main screen for the current
// playlist and by the file manager for its entries.
//
// The cursor stays on the third row while the list scrolls under it and moves to the first two or
// the last three rows near the list's ends. The cursor row has the cursor image behind it, runs a
// marquee when its text is too wide, and leaves room under it for the format line of the playing
// track. The animations of the cursor moves (p, p1, p3 with the direction factors v, v1, v2), of
// the playlist switch (PL_move_L) and of the opening (s) are applied here as offsets. Each redraw
// converts the visible lines afresh; only the names taken from tags are cached (track_names.h).
// Below the rows come the counter text and the scroll bar. An empty current playlist is replaced by
// the listing of the playlists folder.
#include "player/player.h"
#include "player/screen/track_names.h"

namespace player {

ViewState view;

namespace {

constexpr int kRows = 6;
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

void RowText(const fw::WideString* line, fw::WideString* text) {
  ShownName(view.ShowNamesNoConst, line, text);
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

void DrawCounter(const std::int32_t* cursors, const std::int32_t* played, const std::int32_t* marks,
                 const std::int32_t* counts, int list, int playedList, int width) {
  fw::WideString* text = fw::WideAlloc(64);
  int cursor = cursors[list];
  int count = counts[list];
  if (played != nullptr) {
    int playedLine = (playedList >= 0 && playedList < PLAYLIST_COUNT) ? played[playedList] : 0;
    fw::WideFormat(text, "%i/%i/%i;%i/%i", cursor, count, list + 1, playedLine, playedList + 1);
  } else {
    int marked = 0;
    if (marks != nullptr) {
      for (int k = 1; k <= count; ++k) marked += marks[k] == 1 ? 1 : 0;
    }
    int current = store.CurrentPL;
    int currentCount = (current >= 0 && current < PLAYLIST_COUNT) ? store.TC[current] : 0;
    fw::WideFormat(text, "%i/%i;%i(%i)", cursor, count, marked, currentCount);
  }
  const std::uint16_t* c = skin.coord;
  fw::DrawText(text, c[SkinCoord::CounterX], c[SkinCoord::CounterY], width,
               c[SkinCoord::CounterY] + fw::FontHeight(kCounterFont), kCounterFont, 0,
               SkinColour(SkinColourSlot::Line), nullptr);
  fw::WideFree(text);
}

void DrawRows(WideString* const* lines, const std::int32_t* cursors, const std::int32_t* played,
              const std::int32_t* marks, const std::int32_t* counts, int list, int width) {
  const std::uint16_t* c = skin.coord;
  const AnimationState& a = anim;
  int count = counts[list];
  int playedLine = played != nullptr ? played[list] : 0;
  // A cursor outside 1..count (0 after a list was emptied) is shown on the nearest line.
  int cursor = cursors[list];
  if (cursor < 1) cursor = 1;
  if (cursor > count) cursor = count;

  fw::WideString* formatText = fw::WideAlloc(32);
  if (InfoOn != 0) BuildFormatText(formatText);

  auto L = static_cast<std::int16_t>(ALLTRACK != 0 ? c[SkinCoord::RowInterval] : 0);
  fw::WideString* text = fw::WideAlloc(128);
  int H = fw::FontHeight(SizeOfFont);

  int row = 0;
  int S = 0;
  CursorRow(cursor, count, &row, &S);
  int first = cursor - row;

  std::int16_t u = 0;
  int prev = 0;
  for (int j = 0; j < kRows && j < count; ++j) {
    int lineNo = first + j;
    int y = c[SkinCoord::PlaylistY] + u;
    int x1 = c[SkinCoord::PlaylistX] + a.PL_move_L[j];
    int x2 = width - 7;
    bool highlighted =
        (played != nullptr && lineNo == playedLine) || (marks != nullptr && marks[lineNo] == 1);
    if (j == row) {
      RowText(lines[lineNo], text);
      fw::FormatText(startup.sfname, sizeof(startup.sfname), "%s%s%s", PIC_DIR, "cursor", ".png");
      fw::DrawImage(x1 - 1, y + (1 - S) * a.p * a.v - 3, startup.sfname);
      if (GrafOn != 0) {
        int m = fw::TextWidth(text, SizeOfFont) - width + 9;
        if (m < 0) {
          DisableScroll();
        } else {
          if (view.max_scroll_disp == 0) {
            fw::StartTimer(&view.tmr_scroll, kScrollRestTicks, scroll_timer_proc);
          }
          view.max_scroll_disp = m;
        }
      }
      int off = S * a.v * (a.p1 * a.v2 + a.p3 * a.v1);
      fw::DrawScrollText(
          text, x1, y - off, x2, y - off + H, view.scroll_disp + 1, SizeOfFont, 0,
          SkinColour(highlighted ? SkinColourSlot::PlayedText : SkinColourSlot::CursorRowText),
          nullptr);
      if (highlighted && InfoOn != 0 && played != nullptr && a.p == 0) {
        fw::DrawText(formatText, x1, y - off + c[SkinCoord::RowInterval], x2,
                     y - off + 2 * c[SkinCoord::RowInterval], SizeOfFont, 0,
                     SkinColour(SkinColourSlot::PlayedText), nullptr);
      }
      prev = -(a.p1 * a.v1);
    } else {
      if (ALLTRACK != 0) {
        RowText(lines[lineNo], text);
        int off = S * (prev - a.p3 * a.v);
        fw::DrawScrollText(
            text, x1, y + off, x2, y + off + H, 1, SizeOfFont, 0,
            SkinColour(highlighted ? SkinColourSlot::PlayedText : SkinColourSlot::OtherRowText),
            nullptr);
      }
      prev = 0;
    }

    // Vertical advance; the cursor row has room for the format line under it.
    if (a.s == 0) {
      u = static_cast<std::int16_t>(u + (j == row ? 2 * L : L));
    } else {
      if (j == row) u = static_cast<std::int16_t>(u + (a.s >= 2 ? L : L / 4));
      int q = L != 0 ? u / L : 0;
      bool unfolded = j < q && j + 2 < a.s && a.s >= 3;
      u = static_cast<std::int16_t>(u + (unfolded ? L : L / 4));
    }
  }

  if (anim.n == 0) anim.n = L;
  if (anim.d == 0) anim.d = static_cast<std::int16_t>(2 * L);
  fw::WideFree(text);
  fw::WideFree(formatText);
}

}  // namespace

void PL_Redraw(WideString* const* lines, const std::int32_t* cursors, const std::int32_t* played,
               const std::int32_t* marks, const std::int32_t* counts, int list, int playedList) {
  if (lines == nullptr || cursors == nullptr || counts == nullptr) return;
  int width = fw::ScreenWidth();
  if (counts[list] <= 0) {
    if (fm.FM_o == 0) LoadPlaylists(PLAYLISTS);
  } else {
    DrawRows(lines, cursors, played, marks, counts, list, width);
  }
  DrawCounter(cursors, played, marks, counts, list, playedList, width);
  BandRoll(cursors[list], counts[list]);
}

void BandRoll(int cursor, int count) {
  if (count < 7) return;
  const std::uint16_t* c = skin.coord;
  int span = c[SkinCoord::BandRollBottom] - c[SkinCoord::BandRollTop];
  int pos = span * cursor / count;
  fw::DrawFrame(c[SkinCoord::BandRollX], c[SkinCoord::BandRollTop],
                c[SkinCoord::BandRollX] + c[SkinCoord::BandRollWidth] - 1,
                c[SkinCoord::BandRollBottom], 0, 0, 0, nullptr,
                SkinColour(SkinColourSlot::BandRoll));
  fw::DrawFrame(c[SkinCoord::BandRollCursorX], c[SkinCoord::BandRollTop] + pos - span / count,
                c[SkinCoord::BandRollCursorX] + c[SkinCoord::BandRollCursorWidth] - 1,
                c[SkinCoord::BandRollTop] + pos, 0, 0, 0, nullptr,
                SkinColour(SkinColourSlot::BandRollCursor));
}

void DisableScroll() {
  fw::StopTimer(&view.tmr_scroll);
  view.max_scroll_disp = 0;
  view.scroll_disp = 0;
}

void scroll_timer_proc() {
  bool onTop = fw::IsGuiOnTop(static_cast<int>(startup.MAINGUI_ID)) != 0;
  if (view.max_scroll_disp == 0 || !onTop) {
    DisableScroll();
    return;
  }
  if (view.scroll_disp >= view.max_scroll_disp) {
    view.scroll_disp = 0;
    fw::StartTimer(&view.tmr_scroll, kScrollRestTicks, scroll_timer_proc);
  } else {
    view.scroll_disp += kScrollStep;
    bool atEnd = view.scroll_disp == view.max_scroll_disp;
    fw::StartTimer(&view.tmr_scroll, atEnd ? kScrollRestTicks : kScrollStepTicks,
                   scroll_timer_proc);
  }
  fw::RequestRedraw();
}

}  // namespace player
