// The control socket: one Unix socket per data root, in a folder that only this user can enter
// (0700, owned by the user, no symbolic link), the socket itself 0600, and every peer's user id
// checked with SO_PEERCRED on both ends. One command a connection, one reply line:
//   toggle | stop | next | prev | play | pause | volume [+|-]N | seek [+|-]S | mode N |
//   open HOSTPATH | quit | raise | status
//   ipc <TAB> submessage <TAB> data <TAB> receiver <TAB> sender [<TAB> text]
// The last carries an inter-process message (1010) from a second host on the same data root: it
// is delivered here to every process at once, and the reply "ok DATA" brings the record's answer
// back. The record's payload travels as one number (DATA) or, when it is a text, as the sixth
// field (DATA then 0); the submessage, the receiver and the number say which payload it is.
// BringToFront travels to "XTask" as submessage 2, the number it has always had there. A
// malformed or unknown command gets "error: ..."; nothing a peer sends can crash the host.
//
// One server thread does all the socket I/O without blocking: it serves many connections at
// once, gives each the same deadline for its whole command (however slowly the bytes come),
// keeps at most CONNECTIONS_MAX open (a new one pushes out the oldest that is still sending), and
// hands each complete command to the loop thread, whose reply it writes back. A client that
// holds connections open, sends garbage or an endless line delays nobody else.
//
// The folder is $XDG_RUNTIME_DIR/cadenzo, else cadenzo-<uid> in the shared temporary folder.
// When that folder belongs to someone else (or is a link, or cannot be made private), the host
// says so and uses a private folder under the user's cache folder instead; the remote computes
// the same and looks there too.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "platform/kernel/kernel.h"

namespace fw {

namespace kernel {

namespace {

constexpr std::size_t COMMAND_MAX = 4096;
// Open connections served at once; one more pushes out the oldest that is still sending.
constexpr std::size_t CONNECTIONS_MAX = 32;
// The time a connection has for sending its whole command, and for taking the whole reply.
constexpr auto COMMAND_DEADLINE = std::chrono::seconds(2);
constexpr auto REPLY_DEADLINE = std::chrono::seconds(5);
// The time the loop may take to answer before the client hears that the host is busy.
constexpr auto LOOP_DEADLINE = std::chrono::seconds(5);
constexpr int CLIENT_TIMEOUT_MS = 10000;

using SteadyClock = std::chrono::steady_clock;

// Replies the loop thread hands back to the server thread. Shared, so that a reply that comes
// after the server has stopped lands nowhere harmful.
struct ReplyBox {
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, std::string>> replies;  // connection id, reply line
  int wakeFd = -1;                                             // -1 once the server stopped
};

struct Server {
  std::thread thread;
  int listenFd = -1;
  int wakePipe[2] = {-1, -1};  // wakes the server thread: a reply is ready, or stop
  std::atomic<bool> stopping{false};
  std::shared_ptr<ReplyBox> replies;
  std::string path;
};
Server server;
std::string forwardRoot;  // loop thread only

// A folder only this user can enter: made 0700 when missing; an existing one must be a real
// folder owned by the user (its mode is then narrowed to 0700). False when it is not.
bool MakePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    return false;  // someone else's folder, or a link: not ours to use
  }
  return (st.st_mode & 077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

// The user's own fallback: $XDG_CACHE_HOME/cadenzo/run, else ~/.cache/cadenzo/run.
std::string CacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string base;
  if (cache != nullptr && cache[0] == '/') {
    base = cache;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    base = std::string(home) + "/.cache";
  }
  std::error_code ec;
  std::filesystem::create_directories(base + "/cadenzo", ec);
  return base + "/cadenzo/run";
}

// The folder of the sockets. `warning` (when given) says why the usual folder was not used.
std::string PrivateFolder(std::string* warning) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder;
  struct stat st;
  if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
      st.st_uid == ::getuid()) {
    folder = std::string(runtime) + "/cadenzo";
  } else {
    std::error_code ec;
    std::string shared = std::filesystem::temp_directory_path(ec).string();
    if (ec || shared.empty()) shared = "/tmp";
    folder = shared + "/cadenzo-" + std::to_string(::getuid());
  }
  if (MakePrivateFolder(folder)) return folder;
  std::string fallback = CacheFolder();
  bool usable = !fallback.empty() && MakePrivateFolder(fallback);
  if (warning != nullptr) {
    *warning = "the control folder " + folder + " is not private to this user; using " +
               (usable ? fallback : std::string("none (remote control is off)"));
  }
  return usable ? fallback : std::string();
}

