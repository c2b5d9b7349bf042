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

// Back to the start state (tests).
void ResetPlayerState();

}  // namespace player
