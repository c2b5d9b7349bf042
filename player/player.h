// A convenience header: the part headers most player sources use, the version, and the reset of
// the whole program. Each part's own header (listed in program.h) says what others may call; the
// parts themselves live in the Player object (program.h).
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
// dialogs/: menus, track information, file manager, key help, skins list
// =================================================================================================
// Their parts and operations: player/dialogs/menus.h, track_info.h, file_manager.h, key_help.h
// and skins_list.h.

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
