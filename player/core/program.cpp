// The one player object of the program (program.h).
#include "player/program.h"

#include <memory>

namespace player {

namespace {
// The only mutable object at namespace scope in the player: the platform's callbacks find the
// player here.
std::unique_ptr<Player> runningPlayer;
}  // namespace

Player& Program() {
  if (!runningPlayer) runningPlayer = std::make_unique<Player>();
  return *runningPlayer;
}

}  // namespace player
