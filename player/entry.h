// What the host needs of the player: its entry, its registry name and a look at its state for the
// state document and the remote "status" command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace player {

constexpr const char* PROGRAM_FILE = "Cadenzo.elf";

// The entry, as the program loader calls it. The parameter is an 8-bit playlist path or null.
int main(const char* exename, const char* parameter);

struct PlaylistSnapshot {
  std::vector<std::string> lines;  // UTF-8
  int cursor = 0;
  int played = 0;
  int ready = 0;
};
struct PlayerSnapshot {
  std::string status;  // "stopped", "paused", "playing"
  // The played line's tags (UTF-8), empty where the file has none.
  std::string title;
  std::string artist;
  std::string album;
  int elapsed = 0;
  int length = 0;
  int volume = 0;
  int playmode = 0;
  int currentPlaylist = 0;
  int playedPlaylist = 0;
  int nextPlaylist = 0;
  int nextLine = 0;
  PlaylistSnapshot playlists[5];
  int keylock = 0;
  int editpl = 0;
  std::uint32_t mainGuiId = 0;
  std::uint32_t processId = 0;  // the player's process, whose name the state document shows
  bool splash = true;           // the image check has not finished
  bool running = false;
};
PlayerSnapshot Snapshot();

// The desktop's media keys. Each does what the player's own action of that name does (play/pause,
// stop, next and previous track, mute, volume up and down); on the loop thread only.
enum class MediaKey { PlayPause, Stop, Next, Previous, Mute, VolumeUp, VolumeDown };
void PressMediaKey(MediaKey key);

// Adds a file or folder dropped on the window (a phone path) to the current playlist the way the
// file manager's green key adds a marked entry: a folder with all its subfolders, a playlist file
// as its lines, a playable file as one line. False (nothing added) when the player does not run,
// the keys are locked, or the path names nothing the player can add. On the loop thread only.
bool AddDroppedPath(const char* phonePath);

// Back to the start state (tests).
void ResetPlayerState();

}  // namespace player
