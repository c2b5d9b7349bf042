// The player's messages (messages.h) and its process's message method.
//
// Programs talk to each other with message 1010, posted to the interface process, which hands it
// to every process; its record {receiver, sender, payload} names the receiver by text, the
// submessage (fw::IpcSubmessage) says what is asked and the payload carries its value. The
// requests of "Control" that give a receipt add 1 to it.
//
// The message method also ends the process when asked to, reloads the configuration after the
// outside editor saved it, draws the status icon on the idle screen and passes the media player's
// events on to playback.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "player/core/lang.h"
#include "player/core/messages.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

constexpr int kAutoExitPeriod = 3240;  // 15 seconds
// The longest track name sent to "Grantee", in bytes, without its terminator.
constexpr std::size_t kGranteeTextBytes = 1023;

bool SameText(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// The platform's calls back into the part: the deferred double-start check, the auto-exit timer.
void CheckDoubleRunOnceSeen() {
  Program().messages.CheckDoubleRun();
}

void CountIdlePeriodOfTimer() {
  Program().messages.CountIdlePeriod();
}

// The remote control's commands that give a receipt: each adds 1 to the record's receipt,
// whoever sent it. Only requests from "Control" act (remote_control.cpp).
constexpr fw::IpcSubmessage kReceiptCommands[] = {
    fw::IpcSubmessage::TogglePlayback,
    fw::IpcSubmessage::StopPlayback,
    fw::IpcSubmessage::NextTrack,
    fw::IpcSubmessage::PreviousTrack,
};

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
  Program().screen.View().ShowRowsAsSet();
  Program().messages.RestartIdleTime();
  if (Program().config.ShowPopups())
    fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::ConfigUpdated));
}

}  // namespace

int OnPlayerMessage(fw::ProcessRecord* process, fw::Message* message) {
  if (message->msg == fw::MSG_IPC) Program().messages.ReceiveIpc(*message);
  if (Program().process.QuitRequested()) process->EndAfterHandler();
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

void Messages::PostRaise(int processId) {
  lastRaise_ = {ipc_xtask_name, ownName_.text, processId};
  fw::PostIpc(fw::IpcSubmessage::BringToFront, ipc_xtask_name, ownName_.text,
              fw::IpcProcess{processId});
}

void Messages::ReceiveIpc(const fw::Message& message) {
  fw::IpcRecord* record = fw::IpcRecordOf(message);
  if (record == nullptr || !SameText(record->receiver, ownName_.text)) return;
  const fw::IpcSubmessage submessage = fw::IpcSubmessageOf(message);
  if (submessage == fw::IpcSubmessage::Announce) {
    if (record->sender == ownName_.text) {
      // Our own announcement, seen after every copy had its turn to answer.
      fw::RunDeferred(CheckDoubleRunOnceSeen);
    } else if (auto* answer = fw::IpcPayloadOf<fw::IpcAnnouncementAnswer>(*record)) {
      answer->runningProcessId = static_cast<int>(Program().process.ProcessId());
    }
    return;
  }
  auto* receipt = fw::IpcPayloadOf<fw::IpcReceipt>(*record);
  if (receipt != nullptr && std::find(std::begin(kReceiptCommands), std::end(kReceiptCommands),
                                      submessage) != std::end(kReceiptCommands)) {
    receipt->count++;
  }
  if (SameText(record->sender, ipc_control_name)) OnRemoteRequest(submessage, record->payload);
}

void Messages::AnnounceStart() {
  announcement_ = {ownName_.text, ownName_.text, fw::IpcAnnouncementAnswer{}};
  fw::SendIpc(fw::IpcSubmessage::Announce, &announcement_);
}

std::optional<int> Messages::AnnouncementAnswer() const {
  const auto* answer = fw::IpcPayloadOf<fw::IpcAnnouncementAnswer>(announcement_);
  return answer != nullptr ? answer->runningProcessId : std::nullopt;
}

void Messages::CheckDoubleRun() {
  const std::optional<int> runningCopy = AnnouncementAnswer();
  if (!runningCopy.has_value()) return;
  PostRaise(*runningCopy);
  endsForRunningCopy_ = true;
  fw::LockScheduler();
  fw::CloseProcess(static_cast<int>(Program().process.ProcessId()));
  if (Program().config.ShowPopups())
    fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::AlreadyStarted));
  fw::UnlockScheduler();
}

void Messages::BringPlayerToFront() {
  PostRaise(static_cast<int>(Program().process.ProcessId()));
}

void Messages::BringPlayerToFrontIfHidden() {
  if (fw::IsGuiOnTop(static_cast<int>(Program().process.ScreenGuiId())) == 0) {
    PostRaise(static_cast<int>(Program().process.ProcessId()));
  }
}

void Messages::SendNothingPlaying() {
  // A copy that ends because another copy runs has played nothing: the name receiver's text is
  // the running copy's, and stays.
  if (Program().config.SendFileName() != 0 && !endsForRunningCopy_) {
    fw::PostIpc(fw::IpcSubmessage::NowPlaying, ipc_grantee_name, ownName_.text, fw::IpcTrackName{});
  }
}

void Messages::SendNowPlaying(const char* utf8) {
  std::string text = utf8 != nullptr ? utf8 : "";
  if (text.size() > kGranteeTextBytes) {
    // Cut at a whole character: drop continuation bytes left at the end.
    std::size_t length = kGranteeTextBytes;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    text.resize(length);
  }
  fw::PostIpc(fw::IpcSubmessage::NowPlaying, ipc_grantee_name, ownName_.text,
              fw::IpcTrackName{std::move(text)});
}

void Messages::NoteUserActivity() {
  if (fw::IsGuiOnTop(static_cast<int>(Program().process.ScreenGuiId())) != 0) idlePeriods_ = 0;
}

void Messages::CountIdlePeriod() {
  if (Program().config.AutoExitMinutes() == 0) return;
  idlePeriods_++;
  fw::StartTimer(&autoExitTimer_, kAutoExitPeriod, CountIdlePeriodOfTimer);
  if (15u * idlePeriods_ > 60u * static_cast<std::uint32_t>(Program().config.AutoExitMinutes())) {
    fw::CloseProcess(static_cast<int>(Program().process.ProcessId()));
  }
}

void Messages::RestartIdleTime() {
  if (!AutoExitRuns()) CountIdlePeriod();
  idlePeriods_ = 0;
}

void Messages::StopAutoExit() {
  fw::StopTimer(&autoExitTimer_);
}

void Messages::Reset() {
  StopAutoExit();
  announcement_ = fw::IpcRecord{};
  lastRaise_ = RaiseRequest{};
  autoExitTimer_ = fw::Timer{};
  idlePeriods_ = 0;
  endsForRunningCopy_ = false;
}

}  // namespace player
