// The skin in force: where the player draws each of its parts and with which colours, read from
// the graphics folder's "skin.cfg" (positions), "colour.cfg" (colours) and optional "skin.txt"
// (the cover box). A file that is missing or unreadable leaves what was read before; nothing else
// writes the tables.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"
#include "player/screen/skin_text.h"

namespace player {

// The positions the player draws at, made from the 45 one-byte slots of "skin.cfg": most are an x
// slot and a y that is the sum of a "_y" and a "_y+" slot.
struct SkinCoord {
  enum : int {
    BandRollX,  // the scroll bar: x, top, bottom and width
    BandRollTop,
    BandRollBottom,
    BandRollWidth,
    BandRollCursorX,  // its cursor: x and width
    BandRollCursorWidth,
    RowInterval,  // height of a playlist row
    PlaylistX,
    PlaylistY,
    VolumeX,
    VolumeY,
    StatusX,  // play-status button
    StatusY,
    CounterX,  // the line counter text
    CounterY,
    PlayModeX,
    PlayModeY,
    KeyLockX,
    KeyLockY,
    NextTrackX,
    NextTrackY,
    PreviousTrackX,
    PreviousTrackY,
    ElapsedX,  // elapsed time
    ElapsedY,
    LengthX,  // track length
    LengthY,
    ProgressLeft,  // the progress bar's corners
    ProgressTop,
    ProgressRight,
    ProgressBottom,
    Count
  };
};
// The 12 colours of "colour.cfg", four bytes each, named for what the player draws with them.
struct SkinColourSlot {
  enum : int {
    CursorRowText,
    Line,  // the counter and the times
    Background,
    CursorBackground,  // not drawn by the player
    OtherRowText,
    PlayedText,
    BandRoll,
    BandRollCursor,
    ProgressBackground,
    ProgressBackgroundFrame,
    ProgressMain,
    ProgressMainFrame,
    Count
  };
};
constexpr int SKIN_COLOUR_BYTES = 4;
// A colour as the skin keeps it: red, green, blue, opacity 0..100.
using SkinRgba = std::array<std::uint8_t, SKIN_COLOUR_BYTES>;

class Skin {
 public:
  // The position of a SkinCoord slot in screen pixels (0 for a slot outside the table).
  int Coord(int slot) const { return IsCoord(slot) ? coord_[slot] : 0; }
  // The four bytes of a SkinColourSlot, as the drawing functions take them (null outside).
  fw::Colour Colour(int slot) const {
    return IsColour(slot) ? &colours_[SKIN_COLOUR_BYTES * slot] : nullptr;
  }
  // The layout of the optional "skin.txt" (the cover box).
  const SkinTextLayout& TextLayout() const { return layout_; }

  // Reads one skin file at `path`: its kind byte makes it a coordinate or a colour file. A missing
  // file says "Can't find file!" while popups are on.
  void ReadFile(const char* path);
  // Reads "skin.cfg" then "colour.cfg" from the graphics folder (start-up, reload and "Refresh"),
  // and the optional "skin.txt".
  void ReadFiles();
  // Reads "skin.txt" of the graphics folder into the layout: an empty layout when there is none.
  void ReadTextFile();

  // Places one slot or colours one slot by hand (a screen drawn from a layout of its own, as the
  // tests and the benchmarks draw it); slots outside the tables are ignored.
  void SetCoord(int slot, int value);
  void SetColour(int slot, const SkinRgba& rgba);

 private:
  static bool IsCoord(int slot) { return slot >= 0 && slot < SkinCoord::Count; }
  static bool IsColour(int slot) { return slot >= 0 && slot < SkinColourSlot::Count; }
  void FillCoordinates(const std::uint8_t* slots);

  std::uint16_t coord_[SkinCoord::Count] = {};
  std::uint8_t colours_[SKIN_COLOUR_BYTES * SkinColourSlot::Count] = {};
  SkinTextLayout layout_;
};

}  // namespace player
