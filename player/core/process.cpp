// The player's run in its host (process.h).
#include "player/core/process.h"

#include "platform/platform.h"
#include "player/core/messages.h"
#include "player/entry.h"
#include "player/player.h"

namespace player {

// The descriptor keeps the address of name_, so each later UpdateName changes the name the process
// record points at.
Process::Process()
    : name_{u"", fw::PROCESS_NAME_CHARS},
      descriptor_{OnPlayerMessage, OnPlayerProcessCreated, OnPlayerProcessClosed, &name_} {}

void Process::Begin(void* programImage) {
  run_.programImage = programImage;
  run_.running = true;
}

void* Process::End() {
  run_.running = false;
  return run_.programImage;
}

void Process::CreatePlayerProcess() {
  run_.processId = static_cast<std::uint32_t>(fw::CreateProcess(&descriptor_));
}

// A null track gives the bare program name; any other gives "program name - track".
void Process::UpdateName(const fw::WideString* trackName) {
  if (trackName == nullptr) {
    fw::WideFormat(&name_, "%s", PROGRAM_NAME);
  } else {
    fw::WideFormat(&name_, "%s - %w", PROGRAM_NAME, trackName);
  }
}

int Process::OpenScreen(fw::Gui* gui, const fw::Rect& area) {
  run_.screenArea = area;
  // The gui's canvas points at run_.screenArea, a member copy, so a temporary rectangle from the
  // caller is never referenced after the call.
  gui->canvas = &run_.screenArea;
  const int id = fw::CreateGui(gui);
  run_.screenGuiId = static_cast<std::uint32_t>(id);
  return id;
}

// Restores the empty name with its full capacity and the start run state.
void Process::Reset() {
  name_.text.clear();
  name_.capacity = fw::PROCESS_NAME_CHARS;
  run_ = RunState{};
}

}  // namespace player
