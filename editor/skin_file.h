// The skin file the editor works on: a coordinate file (45 one-byte slots) or a colour file (12
// colours of four bytes and a spare byte), told apart by the file's kind byte. It keeps the bytes
// it does not own as read, so that a save writes them back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "editor/skin_layout.h"

namespace editor {

// The values the editor changes in a skin file: the slots and the colour block.
struct SkinValues {
  std::array<std::int32_t, SLOT_COUNT> coordinates = {};
  std::array<std::uint8_t, COLOUR_BYTES> colours = {};
  bool operator==(const SkinValues&) const = default;
};

class SkinFile {
 public:
  enum class Kind : std::uint8_t { Coordinates, Colours };

  // Reads the file at a phone path. A missing or unreadable file is said on the screen and leaves
  // the tables as they were; false then.
  bool Load(const char* path);
  // Writes the tables back into the file at `path`, which must exist; says how it went. The
  // colour page always writes the whole colour block, also for a file never read.
  void Save(const char* path, Page shownPage);
  // The file at `path` as a save would write it now, without writing it (the preview's copy).
  std::vector<std::uint8_t> EditedBytes(const char* path) const;

  Kind FileKind() const { return kind_; }
  SkinValues Values() const { return {coordinates_, colours_}; }
  void RestoreValues(const SkinValues& values) {
    coordinates_ = values.coordinates;
    colours_ = values.colours;
  }
  int Coordinate(int slot) const { return coordinates_[slot]; }
  void SetCoordinate(int slot, int value) { coordinates_[slot] = value; }
  Colour ColourAt(int index) const;
  void SetColour(int index, const Colour& colour);
  // The colour block as in the file: the 12 colours, then the spare byte.
  std::span<const std::uint8_t, COLOUR_BYTES> ColourBytes() const { return colours_; }

  // The labels the pages show for a slot and for a colour.
  static const char* SlotLabel(int slot);
  static const char* ColourLabel(int index);

 private:
  // `file` (the bytes on the disk) with the editor's bytes over its first `writeSize` bytes.
  std::vector<std::uint8_t> Composed(std::vector<std::uint8_t> file, int writeSize) const;

  static constexpr int kFullSize = 52;  // bytes read, and written for a colour file

  std::array<std::int32_t, SLOT_COUNT> coordinates_ = {};
  std::array<std::uint8_t, COLOUR_BYTES> colours_ = {};
  Kind kind_ = Kind::Coordinates;
  int writeSize_ = kUnreadWriteSize;           // bytes of the head copy written back
  static constexpr int kUnreadWriteSize = 49;  // written back while no file has been read

  std::array<std::uint8_t, kFullSize> head_ = {};  // the bytes as read
};

}  // namespace editor
