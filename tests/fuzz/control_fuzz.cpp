// The control socket's commands as the running player answers them: the bytes one client sends
// (without the socket itself), cut into a command as the socket's server does, then an
// inter-process message from another host or a remote command. Any bytes must get an answer
// ("error: ..." for what it does not know) and leave the player running clean.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host_api.h"
#include "platform/internal.h"
#include "player/entry.h"
#include "tests/fuzz/fuzz_phone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Boot();
  if (!fw::host::ProgramRunning(player::PROGRAM_FILE)) {
    fuzz::ResetPrograms();
    if (!fuzz::StartPlayer("0:\\Sounds\\Playlist.m3u")) return 0;
  }
  const std::string command(reinterpret_cast<const char*>(data), size);
  const std::string reply = fw::internal::AnswerControlBytes(command);
  fw::host::RunUntilIdle();
  if (reply.empty()) {
    std::fprintf(stderr, "no answer to a control command\n");
    std::abort();
  }
  return 0;
}
