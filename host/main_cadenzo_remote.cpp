// cadenzo-remote [--root DIR] COMMAND: talks to the player of a data root over its control socket.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "host/host_app.h"
#include "platform/host_api.h"

namespace {

// Checks a remote command against a table of names and argument counts, checks each argument's
// form, and sends the command as one line over the control socket of a data root. Bad usage and an
// open path that does not exist end with status 2. A missing player or an "error" reply ends with
// status 1. The replies of status, get, search and library go to standard output, and an "ok: "
// note goes to standard error.
const char kUsage[] =
    "usage: cadenzo-remote [--root DIR] COMMAND\n"
    "  --root DIR        the data root of the player to talk to (default\n"
    "                    $XDG_DATA_HOME/cadenzo)\n"
    "  --version         print the version and exit\n"
    "  --help            this text\n"
    "Commands:\n"
    "  toggle            play or pause\n"
    "  play              play (or resume)\n"
    "  pause             pause\n"
    "  stop              stop playback\n"
    "  next              next track\n"
    "  prev              previous track\n"
    "  volume [+N|-N|N]  volume up or down by N steps, or set it (0..14)\n"
    "  seek [+S|-S|S]    wind by S seconds, or go to S seconds into the track\n"
    "  mode [0-3]        play mode: 0 play all, 1 repeat all, 2 random, 3 repeat one\n"
    "  open PATH         add a file, folder or playlist (anywhere) to the current playlist\n"
    "                    and play it\n"
    "  quit              end the player\n"
    "  status            print the player's state document (JSON)\n"
    "  set KEY VALUE     change a setting of settings.txt (loudness, preamp, clip_protect, ...)\n"
    "  get KEY           print a setting's value\n"
    "  set skin NAME     switch to the installed skin NAME (default: the first-run skin)\n"
    "  get skin          print the name of the skin in use\n"
    "  sleep MINUTES     fade out and pause after MINUTES (0: the sleep timer off)\n"
    "  bookmark          bookmark the played track where it is\n"
    "  bookmarks         print the bookmarks (JSON: path, position, title, created)\n"

