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
#include "player/screen/skin.h"
#include "player/screen/skin_images.h"
#include "player/screen/skin_text.h"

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
// Draws the played line's album cover in the skin's cover box, when the skin has one.
void DrawCoverBox();
// The cover of the track at `trackPath` (a phone path, UTF-8) in the skin's cover box, as the main
// screen draws the played track's; nothing without a box.
void DrawCoverBoxOf(const std::string& trackPath);
// The Skins list's check of the skin in use (dialogs/skins_list.cpp), at each redraw.
void CheckSkinFolder();
extern const fw::GuiMethods gui_methods;
void OnRedraw(fw::Gui* gui);
void onCreate(fw::Gui* gui);
void onClose(fw::Gui* gui);
void onFocus(fw::Gui* gui);
void onUnfocus(fw::Gui* gui);

constexpr int VIEW_ROWS = 6;  // rows of a list on screen

// How a row shows its line: the values of the setting ShowNames (0 to 2) and the file manager's.
enum RowText : std::uint16_t {
  ROW_TAG_NAME = 0,          // "artist - title" from the tags, else the file name
  ROW_WHOLE_TEXT = 1,        // the whole line
  ROW_FILE_NAME = 2,         // the file name without folder and ending
  ROW_NAME_WITH_FOLDER = 3,  // the file manager's entries in a folder
};

struct ViewState {
  std::uint16_t rowTextKind = 0;      // a RowText, set only by the view's functions below
  std::int32_t marqueeOffset = 0;     // the cursor row's text scrolled by this many pixels
  std::int32_t marqueeMaxOffset = 0;  // 0: the text fits, no marquee
  Timer marqueeTimer;
};
extern ViewState view;

// lines: 1-based line objects of the list; cursors, played, counts: one per list (played and
// marks may be null); marks: one per line.
// rowText: how the rows show their lines from now on (the file manager's lists); -1 keeps it.
void DrawList(WideString* const* lines, const std::int32_t* cursors, const std::int32_t* played,
              const std::int32_t* marks, const std::int32_t* counts, int list, int playedList,
              int rowText = -1);
// Rows show their lines as the setting ShowNames says (start, a reload, back from a list).
void ShowRowsAsSet();
void BandRoll(int cursor, int count);
void StopMarquee();
void MarqueeStep();

// The three animations of the playlist view and the fast scroll; the view applies the offsets.
struct AnimationState {
  // Cursor move: the rows slide one row height back to rest over four frames.
  std::int16_t cursorDirection = 0;  // -1 moving down, +1 moving up
  std::int16_t movingUp = 0;         // 1 when moving up
  std::int16_t movingDown = 0;       // 1 when moving down
  std::int16_t cursorFrame = 0;
  std::int16_t rowOffset = 0;        // what is left of a row's slide
  std::int16_t cursorRowOffset = 0;  // what is left of the cursor row's (double height) slide
  std::int16_t cursorImageOffset = 0, cursorTextOffset = 0, rowTextOffset = 0;  // as drawn
  // Playlist switch: the rows come in from the side over eight frames.
  std::int16_t switchDirection = 0;  // +1 next playlist, -1 previous
  std::int16_t switchFrame = 0;
  std::int16_t switchRowShift[VIEW_ROWS] = {};  // x shift of each row
  // Opening: the rows unfold over six frames.
  std::int16_t openFrame = 0;
  std::int16_t openProgress = 0;
  // Fast scroll while its key is held.
  std::int16_t fastScrollDirection = 0;  // +1 down, -1 up
  std::int16_t fastScrollStopped = 1;
  Timer fastScrollTimer;
  Timer cursorMoveTimer;
  Timer switchTimer;
  Timer openTimer;
};
extern AnimationState anim;

void CursorDown();
void CursorUp();
void CursorDownSix();
void CursorUpSix();
void FastScrollDown();
void FastScrollUp();
void FastScrollStep();
void StopFastScroll();
void CursorMoveFrame();
void StopCursorMove();
// Makes the next (direction 1) or previous (-1) playlist current, with its sideways animation.
void SwitchPlaylist(int direction);
void SwitchFrame();
void StopSwitch();
void OpenAnim();
void StopOpenAnim();
void StopAnimations(int scroll, int rewind, int open, int plSwitch, int cursor, int fast);
// The view's rows at rest are `pitch` apart: slides not under way start from there.
void SetRestingRowOffsets(int pitch);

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
