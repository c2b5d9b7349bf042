// Key scripts: any text run as a script against the running player on the virtual clock: key
// names, holds, waits and remote commands. Lines that would write host files ("shot", "state")
// are left out, and so are waits and holds beyond a minute, which only cost time.
#include <cstdint>
#include <sstream>
#include <string>

#include "host/host_app.h"
#include "platform/host_api.h"
#include "player/entry.h"
#include "tests/fuzz/fuzz_phone.h"

namespace {

constexpr double kLongestWaitSeconds = 60;

// Reads the line as the script runner does: its first word is the command.
bool Runnable(const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  if (command == "shot" || command == "state") return false;
  if (command == "wait" || command == "hold") {
    std::string word;
    if (command == "hold") in >> word;
    double seconds = 0;
    if ((in >> seconds) && seconds > kLongestWaitSeconds) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Boot();
  if (!fw::host::ProgramRunning(player::PROGRAM_FILE)) {
    fuzz::ResetPrograms();
    if (!fuzz::StartPlayer("0:\\Sounds\\Playlist.m3u")) return 0;
  }
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::string script;
  std::string line;
  while (std::getline(input, line)) {
    if (Runnable(line)) script += line + "\n";
  }
  std::istringstream lines(script);
  std::ostringstream errors;
  host::RunScript(lines, errors);
  return 0;
}