    "  search TEXT       print the library's tracks whose title, artist or album has words\n"
    "                    starting with every word of TEXT (JSON)\n"
    "  library           print the library's counts of tracks, artists and albums (JSON)\n";

// Used for malformed command lines and for an open path that does not exist.
constexpr int kExitBadUsage = 2;
constexpr int kExitNoPlayer = 1;

// The count is the exact number of words that must follow the name; only search joins its extra
// words into one before that check.
struct CommandShape {
  const char* name;
  std::size_t arguments;
};
constexpr CommandShape kCommands[] = {
    {"toggle", 0},  {"play", 0},   {"pause", 0},    {"stop", 0},      {"next", 0},
    {"prev", 0},    {"quit", 0},   {"status", 0},   {"volume", 1},    {"seek", 1},
    {"mode", 1},    {"open", 1},   {"get", 1},      {"set", 2},       {"sleep", 1},
    {"library", 0}, {"search", 1}, {"bookmark", 0}, {"bookmarks", 0},
};

// "+N", "-N" or "N" with N a whole number (or with decimals when `decimals`).
bool IsAmount(const std::string& text, bool decimals) {
  // A leading sign is skipped and at least one digit must follow. With decimals, a '.' may then be
  // followed by digits only: "-2.5" and "1." pass, while "+", ".5" and "2.5.1" fail.
  std::size_t pos = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  std::size_t digits = text.find_first_not_of("0123456789", pos);
  if (digits == pos) return false;
  if (digits == std::string::npos) return true;
  return decimals && text[digits] == '.' &&
         text.find_first_not_of("0123456789", digits + 1) == std::string::npos;
}

bool ArgumentFits(const std::string& name, const std::string& argument) {
  if (name == "volume") {
    // The four-character limit keeps stoi in range. An unsigned value must be at most 14, so "14"
    // passes and "15" fails, while a signed step such as "+15" is not bounded here.
    return IsAmount(argument, false) && argument.size() <= 4 &&
           (argument[0] == '+' || argument[0] == '-' || std::stoi(argument) <= 14);
  }
  if (name == "seek") return IsAmount(argument, true) && argument.size() <= 16;
  if (name == "mode") return argument.size() == 1 && argument[0] >= '0' && argument[0] <= '3';
  if (name == "sleep") {
    return argument.size() <= 4 && argument.find_first_not_of("0123456789") == std::string::npos;
  }
  if (name == "get" || name == "set") {
    // The key of get and set is one word; set's value is the third word, which main checks on its
    // own.
    return !argument.empty() && argument.find_first_of(" \t") == std::string::npos;
  }
  // Open and search need only a non-empty argument here; open's path is tested for existence in
  // main.
  return !argument.empty();
}

int BadUsage(const std::string& why) {
  std::cerr << "cadenzo-remote: " << why << "\n" << kUsage;
  return kExitBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  std::vector<std::string> words;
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
    } else if (words.empty() && (a.empty() || a[0] == '-')) {
      return BadUsage("unexpected argument " + a);
    } else {
      words.push_back(a);  // the command, then its argument (which may start with a sign)
    }
  }
  if (words.empty()) return BadUsage("no command");
  const std::string& name = words[0];
  const CommandShape* shape = nullptr;
  for (const auto& c : kCommands) {
    if (name == c.name) shape = &c;
  }
  if (shape == nullptr) return BadUsage("unknown command " + name);
  // This lets the search text come unquoted: "search red house" becomes the single argument "red
  // house" before the count check.
  if (name == "search" && words.size() > 2) {
    // The words of the search text, as one argument.
    for (std::size_t i = 2; i < words.size(); ++i) words[1] += " " + words[i];
    words.resize(2);
  }
  // For example, "set preamp" has one word after the name against the two that set needs, and is
  // refused.
  if (words.size() != shape->arguments + 1) {
    return BadUsage(shape->arguments == 0 ? name + " takes no argument"
                    : shape->arguments == 1
                        ? name + " needs one argument"
                        : name + " needs " + std::to_string(shape->arguments) + " arguments");
  }
  std::string command = name;
  for (std::size_t i = 2; i < words.size(); ++i) {
    // Words after the first argument (a setting's value) go as they are, one line, no spaces.
    if (words[i].empty() || words[i].find_first_of(" \t\n\r") != std::string::npos) {
      return BadUsage("bad argument for " + name + ": " + words[i]);
    }
  }
  if (shape->arguments > 0) {
    std::string argument = words[1];
    // The command travels as one line, so a line end in any argument is refused.
    if (argument.find_first_of("\n\r") != std::string::npos || !ArgumentFits(name, argument)) {
      return BadUsage("bad argument for " + name + ": " + argument);
    }
    if (name == "open") {
      // The player knows its drives by host folders: the path goes as an absolute one.
      std::error_code ec;
      // A relative path is resolved against the current folder of cadenzo-remote, not the
      // player's.
      std::filesystem::path absolute = std::filesystem::absolute(argument, ec);
      if (ec || !std::filesystem::exists(absolute, ec)) {
        std::cerr << "cadenzo-remote: " << argument << " does not exist\n";
        return kExitBadUsage;
      }
      // Run from /home/u/music, "../a/./b.mp3" becomes /home/u/a/b.mp3.
      argument = absolute.lexically_normal().string();
    }
    command += " " + argument;
    // The name, the argument and any further words are joined by single spaces, as in "set preamp
    // 3".
    for (std::size_t i = 2; i < words.size(); ++i) command += " " + words[i];
  }
  if (root.empty()) root = host::DefaultDataRoot();
  std::string reply;
  // A false return here is reported as no player running for that root.
  if (!fw::host::SendRemoteCommand(root, command, &reply)) {
    std::cerr << "cadenzo-remote: no player runs for " << root << "\n";
    return kExitNoPlayer;
  }
  // A reply starting with "error" gets the same status 1 as a player that does not answer.
  if (reply.rfind("error", 0) == 0) {
    std::cerr << "cadenzo-remote: " << reply << "\n";
    return kExitNoPlayer;
  }
  // Only these commands have replies printed as data; the others show only the note below, if
  // there is one.
  if (name == "status" || name == "get" || name == "search" || name == "library") {
    std::cout << reply << "\n";
  }
  // What the player adds to its "ok" (lines a full playlist left out) is for the user to read.
  constexpr std::string_view kOkWithNote = "ok: ";
  if (reply.rfind(kOkWithNote, 0) == 0) {
    std::cerr << "cadenzo-remote: " << reply.substr(kOkWithNote.size()) << "\n";
  }
  return 0;
}
