// The player's message handler and its inter-process protocol.
//
// Programs talk to each other with message 1010, posted to the interface process, which hands it
// to every process; its data points to a record {receiver, sender, data} naming the receiver by
// text, and the submessage (fw::IpcSubmessage) says what is asked. The player
//   - announces its start to its own name; a copy that already runs answers with its process id,
//     and this copy then hands that id to "XTask" and ends (CheckDoubleRun);
//   - answers another starting copy's announcement with its own process id;
//   - takes the requests of "Control" (OnRemoteRequest), giving the first four a receipt in data;
//   - names the playing track to "Grantee" and asks "XTask" to bring it to the front when a
//     missing line is skipped while it is hidden.
// The announcement is the one message whose answer the player reads, so it is the one record the
// player keeps (ipc.announcement). Every other message is posted with a record of its own
// (fw::PostIpc): messages posted in one turn never share a record.
//
// The handler also ends the process when asked to, reloads the configuration after the outside
// editor saved it, draws the status icon on the idle screen and passes the media player's events
// on to playback.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "player/core/lang.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

IpcState ipc;

namespace {

constexpr int kAutoExitPeriod = 3240;  // 15 seconds
// The longest track name sent to "Grantee", in bytes, without its terminator.
constexpr std::size_t kGranteeTextBytes = 1023;

bool SameText(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

void PostRaise(std::intptr_t processId) {
  ipc.lastRaise = {ipc_xtask_name, ipc.ownName.text, processId};
  fw::PostIpc(fw::IpcSubmessage::BringToFront, ipc_xtask_name, ipc.ownName.text, processId);
}

// The remote control's commands that give a receipt: each adds 1 to the record's data, whoever
// sent it. Only requests from "Control" act (remote_control.cpp).
constexpr fw::IpcSubmessage kReceiptCommands[] = {
    fw::IpcSubmessage::TogglePlayback,
    fw::IpcSubmessage::StopPlayback,
    fw::IpcSubmessage::NextTrack,
    fw::IpcSubmessage::PreviousTrack,
};

void OnIpc(fw::Message* message) {
  auto* record = reinterpret_cast<fw::IpcRecord*>(message->data);
  if (record == nullptr || !SameText(record->receiver, ipc.ownName.text)) return;
  auto submessage = static_cast<fw::IpcSubmessage>(message->submess);
  if (submessage == fw::IpcSubmessage::Announce) {
    if (record->sender == ipc.ownName.text) {
      // Our own announcement, seen after every copy had its turn to answer.
      fw::RunDeferred(CheckDoubleRun);
    } else {
      record->data = static_cast<std::intptr_t>(startup.processId);
    }
    return;
  }
  if (std::find(std::begin(kReceiptCommands), std::end(kReceiptCommands), submessage) !=
      std::end(kReceiptCommands)) {
    record->data++;
  }
  if (SameText(record->sender, ipc_control_name)) OnRemoteRequest(submessage, record->data);
}

// The status icon on the idle screen, drawn over the idle screen's own content.
void DrawIdleIcon() {
  fw::ProcessRoot_t* root = fw::ProcessRoot();
  if (root == nullptr) return;
  fw::ProcessRecord* idle = fw::FindProcess(root->idleProcessId);
  if (idle == nullptr || idle->guiId == 0 || !fw::IsGuiOnTop(idle->guiId)) return;
  fw::Gui* top = fw::TopGui();
  if (top == nullptr) return;
  auto* item = static_cast<fw::IdleItem*>(fw::GuiItemData(top, 2));
  if (item == nullptr || item->canvas == nullptr) return;

  static const char* const kStatusWords[] = {"stop", "pause", "play"};
  const char* word = kStatusWords[static_cast<int>(Program().playback.Status())];
  char iconPath[256];
  fw::FormatText(iconPath, sizeof(iconPath), "%s%s%s%s", Program().config.GraphicsFolder(), word,
                 "_idle", ".png");
  int w = fw::ImageWidth(iconPath);
  int h = fw::ImageHeight(iconPath);
  // The position comes unchecked from the settings file: the far corner is taken in 64 bits and
  // kept within int, so a position near the limit draws off the screen instead of overflowing.
  auto farEdge = [](std::int32_t start, int size) {
    std::int64_t edge = static_cast<std::int64_t>(start) + size - 1;
    return static_cast<int>(std::clamp<std::int64_t>(edge, INT32_MIN, INT32_MAX));
  };
  const std::int32_t x = Program().config.IdleIconX();
  const std::int32_t y = Program().config.IdleIconY();
  fw::DrawCanvasRegion(item->canvas, x, y, farEdge(x, w), farEdge(y, h), 1);
  fw::DrawImage(x, y, iconPath);
}

void Reconfigure() {
  Program().config.LoadFromStandardPlaces();
  Program().screen.Skin().ReadFiles();
  LoadKeys();
  Program().lang.Load(Program().config.LanguageFile());  // frees the table in force first
  ShowRowsAsSet();
  if (!fw::IsTimerRunning(&ipc.autoExitTimer)) AutoExit();
  ipc.idlePeriods = 0;
  if (Program().config.ShowPopups())
    fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::ConfigUpdated));
}

}  // namespace

