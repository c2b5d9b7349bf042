// The player as one object: its parts, each the only writer of its own state. Parts reach one
// another through Program(), the one way in for the platform's callbacks (key, redraw, timer and
// message methods carry no pointer of ours), and call the operations in each part's own header.
//
// The parts and their rooms:
//   playlists  player/playlist/playlists.h  the five playlists' lines, cursors, played line, queue
//   config     player/core/config.h         the settings in force and the file they came from
//   lang       player/core/lang.h           the language pack's texts in force
//   process    player/core/process.h        the player's process, its main screen, the quit asked
//   session    player/core/session.h        the host's session hooks and the run's keeping of it
//   playback   player/playback/playback.h   the played track, play mode, volume, seeking, winding
//   screen     player/screen/screen.h       the skin in force, its images, the playlist view
//   input      player/input/input.h         the key map, key lock, edit mode, skin buttons' looks
//   fileManager  player/dialogs/file_manager.h  the listed folder, its entries, marks, cursor
//   messages   player/core/messages.h       messages to and from other programs, the auto exit
//   secondCopies player/core/second_copy.h  copies started while the player runs, until they end
//   listening  player/listening/listening.h settings.txt, loudness gain, sleep timer, file places
//   library    player/library/library.h     library.db, its scanning thread, the library screen
//   menus        player/dialogs/menus.h         the main and tools menus' records and texts
//   trackInfo    player/dialogs/track_info.h    the track information dialog's records and lines
//   skinsList    player/dialogs/skins_list.h    the Skins list's skins, its records, the skin check
#pragma once

#include "player/core/config.h"
#include "player/core/lang.h"
#include "player/core/messages.h"
#include "player/core/process.h"
#include "player/core/second_copy.h"
#include "player/core/session.h"
#include "player/dialogs/file_manager.h"
#include "player/dialogs/menus.h"
#include "player/dialogs/skins_list.h"
#include "player/dialogs/track_info.h"
#include "player/input/input.h"
#include "player/library/library.h"
#include "player/listening/listening.h"
#include "player/playback/playback.h"
#include "player/playlist/playlists.h"
#include "player/screen/screen.h"

namespace player {

class Player {
 public:
  Player() = default;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  Playlists playlists;
  Configuration config;
  LanguagePack lang;
  Process process;
  SessionKeeper session;
  Playback playback{playlists};
  Screen screen;
  Input input;
  FileManager fileManager;
  Messages messages;
  SecondCopies secondCopies;
  Listening listening;
  library::LibraryPart library;
  Menus menus;
  TrackInfo trackInfo;
  SkinsList skinsList;
};

// The running player, made at the first call and kept for the life of the process;
// ResetPlayerState() brings its parts back to their start state in place.
Player& Program();

}  // namespace player
