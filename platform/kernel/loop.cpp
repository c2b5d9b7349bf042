// The event loop and the kclock. Everything the programs see runs here, on one thread, one thing
// at a time: messages and deferred calls in the order they were posted (one FIFO, so a deferred
// call runs after every message posted before it has been delivered to every process), then
// timers that are due at the current tick in the order of their ticks, then one coalesced redraw.
//
// Two clocks stand behind CurrentTicks: the real one (216 ticks a second since the start) and a
// virtual one that moves only in Advance, so that tests and scripts see every timer fire in order
// at its own tick without waiting.
#include <condition_variable>
#include <ctime>
#include <thread>

#include "platform/kernel/kernel.h"

namespace fw {

namespace kernel {

KernelState kstate;
ClockState kclock;

Incoming& incoming() {
  static Incoming value;
  return value;
}

namespace {

std::vector<std::function<void()>>& ResetHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

// The event source used when the host installs none: sleeps on a condition variable.
struct SleepingSource : host::EventSource {
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
  void Wait(std::int64_t deadlineMicros) override {
    std::unique_lock lock(mutex);
    auto deadline =
        std::chrono::steady_clock::time_point(std::chrono::microseconds(deadlineMicros));
    cv.wait_until(lock, deadline, [this] { return woken; });
    woken = false;
  }
  void Wake() override {
    std::lock_guard lock(mutex);
    woken = true;
    cv.notify_all();
  }
};

struct Sources {
  std::mutex mutex;  // guards the pointer against Wake from other threads
  std::unique_ptr<host::EventSource> installed;
  SleepingSource fallback;
  host::EventSource* Active() {
    return installed ? installed.get() : static_cast<host::EventSource*>(&fallback);
  }
};
Sources& sources() {
  static Sources value;
  return value;
}

std::int64_t SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Moves what other threads handed over into the queue.
void TakeIncoming() {
  std::vector<QueueItem> items;
  {
    std::lock_guard lock(incoming().mutex);
    items.swap(incoming().items);
  }
  for (auto& item : items) kstate.queue.push_back(std::move(item));
}

// Runs the earliest scheduled entry that is due now. False when none is due.
bool FireDue() {
  if (kstate.schedule.empty()) return false;
  auto it = kstate.schedule.begin();
  if (it->first.first > CurrentTicks()) return false;
  Scheduled entry = std::move(it->second);
  kstate.scheduledTick.erase(it->first.second);
  kstate.schedule.erase(it);
  int saved = kstate.current;
  kstate.current = entry.process;
  entry.fn();
  kstate.current = saved;
  return true;
}

bool RunOneStep() {
  TakeIncoming();
  if (!kstate.queue.empty()) {
    QueueItem item = std::move(kstate.queue.front());
    kstate.queue.pop_front();
    DeliverItem(item);
    return true;
  }
  if (FireDue()) return true;
  if (kstate.redrawPending) {
    RedrawNow();
    return true;
  }
  return false;
}

std::uint64_t Schedule(std::uint64_t tick, std::function<void()> fn) {
  std::uint64_t id = kstate.nextScheduleId++;
  kstate.schedule[{tick, id}] = Scheduled{std::move(fn), kstate.current};
  kstate.scheduledTick[id] = tick;
  return id;
}

void Unschedule(std::uint64_t id) {
  auto it = kstate.scheduledTick.find(id);
  if (it == kstate.scheduledTick.end()) return;
  kstate.schedule.erase({it->second, id});
  kstate.scheduledTick.erase(it);
}

std::int64_t TickToSteadyMicros(std::uint64_t tick) {
  std::int64_t start =
      std::chrono::duration_cast<std::chrono::microseconds>(kclock.start.time_since_epoch())
          .count();
  // Rounded up, so that the tick has begun when the loop wakes.
  return start +
         static_cast<std::int64_t>((tick * 1000000 + TICKS_PER_SECOND - 1) / TICKS_PER_SECOND);
}

void WakeLoop() {
  std::lock_guard lock(sources().mutex);
  sources().Active()->Wake();
}

}  // namespace

}  // namespace kernel

using kernel::kclock;
using kernel::kstate;

// ---- Clock and timers ------------------------------------------------------------------------

std::uint64_t CurrentTicks() {
  if (kclock.virtualClock) return kclock.virtualTicks;
  auto elapsed = std::chrono::steady_clock::now() - kclock.start;
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  return static_cast<std::uint64_t>(micros) * TICKS_PER_SECOND / 1000000;
}

void StartTimer(Timer* timer, int ticks, void (*callback)()) {
  if (timer == nullptr) return;
  StopTimer(timer);
  if (callback == nullptr) return;
  // A zero period fires at the next turn of the loop, never within the same one.
  std::uint64_t due = CurrentTicks() + static_cast<std::uint64_t>(ticks < 1 ? 1 : ticks);
  std::uint64_t id = kernel::Schedule(due, [callback] { callback(); });
  timer->id = static_cast<std::uint32_t>(id);
}

void StopTimer(Timer* timer) {
  if (timer == nullptr || timer->id == 0) return;
  kernel::Unschedule(timer->id);
}

int IsTimerRunning(const Timer* timer) {
  return timer != nullptr && timer->id != 0 && kstate.scheduledTick.count(timer->id) ? 1 : 0;
}

void GetDateTime(TDate* date, TTime* time) {
  std::tm local{};
  std::uint32_t millis = 0;
  if (kclock.virtualClock) {
    // A fixed day, 1 June 2024 at 12:00:00, plus the virtual time.
    std::uint64_t ms = kclock.virtualTicks * 1000 / TICKS_PER_SECOND;
    std::tm base{};
    base.tm_year = 124, base.tm_mon = 5, base.tm_mday = 1, base.tm_hour = 12;
    base.tm_sec = static_cast<int>(ms / 1000);
    base.tm_isdst = -1;
    std::time_t t = std::mktime(&base);
    localtime_r(&t, &local);
    millis = static_cast<std::uint32_t>(ms % 1000);
  } else {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    localtime_r(&t, &local);
    millis = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
  }
  if (date != nullptr) {
    date->year = static_cast<std::uint32_t>(local.tm_year + 1900);
    date->month = static_cast<std::uint8_t>(local.tm_mon + 1);
    date->day = static_cast<std::uint8_t>(local.tm_mday);
  }
  if (time != nullptr) {
    time->hour = static_cast<std::uint8_t>(local.tm_hour);
    time->min = static_cast<std::uint8_t>(local.tm_min);
    time->sec = static_cast<std::uint8_t>(local.tm_sec);
    time->millisec = millis;
  }
}

// ---- Deferred calls ---------------------------------------------------------------------------

void RunDeferred(void (*fn)()) {
  if (fn == nullptr) return;
  kernel::QueueItem item;
  item.call = fn;
  item.caller = kstate.current;
  kstate.queue.push_back(std::move(item));
}

void PostFromWorker(std::function<void()> fn) {
  if (fn) internal::RunOnLoop(std::move(fn));
}

void LockScheduler() {}
void UnlockScheduler() {}

namespace internal {

std::uint64_t CallAt(std::uint64_t tick, std::function<void()> fn) {
  return kernel::Schedule(tick, std::move(fn));
}

void CancelAt(std::uint64_t id) {
  kernel::Unschedule(id);
}

namespace {

void HandOver(kernel::QueueItem item) {
  {
    std::lock_guard lock(kernel::incoming().mutex);
    kernel::incoming().items.push_back(std::move(item));
  }
  kernel::WakeLoop();
}

}  // namespace

void PostFromAnyThread(int process, int msg, std::uint32_t submess, std::intptr_t data) {
  HandOver(kernel::MessageItem(process, msg, submess, data));
}

void RunOnLoop(std::function<void()> fn) {
  kernel::QueueItem item;
  item.call = std::move(fn);
  HandOver(std::move(item));
}

void AddResetHook(std::function<void()> hook) {
  kernel::ResetHooks().push_back(std::move(hook));
}

}  // namespace internal

// ---- The loop
// ------------------------------------------------------------------------------------

namespace host {

void SetEventSource(std::unique_ptr<EventSource> source) {
  std::lock_guard lock(kernel::sources().mutex);
  kernel::sources().installed = std::move(source);
}

void UseVirtualClock() {
  if (!kclock.virtualClock) kclock.virtualTicks = CurrentTicks();
  kclock.virtualClock = true;
}

void UseRealClock() {
  if (kclock.virtualClock) {
    // The real clock goes on from the virtual time, so that armed timers keep their distance.
    kclock.start = std::chrono::steady_clock::now() -
                   std::chrono::microseconds(kclock.virtualTicks * 1000000 / TICKS_PER_SECOND);
  }
  kclock.virtualClock = false;
}

bool VirtualClock() {
  return kclock.virtualClock;
}

void RunUntilIdle() {
  while (kernel::RunOneStep()) {
  }
}

void Advance(std::uint64_t ticks) {
  if (!kclock.virtualClock) {
    RunUntilIdle();
    return;
  }
  std::uint64_t target = kclock.virtualTicks + ticks;
  for (;;) {
    RunUntilIdle();
    if (kstate.schedule.empty() || kstate.schedule.begin()->first.first > target) break;
    kclock.virtualTicks = std::max(kclock.virtualTicks, kstate.schedule.begin()->first.first);
  }
  kclock.virtualTicks = target;
  RunUntilIdle();
}

void RunLoop() {
  kstate.quit = false;
  while (!kstate.quit && RunningProgramCount() > 0) {
    RunUntilIdle();
    if (kstate.quit || RunningProgramCount() == 0) break;
    if (kclock.virtualClock) {
      // Nothing waits on a virtual clock: jump to the next timer, or stop when there is none.
      if (kstate.schedule.empty()) break;
      Advance(kstate.schedule.begin()->first.first - kclock.virtualTicks);
      continue;
    }
    std::int64_t deadline = kernel::SteadyMicros() + 3600LL * 1000000;
    if (!kstate.schedule.empty()) {
      deadline =
          std::min(deadline, kernel::TickToSteadyMicros(kstate.schedule.begin()->first.first));
    }
    bool pending;
    {
      std::lock_guard lock(kernel::incoming().mutex);
      pending = !kernel::incoming().items.empty();
    }
    if (pending || deadline <= kernel::SteadyMicros()) continue;
    host::EventSource* source;
    {
      std::lock_guard lock(kernel::sources().mutex);
      source = kernel::sources().Active();
    }
    source->Wait(deadline);
  }
}

void Quit() {
  kstate.quit = true;
  kernel::WakeLoop();
}

bool QuitRequested() {
  return kstate.quit;
}

void Reset() {
  // The kernel's own state first, while every module's state is still intact for the destroy
  // methods of the GUIs that are still open; then each module resets itself.
  kernel::StopWatching();
  kernel::ResetGuis();
  kernel::ResetProcesses();
  kstate.queue.clear();
  kstate.schedule.clear();
  kstate.scheduledTick.clear();
  kstate.hooks.clear();
  kstate.held.clear();
  kstate.redrawPending = false;
  kstate.title.clear();
  kstate.quit = false;
  kstate.current = 0;
  {
    std::lock_guard lock(kernel::incoming().mutex);
    kernel::incoming().items.clear();
  }
  kclock.virtualTicks = 0;
  kclock.start = std::chrono::steady_clock::now();
  kernel::ResetPrograms();
  kernel::ResetPeers();
  internal::ForwardIpcTo({});
  kernel::CreatePeers();
  for (auto& hook : kernel::ResetHooks()) hook();
}

}  // namespace host

}  // namespace fw
