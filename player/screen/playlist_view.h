// The playlist view: a window of six rows of a list, drawn by the main screen for the current
// playlist and by the file manager for its entries.
//
// The view keeps how its rows show their lines (a RowText, which the file manager changes for its
// own lists and the setting ShowNames gives back) and the marquee of the cursor row: a text wider
// than its row rests, scrolls to its end, rests and starts again while the player's screen is on
// top. It is the only writer of both; every cursor move stops the marquee and the next redraw
// starts it again when the new cursor row is too wide.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace player {

constexpr int VIEW_ROWS = 6;  // rows of a list on screen

// How a row shows its line: the values of the setting ShowNames (0 to 2) and the file manager's.
enum RowText : std::uint16_t {
  ROW_TAG_NAME = 0,          // "artist - title" from the tags, else the file name
  ROW_WHOLE_TEXT = 1,        // the whole line
  ROW_FILE_NAME = 2,         // the file name without folder and ending
  ROW_NAME_WITH_FOLDER = 3,  // the file manager's entries in a folder
};

// The marquee of the cursor row as it stands.
struct MarqueeSnapshot {
  int offset = 0;        // the text scrolled left by this many pixels
  int maxOffset = 0;     // where it stops; 0: the text fits, no marquee
  bool ticking = false;  // its timer is armed
};

class PlaylistView {
 public:
  PlaylistView() = default;
  PlaylistView(const PlaylistView&) = delete;
  PlaylistView& operator=(const PlaylistView&) = delete;

  // Draws the list `list` of `lines` (1-based line objects) with its cursor, the counter and the
  // scroll bar. cursors, counts: one per list; played: one per list, or null (the file manager);
  // marks: one per line, or null; playedList: the list whose played line the counter names.
  // rowText: how the rows show their lines from now on (a RowText); -1 keeps it.
  void DrawList(fw::WideString* const* lines, const std::int32_t* cursors,
                const std::int32_t* played, const std::int32_t* marks, const std::int32_t* counts,
                int list, int playedList, int rowText = -1);
  // Draws the scroll bar of a list of `count` lines with its thumb at `cursor` (from 7 lines).
  static void DrawBandRoll(int cursor, int count);

  // How the rows show their lines.
  RowText RowTextKind() const { return rowTextKind_; }
  void ShowRowsAs(RowText kind) { rowTextKind_ = kind; }
  // Rows show their lines as the setting ShowNames says (start, a reload, back from a list).
  void ShowRowsAsSet();

  // The marquee back at its start, its timer stopped.
  void StopMarquee();
  // The timer stopped, the marquee left where it is (the program's release).
  void StopMarqueeTimer();
  MarqueeSnapshot Marquee() const;

  // The marquee stopped, rows shown as at the start.
  void Reset();

 private:
  // One tick of the marquee: the next step, a rest at either end, or its end once the text fits
  // or another screen is on top.
  void StepMarquee();
  // The cursor row's text overflows its room by `overflow` pixels (negative: it fits).
  void FollowCursorRowWidth(int overflow);
  void DrawRows(fw::WideString* const* lines, const std::int32_t* cursors,
                const std::int32_t* played, const std::int32_t* marks, const std::int32_t* counts,
                int list, int width);
  // The text the row of `line` shows.
  void ShownText(const fw::WideString* line, fw::WideString* text) const;

  RowText rowTextKind_ = ROW_TAG_NAME;
  std::int32_t marqueeOffset_ = 0;
  std::int32_t marqueeMaxOffset_ = 0;
  fw::Timer marqueeTimer_;
};

}  // namespace player
