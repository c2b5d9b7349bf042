// The player's message handler and its inter-process protocol. Every inter-process message is
// message 1010 posted to the interface process, which passes it on to every process; its data is
// a pointer to the sender's record {receiver, sender, data}. The player answers another starting
// copy with its own process id, takes playback commands from "Control", names the playing track
// to "Grantee" and asks "XTask" to bring it to the front. The handler also ends the process when
// asked to, reloads the configuration after the outside editor saved it, draws the status icon
// on the idle screen and passes the media player's events on to playback.
#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "player/player.h"

namespace player {

IpcState ipc;

namespace {

constexpr int kAutoExitPeriod = 3240;  // 15 seconds
constexpr int kGranteeTextSize = 1024;

struct GranteeText {
  char text[kGranteeTextSize] = {};
};
GranteeText grantee;  // the last name sent to "Grantee", alive until the next one

bool SameText(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

void Send(const char* receiver, std::intptr_t data, std::uint32_t submess) {
  ipc.gipc.receiver = receiver;
  ipc.gipc.sender = ipc.ipc_my_name;
  ipc.gipc.data = data;
  fw::SendMessage(fw::MMI_PROCESS_ID, fw::MSG_IPC, submess,
                  reinterpret_cast<std::intptr_t>(&ipc.gipc));
}

void OnIpc(fw::Message* message) {
  auto* record = reinterpret_cast<fw::IpcRecord*>(message->data);
  if (record == nullptr || !SameText(record->receiver, ipc.ipc_my_name)) return;
  bool fromControl = SameText(record->sender, ipc_control_name);
  switch (message->submess) {
    case 1:
      if (record->sender == ipc.ipc_my_name) {
        fw::RunDeferred(CheckDoubleRun);
      } else {
        record->data = static_cast<std::intptr_t>(startup.MAINCSM_ID);
      }
      break;
    case 2:
      record->data++;
      if (fromControl) TogglePlayback();
      break;
    case 3:
      record->data++;
      if (fromControl) StopAllPlayback();
      break;
    case 4:
      record->data++;
      if (fromControl) NextTrack();
      break;
    case 5:
      record->data++;
      if (fromControl) PreviousTrack();
      break;
    default:
      break;
  }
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
  int status = GetPlayingStatus();
  const char* word = status >= 0 && status <= 2 ? kStatusWords[status] : kStatusWords[0];
  fw::FormatText(startup.sfname, sizeof(startup.sfname), "%s%s%s%s", PIC_DIR, word, "_idle",
                 ".png");
  int w = fw::ImageWidth(startup.sfname);
  int h = fw::ImageHeight(startup.sfname);
  // The position comes unchecked from the settings file: the far corner is taken in 64 bits and
  // kept within int, so a position near the limit draws off the screen instead of overflowing.
  auto farEdge = [](std::int32_t start, int size) {
    std::int64_t edge = static_cast<std::int64_t>(start) + size - 1;
    return static_cast<int>(std::clamp<std::int64_t>(edge, INT32_MIN, INT32_MAX));
  };
  fw::DrawCanvasRegion(item->canvas, IDLE_X, IDLE_Y, farEdge(IDLE_X, w), farEdge(IDLE_Y, h), 1);
  fw::DrawImage(IDLE_X, IDLE_Y, startup.sfname);
}

void Reconfigure() {
  InitConfig();
  LoadSkinFiles();
  LoadKeys();
  lgpInitLangPack();  // frees the table in force first
  view.rowTextKind = static_cast<std::uint16_t>(SHOW_NAMES);
  if (!fw::IsTimerRunning(&ipc.offtm)) AutoExit();
  ipc.AutoExitCounter = 0;
  if (SHOW_POPUP != 0) fw::ShowMessage(1, lgp(TextId::ConfigUpdated));
}

}  // namespace

int maincsm_onmessage(fw::ProcessRecord* process, fw::Message* message) {
  if (message->msg == fw::MSG_IPC && message->data != 0) OnIpc(message);
  if (startup.Quit_Required == 1) process->state = -3;
  if (message->msg == fw::MSG_GUI_DESTROYED && message->data == process->guiId) {
    process->state = -3;
  }
  DrawIdleIcon();
  if (message->msg == fw::MSG_RECONFIGURE && loaded_config_path[0] != 0 &&
      SameText(reinterpret_cast<const char*>(message->data), loaded_config_path)) {
    Reconfigure();
  }
  if (message->msg == fw::MSG_PLAYER) OnPlayerEvent(message->submess);
  return 1;
}

void CheckDoubleRun() {
  if (ipc.gipc.data == -1) return;
  Send(ipc_xtask_name, ipc.gipc.data, 2);
  ipc.endsForRunningCopy = true;
  fw::LockScheduler();
  fw::CloseProcess(static_cast<int>(startup.MAINCSM_ID));
  if (SHOW_POPUP != 0) fw::ShowMessage(1, lgp(TextId::AlreadyStarted));
  fw::UnlockScheduler();
}

void ToDevelop() {
  if (fw::IsGuiOnTop(static_cast<int>(startup.MAINGUI_ID)) == 0) {
    Send(ipc_xtask_name, static_cast<std::intptr_t>(startup.MAINCSM_ID), 2);
  }
}

void SendNULL() {
  // A copy that ends because another copy runs has played nothing: the name receiver's text is
  // the running copy's, and stays.
  if (SEND_FILE_NAME != 0 && !ipc.endsForRunningCopy) Send(ipc_grantee_name, 0, 0);
}

void SendGrantee(const char* utf8) {
  std::size_t length = utf8 != nullptr ? std::strlen(utf8) : 0;
  if (length >= sizeof(grantee.text)) {
    // Cut at a whole character: drop continuation bytes left at the end.
    length = sizeof(grantee.text) - 1;
    while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
  }
  if (length > 0) std::memmove(grantee.text, utf8, length);
  grantee.text[length] = 0;
  Send(ipc_grantee_name, reinterpret_cast<std::intptr_t>(grantee.text), 0);
}

void NoteUserActivity() {
  if (fw::IsGuiOnTop(static_cast<int>(startup.MAINGUI_ID)) != 0) ipc.AutoExitCounter = 0;
}

void AutoExit() {
  if (AUTO_EXIT_MIN == 0) return;
  ipc.AutoExitCounter++;
  fw::StartTimer(&ipc.offtm, kAutoExitPeriod, AutoExit);
  if (15u * ipc.AutoExitCounter > 60u * static_cast<std::uint32_t>(AUTO_EXIT_MIN)) {
    fw::CloseProcess(static_cast<int>(startup.MAINCSM_ID));
  }
}

}  // namespace player
