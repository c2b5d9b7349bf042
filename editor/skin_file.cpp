// The editor's reader and writer of the two skin files. Both files share a three-byte head whose
// byte 2 tells them apart: 1 a coordinate file (45 one-byte slots from offset 3), anything else a
// colour file (12 colours of four bytes from offset 3, then a spare byte at 51). The reader takes
// 52 bytes whatever the kind; the writer puts its bytes first in a complete copy of the file that
// keeps any longer tail, renames that over the file (so a failed save leaves it as it was), and
// never creates a file.
#include "editor/skin_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace editor {

namespace {

constexpr const char* kSlotLabels[SLOT_COUNT] = {
    "Band Roll_x",      "Band Roll 1_y",    "Band Roll 1_y+",    "Band Roll 2_y", "Band Roll 2_y+",
    "Band Roll width",  "Band Roll cur_x",  "Band Roll cur w",   "Interval",      "Playlist_x",
    "Playlist_y",       "Playlist_y+",      "Volume_x",          "Volume_y",      "Volume_y+",
    "Status_x",         "Status_y",         "Status_y+",         "Number_x",      "Number_y",
    "Number_y+",        "Playmode_x",       "Playmode_y",        "Playmode_y+",   "KeyLock_x",
    "KeyLock_y",        "KeyLock_y+",       "Next Track_x",      "Next Track_y",  "Next Track_y+",
    "Previous Track_x", "Previous Track_y", "Previous Track_y+", "Past time_x",   "Past time_y",
    "Past time_y+",     "Length_x",         "Length_y",          "Length_y+",     "Progress_x",
    "Progress_y",       "Progress_y+",      "Progress_x2",       "Progress_y2",   "Progress_y2+",
};

constexpr const char* kColourLabels[COLOUR_COUNT] = {
    "Colour text",        "Line colour",          "Colour background", "Colour background cur",
    "Colour text cursor", "Colour text play",     "Colour bandroll",   "Colour bandroll cur",
    "Colour prog bg",     "Colour prog bg frame", "Colour prog main",  "Colour prog main frame",
};

constexpr int HEAD = 3;
constexpr int KIND_BYTE = 2;
constexpr std::uint8_t COORDINATE_KIND = 1;
constexpr const char* FILE_NOT_FOUND = "Can't find file!";

// "Can't read skin.cfg!", "Can't save skin.cfg!": the file named without its folder.
void ShowFileFailure(const char* failure, const char* path) {
  const char* slash = fw::StrRChr(path, '\\');
  const std::string message =
      std::string(failure) + " " + (slash != nullptr ? slash + 1 : path) + "!";
  fw::ShowMessage(fw::MESSAGE_NOTICE, message.c_str());
}

}  // namespace

const char* SkinFile::SlotLabel(int slot) {
  return kSlotLabels[slot];
}

const char* SkinFile::ColourLabel(int index) {
  return kColourLabels[index];
}

Colour SkinFile::ColourAt(int index) const {
  Colour colour;
  std::copy_n(colours_.begin() + CHANNEL_COUNT * index, CHANNEL_COUNT, colour.begin());
  return colour;
}

void SkinFile::SetColour(int index, const Colour& colour) {
  std::copy(colour.begin(), colour.end(), colours_.begin() + CHANNEL_COUNT * index);
}

bool SkinFile::Load(const char* path) {
  if (fw::FileStat(path) < 0) {
    fw::ShowMessage(fw::MESSAGE_NOTICE, FILE_NOT_FOUND);
    return false;
  }
  // The kind is known only after reading, so the larger length is read; a short file leaves the
  // rest of the buffer zero. A file that cannot be read leaves the tables as they were.
  std::vector<std::uint8_t> file(kFullSize, 0);
  const int handle = fw::FileOpen(path, fw::A_ReadOnly | fw::A_BIN, fw::P_READ);
  const bool read = handle != -1 && fw::FileRead(handle, file.data(), kFullSize) >= 0;
  if (handle != -1) fw::FileClose(handle);
  if (!read) {
    ShowFileFailure("Can't read", path);
    return false;
  }
  writeSize_ = kFullSize;
  std::copy(file.begin(), file.end(), head_.begin());
  if (file[KIND_BYTE] == COORDINATE_KIND) {
    kind_ = Kind::Coordinates;
    for (int n = 0; n < SLOT_COUNT; ++n) coordinates_[n] = file[HEAD + n];
  } else {
    kind_ = Kind::Colours;
    std::copy_n(file.begin() + HEAD, COLOUR_BYTES, colours_.begin());
  }
  return true;
}

std::vector<std::uint8_t> SkinFile::Composed(std::vector<std::uint8_t> file, int writeSize) const {
  if (file.size() < static_cast<std::size_t>(writeSize)) file.resize(writeSize, 0);
  // Bytes the editor does not own (the reserved head, the unused tail of a coordinate file) are
  // written back as they were read.
  std::copy_n(head_.begin(), writeSize, file.begin());
  if (kind_ == Kind::Coordinates) {
    file[KIND_BYTE] = COORDINATE_KIND;
    for (int n = 0; n < SLOT_COUNT; ++n)
      file[HEAD + n] = static_cast<std::uint8_t>(coordinates_[n]);
  } else {
    if (file[KIND_BYTE] == COORDINATE_KIND)
      file[KIND_BYTE] = 0;  // a colour file must not read as coordinates
    std::copy(colours_.begin(), colours_.end(), file.begin() + HEAD);
  }
  return file;
}

std::vector<std::uint8_t> SkinFile::EditedBytes(const char* path) const {
  std::vector<std::uint8_t> file;
  const int size = fw::FileStat(path);
  if (size > 0) {
    file.resize(static_cast<std::size_t>(size));
    const int handle = fw::FileOpen(path, fw::A_ReadOnly | fw::A_BIN, fw::P_READ);
    if (handle == -1 || fw::FileRead(handle, file.data(), size) != size) file.assign(size, 0);
    if (handle != -1) fw::FileClose(handle);
  }
  return Composed(std::move(file), kind_ == Kind::Coordinates ? writeSize_ : kFullSize);
}

void SkinFile::Save(const char* path, Page shownPage) {
  // A colour file is always written whole: its colours and spare byte end at byte 51.
  if (shownPage == Page::Colours || kind_ != Kind::Coordinates) writeSize_ = kFullSize;
  const int size = fw::FileStat(path);
  if (size < 0) {
    fw::ShowMessage(fw::MESSAGE_NOTICE, FILE_NOT_FOUND);
    return;
  }
  // The file as it is now: what lies beyond the editor's bytes is kept.
  std::vector<std::uint8_t> file(static_cast<std::size_t>(std::max(size, writeSize_)), 0);
  const int handle = fw::FileOpen(path, fw::A_ReadOnly | fw::A_BIN, fw::P_READ);
  const bool read = handle != -1 && fw::FileRead(handle, file.data(), size) == size;
  if (handle != -1) fw::FileClose(handle);
  file = Composed(std::move(file), writeSize_);
  // A complete copy replaces the file, so a failed save leaves the old one as it was.
  if (read && fw::FileWriteWhole(path, file.data(), static_cast<int>(file.size()))) {
    fw::ShowMessage(fw::MESSAGE_NOTICE, "Cfg file is saved!");
    return;
  }
  ShowFileFailure("Can't save", path);
}

}  // namespace editor
