// The player's reader of the two skin files in the graphics folder.
//
// "skin.cfg" and "colour.cfg" share a three-byte head whose third byte, the kind byte, alone
// decides what a file holds: 1 is a coordinate file (45 one-byte slots from offset 3), anything
// else a colour file (12 colours of four bytes from offset 3). The player accepts a file of any
// length and reads at most 255 bytes of it into a zeroed buffer, so the slots beyond the end of a
// short file read as 0, never as leftover memory. A missing or unreadable file leaves the tables
// as they were, and so does a file too short to hold its kind byte.
#include "player/player.h"

namespace player {

SkinState skin;

namespace {

constexpr int kReadSize = 255;
constexpr int kKindOffset = 2;
constexpr int kSlotsOffset = 3;
constexpr int kColourBytes = 48;

// coord from the 45 slots: entry 0 is slot 0, entries 1 and 2 are the sums of slots 1+2 and 3+4,
// entries 3..6 are slots 5..8, then pairs of an x slot and a "_y" + "_y+" sum.
void FillCoordinates(const std::uint8_t* slots) {
  skin.coord[0] = slots[0];
  skin.coord[1] = static_cast<std::uint16_t>(slots[1] + slots[2]);
  skin.coord[2] = static_cast<std::uint16_t>(slots[3] + slots[4]);
  for (int k = 0; k < 4; ++k) skin.coord[3 + k] = slots[5 + k];
  for (int i = 0; i < 12; ++i) {
    skin.coord[7 + 2 * i] = slots[9 + 3 * i];
    skin.coord[8 + 2 * i] = static_cast<std::uint16_t>(slots[10 + 3 * i] + slots[11 + 3 * i]);
  }
}

}  // namespace

void load_skin(const char* path) {
  if (path == nullptr) return;
  if (fw::FileStat(path) < 0) {
    if (SHOW_POPUP != 0) fw::ShowMessage(1, "Can't find file!");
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
      fw::MemCopy(skin.COLOR, buffer + kSlotsOffset, kColourBytes);
    }
  }
  fw::MemFree(buffer);
  fw::FileClose(file);
}

void LoadSkinFiles() {
  char* sfname = startup.sfname;
  fw::FormatText(sfname, sizeof(startup.sfname), "%s%s", PIC_DIR, "skin.cfg");
  load_skin(sfname);
  fw::FormatText(sfname, sizeof(startup.sfname), "%s%s", PIC_DIR, "colour.cfg");
  load_skin(sfname);
}

}  // namespace player
