// Where the main screen's parts are, for the pointer: each part's box comes from the skin in force
// (the coordinates of "skin.cfg" and the sizes of the images drawn there), read afresh at each
// call, so every skin works and "Refresh" moves the boxes with the pictures.
#pragma once

namespace player {

enum class HitArea {
  None,
  Previous,     // the previous-track image
  Status,       // the play-status image (stop / pause / play)
  Next,         // the next-track image
  PlayMode,     // the play-mode image
  Progress,     // the progress bar
  Volume,       // the volume scale
  PlaylistRow,  // a row of the playlist view
};

// A box in screen pixels, both corners inclusive.
struct HitBox {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// The box of a part of the main screen (PlaylistRow: the whole rows' band); empty when the part
// has no picture in this skin.
HitBox AreaBox(HitArea area);
// The part under a point, buttons first, then the progress bar, the volume scale and the rows.
HitArea AreaAt(int x, int y);
// The volume step (0..14) the knob would show at a point of the volume scale.
int VolumeStepAt(int x, int y);
// The position in the playing track (milliseconds) a point of the progress bar stands for; -1
// when no track has a length.
int ProgressMillisecondsAt(int x);
// The 1-based line of a list (its cursor line and line count) shown in the playlist view's row at
// height y, or 0 when no line is shown there. Used for the playlist and the file manager.
int ListLineAt(int cursor, int count, int y);

}  // namespace player
