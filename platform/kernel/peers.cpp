// The platform's three peers, processes of their own created at every reset:
//   "XTask"   on BringToFront brings the process the record names to the front (its GUI to the
//             top of the stack) and raises the window;
//   "Grantee" on NowPlaying keeps the track's UTF-8 name (empty: nothing plays) as the
//             now-playing text and writes it to the host log when it changes;
//   "Control" the remote-control bridge: each command (the control socket's, the desktop's media
//             controls') becomes message 1010 to the interface process with a record of its own
//             {receiver: the host's control target, sender "Control", payload}: a submessage of
//             the remote control and its value.
// Each peer reads only records addressed to it by name.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/kernel/kernel.h"
#include "platform/tracks/tracks.h"

namespace fw {

namespace kernel {

namespace {

constexpr std::size_t NOW_PLAYING_MAX = 1024;

struct PeerState {
  std::string nowPlaying;
  std::function<std::string()> statusProvider;
  std::function<std::string(const std::string&)> commandProvider;
  std::map<std::string, std::function<std::string(const std::string&)>> answers;
  // While a request of "Control" is delivered: the receiver's answer, if it gives one.
  bool answering = false;
  std::string answer;
};
PeerState peers;

const char kControl[] = "Control";

// The host's name for the receiver of the remote control's commands; it outlives resets.
std::string controlTarget;

// The payload of a 1010 with that submessage addressed to `name`, when it is a `Payload`.
template <class Payload>
const Payload* PayloadFor(const Message* m, const char* name, IpcSubmessage submessage) {
  const IpcRecord* record = IpcRecordOf(*m);
  if (record == nullptr || IpcSubmessageOf(*m) != submessage || record->receiver == nullptr ||
      std::strcmp(record->receiver, name) != 0) {
    return nullptr;
  }
  return IpcPayloadOf<Payload>(*record);
}

int XTaskMessage(ProcessRecord*, Message* m) {
  const auto* process = PayloadFor<IpcProcess>(m, "XTask", IpcSubmessage::BringToFront);
  if (process != nullptr) BringProcessToFront(process->id);
  return 1;
}

int GranteeMessage(ProcessRecord*, Message* m) {
  const auto* name = PayloadFor<IpcTrackName>(m, "Grantee", IpcSubmessage::NowPlaying);
  if (name == nullptr) return 1;
  // The name up to its first zero byte, as a text of the phone would end.
  const std::string& utf8 = name->utf8;
  std::string text = internal::EightBitToUtf8(
      utf8.substr(0, std::min({utf8.find('\0'), utf8.size(), NOW_PLAYING_MAX})));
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

const std::string& ControlTarget() {
  return controlTarget;
}

}  // namespace kernel

namespace internal {

namespace {

// The commands without a value: the first four carry a receipt, the others nothing.
struct ControlWord {
  const char* name;
  IpcSubmessage request;
  bool receipt;
};
constexpr ControlWord kPlainCommands[] = {
    {"toggle", IpcSubmessage::TogglePlayback, true},
    {"stop", IpcSubmessage::StopPlayback, true},
    {"next", IpcSubmessage::NextTrack, true},
    {"prev", IpcSubmessage::PreviousTrack, true},
    {"play", IpcSubmessage::Play, false},
    {"pause", IpcSubmessage::Pause, false},
    {"quit", IpcSubmessage::Quit, false},
    {"raise", IpcSubmessage::Raise, false},
};

constexpr long long kMillisecondsMax = 24LL * 3600 * 1000;  // farther than any track

// "+N", "-N" or "N" (a whole number when `fraction` is false, else with up to three decimals,
// scaled by 1000). `relative` tells whether it had a sign.
bool ParseAmount(const std::string& text, bool fraction, long long* value, bool* relative) {
  std::size_t pos = 0;
  bool negative = false;
  *relative = !text.empty() && (text[0] == '+' || text[0] == '-');
  if (*relative) negative = text[pos++] == '-';
  long long whole = 0;
  std::size_t digits = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
    if (digits >= 9) return false;
    whole = whole * 10 + (text[pos] - '0');
  }
  long long thousandths = 0;
  if (fraction && pos < text.size() && text[pos] == '.') {
    ++pos;
    int scale = 100;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
      thousandths += (text[pos] - '0') * scale;
      scale /= 10;
    }
  }
  if (digits == 0 || pos != text.size()) return false;
  *value = fraction ? whole * 1000 + thousandths : whole;
  if (negative) *value = -*value;
  return true;
}

void SendControl(IpcSubmessage request, IpcPayload payload) {
  PostIpc(request, kernel::controlTarget.c_str(), kernel::kControl, std::move(payload));
}

}  // namespace

std::string ControlCommand(const std::string& command) {
  if (command == "status") {
    return kernel::peers.statusProvider ? kernel::peers.statusProvider() : std::string("{}");
  }
  for (const auto& word : kPlainCommands) {
    if (command != word.name) continue;
    SendControl(word.request, word.receipt ? IpcPayload{IpcReceipt{}} : IpcPayload{IpcNoPayload{}});
    return "ok";
  }
  // The commands the program answers itself (its settings, its timers) come first.
  if (kernel::peers.commandProvider) {
    std::string reply = kernel::peers.commandProvider(command);
    if (!reply.empty()) return reply;
  }
  std::size_t space = command.find(' ');
  std::string verb = command.substr(0, space);
  std::string argument = space == std::string::npos ? std::string() : command.substr(space + 1);
  auto answer = kernel::peers.answers.find(verb);
  if (answer != kernel::peers.answers.end()) return answer->second(argument);
  if (space == std::string::npos) return "error: unknown command";
  long long amount = 0;
  bool relative = false;
  if (verb == "volume") {
    if (!ParseAmount(argument, false, &amount, &relative) ||
        (!relative && amount > CONTROL_VOLUME_MAX)) {
      return "error: volume takes +N, -N or N from 0 to " + std::to_string(CONTROL_VOLUME_MAX);
    }
    amount = std::clamp<long long>(amount, -CONTROL_VOLUME_MAX, CONTROL_VOLUME_MAX);
    if (relative) {
      SendControl(IpcSubmessage::ChangeVolume, IpcVolumeChange{static_cast<int>(amount)});
    } else {
      SendControl(IpcSubmessage::SetVolume, IpcVolumeStep{static_cast<int>(amount)});
    }
    return "ok";
  }
  if (verb == "seek") {
    if (!ParseAmount(argument, true, &amount, &relative)) {
      return "error: seek takes +S, -S or S seconds";
    }
    amount = std::clamp(amount, -kMillisecondsMax, kMillisecondsMax);
    if (relative) {
      SendControl(IpcSubmessage::SeekBy, IpcSeekOffset{amount});
    } else {
      SendControl(IpcSubmessage::SeekTo, IpcSeekPosition{amount});
    }
    return "ok";
  }
  if (verb == "mode") {
    if (!ParseAmount(argument, false, &amount, &relative) || relative ||
        amount >= CONTROL_PLAY_MODE_COUNT) {
      return "error: mode takes 0 (play all), 1 (repeat all), 2 (random) or 3 (repeat one)";
    }
    SendControl(IpcSubmessage::SetPlayMode, IpcPlayMode{static_cast<int>(amount)});
    return "ok";
  }
  if (verb == "open") {
    // A host path, turned into the phone path of a mapped drive; anything outside every drive
    // is refused here, so the player only ever sees paths it could reach itself.
    std::string phonePath =
        argument.empty() || argument[0] != '/' ? std::string() : host::PhonePath(argument);
    if (phonePath.empty()) return "error: " + argument + " is not inside a mapped drive";
    // A sound file that cannot be played is refused with the reason, rather than added in silence.
    std::error_code error;
    if (std::filesystem::is_regular_file(argument, error) && IsPlayableName(argument) &&
        !IsPlayableFile(phonePath.c_str())) {
      return "error: " + argument + " cannot be played: " +
             (std::filesystem::file_size(argument, error) == 0 ? "the file is empty"
                                                               : "no sound could be read from it");
    }
    // Delivered at once, so that the reply says what the player made of it (nothing added is an
    // error, lines a full playlist left out are counted).
    IpcRecord record{kernel::controlTarget.c_str(), kernel::kControl, IpcPath{phonePath}};
    kernel::QueueItem item = kernel::MessageItem(MMI_PROCESS_ID, MSG_IPC,
                                                 static_cast<std::uint32_t>(IpcSubmessage::Open),
                                                 reinterpret_cast<std::intptr_t>(&record));
    kernel::peers.answer.clear();
    kernel::peers.answering = true;
    kernel::DeliverItem(item);
    kernel::peers.answering = false;
    std::string answer;
    answer.swap(kernel::peers.answer);
    return answer.empty() ? "ok" : answer;
  }
  return "error: unknown command";
}

}  // namespace internal

void AnswerControlRequest(const char* utf8) {
  if (!kernel::peers.answering || utf8 == nullptr) return;
  kernel::peers.answer = utf8;
}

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

void SetCommandProvider(std::function<std::string(const std::string& command)> provider) {
  kernel::peers.commandProvider = std::move(provider);
}

void SetCommandAnswer(const std::string& verb,
                      std::function<std::string(const std::string& argument)> answer) {
  if (answer) {
    kernel::peers.answers[verb] = std::move(answer);
  } else {
    kernel::peers.answers.erase(verb);
  }
}

}  // namespace host

}  // namespace fw
