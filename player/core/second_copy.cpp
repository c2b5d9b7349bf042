// The short life of a second copy: announce, learn the running copy's id, hand it to "XTask",
// say "Already Started!", end and release the copy's own image.
#include "player/core/second_copy.h"

#include "player/core/lang.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

SecondCopyState secondCopies;

namespace {

SecondCopy* SlotOf(const fw::ProcessRecord* process) {
  for (SecondCopy& copy : secondCopies.copies) {
    if (copy.used && copy.processId == process->id) return &copy;
  }
  return nullptr;
}

void ReleaseClosedCopies() {
  for (SecondCopy& copy : secondCopies.copies) {
    if (copy.used && copy.closed) {
      void* image = copy.image;
      copy = SecondCopy{};
      FreeWith(image, fw::MemFreeAddress());
    }
  }
}

void CheckSecondCopies() {
  for (SecondCopy& copy : secondCopies.copies) {
    if (!copy.used || !copy.checkPending) continue;
    copy.checkPending = false;
    if (copy.announcement.data == -1) {
      // The running copy did not answer: it is ending itself. This copy ends quietly too.
      fw::CloseProcess(copy.processId);
      continue;
    }
    fw::PostIpc(fw::IpcSubmessage::BringToFront, ipc_xtask_name, copy.ownName.text,
                copy.announcement.data);
    fw::LockScheduler();
    fw::CloseProcess(copy.processId);
    if (Program().config.ShowPopups())
      fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::AlreadyStarted));
    fw::UnlockScheduler();
  }
}

void SecondOnCreate(fw::ProcessRecord* process) {
  if (secondCopies.creating < 0) return;
  SecondCopy& copy = secondCopies.copies[secondCopies.creating];
  copy.processId = process->id;
  process->state = 0;
  process->unused = 0;
  copy.announcement = {copy.ownName.text, copy.ownName.text, -1};
  fw::SendIpc(fw::IpcSubmessage::Announce, &copy.announcement);
}

int SecondOnMessage(fw::ProcessRecord* process, fw::Message* message) {
  SecondCopy* copy = SlotOf(process);
  if (copy == nullptr || message->msg != fw::MSG_IPC ||
      message->submess != static_cast<std::uint32_t>(fw::IpcSubmessage::Announce)) {
    return 1;
  }
  auto* record = reinterpret_cast<const fw::IpcRecord*>(message->data);
  if (record == &copy->announcement && record->sender == copy->ownName.text) {
    copy->checkPending = true;
    fw::RunDeferred(CheckSecondCopies);
  }
  return 1;
}

void SecondOnClose(fw::ProcessRecord* process) {
  SecondCopy* copy = SlotOf(process);
  if (copy == nullptr) return;
  copy->closed = true;
  fw::RunDeferred(ReleaseClosedCopies);
}

}  // namespace

void StartSecondCopy() {
  void* image = fw::ProgramImage();
  int slot = -1;
  for (int i = 0; i < SECOND_COPY_SLOTS && slot < 0; ++i) {
    if (!secondCopies.copies[i].used) slot = i;
  }
  if (slot < 0) return;  // more starts at once than slots: this one gets no process
  SecondCopy& copy = secondCopies.copies[slot];
  copy = SecondCopy{};
  copy.used = true;
  copy.image = image;
  fw::WideFormat(&copy.name, "%s", PROGRAM_NAME);
  copy.descriptor = {SecondOnMessage, SecondOnCreate, SecondOnClose, &copy.name};
  secondCopies.creating = slot;
  fw::LockScheduler();
  copy.processId = fw::CreateProcess(&copy.descriptor);
  fw::UnlockScheduler();
  secondCopies.creating = -1;
}

void ResetSecondCopies() {
  secondCopies = SecondCopyState{};
}

}  // namespace player
