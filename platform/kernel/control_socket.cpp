// The control socket: one Unix socket per data root, in a folder that only this user can enter
// (0700, owned by the user, no symbolic link), the socket itself 0600, and every peer's user id
// checked with SO_PEERCRED on both ends. One command a connection, one reply line:
//   toggle | stop | next | prev | status
//   ipc <TAB> submessage <TAB> data <TAB> receiver <TAB> sender [<TAB> text]
// The last carries an inter-process message (1010) from a second host on the same data root: it
// is delivered here to every process at once, and the reply "ok DATA" brings the record's data
// back. A malformed or unknown command gets "error: ..."; nothing a peer sends can crash the host.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/kernel/kernel.h"

namespace fw {

namespace kernel {

namespace {

constexpr std::size_t COMMAND_MAX = 4096;
constexpr int IO_TIMEOUT_MS = 3000;
constexpr auto LOOP_TIMEOUT = std::chrono::seconds(5);

struct Server {
  std::thread thread;
  int listenFd = -1;
  int stopPipe[2] = {-1, -1};
  std::string path;
};
Server server;
std::string forwardRoot;  // loop thread only

std::string PrivateFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder;
  struct stat st;
  if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
      st.st_uid == ::getuid()) {
    folder = std::string(runtime) + "/cadenzo";
  } else {
    folder = "/tmp/cadenzo-" + std::to_string(::getuid());
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    return {};  // someone else's folder, or a link: not ours to use
  }
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}

std::string SocketPath(const std::string& dataRoot) {
  std::error_code ec;
  std::string root = std::filesystem::weakly_canonical(std::filesystem::absolute(dataRoot, ec), ec);
  if (ec || root.empty()) root = dataRoot;
  std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a of the root's canonical path
  for (unsigned char c : root) hash = (hash ^ c) * 1099511628211ULL;
  std::string folder = PrivateFolder();
  if (folder.empty()) return {};
  char name[32];
  std::snprintf(name, sizeof name, "/%016llx.sock", static_cast<unsigned long long>(hash));
  std::string path = folder + name;
  if (path.size() >= sizeof(sockaddr_un::sun_path)) return {};
  return path;
}

sockaddr_un Address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool PeerIsUs(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid();
}

int Connect(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address = Address(path);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !PeerIsUs(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads until a newline, the end of the stream, `limit` bytes or the timeout. False on timeout
// or error before anything complete arrived.
bool ReadLine(int fd, std::string* line, std::size_t limit) {
  line->clear();
  char buffer[512];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, IO_TIMEOUT_MS);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    line->append(buffer, static_cast<std::size_t>(n));
    std::size_t newline = line->find('\n');
    if (newline != std::string::npos) {
      line->resize(newline);
      return true;
    }
    if (line->size() > limit) return false;
  }
}

std::vector<std::string> SplitTabs(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t pos = 0;
  for (;;) {
    std::size_t tab = text.find('\t', pos);
    fields.push_back(text.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos));
    if (tab == std::string::npos) return fields;
    pos = tab + 1;
  }
}

bool ParseNumber(const std::string& text, long long* value) {
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && end != nullptr && *end == 0;
}

// The one record whose data is a text pointer: the track's name for "Grantee".
bool CarriesText(const char* receiver, std::uint32_t submess) {
  return std::strcmp(receiver, "Grantee") == 0 && submess == 0;
}

// On the loop thread: an inter-process message from another host, delivered here at once.
std::string DeliverRemoteIpc(const std::vector<std::string>& f) {
  long long submess = 0;
  long long data = 0;
  if (f.size() < 5 || f.size() > 6 || !ParseNumber(f[1], &submess) || !ParseNumber(f[2], &data) ||
      submess < 0 || submess > 0xFFFFFFFFLL) {
    return "error: malformed ipc";
  }
  // A record whose receiver reads data as a text pointer must bring its text: a bare number from
  // another process would be taken for an address here.
  if (f.size() == 5 && data != 0 &&
      CarriesText(f[3].c_str(), static_cast<std::uint32_t>(submess))) {
    return "error: malformed ipc";
  }
  std::string receiver = f[3];
  std::string sender = f[4];
  std::string text = f.size() == 6 ? f[5] : std::string();
  IpcRecord record{receiver.c_str(), sender.c_str(), static_cast<std::intptr_t>(data)};
  if (f.size() == 6) record.data = reinterpret_cast<std::intptr_t>(text.c_str());
  QueueItem item = MessageItem(MMI_PROCESS_ID, MSG_IPC, static_cast<std::uint32_t>(submess),
                               reinterpret_cast<std::intptr_t>(&record));
  // Received messages are never sent on again.
  std::string saved;
  saved.swap(forwardRoot);
  DeliverItem(item);
  forwardRoot.swap(saved);
  return "ok " + std::to_string(f.size() == 6 ? data : static_cast<long long>(record.data));
}

