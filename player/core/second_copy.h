// A copy of the player started while another copy runs in the same host. The two share the
// program's state, so the new copy touches none of it: it only creates a small process that
// announces itself like any starting player, and when the running copy answers, it asks "XTask"
// to bring the running copy to the front, shows "Already Started!" and ends.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"
#include "player/core/messages.h"

namespace player {

constexpr int SECOND_COPY_SLOTS = 8;

class SecondCopies {
 public:
  SecondCopies() = default;
  SecondCopies(const SecondCopies&) = delete;
  SecondCopies& operator=(const SecondCopies&) = delete;

  // Called by main instead of the start-up when a copy already runs: creates the copy's process,
  // which announces itself. Nothing when every slot is taken.
  void Start();
  // The copies whose process has not yet been released.
  int Alive() const;

  // The copy's process: created, a message, closed.
  void OnCreated(fw::ProcessRecord* process);
  void OnMessage(const fw::ProcessRecord& process, const fw::Message& message);
  void OnClosed(const fw::ProcessRecord& process);
  // Once its announcement was seen by everyone: hands the running copy's id to "XTask" and ends
  // each copy that waits for it.
  void CheckAnswers();
  // Releases the copies whose process has closed, with their images.
  void ReleaseClosed();

  // Back to no pending copies (the program's reset).
  void Reset();

 private:
  struct Copy {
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
  Copy* SlotOf(int processId);

  std::array<Copy, SECOND_COPY_SLOTS> copies_;
  int creating_ = -1;  // the slot whose process is being created
};

}  // namespace player
