// Track information: the tags of the track under the playlist cursor, shown as label and value
// lines in a read-only text dialog. The ID3v1 tag at the end of the file comes first; a file
// without one shows its other tags in the same lines. Nothing is cached and nothing is written.
//
// The TrackInfo part keeps the dialog's records (title bar, soft keys, descriptor), which the
// platform holds by pointer while the dialog is open, the line buffer from the dialog's creation
// to its closing, and the shown track, whose cover the dialog draws.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "platform/tracks/tracks.h"

namespace player {

// An ID3v1 tag as read from the last 128 bytes of a file. Text fields are copied unchanged and are
// not terminated: a field's text ends at its first zero byte or at the end of the field.
struct ID3v1Tag {
  char marker[3];
  char title[30];
  char artist[30];
  char album[30];
  char year[4];
  char comment[30];    // 28 bytes filled in an ID3v1.1 tag
  std::int32_t track;  // 0 unless ID3v1.1
  std::int32_t genre;  // 0..255
  std::int32_t v11;    // 1 for an ID3v1.1 tag
  std::int32_t valid;  // 1 when the "TAG" marker was found
};
constexpr int ID3_GENRE_COUNT = 148;
extern const char* const ID3_GENRES[ID3_GENRE_COUNT];
// Fills the tag of the file `path`; returns its valid flag. Without a tag, "No Tags!" is shown
// while popups are on.
int ReadID3v1(const fw::WideString* path, ID3v1Tag* tag);
// A tag field as zero-terminated text: at most `fieldSize` bytes, ending at the field's first zero
// byte. dst must hold fieldSize + 1 bytes; returns the length.
int ID3FieldText(char* dst, const char* field, int fieldSize);

// What the dialog shows, as UTF-8; an empty field (a track of 0) has no lines.
struct TrackInfoFields {
  std::string title, artist, album, year, comment, genre;
  int track = 0;
  bool fromId3v1 = false;  // value lines are as long as the ID3v1 fields
};
// An ID3v1 tag's fields, its 8-bit text read in `charset`; the genre by name when it is known.
TrackInfoFields InfoFieldsOfId3v1(const ID3v1Tag& tag, fw::EightBitCharset charset);
// Any other tag's fields, for files without an ID3v1 tag.
TrackInfoFields InfoFieldsOfTags(const fw::TrackTags& tags);

// Receives each line of the dialog in order: its kind (an empty plain line, then a label and a
// value line for each field), its text and the most characters it takes.
using InfoLineSink =
    std::function<void(fw::DialogLineKind kind, const fw::WideString* text, int maxLength)>;

class TrackInfo {
 public:
  TrackInfo() = default;
  TrackInfo(const TrackInfo&) = delete;
  TrackInfo& operator=(const TrackInfo&) = delete;
  ~TrackInfo();

  // The dialog's title and soft keys from the language pack in force.
  void LoadTexts();
  // Opens the dialog on the track under the current playlist's cursor (the main menu's row, which
  // it closes): "Is not selected!" without a line, "No Tags!" (while popups are on) without tags.
  void ShowOfCursorLine();
  // The dialog's lines of `fields`, each written into the line buffer and handed to `add`.
  void BuildLines(const TrackInfoFields& fields, const InfoLineSink& add);
  // The same for an ID3v1 tag, read in the charset of the loaded language pack.
  void BuildLines(const ID3v1Tag& tag, const InfoLineSink& add);

  const char* Title() const { return header_.title; }
  // The line buffer: there from the dialog's creation to its closing, else null.
  const fw::WideString* LineText() const { return lineText_; }
  // The shown track's phone path (UTF-8), whose cover the dialog draws.
  const std::string& CoverTrack() const { return coverTrack_; }
  // The dialog has closed: its line buffer goes.
  void NoteClosed();

  // Everything back to the start state, the line buffer freed.
  void Reset();

 private:
  void Open(const TrackInfoFields& fields);

  fw::MenuHeader header_;
  fw::SoftKey softKeys_[3];
  fw::SoftKeysTable softKeyTable_;
  fw::TextDialogDescriptor descriptor_;
  fw::WideString* lineText_ = nullptr;
  std::string coverTrack_;
};

}  // namespace player
