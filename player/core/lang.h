// The language pack: the 39 texts that the player shows, by TextId. Until a language file is read
// (and after it is let go) the table holds the compiled-in English texts, so every entry is a text
// at any time. Texts read from the file are copies the pack owns and frees; the compiled-in ones
// are never freed. LangText(id) is the one way the rest of the player reads a text.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace player {

// The texts of the language pack, in the order of the pack file's lines.
enum class TextId : int {
  Menu,          // title of the main menu
  SetNextTrack,  // main menu rows
  ShowTrackInfo,
  FileManager,
  Settings,
  About,
  Exit,
  Select,        // left soft key of the menus and the track information dialog
  Back,          // right soft key of the same
  Instruments,   // main menu row and title of the settings menu
  EditPlaylist,  // settings menu rows
  Coordinates,
  Colours,
  Refresh,
  TrackInfoTitle,  // title of the track information dialog
  FullName,        // not shown
  Size,            // not shown
  Title,           // labels of the track information dialog
  Artist,
  Album,
  Year,
  Comment,
  TrackNumber,
  Genre,
  CannotFindFile,  // popup: a track's file is missing
  LoadAPlaylist,   // popup: the playlist to be played is empty
  KeypadUnlocked,  // popups of the key lock
  KeypadLocked,
  ConfigUpdated,     // popup after the configuration reload
  PlaylistSaved,     // popup after saving a playlist
  ExitQuestion,      // question before quitting
  NothingSelected,   // popup of the track information row
  NoTags,            // popup: the file has no ID3v1 tag
  AlreadyStarted,    // popup of the double-start check
  UnusedError,       // not shown
  UnknownKeyAction,  // popup: a key is bound to a word that names no action
  KeyMapUnreadable,  // popup: the key map file can't be read
  PngFilesAbsent,    // follows the number of missing skin images
  LanguageCode,      // not shown
};
constexpr int LANG_COUNT = static_cast<int>(TextId::LanguageCode) + 1;

// The compiled-in English text of an entry.
const char* DefaultText(TextId id);

// The table of texts in force. The file is read one entry per non-empty line (CR and LF end a
// line, empty lines take no number, a zero byte ends the text, a line keeps at most 128 bytes).
class LanguagePack {
 public:
  // The compiled-in texts.
  LanguagePack();
  LanguagePack(const LanguagePack&) = delete;
  LanguagePack& operator=(const LanguagePack&) = delete;

  // The text of entry `id`; never null.
  const char* Text(TextId id) const { return texts_[static_cast<std::size_t>(id)]; }
  // Whether the texts in force are the ones read from a language file (else the compiled-in
  // ones).
  bool ReadFromFile() const { return readFromFile_; }

  // Reads the language file at `path` (a phone path) into the table, letting go of the texts
  // in force first; without a readable file the compiled-in texts stand, with the code "en". The
  // menus, the dialogs and the platform's own screens then take the new texts.
  void Load(const char* path);
  // Frees the texts read from a file: the table holds the compiled-in texts again (also the
  // reset to the start state). Freeing twice frees nothing twice.
  void Free();

 private:
  void UseCompiledInTexts();
  // Splits the file's text into the table's entries.
  void SplitLines(const char* text);

  std::array<const char*, LANG_COUNT> texts_{};
  bool readFromFile_ = false;  // the texts are copies the pack owns
};

// The text of entry `id` in the language pack in force.
const char* LangText(TextId id);

// Tells the user that a file could not be saved, naming it (whatever the popup setting). The pack
// has no entry for it: the text follows the pack's language code (Russian for "ru", else
// English).
void ShowSaveFailed(const char* path);
void ShowDataFolderReadOnly();  // the data folder takes no writes: the session is not kept
// Says which track could not be played and why (an empty file, or no sound read from it).
void ShowCannotPlay(const fw::WideString* track);
// What a cut adding or listing counts: playlist lines or a folder's entries.
enum class CutCount { Lines, Entries };
// The text that says how many of `offered` lines (or entries) were taken, the rest left out by a
// limit: "511 of 5,000 lines loaded", "255 of 20,000 entries listed"; in Russian when `russian`.
// UTF-8.
std::string CutText(CutCount what, int taken, int offered, bool russian = false);
// Tells the user of a cut adding or listing with CutText in the pack's language (Russian for
// "ru", else English), whatever the popup setting: nothing is left out without a word.
void ShowCut(CutCount what, int taken, int offered);

}  // namespace player
