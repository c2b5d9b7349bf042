// The session file: any bytes are refused or read; a session that was read must come back the
// same through its own text (written, then read again), so nothing read is out of what the
// writer can say.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "player/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  player::Session session;
  std::string error;
  if (!player::ParseSession(reinterpret_cast<const char*>(data), size, &session, &error)) return 0;
  const std::string text = player::FormatSession(session);
  player::Session again;
  if (!player::ParseSession(text.data(), text.size(), &again, &error) ||
      player::FormatSession(again) != text) {
    std::fprintf(stderr, "a session read does not come back through its own text: %s\n",
                 error.c_str());
    std::abort();
  }
  return 0;
}
