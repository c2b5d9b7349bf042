// The player's shared names: the state of every part of the program and the operations that the
// parts call across folders. Each part keeps its state in one struct instance with default member
// initialisers, so ResetPlayerState() brings the whole program back to its start state in one
// step. The members keep the names that the rest of the program and its documentation use. Parts
// that have their own header (playlist/playlists.h, playlist/playlist_files.h,
// playback/playback.h) declare what others may call there; this header includes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "platform/platform.h"
#include "player/core/config.h"
#include "player/entry.h"
#include "player/input/actions.h"
#include "player/input/input.h"
#include "player/playback/playback.h"
#include "player/playlist/playlist_files.h"
#include "player/playlist/playlists.h"
#include "player/screen/main_screen.h"
#include "player/screen/playlist_view.h"
#include "player/screen/skin.h"
#include "player/screen/skin_images.h"
#include "player/screen/skin_text.h"
#include "player/screen/view_animations.h"

namespace player {

struct Session;  // entry.h

using fw::Timer;
using fw::WideString;

constexpr const char* VERSION = CADENZO_VERSION;  // the project's version, from the build

// =================================================================================================
// core/: start-up and shutdown
// =================================================================================================
// The player's run, its process and main screen, and the start-up and shutdown functions:
// player/core/process.h. The session kept with the host: player/core/session.h.

// =================================================================================================
// core/: language pack
// =================================================================================================
// The language pack's texts and the popups that follow its language: player/core/lang.h.

// =================================================================================================
// core/: process messages and inter-process protocol
// =================================================================================================
// The messages to and from other programs and the auto exit: player/core/messages.h.

// =================================================================================================
// screen/: skin files, images, main screen, playlist view, cursor and animations
// =================================================================================================
// The main screen: player/screen/main_screen.h; the playlist view and its animations:
// player/screen/playlist_view.h, player/screen/view_animations.h (Program().screen).

// =================================================================================================
// input/: key map and key dispatch
// =================================================================================================
// The key map, the key lock, edit mode and the skin buttons' looks: player/input/input.h.

// =================================================================================================
// dialogs/: menus, track information, file manager
// =================================================================================================
void ShowMainMenu();
void ShowSettingsMenu();
void initMainMenuLangPack();
void initSetsMenuLangPack();
void patch_header(fw::MenuHeader* header);
void patch_input(fw::TextDialogDescriptor* descriptor);

void ShowID3();
void initItemInfoLangPack();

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
extern const char* const id3_genres[ID3_GENRE_COUNT];
// Fills the tag of the file `path`; returns its valid flag. Without a tag, "No Tags!" is shown
// while popups are on.
int ReadID3v1(const WideString* path, ID3v1Tag* tag);
// A tag field as zero-terminated text: at most `fieldSize` bytes, ending at the field's first zero
// byte. dst must hold fieldSize + 1 bytes; returns the length.
int ID3FieldText(char* dst, const char* field, int fieldSize);

// The key help (dialogs/key_help.cpp; ShowKeyHelp in entry.h): the player screen's, whatever is
// on top.
void ShowPlayerKeyHelp();
// The entries of the key help on top ("KEY: what it does", UTF-8); empty when it is not on top.
std::vector<std::string> KeyHelpLines();
// The main menu's key-help row, in the language pack's language (the phone's code page).
const char* KeyHelpMenuRowText();

// =================================================================================================
// Reset of the whole program (tests, and a second start in the same host)
// =================================================================================================
// Every part's state back to its start values; the configuration back to its defaults; the key
// map back to its defaults. Frees what the state owns.
void ResetPlayerState();
// Each folder offers the reset of its own parts.
void ResetCoreState();
void ResetPlaylistState();
void ResetScreenState();
void ResetInputState();
void ResetDialogState();

}  // namespace player
