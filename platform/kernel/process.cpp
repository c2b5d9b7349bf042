// Processes and messages. A process is a record the kernel owns plus the program's descriptor
// of handlers. Messages are posted into the loop's queue and delivered one at a time; the
// interface process 0x4209 is no process of its own: a message posted to it is passed on, when
// its turn comes, to every process that exists then, the sender included, in the order of their
// creation. A handler that leaves PROCESS_STATE_ENDING in its record's state ends the process
// right after it returns: the close handler runs, then the process's GUIs close.
#include <cstring>

#include "platform/kernel/kernel.h"

namespace fw {

using kernel::kstate;

namespace kernel {

namespace {

Process* Find(int id) {
  auto it = kstate.processes.find(id);
  return it == kstate.processes.end() ? nullptr : &it->second;
}

void EndIfAsked(int id) {
  Process* p = Find(id);
  if (p != nullptr && p->busy == 0 && !p->closing && p->record->state == PROCESS_STATE_ENDING)
    CloseProcessNow(id);
}

}  // namespace

void Deliver(int id, const Message& message) {
  Process* p = Find(id);
  if (p == nullptr || p->closing || p->record->descriptor == nullptr ||
      p->record->descriptor->onMessage == nullptr) {
    return;
  }
  Message copy = message;
  int saved = kstate.current;
  kstate.current = id;
  p->busy++;
  p->record->descriptor->onMessage(p->record.get(), &copy);
  p->busy--;
  kstate.current = saved;
  EndIfAsked(id);
}

void DeliverItem(QueueItem& item) {
  if (item.call) {
    int saved = kstate.current;
    kstate.current = item.caller;
    item.call();
    kstate.current = saved;
    return;
  }
  if (item.process != MMI_PROCESS_ID) {
    Deliver(item.process, item.message);
    return;
  }
  // The inter-process record travels to the host that serves this data root first, so that
  // its answer is in the record before anything here reads it.
  if (item.message.msg == MSG_IPC && item.message.data != 0) {
    ForwardIpc(item.message.submess, IpcRecordOf(item.message));
  }
  std::vector<int> ids;
  for (auto& [id, p] : kstate.processes) ids.push_back(id);
  for (int id : ids) Deliver(id, item.message);
}

void CloseProcessNow(int id) {
  Process* p = Find(id);
  if (p == nullptr || p->closing) return;
  p->closing = true;
  p->record->state = PROCESS_STATE_ENDING;
  int saved = kstate.current;
  kstate.current = id;
  if (p->record->descriptor != nullptr && p->record->descriptor->onClose != nullptr) {
    p->record->descriptor->onClose(p->record.get());
  }
  kstate.current = saved;
  CloseGuisOfProcess(id);
  kstate.processes.erase(id);
}

void ResetProcesses() {
  kstate.processes.clear();
  kstate.nextProcessId = 0x100;
}

QueueItem MessageItem(int process, int msg, std::uint32_t submess, std::intptr_t data) {
  QueueItem item;
  item.process = process;
  item.message.msg = static_cast<std::int16_t>(msg);
  item.message.submess = submess;
  item.message.data = data;
  return item;
}

void Post(int process, int msg, std::uint32_t submess, std::intptr_t data) {
  kstate.queue.push_back(MessageItem(process, msg, submess, data));
}

}  // namespace kernel

int CreateProcess(const ProcessDescriptor* descriptor) {
  if (descriptor == nullptr) return 0;
  int id = kstate.nextProcessId++;
  if (id == MMI_PROCESS_ID) id = kstate.nextProcessId++;
  kernel::Process& p = kstate.processes[id];
  p.record = std::make_unique<ProcessRecord>();
  p.record->id = id;
  p.record->descriptor = descriptor;
  p.program = kernel::ProgramOfCurrentMain();
  if (descriptor->onCreate != nullptr) {
    int saved = kstate.current;
    kstate.current = id;
    p.busy++;
    descriptor->onCreate(p.record.get());
    // `p` stays valid: std::map keeps its elements in place, and a busy process is never erased.
    p.busy--;
    kstate.current = saved;
  }
  kernel::EndIfAsked(id);
  return id;
}

void CloseProcess(int id) {
  kernel::Process* p = kernel::Find(id);
  if (p == nullptr) return;
  if (p->busy > 0) {
    // Called from inside one of the process's own handlers: it ends when the handler returns.
    p->record->state = PROCESS_STATE_ENDING;
    return;
  }
  kernel::CloseProcessNow(id);
}

int CurrentProcessId() {
  return kstate.current;
}

ProcessRecord* FindProcess(int id) {
  kernel::Process* p = kernel::Find(id);
  return p == nullptr || p->closing ? nullptr : p->record.get();
}

void SendMessage(int process, int msg, std::uint32_t submess, std::intptr_t data) {
  kernel::Post(process, msg, submess, data);
}

void SendIpc(IpcSubmessage submessage, IpcRecord* record) {
  kernel::Post(MMI_PROCESS_ID, MSG_IPC, static_cast<std::uint32_t>(submessage),
               reinterpret_cast<std::intptr_t>(record));
}

IpcRecord* IpcRecordOf(const Message& message) {
  if (message.msg != MSG_IPC) return nullptr;
  return reinterpret_cast<IpcRecord*>(message.data);
}

void PostIpc(IpcSubmessage submessage, const char* receiver, const char* sender,
             IpcPayload payload) {
  auto copy = std::make_shared<kernel::IpcCopy>();
  copy->receiver = receiver != nullptr ? receiver : "";
  copy->sender = sender != nullptr ? sender : "";
  copy->record = {receiver != nullptr ? copy->receiver.c_str() : nullptr,
                  sender != nullptr ? copy->sender.c_str() : nullptr, std::move(payload)};
  kernel::QueueItem item =
      kernel::MessageItem(MMI_PROCESS_ID, MSG_IPC, static_cast<std::uint32_t>(submessage),
                          reinterpret_cast<std::intptr_t>(&copy->record));
  item.ipcCopy = std::move(copy);
  kstate.queue.push_back(std::move(item));
}

namespace host {

std::string ProcessName(int id) {
  ProcessRecord* record = FindProcess(id);
  if (record == nullptr || record->descriptor == nullptr || record->descriptor->name == nullptr) {
    return {};
  }
  return Utf16ToUtf8(record->descriptor->name->text);
}

}  // namespace host

}  // namespace fw