std::string SocketPath(const std::string& dataRoot, std::string* warning = nullptr) {
  std::error_code ec;
  std::string root = std::filesystem::weakly_canonical(std::filesystem::absolute(dataRoot, ec), ec);
  if (ec || root.empty()) root = dataRoot;
  std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a of the root's canonical path
  for (unsigned char c : root) hash = (hash ^ c) * 1099511628211ULL;
  std::string folder = PrivateFolder(warning);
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

// The submessages whose payload is a text: the track's name for "Grantee", and the path the
// remote control asks the player to open.
bool CarriesText(std::uint32_t submess) {
  return submess == static_cast<std::uint32_t>(IpcSubmessage::NowPlaying) ||
         submess == static_cast<std::uint32_t>(IpcSubmessage::Open);
}

// The number an announcement that nobody answered travels as.
constexpr long long kNoAnswerOnWire = -1;

// The number "XTask" takes BringToFront as between hosts; the player's TogglePlayback has it too.
constexpr std::uint32_t kBringToFrontOnWire = 2;

// The submessage as it travels between hosts, and back.
std::uint32_t WireSubmessage(std::uint32_t submess) {
  return submess == static_cast<std::uint32_t>(IpcSubmessage::BringToFront) ? kBringToFrontOnWire
                                                                            : submess;
}
std::uint32_t SubmessageFromWire(std::uint32_t submess, const std::string& receiver) {
  return submess == kBringToFrontOnWire && receiver == "XTask"
             ? static_cast<std::uint32_t>(IpcSubmessage::BringToFront)
             : submess;
}

// The number a payload travels as, and its answer comes back as; none for a text and for no
// payload at all.
struct WireNumberOf {
  std::optional<long long> operator()(const IpcNoPayload&) const { return std::nullopt; }
  std::optional<long long> operator()(const IpcTrackName&) const { return std::nullopt; }
  std::optional<long long> operator()(const IpcPath&) const { return std::nullopt; }
  std::optional<long long> operator()(const IpcAnnouncementAnswer& answer) const {
    return answer.runningProcessId.has_value() ? *answer.runningProcessId : kNoAnswerOnWire;
  }
  std::optional<long long> operator()(const IpcProcess& process) const { return process.id; }
  std::optional<long long> operator()(const IpcReceipt& receipt) const { return receipt.count; }
  std::optional<long long> operator()(const IpcVolumeStep& volume) const { return volume.step; }
  std::optional<long long> operator()(const IpcVolumeChange& volume) const { return volume.steps; }
  std::optional<long long> operator()(const IpcSeekPosition& seek) const {
    return seek.milliseconds;
  }
  std::optional<long long> operator()(const IpcSeekOffset& seek) const { return seek.milliseconds; }
  std::optional<long long> operator()(const IpcPlayMode& mode) const { return mode.mode; }
};

const std::string* TextOf(const IpcPayload& payload) {
  if (const auto* name = std::get_if<IpcTrackName>(&payload)) return &name->utf8;
  if (const auto* path = std::get_if<IpcPath>(&payload)) return &path->utf8;
  return nullptr;
}

// The payload a record that came from another host carries: what its submessage says, made from
// the number or the text. None when the two do not fit: a text where a number belongs or the
// other way round, or a number out of the payload's range.
std::optional<IpcPayload> PayloadFromWire(std::uint32_t submess, long long number,
                                          const std::string* text) {
  auto is = [submess](IpcSubmessage kind) { return submess == static_cast<std::uint32_t>(kind); };
  if (CarriesText(submess)) {
    // A bare number from another process would be an address here: only 0 (no text) is one.
    if (text == nullptr && number != 0) return std::nullopt;
    std::string utf8 = text != nullptr ? *text : std::string();
    if (is(IpcSubmessage::Open)) return IpcPath{std::move(utf8)};
    return IpcTrackName{std::move(utf8)};
  }
  if (text != nullptr) return std::nullopt;
  const bool fitsInt = number >= INT32_MIN && number <= INT32_MAX;
  const int small = fitsInt ? static_cast<int>(number) : 0;
  if (is(IpcSubmessage::Announce)) {
    if (number == kNoAnswerOnWire) return IpcAnnouncementAnswer{};
    return fitsInt ? std::optional<IpcPayload>(IpcAnnouncementAnswer{small}) : std::nullopt;
  }
  if (is(IpcSubmessage::BringToFront)) {
    return fitsInt ? std::optional<IpcPayload>(IpcProcess{small}) : std::nullopt;
  }
  if (is(IpcSubmessage::TogglePlayback) || is(IpcSubmessage::StopPlayback) ||
      is(IpcSubmessage::NextTrack) || is(IpcSubmessage::PreviousTrack)) {
    return IpcReceipt{number};
  }
  if (is(IpcSubmessage::SeekTo)) return IpcSeekPosition{number};
  if (is(IpcSubmessage::SeekBy)) return IpcSeekOffset{number};
  const bool takesInt = is(IpcSubmessage::SetVolume) || is(IpcSubmessage::ChangeVolume) ||
                        is(IpcSubmessage::SetPlayMode);
  if (takesInt && !fitsInt) return std::nullopt;
  if (is(IpcSubmessage::SetVolume)) return IpcVolumeStep{small};
  if (is(IpcSubmessage::ChangeVolume)) return IpcVolumeChange{small};
  if (is(IpcSubmessage::SetPlayMode)) return IpcPlayMode{small};
  return IpcNoPayload{};
}

// On the loop thread: an inter-process message from another host, delivered here at once.
std::string DeliverRemoteIpc(const std::vector<std::string>& f) {
  long long submess = 0;
  long long data = 0;
  if (f.size() < 5 || f.size() > 6 || !ParseNumber(f[1], &submess) || !ParseNumber(f[2], &data) ||
      submess < 0 || submess > 0xFFFFFFFFLL) {
    return "error: malformed ipc";
  }
  const std::string& receiver = f[3];
  const std::string& sender = f[4];
  const std::string* text = f.size() == 6 ? &f[5] : nullptr;
  const std::uint32_t kind = SubmessageFromWire(static_cast<std::uint32_t>(submess), receiver);
  std::optional<IpcPayload> payload = PayloadFromWire(kind, data, text);
  if (!payload) return "error: malformed ipc";
  IpcRecord record{receiver.c_str(), sender.c_str(), std::move(*payload)};
  QueueItem item =
      MessageItem(MMI_PROCESS_ID, MSG_IPC, kind, reinterpret_cast<std::intptr_t>(&record));
  // Received messages are never sent on again.
  std::string saved;
  saved.swap(forwardRoot);
  DeliverItem(item);
  forwardRoot.swap(saved);
  return "ok " + std::to_string(std::visit(WireNumberOf{}, record.payload).value_or(data));
}

// What a client's bytes so far make: the command is the text before the first newline (or all
// of it once the stream has ended), without a closing carriage return.
enum class Framing { Incomplete, Complete, TooLong };
Framing FrameCommand(const std::string& input, bool ended, std::string* command) {
  std::size_t newline = input.find('\n');
  if (newline == std::string::npos && !ended) {
    return input.size() > COMMAND_MAX ? Framing::TooLong : Framing::Incomplete;
  }
  std::size_t length = newline == std::string::npos ? input.size() : newline;
  if (length > COMMAND_MAX) return Framing::TooLong;
  *command = input.substr(0, length);
  if (!command->empty() && command->back() == '\r') command->pop_back();
  return Framing::Complete;
}

const char kMalformed[] = "error: malformed command";

std::string HandleOnLoop(const std::string& command) {
  if (command.rfind("ipc\t", 0) == 0) return DeliverRemoteIpc(SplitTabs(command));
  return internal::ControlCommand(command);
}

// One client's connection, as the server thread sees it.
struct Connection {
  enum class Stage { Reading, Waiting, Writing };
  int fd = -1;
  std::uint64_t id = 0;
  Stage stage = Stage::Reading;
  std::string input;
  std::string output;
  std::size_t written = 0;
  SteadyClock::time_point deadline;
};

// The server thread's own state; no other thread reads it.
struct ServeState {
  std::vector<Connection> connections;  // oldest first
  std::uint64_t nextId = 1;
};

void Reply(Connection* connection, const std::string& text) {
  connection->output = text + "\n";
  connection->written = 0;
  connection->stage = Connection::Stage::Writing;
  connection->deadline = SteadyClock::now() + REPLY_DEADLINE;
}

// A whole command arrived: it runs on the loop thread, and its reply comes back through the box.
void HandToLoop(Connection* connection, const std::string& command) {
  connection->stage = Connection::Stage::Waiting;
  connection->deadline = SteadyClock::now() + LOOP_DEADLINE;
  std::shared_ptr<ReplyBox> box = server.replies;
  std::uint64_t id = connection->id;
  internal::RunOnLoop([box, id, command] {
    std::string reply = HandleOnLoop(command);
    std::lock_guard lock(box->mutex);
    if (box->wakeFd < 0) return;
    box->replies.emplace_back(id, std::move(reply));
    char byte = 1;
    ssize_t ignored = ::write(box->wakeFd, &byte, 1);
    (void)ignored;  // a full pipe wakes the server all the same
  });
}

// Reads what has come; a newline (or the end of the stream) completes the command.
void ReadSome(Connection* connection) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(connection->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0) {
      connection->stage = Connection::Stage::Writing;  // nothing to write: closes
      connection->output.clear();
      return;
    }
    if (n > 0) connection->input.append(buffer, static_cast<std::size_t>(n));
    std::string command;
    switch (FrameCommand(connection->input, n == 0, &command)) {
      case Framing::Incomplete:
        continue;
      case Framing::Complete:
        HandToLoop(connection, command);
        return;
      case Framing::TooLong:
        Reply(connection, kMalformed);
        return;
    }
  }
}