std::string HandleOnLoop(const std::string& command) {
  if (command.rfind("ipc\t", 0) == 0) return DeliverRemoteIpc(SplitTabs(command));
  return internal::ControlCommand(command);
}

void Serve(int fd) {
  std::string command;
  std::string reply;
  if (!PeerIsUs(fd)) {
    ::close(fd);
    return;
  }
  if (!ReadLine(fd, &command, COMMAND_MAX)) {
    reply = "error: malformed command";
  } else {
    if (!command.empty() && command.back() == '\r') command.pop_back();
    auto promise = std::make_shared<std::promise<std::string>>();
    std::future<std::string> answer = promise->get_future();
    internal::RunOnLoop([promise, command] { promise->set_value(HandleOnLoop(command)); });
    if (answer.wait_for(LOOP_TIMEOUT) == std::future_status::ready) {
      reply = answer.get();
    } else {
      reply = "error: the host is busy";
    }
  }
  WriteAll(fd, reply + "\n");
  ::close(fd);
}

void ServeLoop(int listenFd, int stopFd) {
  for (;;) {
    pollfd p[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    int ready = ::poll(p, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (p[1].revents & POLLIN)) return;
    if (p[0].revents & POLLIN) {
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) Serve(fd);
    }
  }
}

// Sanitizes a field of the ipc line.
std::string Field(const char* text) {
  std::string out = text == nullptr ? "" : std::string(text, strnlen(text, COMMAND_MAX / 4));
  for (char& c : out) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

}  // namespace

bool ForwardIpc(std::uint32_t submess, IpcRecord* record) {
  if (forwardRoot.empty() || record == nullptr || record->receiver == nullptr) return false;
  std::string line = "ipc\t" + std::to_string(submess) + "\t" + std::to_string(record->data) +
                     "\t" + Field(record->receiver) + "\t" + Field(record->sender);
  bool text = CarriesText(record->receiver, submess) && record->data != 0;
  if (text) line += "\t" + Field(reinterpret_cast<const char*>(record->data));
  std::string reply;
  if (!host::SendRemoteCommand(forwardRoot, line, &reply)) return false;
  long long data = 0;
  if (reply.rfind("ok ", 0) != 0 || !ParseNumber(reply.substr(3), &data)) return false;
  if (!text) record->data = static_cast<std::intptr_t>(data);
  return true;
}

}  // namespace kernel

namespace internal {

void ForwardIpcTo(const std::string& dataRoot) {
  kernel::forwardRoot = dataRoot;
}

}  // namespace internal

namespace host {

bool StartControlSocket(const std::string& dataRoot) {
  using kernel::server;
  StopControlSocket();
  std::string path = kernel::SocketPath(dataRoot);
  if (path.empty()) return false;
  int existing = kernel::Connect(path);
  if (existing >= 0) {
    ::close(existing);
    return false;  // another host serves this data root
  }
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return false;
    ::unlink(path.c_str());  // left behind by a host that is gone
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address = kernel::Address(path);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0 ||
      ::pipe2(server.stopPipe, O_CLOEXEC) != 0) {
    ::close(fd);
    return false;
  }
  server.listenFd = fd;
  server.path = path;
  server.thread = std::thread(kernel::ServeLoop, fd, server.stopPipe[0]);
  return true;
}

void StopControlSocket() {
  using kernel::server;
  if (server.listenFd < 0) return;
  char byte = 1;
  ssize_t ignored = ::write(server.stopPipe[1], &byte, 1);
  (void)ignored;
  if (server.thread.joinable()) server.thread.join();
  ::close(server.listenFd);
  ::close(server.stopPipe[0]);
  ::close(server.stopPipe[1]);
  ::unlink(server.path.c_str());
  server = kernel::Server{};
}

bool SendRemoteCommand(const std::string& dataRoot, const std::string& command,
                       std::string* reply) {
  std::string path = kernel::SocketPath(dataRoot);
  if (path.empty()) return false;
  int fd = kernel::Connect(path);
  if (fd < 0) return false;
  std::string text;
  bool ok = kernel::WriteAll(fd, command + "\n") && (::shutdown(fd, SHUT_WR), true);
  // The reply may be long (the state document): read it whole.
  if (ok) {
    char buffer[4096];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      int ready = ::poll(&p, 1, 10000);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) {
        ok = false;
        break;
      }
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (!ok) return false;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (reply != nullptr) *reply = text;
  return true;
}

}  // namespace host

}  // namespace fw
