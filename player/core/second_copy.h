// A copy of the player started while another copy runs in the same host. The two share the
// program's state, so the new copy touches none of it: it only creates a small process that
// announces itself like any starting player, and when the running copy answers, it asks "XTask"
// to bring the running copy to the front, shows "Already Started!" and ends.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "player/player.h"

namespace player {

constexpr int SECOND_COPY_SLOTS = 8;

struct SecondCopy {
  fw::IpcRecord announcement;  // answered by the running copy with its process id
  OwnName ownName;             // its own name object, so that it knows its announcement
  fw::WideString name{u"", fw::PROCESS_NAME_CHARS};  // the process name
  fw::ProcessDescriptor descriptor;
  int processId = 0;
  void* image = nullptr;
  bool used = false;
  bool checkPending = false;
  bool closed = false;
};
struct SecondCopyState {
  SecondCopy copies[SECOND_COPY_SLOTS];
  int creating = -1;  // the slot whose process is being created
};
extern SecondCopyState secondCopies;

// Called by main instead of the start-up when a copy already runs.
void StartSecondCopy();
// Back to no pending copies (the program's reset).
void ResetSecondCopies();

}  // namespace player
