// File descriptors serviced by the loop. A host hands the loop a descriptor (a message bus's
// connection, say) and a callback; one helper thread waits on every watched descriptor with
// poll(2) and, when one is ready, posts the callback to the loop and stops watching that
// descriptor until the callback has run there and said what to wait for next. The helper thread
// never runs host code and touches no program state: everything the callback does happens on the
// loop thread, in order with messages, timers and keys, on the real and the virtual clock alike.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

#include "platform/kernel/kernel.h"

namespace fw {

namespace kernel {

namespace {

// What the helper thread needs of a watch; shared under the mutex.
struct WatchedDescriptor {
  int fd = -1;
  short events = 0;
  bool armed = true;  // false while its callback is posted or running
};

struct Watcher {
  std::mutex mutex;
  std::map<int, WatchedDescriptor> watched;              // by watch id, under mutex
  std::map<int, std::function<short(short)>> callbacks;  // by watch id, loop thread only
  int nextId = 1;
  int wakePipe[2] = {-1, -1};
  bool stopping = false;
  std::thread thread;
};
Watcher watcher;

void Poke() {
  char byte = 1;
  ssize_t ignored = ::write(watcher.wakePipe[1], &byte, 1);
  (void)ignored;  // a full pipe already wakes the thread
}

void RunCallback(int id, short revents);

void WatchThread() {
  std::vector<pollfd> polled;
  std::vector<int> ids;
  for (;;) {
    polled.assign(1, pollfd{watcher.wakePipe[0], POLLIN, 0});
    ids.assign(1, 0);
    {
      std::lock_guard lock(watcher.mutex);
      if (watcher.stopping) return;
      for (const auto& [id, watch] : watcher.watched) {
        if (!watch.armed || watch.events == 0) continue;
        polled.push_back(pollfd{watch.fd, watch.events, 0});
        ids.push_back(id);
      }
    }
    int ready = ::poll(polled.data(), polled.size(), -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (polled[0].revents != 0) {
      char buffer[64];
      while (::read(watcher.wakePipe[0], buffer, sizeof buffer) > 0) {
      }
    }
    std::lock_guard lock(watcher.mutex);
    for (std::size_t i = 1; i < polled.size(); ++i) {
      if (polled[i].revents == 0) continue;
      auto it = watcher.watched.find(ids[i]);
      if (it == watcher.watched.end()) continue;
      it->second.armed = false;
      int id = ids[i];
      short revents = polled[i].revents;
      internal::RunOnLoop([id, revents] { RunCallback(id, revents); });
    }
  }
}

void RunCallback(int id, short revents) {
  auto it = watcher.callbacks.find(id);
  if (it == watcher.callbacks.end()) return;  // unwatched meanwhile
  std::function<short(short)> callback = it->second;
  short next = callback(revents);
  std::lock_guard lock(watcher.mutex);
  auto watch = watcher.watched.find(id);
  if (watch == watcher.watched.end()) return;
  if (next == 0) {
    watcher.watched.erase(watch);
    watcher.callbacks.erase(id);
    return;
  }
  watch->second.events = next;
  watch->second.armed = true;
  Poke();
}

}  // namespace

void StopWatching() {
  {
    std::lock_guard lock(watcher.mutex);
    if (!watcher.thread.joinable()) {
      watcher.watched.clear();
      watcher.callbacks.clear();
      return;
    }
    watcher.stopping = true;
    Poke();
  }
  watcher.thread.join();
  ::close(watcher.wakePipe[0]);
  ::close(watcher.wakePipe[1]);
  watcher.wakePipe[0] = watcher.wakePipe[1] = -1;
  watcher.watched.clear();
  watcher.callbacks.clear();
  watcher.stopping = false;
}

}  // namespace kernel

namespace host {

int WatchFd(int fd, short events, std::function<short(short revents)> onReady) {
  using kernel::watcher;
  if (fd < 0 || !onReady) return 0;
  std::lock_guard lock(watcher.mutex);
  if (!watcher.thread.joinable()) {
    if (::pipe2(watcher.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return 0;
    watcher.thread = std::thread(kernel::WatchThread);
  }
  int id = watcher.nextId++;
  watcher.watched[id] = kernel::WatchedDescriptor{fd, events, true};
  watcher.callbacks[id] = std::move(onReady);
  kernel::Poke();
  return id;
}

void SetWatchEvents(int id, short events) {
  using kernel::watcher;
  std::lock_guard lock(watcher.mutex);
  auto it = watcher.watched.find(id);
  if (it == watcher.watched.end() || it->second.events == events) return;
  it->second.events = events;
  kernel::Poke();
}

void UnwatchFd(int id) {
  using kernel::watcher;
  std::lock_guard lock(watcher.mutex);
  watcher.watched.erase(id);
  watcher.callbacks.erase(id);
  if (watcher.thread.joinable()) kernel::Poke();
}

}  // namespace host

}  // namespace fw