int OnPlayerMessage(fw::ProcessRecord* process, fw::Message* message) {
  if (message->msg == fw::MSG_IPC && message->data != 0) OnIpc(message);
  if (startup.quitRequested == 1) process->EndAfterHandler();
  if (message->msg == fw::MSG_GUI_DESTROYED && message->data == process->guiId) {
    process->EndAfterHandler();
  }
  DrawIdleIcon();
  if (message->msg == fw::MSG_RECONFIGURE && Program().config.FilePath()[0] != 0 &&
      SameText(reinterpret_cast<const char*>(message->data), Program().config.FilePath())) {
    Reconfigure();
  }
  if (message->msg == fw::MSG_PLAYER) Program().playback.OnPlayerEvent(message->submess);
  return 1;
}

void AnnounceStart() {
  ipc.announcement = {ipc.ownName.text, ipc.ownName.text, -1};
  fw::SendIpc(fw::IpcSubmessage::Announce, &ipc.announcement);
}

void CheckDoubleRun() {
  if (ipc.announcement.data == -1) return;
  PostRaise(ipc.announcement.data);
  ipc.endsForRunningCopy = true;
  fw::LockScheduler();
  fw::CloseProcess(static_cast<int>(startup.processId));
  if (Program().config.ShowPopups())
    fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::AlreadyStarted));
  fw::UnlockScheduler();
}

void BringPlayerToFront() {
  PostRaise(static_cast<std::intptr_t>(startup.processId));
}

void BringPlayerToFrontIfHidden() {
  if (fw::IsGuiOnTop(static_cast<int>(startup.screenGuiId)) == 0) {
    PostRaise(static_cast<std::intptr_t>(startup.processId));
  }
}

void SendNothingPlaying() {
  // A copy that ends because another copy runs has played nothing: the name receiver's text is
  // the running copy's, and stays.
  if (Program().config.SendFileName() != 0 && !ipc.endsForRunningCopy) {
    fw::PostIpc(fw::IpcSubmessage::NowPlaying, ipc_grantee_name, ipc.ownName.text, 0);
  }
}

void SendGrantee(const char* utf8) {
  std::string text = utf8 != nullptr ? utf8 : "";
  if (text.size() > kGranteeTextBytes) {
    // Cut at a whole character: drop continuation bytes left at the end.
    std::size_t length = kGranteeTextBytes;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    text.resize(length);
  }
  fw::PostIpcText(fw::IpcSubmessage::NowPlaying, ipc_grantee_name, ipc.ownName.text, text.c_str());
}

void NoteUserActivity() {
  if (fw::IsGuiOnTop(static_cast<int>(startup.screenGuiId)) != 0) ipc.idlePeriods = 0;
}

void AutoExit() {
  if (Program().config.AutoExitMinutes() == 0) return;
  ipc.idlePeriods++;
  fw::StartTimer(&ipc.autoExitTimer, kAutoExitPeriod, AutoExit);
  if (15u * ipc.idlePeriods >
      60u * static_cast<std::uint32_t>(Program().config.AutoExitMinutes())) {
    fw::CloseProcess(static_cast<int>(startup.processId));
  }
}

}  // namespace player