// Writes what the socket takes. True when the connection is done (all written, or failed).
bool WriteSome(Connection* connection) {
  while (connection->written < connection->output.size()) {
    ssize_t n =
        ::send(connection->fd, connection->output.data() + connection->written,
               connection->output.size() - connection->written, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (n <= 0) return true;
    connection->written += static_cast<std::size_t>(n);
  }
  return true;
}

void AcceptAll(ServeState* state, int listenFd) {
  for (;;) {
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;  // EAGAIN: all taken; other errors: try again at the next wake
    if (!PeerIsUs(fd)) {
      ::close(fd);
      continue;
    }
    auto& open = state->connections;
    if (open.size() >= CONNECTIONS_MAX) {
      auto oldest = std::find_if(open.begin(), open.end(), [](const Connection& c) {
        return c.stage == Connection::Stage::Reading;
      });
      if (oldest == open.end()) {  // every slot waits for the loop: the newcomer waits outside
        ::close(fd);
        continue;
      }
      ::close(oldest->fd);
      open.erase(oldest);
    }
    Connection connection;
    connection.fd = fd;
    connection.id = state->nextId++;
    connection.deadline = SteadyClock::now() + COMMAND_DEADLINE;
    open.push_back(std::move(connection));
  }
}

void TakeReplies(ServeState* state) {
  std::vector<std::pair<std::uint64_t, std::string>> replies;
  {
    std::lock_guard lock(server.replies->mutex);
    replies.swap(server.replies->replies);
  }
  for (auto& [id, text] : replies) {
    for (Connection& connection : state->connections) {
      if (connection.id == id && connection.stage == Connection::Stage::Waiting) {
        Reply(&connection, text);
        WriteSome(&connection);
      }
    }
  }
}

void ServeLoop(int listenFd, int wakeFd) {
  ServeState state;
  std::vector<pollfd> polled;
  for (;;) {
    auto now = SteadyClock::now();
    // Deadlines: a half-sent command gets an error, a loop that does not answer "busy", a reply
    // that is not taken is dropped.
    for (Connection& connection : state.connections) {
      if (connection.deadline > now) continue;
      if (connection.stage == Connection::Stage::Reading) {
        Reply(&connection, "error: the command did not arrive in time");
      } else if (connection.stage == Connection::Stage::Waiting) {
        Reply(&connection, "error: the host is busy");
      } else {
        connection.output.clear();
      }
      connection.deadline = now + REPLY_DEADLINE;
    }
    std::erase_if(state.connections, [](Connection& connection) {
      bool done = connection.stage == Connection::Stage::Writing && WriteSome(&connection);
      if (done) ::close(connection.fd);
      return done;
    });

    polled.assign({{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}});
    auto next = now + std::chrono::hours(1);
    for (const Connection& connection : state.connections) {
      short events = connection.stage == Connection::Stage::Reading   ? POLLIN
                     : connection.stage == Connection::Stage::Writing ? POLLOUT
                                                                      : 0;
      polled.push_back({connection.fd, events, 0});
      next = std::min(next, connection.deadline);
    }
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    int ready =
        ::poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(wait, 0)));
    if (ready < 0 && errno != EINTR) break;
    if (server.stopping) break;
    if (ready <= 0) continue;
    if (polled[1].revents != 0) {
      char buffer[256];
      while (::read(wakeFd, buffer, sizeof buffer) > 0) {
      }
      TakeReplies(&state);
    }
    // The connections polled are the first polled.size() - 2 of the list, in the same order.
    for (std::size_t i = 2; i < polled.size(); ++i) {
      Connection& connection = state.connections[i - 2];
      if (polled[i].revents == 0) continue;
      if (connection.stage == Connection::Stage::Reading) {
        if (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadSome(&connection);
      } else if (connection.stage == Connection::Stage::Writing &&
                 (polled[i].revents & (POLLERR | POLLHUP))) {
        connection.output.clear();  // the client is gone
      }
    }
    if (polled[0].revents & POLLIN) AcceptAll(&state, listenFd);
  }
  for (Connection& connection : state.connections) ::close(connection.fd);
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
  const std::optional<long long> number = std::visit(WireNumberOf{}, record->payload);
  std::string line = "ipc\t" + std::to_string(WireSubmessage(submess)) + "\t" +
                     std::to_string(number.value_or(0)) + "\t" + Field(record->receiver) + "\t" +
                     Field(record->sender);
  // A text travels as a field of its own; an empty one (nothing plays) as no field and 0.
  const std::string* text = TextOf(record->payload);
  if (text != nullptr && !text->empty()) line += "\t" + Field(text->c_str());
  std::string reply;
  if (!host::SendRemoteCommand(forwardRoot, line, &reply)) return false;
  long long data = 0;
  if (reply.rfind("ok ", 0) != 0 || !ParseNumber(reply.substr(3), &data)) return false;
  // The answer (an announcement's, a receipt) comes back in the payload.
  if (number.has_value()) {
    std::optional<IpcPayload> answered = PayloadFromWire(submess, data, nullptr);
    if (answered && answered->index() == record->payload.index()) {
      record->payload = std::move(*answered);
    }
  }
  return true;
}

}  // namespace kernel

