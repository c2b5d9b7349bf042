// SIGINT and SIGTERM end the host the way closing its window does: the firmware closes the first
// program's screens, the player ends through its own shutdown (the same path as "Exit"), and the
// host's loop returns once it has. The signal handler only writes a byte into a pipe; a watcher
// thread reads it and hands the close to the loop thread, which alone touches program state. A
// second signal while the first close is under way ends the loop at once.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "host/host_app.h"
#include "platform/host_api.h"
#include "platform/internal.h"

namespace host {

namespace {

constexpr char kSignalByte = 's';
constexpr char kStopByte = 'x';
constexpr int kQuitSignals[] = {SIGINT, SIGTERM};

struct QuitSignalState {
  int pipe[2] = {-1, -1};
  std::thread watcher;
  struct sigaction previous[2] = {};
  bool installed = false;
};
QuitSignalState quitSignals;
std::atomic<int> signalWriteEnd{-1};

void OnQuitSignal(int) {
  const int saved = errno;
  const int fd = signalWriteEnd.load();
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t written = write(fd, &kSignalByte, 1);
  }
  errno = saved;
}

void Watch(int readEnd) {
  int received = 0;
  for (;;) {
    char byte = 0;
    const ssize_t got = read(readEnd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == kStopByte) return;
    ++received;
    if (received == 1) {
      fw::internal::RunOnLoop([] { fw::host::WindowClosed(); });
    } else {
      fw::internal::RunOnLoop([] { fw::host::Quit(); });
    }
  }
}

}  // namespace

void InstallQuitSignals() {
  if (quitSignals.installed) return;
  if (pipe2(quitSignals.pipe, O_CLOEXEC) != 0) return;
  signalWriteEnd.store(quitSignals.pipe[1]);
  quitSignals.watcher = std::thread(Watch, quitSignals.pipe[0]);
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 2; ++i) sigaction(kQuitSignals[i], &action, &quitSignals.previous[i]);
  quitSignals.installed = true;
}

void RemoveQuitSignals() {
  if (!quitSignals.installed) return;
  for (int i = 0; i < 2; ++i) sigaction(kQuitSignals[i], &quitSignals.previous[i], nullptr);
  signalWriteEnd.store(-1);
  [[maybe_unused]] const ssize_t written = write(quitSignals.pipe[1], &kStopByte, 1);
  quitSignals.watcher.join();
  close(quitSignals.pipe[0]);
  close(quitSignals.pipe[1]);
  quitSignals = QuitSignalState{};
}

}  // namespace host
