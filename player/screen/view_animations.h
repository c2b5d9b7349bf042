// Cursor moves on the current playlist and the three animations of the playlist view.
//
// One-line moves wrap at the list's ends and start the cursor-move animation; six-line moves stop
// at the ends; the fast scroll steps by the fast-scroll step in lines every 10 x fast-scroll speed
// ticks while its key is held. Each animation is a chain of one-shot timers whose tick advances a
// frame counter, writes the offsets that the playlist view applies, asks for a redraw and arms
// itself again, until its last frame (or animation switched off) ends it, which puts its offsets
// back at rest. ViewAnimations is the only writer of these offsets; the view reads them through
// Frames() and tells it, at each drawing, the row pitch that a slide starts from.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/platform.h"
#include "player/screen/playlist_view.h"

namespace player {

// The moving things of the player's screen, for the operations that stop or ask about some of
// them.
enum class Animation : std::uint8_t {
  Marquee,         // the cursor row's text scrolling (the playlist view's)
  Winding,         // the played track winding while its key is held (playback's)
  Opening,         // the rows unfolding when a list opens
  PlaylistSwitch,  // the rows coming in from the side
  CursorMove,      // the rows sliding after a one-line move
  FastScroll,      // the cursor stepping while its key is held
};

// Some of the animations: AnimationSet{Animation::Opening, Animation::CursorMove}.
class AnimationSet {
 public:
  constexpr AnimationSet(std::initializer_list<Animation> animations) {
    for (Animation animation : animations) bits_ |= Bit(animation);
  }
  constexpr bool Has(Animation animation) const { return (bits_ & Bit(animation)) != 0; }

 private:
  static constexpr unsigned Bit(Animation animation) {
    return 1U << static_cast<unsigned>(animation);
  }
  unsigned bits_ = 0;
};

// The animations' frames and the offsets the view applies, as they stand.
struct AnimationFrames {
  // Cursor move: the rows slide one row height back to rest over four frames.
  std::int16_t cursorDirection = 0;  // -1 moving down, +1 moving up
  std::int16_t movingUp = 0;         // 1 when moving up
  std::int16_t movingDown = 0;       // 1 when moving down
  std::int16_t cursorFrame = 0;
  std::int16_t rowOffset = 0;        // what is left of a row's slide
  std::int16_t cursorRowOffset = 0;  // what is left of the cursor row's (double height) slide
  std::int16_t cursorImageOffset = 0, cursorTextOffset = 0, rowTextOffset = 0;  // as drawn
  // Playlist switch: the rows come in from the side over eight frames.
  std::int16_t switchDirection = 0;  // +1 next playlist, -1 previous
  std::int16_t switchFrame = 0;
  std::int16_t switchRowShift[VIEW_ROWS] = {};  // x shift of each row
  // Opening: the rows unfold over six frames.
  std::int16_t openFrame = 0;
  std::int16_t openProgress = 0;
  // Fast scroll while its key is held.
  std::int16_t fastScrollDirection = 0;  // +1 down, -1 up
  std::int16_t fastScrollStopped = 1;
};

class ViewAnimations {
 public:
  ViewAnimations() = default;
  ViewAnimations(const ViewAnimations&) = delete;
  ViewAnimations& operator=(const ViewAnimations&) = delete;

  // The cursor of the current playlist one line down or up, wrapping at the ends, with the
  // cursor-move animation.
  void MoveCursorDown();
  void MoveCursorUp();
  // The cursor of the current playlist six lines down or up, stopping at the ends.
  void MoveCursorDownSix();
  void MoveCursorUpSix();

  // The fast scroll of the current playlist's cursor, from now until StopFastScroll.
  void FastScrollDown();
  void FastScrollUp();
  // One step of the fast scroll, and the timer armed for the next; nothing once it was stopped.
  void StepFastScroll();
  void StopFastScroll();

  // Makes the next (direction 1) or previous (-1) playlist current, with its sideways animation.
  void SwitchPlaylist(int direction);
  // The rows unfold (a list opens, a track starts).
  void StartOpening();

  // Each animation cut short: its timer stopped, its offsets at rest.
  void StopCursorMove();
  void StopSwitch();
  void StopOpening();

  // The view's rows at rest are `pitch` apart: slides not under way start from there.
  void SetRestingRowOffsets(int pitch);

  const AnimationFrames& Frames() const { return frames_; }
  // Whether the timer of the cursor move, the switch, the opening or the fast scroll is armed
  // (false for the marquee and winding, which are not kept here).
  bool Runs(Animation animation) const;

  // The timers stopped and the frames at rest, as at the start.
  void Reset();
  // The timers stopped, the frames left as they are (the program's release).
  void StopTimers();

 private:
  // The next frame of each animation, or its end.
  void CursorMoveFrame();
  void SwitchFrame();
  void OpeningFrame();

  AnimationFrames frames_;
  fw::Timer fastScrollTimer_;
  fw::Timer cursorMoveTimer_;
  fw::Timer switchTimer_;
  fw::Timer openTimer_;
};

}  // namespace player
