// The platform's three peers, processes of their own created at every reset:
//   "XTask"   on BringToFront brings the process named in the record's data to the front (its
//             GUI to the top of the stack) and raises the window;
//   "Grantee" on NowPlaying keeps the UTF-8 text that data points to (0: nothing plays) as the
//             now-playing text and writes it to the host log when it changes;
//   "Control" the remote-control bridge: each command becomes message 1010 to the interface
//             process with a record of its own {receiver: the host's control target, sender
//             "Control", data 0}.
// Each peer reads only records addressed to it by name.
#include <cstdio>
#include <cstring>

#include "platform/kernel/kernel.h"

namespace fw {

namespace kernel {

namespace {

constexpr std::size_t NOW_PLAYING_MAX = 1024;

struct PeerState {
  std::string nowPlaying;
  std::function<std::string()> statusProvider;
};
PeerState peers;

const char kControl[] = "Control";

// The host's name for the receiver of the remote control's commands; it outlives resets.
std::string controlTarget;

const IpcRecord* AddressedTo(const Message* m, const char* name) {
  if (m->msg != MSG_IPC || m->data == 0) return nullptr;
  const auto* record = reinterpret_cast<const IpcRecord*>(m->data);
  if (record->receiver == nullptr || std::strcmp(record->receiver, name) != 0) return nullptr;
  return record;
}

int XTaskMessage(ProcessRecord*, Message* m) {
  const IpcRecord* record = AddressedTo(m, "XTask");
  if (record != nullptr && m->submess == static_cast<std::uint32_t>(IpcSubmessage::BringToFront)) {
    BringProcessToFront(static_cast<int>(record->data));
  }
  return 1;
}

int GranteeMessage(ProcessRecord*, Message* m) {
  const IpcRecord* record = AddressedTo(m, "Grantee");
  if (record == nullptr || m->submess != static_cast<std::uint32_t>(IpcSubmessage::NowPlaying)) {
    return 1;
  }
  std::string text;
  if (record->data != 0) {
    const char* utf8 = reinterpret_cast<const char*>(record->data);
    text = internal::EightBitToUtf8(std::string(utf8, strnlen(utf8, NOW_PLAYING_MAX)));
  }
  if (text != peers.nowPlaying) {
    peers.nowPlaying = text;
    if (text.empty()) {
      std::fprintf(stderr, "cadenzo: nothing playing\n");
    } else {
      std::fprintf(stderr, "cadenzo: now playing: %s\n", text.c_str());
    }
  }
  return 1;
}

int ControlMessage(ProcessRecord*, Message*) {
  return 1;
}

struct PeerDescriptors {
  WideString xtaskName, granteeName, controlName;
  ProcessDescriptor xtask, grantee, control;
  PeerDescriptors() {
    xtaskName.text = u"XTask";
    granteeName.text = u"Grantee";
    controlName.text = u"Control";
    for (WideString* w : {&xtaskName, &granteeName, &controlName}) {
      w->capacity = static_cast<std::uint16_t>(w->text.size());
    }
    xtask.onMessage = &XTaskMessage;
    xtask.name = &xtaskName;
    grantee.onMessage = &GranteeMessage;
    grantee.name = &granteeName;
    control.onMessage = &ControlMessage;
    control.name = &controlName;
  }
};
PeerDescriptors& descriptors() {
  static PeerDescriptors value;
  return value;
}

}  // namespace

void CreatePeers() {
  CreateProcess(&descriptors().xtask);
  CreateProcess(&descriptors().grantee);
  CreateProcess(&descriptors().control);
}

void ResetPeers() {
  peers.nowPlaying.clear();
}

}  // namespace kernel

namespace internal {

std::string ControlCommand(const std::string& command) {
  static const struct {
    const char* name;
    IpcSubmessage submessage;
  } kCommands[] = {{"toggle", IpcSubmessage::TogglePlayback},
                   {"stop", IpcSubmessage::StopPlayback},
                   {"next", IpcSubmessage::NextTrack},
                   {"prev", IpcSubmessage::PreviousTrack}};
  if (command == "status") {
    return kernel::peers.statusProvider ? kernel::peers.statusProvider() : std::string("{}");
  }
  for (const auto& c : kCommands) {
    if (command != c.name) continue;
    PostIpc(c.submessage, kernel::controlTarget.c_str(), kernel::kControl, 0);
    return "ok";
  }
  return "error: unknown command";
}

}  // namespace internal

namespace host {

void SetControlTarget(const std::string& processName) {
  kernel::controlTarget = processName;
}

std::string NowPlaying() {
  return kernel::peers.nowPlaying;
}

void SetStatusProvider(std::function<std::string()> provider) {
  kernel::peers.statusProvider = std::move(provider);
}

}  // namespace host

}  // namespace fw
