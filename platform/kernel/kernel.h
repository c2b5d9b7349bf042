// What the kernel's own files share: the loop's queue, the processes, the GUI stack, the clock's
// schedule and the key state. One instance, `kernel`, on the loop thread only; what other threads
// hand over goes through `incoming` under its mutex.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "platform/internal.h"

namespace fw::kernel {

// A 1010 message's own record, made when it was posted (PostIpc): alive as long as its queue item.
struct IpcCopy {
  std::string receiver, sender;
  IpcRecord record;
};

struct QueueItem {
  int process = 0;  // the receiver of a message; MMI_PROCESS_ID passes it to every process
  Message message;
  std::shared_ptr<IpcCopy> ipcCopy;  // the record message.data points to, when the item owns it
  std::function<void()> call;        // a deferred call or key event instead of a message
  int caller = 0;                    // the process on whose behalf the call runs
};

struct Process {
  std::unique_ptr<ProcessRecord> record;
  int busy = 0;          // handlers of this process now running
  bool closing = false;  // the close handler runs or has run
  int program = -1;      // the program whose main created it, or -1
};

struct Scheduled {
  std::function<void()> fn;
  int process = 0;
};

struct HeldKey {
  int key = 0;
  std::uint64_t longPress = 0;  // the pending long press (CallAt id), 0 when done
};

struct KernelState {
  std::deque<QueueItem> queue;
  std::map<int, Process> processes;  // by id, which is also the order of creation
  int nextProcessId = 0x100;
  int current = 0;  // the process whose code runs now

  std::map<std::pair<std::uint64_t, std::uint64_t>, Scheduled> schedule;  // (tick, id)
  std::map<std::uint64_t, std::uint64_t> scheduledTick;                   // id -> tick
  std::uint64_t nextScheduleId = 1;

  std::vector<Gui*> guis;  // bottom first
  int nextGuiId = 1;
  bool redrawPending = false;
  bool redrawing = false;
  std::string title;

  std::vector<std::pair<KeyHook, int>> hooks;  // hook, the process that installed it
  std::vector<HeldKey> held;

  bool quit = false;
};
extern KernelState kstate;

// Things that other threads hand to the loop.
struct Incoming {
  std::mutex mutex;
  std::vector<QueueItem> items;
};
Incoming& incoming();

// The clock: real, or virtual moving only in Advance.
struct ClockState {
  bool virtualClock = false;
  std::uint64_t virtualTicks = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};
extern ClockState kclock;

// Processes.
void Deliver(int process, const Message& message);
void DeliverItem(QueueItem& item);
void CloseProcessNow(int id);
void ResetProcesses();
// A queue item that delivers one message.
QueueItem MessageItem(int process, int msg, std::uint32_t submess, std::intptr_t data);
// Posts one message into the loop's queue (a 1010 broadcast travels to the host that serves this
// data root when it is delivered).
void Post(int process, int msg, std::uint32_t submess, std::intptr_t data);

// GUIs and keys.
void RedrawNow();
void CloseGuisOfProcess(int process);
void BringProcessToFront(int process);
void ResetGuis();
void DispatchKey(int key, int kind);
void DispatchPointer(const PointerEvent& event);
void DispatchText(const std::string& utf8);  // to the top GUI's text method

// Programs.
int ProgramOfCurrentMain();  // the program whose main runs now, or -1
void ResetPrograms();
int FirstRunningProgramProcess();

// Peers and other hosts.
void CreatePeers();
void ResetPeers();
// The name the host gave to the receiver of the remote control's commands (SetControlTarget).
const std::string& ControlTarget();
// Ends every file-descriptor watch and its helper thread (Reset).
void StopWatching();
// While this host is a second host on a data root, sends a 1010 broadcast to the first host and
// writes the answer into the record. False when no first host is known or it did not answer.
bool ForwardIpc(std::uint32_t submess, IpcRecord* record);

}  // namespace fw::kernel
