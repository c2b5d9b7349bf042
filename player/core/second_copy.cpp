// The short life of a second copy: announce, learn the running copy's id, hand it to "XTask",
// say "Already Started!", end and release the copy's own image.
#include "player/core/second_copy.h"

#include "player/core/lang.h"
#include "player/core/process.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

// The copy's process methods and deferred calls: the platform calls them with no pointer of ours.
void CheckSecondCopies() {
  Program().secondCopies.CheckAnswers();
}

void ReleaseClosedCopies() {
  Program().secondCopies.ReleaseClosed();
}

void SecondOnCreate(fw::ProcessRecord* process) {
  Program().secondCopies.OnCreated(process);
}

int SecondOnMessage(fw::ProcessRecord* process, fw::Message* message) {
  Program().secondCopies.OnMessage(*process, *message);
  return 1;
}

void SecondOnClose(fw::ProcessRecord* process) {
  Program().secondCopies.OnClosed(*process);
}

}  // namespace

SecondCopies::Copy* SecondCopies::SlotOf(int processId) {
  for (Copy& copy : copies_) {
    if (copy.used && copy.processId == processId) return &copy;
  }
  return nullptr;
}

int SecondCopies::Alive() const {
  int alive = 0;
  for (const Copy& copy : copies_) alive += copy.used ? 1 : 0;
  return alive;
}

void SecondCopies::ReleaseClosed() {
  for (Copy& copy : copies_) {
    if (copy.used && copy.closed) {
      // Keep the image before the slot is cleared: assigning Copy{} sets image back to nullptr.
      void* image = copy.image;
      copy = Copy{};
      FreeWith(image, fw::MemFreeAddress());
    }
  }
}

void SecondCopies::CheckAnswers() {
  for (Copy& copy : copies_) {
    if (!copy.used || !copy.checkPending) continue;
    // Clear the flag first so that each announcement is checked only once.
    copy.checkPending = false;
    const auto* answer = fw::IpcPayloadOf<fw::IpcAnnouncementAnswer>(copy.announcement);
    // An empty answer, or one with no process id, means the running copy did not answer.
    if (answer == nullptr || !answer->runningProcessId.has_value()) {
      // The running copy did not answer: it is ending itself. This copy ends quietly too.
      fw::CloseProcess(copy.processId);
      continue;
    }
    // The running copy's id goes to "XTask" with this copy's own name as the sender.
    fw::PostIpc(fw::IpcSubmessage::BringToFront, ipc_xtask_name, copy.ownName.text,
                fw::IpcProcess{*answer->runningProcessId});
    // The scheduler stays locked while the copy's process is closed and the popup is shown, so
    // that both happen as one step.
    fw::LockScheduler();
    fw::CloseProcess(copy.processId);
    if (Program().config.ShowPopups())
      fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::AlreadyStarted));
    fw::UnlockScheduler();
  }
}

void SecondCopies::OnCreated(fw::ProcessRecord* process) {
  // Acts only while Start is inside CreateProcess, because creating_ names a slot only during that
  // call; otherwise the call is ignored.
  if (creating_ < 0) return;
  Copy& copy = copies_[static_cast<std::size_t>(creating_)];
  copy.processId = process->id;
  process->state = fw::PROCESS_STATE_RUNNING;
  process->unused = 0;
  // The announcement names this copy as its sender, and its answer starts empty for the running
  // copy to fill in.
  copy.announcement = {copy.ownName.text, copy.ownName.text, fw::IpcAnnouncementAnswer{}};
  fw::SendIpc(fw::IpcSubmessage::Announce, &copy.announcement);
}

void SecondCopies::OnMessage(const fw::ProcessRecord& process, const fw::Message& message) {
  Copy* copy = SlotOf(process.id);
  if (copy == nullptr || fw::IpcSubmessageOf(message) != fw::IpcSubmessage::Announce) return;
  const fw::IpcRecord* record = fw::IpcRecordOf(message);
  // Only this copy's own announcement coming back (the same record and the same sender) starts the
  // check, and the check runs later as a deferred call.
  if (record == &copy->announcement && record->sender == copy->ownName.text) {
    copy->checkPending = true;
    fw::RunDeferred(CheckSecondCopies);
  }
}

void SecondCopies::OnClosed(const fw::ProcessRecord& process) {
  Copy* copy = SlotOf(process.id);
  if (copy == nullptr) return;
  // The slot is only marked here; it is freed later by a deferred ReleaseClosed call, not inside
  // the close handler.
  copy->closed = true;
  fw::RunDeferred(ReleaseClosedCopies);
}

void SecondCopies::Start() {
  void* image = fw::ProgramImage();
  int slot = -1;
  for (int i = 0; i < SECOND_COPY_SLOTS && slot < 0; ++i) {
    if (!copies_[static_cast<std::size_t>(i)].used) slot = i;
  }
  // The first unused slot is taken; with all eight slots in use, the start creates nothing.
  if (slot < 0) return;  // more starts at once than slots: this one gets no process
  Copy& copy = copies_[static_cast<std::size_t>(slot)];
  copy = Copy{};
  copy.used = true;
  copy.image = image;
  fw::WideFormat(&copy.name, "%s", PROGRAM_NAME);
  // The descriptor points at this slot's name, which stays in place while the slot is in use.
  copy.descriptor = {SecondOnMessage, SecondOnCreate, SecondOnClose, &copy.name};
  creating_ = slot;
  fw::LockScheduler();
  // The id returned here replaces the one OnCreated stored.
  copy.processId = fw::CreateProcess(&copy.descriptor);
  fw::UnlockScheduler();
  creating_ = -1;
}

void SecondCopies::Reset() {
  for (Copy& copy : copies_) copy = Copy{};
  creating_ = -1;
}

}  // namespace player
