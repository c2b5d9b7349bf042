// The player's reader of the two skin files in the graphics folder.
//
// "skin.cfg" and "colour.cfg" share a three-byte head whose third byte, the kind byte, alone
// decides what a file holds: 1 is a coordinate file (45 one-byte slots from offset 3), anything
// else a colour file (12 colours of four bytes from offset 3). The player accepts a file of any
// length and reads at most 255 bytes of it into a zeroed buffer, so the slots beyond the end of a
// short file read as 0, never as leftover memory. A missing or unreadable file leaves the tables
// as they were, and so does a file too short to hold its kind byte.
#include <initializer_list>

#include "player/player.h"
#include "player/program.h"
#include "player/screen/skin.h"

namespace player {

namespace {

constexpr int kReadSize = 255;
constexpr int kKindOffset = 2;
constexpr int kSlotsOffset = 3;
constexpr int kColourBytes = SKIN_COLOUR_BYTES * SkinColourSlot::Count;

// The first nine slots of a coordinate file, then twelve positions of three slots each: x, "_y"
// and "_y+".
enum : int {
  kSlotBandRollX,
  kSlotBandRollTop,
  kSlotBandRollTopPlus,
  kSlotBandRollBottom,
  kSlotBandRollBottomPlus,
  kSlotBandRollWidth,
  kSlotBandRollCursorX,
  kSlotBandRollCursorWidth,
  kSlotRowInterval,
  kFirstPositionSlot,
};
constexpr int kSlotsPerPosition = 3;
constexpr int kPositionCount = (SkinCoord::Count - SkinCoord::PlaylistX) / 2;

std::uint16_t Sum(std::uint8_t first, std::uint8_t second) {
  return static_cast<std::uint16_t>(first + second);
}

}  // namespace

void Skin::FillCoordinates(const std::uint8_t* slots) {
  std::uint16_t* coord = coord_;
  coord[SkinCoord::BandRollX] = slots[kSlotBandRollX];
  coord[SkinCoord::BandRollTop] = Sum(slots[kSlotBandRollTop], slots[kSlotBandRollTopPlus]);
  coord[SkinCoord::BandRollBottom] =
      Sum(slots[kSlotBandRollBottom], slots[kSlotBandRollBottomPlus]);
  coord[SkinCoord::BandRollWidth] = slots[kSlotBandRollWidth];
  coord[SkinCoord::BandRollCursorX] = slots[kSlotBandRollCursorX];
  coord[SkinCoord::BandRollCursorWidth] = slots[kSlotBandRollCursorWidth];
  coord[SkinCoord::RowInterval] = slots[kSlotRowInterval];
  for (int position = 0; position < kPositionCount; ++position) {
    const std::uint8_t* slot = slots + kFirstPositionSlot + kSlotsPerPosition * position;
    coord[SkinCoord::PlaylistX + 2 * position] = slot[0];
    coord[SkinCoord::PlaylistY + 2 * position] = Sum(slot[1], slot[2]);
  }
}

void Skin::ReadFile(const char* path) {
  if (path == nullptr) return;
  if (fw::FileStat(path) < 0) {
    if (Program().config.ShowPopups()) fw::ShowMessage(fw::MESSAGE_NOTICE, "Can't find file!");
    return;
  }
  int file = fw::FileOpen(path, fw::A_ReadOnly | fw::A_BIN, fw::P_READ);
  if (file < 0) return;
  auto* buffer = static_cast<std::uint8_t*>(fw::MemAlloc(kReadSize));
  if (buffer == nullptr) {
    fw::FileClose(file);
    return;
  }
  fw::MemZero(buffer, kReadSize);
  int got = fw::FileRead(file, buffer, kReadSize);
  if (got > kKindOffset) {
    if (buffer[kKindOffset] == 1) {
      FillCoordinates(buffer + kSlotsOffset);
    } else {
      fw::MemCopy(colours_, buffer + kSlotsOffset, kColourBytes);
    }
  }
  fw::MemFree(buffer);
  fw::FileClose(file);
}

void Skin::ReadFiles() {
  for (const char* name : {"skin.cfg", "colour.cfg"}) {
    fw::PathText path;
    if (path.Format("%s%s", Program().config.GraphicsFolder(), name)) ReadFile(path.c_str());
  }
  ReadTextFile();
}

void Skin::SetCoord(int slot, int value) {
  if (IsCoord(slot)) coord_[slot] = static_cast<std::uint16_t>(value);
}

void Skin::SetColour(int slot, const SkinRgba& rgba) {
  if (!IsColour(slot)) return;
  for (int channel = 0; channel < SKIN_COLOUR_BYTES; ++channel) {
    colours_[SKIN_COLOUR_BYTES * slot + channel] = rgba[static_cast<std::size_t>(channel)];
  }
}

}  // namespace player
