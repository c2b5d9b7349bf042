// What the skin editor edits: the 45 slots of a coordinate file and the 12 colours of a colour
// file, the bounds a value keeps to, and the editor's three pages.
#pragma once

#include <array>
#include <cstdint>

namespace editor {

// The 45 one-byte slots of a coordinate file, in file order; the names follow the labels the
// "Professional mode" page shows. An element's y is its "_y" slot plus its "_y+" slot.
struct SkinSlot {
  enum : int {
    BandRollX,
    BandRoll1Y,
    BandRoll1YPlus,
    BandRoll2Y,
    BandRoll2YPlus,
    BandRollWidth,
    BandRollCursorX,
    BandRollCursorWidth,
    Interval,
    PlaylistX,
    PlaylistY,
    PlaylistYPlus,
    VolumeX,
    VolumeY,
    VolumeYPlus,
    StatusX,
    StatusY,
    StatusYPlus,
    NumberX,
    NumberY,
    NumberYPlus,
    PlayModeX,
    PlayModeY,
    PlayModeYPlus,
    KeyLockX,
    KeyLockY,
    KeyLockYPlus,
    NextTrackX,
    NextTrackY,
    NextTrackYPlus,
    PreviousTrackX,
    PreviousTrackY,
    PreviousTrackYPlus,
    PastTimeX,
    PastTimeY,
    PastTimeYPlus,
    LengthX,
    LengthY,
    LengthYPlus,
    ProgressX,
    ProgressY,
    ProgressYPlus,
    ProgressX2,
    ProgressY2,
    ProgressY2Plus,
    Count
  };
};

constexpr int SLOT_COUNT = SkinSlot::Count;
constexpr int COLOUR_COUNT = 12;
constexpr int CHANNEL_COUNT = 4;                                // red, green, blue, opacity
constexpr int COLOUR_BYTES = COLOUR_COUNT * CHANNEL_COUNT + 1;  // the colours and the spare byte
constexpr int COORD_LIMIT = 172;                                // largest value typed into a slot
constexpr int VISUAL_MAX_X = 132;
constexpr int VISUAL_MAX_Y = 176;

using Colour = std::array<std::uint8_t, CHANNEL_COUNT>;

// The pages, in the order "*" steps through them.
enum class Page : std::uint8_t {
  Professional,  // "Professional mode": the slots as numbers
  Visual,        // "Visual mode": the player's layout, elements moved by the arrows
  Colours,       // the colours, edited channel by channel
};

}  // namespace editor