namespace internal {

std::string AnswerControlBytes(const std::string& received) {
  std::string command;
  if (kernel::FrameCommand(received, true, &command) != kernel::Framing::Complete) {
    return kernel::kMalformed;
  }
  return kernel::HandleOnLoop(command);
}

void ForwardIpcTo(const std::string& dataRoot) {
  kernel::forwardRoot = dataRoot;
}

}  // namespace internal

namespace host {

bool StartControlSocket(const std::string& dataRoot) {
  using kernel::server;
  StopControlSocket();
  std::string warning;
  std::string path = kernel::SocketPath(dataRoot, &warning);
  if (!warning.empty()) std::fprintf(stderr, "cadenzo: %s\n", warning.c_str());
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
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  sockaddr_un address = kernel::Address(path);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
      ::pipe2(server.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  server.listenFd = fd;
  server.path = path;
  server.stopping = false;
  server.replies = std::make_shared<kernel::ReplyBox>();
  server.replies->wakeFd = server.wakePipe[1];
  server.thread = std::thread(kernel::ServeLoop, fd, server.wakePipe[0]);
  return true;
}

void StopControlSocket() {
  using kernel::server;
  if (server.listenFd < 0) return;
  server.stopping = true;
  {
    // A reply the loop hands over from now on is dropped, and the pipe may close.
    std::lock_guard lock(server.replies->mutex);
    server.replies->wakeFd = -1;
  }
  char byte = 1;
  ssize_t ignored = ::write(server.wakePipe[1], &byte, 1);
  (void)ignored;
  if (server.thread.joinable()) server.thread.join();
  ::close(server.listenFd);
  ::close(server.wakePipe[0]);
  ::close(server.wakePipe[1]);
  ::unlink(server.path.c_str());
  server.listenFd = -1;
  server.wakePipe[0] = server.wakePipe[1] = -1;
  server.replies.reset();
  server.path.clear();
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
      int ready = ::poll(&p, 1, kernel::CLIENT_TIMEOUT_MS);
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
