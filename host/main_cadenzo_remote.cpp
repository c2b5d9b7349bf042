// cadenzo-remote [--root DIR] COMMAND: talks to the player of a data root over its control socket.
#include <iostream>
#include <string>

#include "host/host_app.h"
#include "platform/host_api.h"

namespace {

const char kUsage[] =
    "usage: cadenzo-remote [--root DIR] COMMAND\n"
    "  toggle   play or pause\n"
    "  stop     stop playback\n"
    "  next     next track\n"
    "  prev     previous track\n"
    "  status   print the player's state document (JSON)\n";

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  std::string command;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "--version") {
      std::cout << "cadenzo-remote " << host::VERSION << "\n";
      return 0;
    }
    if (a == "--root" && i + 1 < argc) {
      root = argv[++i];
    } else if (command.empty() && !a.empty() && a[0] != '-') {
      command = a;
    } else {
      std::cerr << "cadenzo-remote: unexpected argument " << a << "\n" << kUsage;
      return 2;
    }
  }
  if (command != "toggle" && command != "stop" && command != "next" && command != "prev" &&
      command != "status") {
    std::cerr << "cadenzo-remote: "
              << (command.empty() ? "no command" : "unknown command " + command) << "\n"
              << kUsage;
    return 2;
  }
  if (root.empty()) root = host::DefaultDataRoot();
  std::string reply;
  if (!fw::host::SendRemoteCommand(root, command, &reply)) {
    std::cerr << "cadenzo-remote: no player runs for " << root << "\n";
    return 1;
  }
  if (reply.rfind("error", 0) == 0) {
    std::cerr << "cadenzo-remote: " << reply << "\n";
    return 1;
  }
  if (command == "status") std::cout << reply << "\n";
  return 0;
}
