// The session file: any bytes are refused, read whole or salvaged; whatever was read must come
// back the same through its own text (written, then read again strictly), so nothing read is out
// of what the writer can say, and a salvaged session is always a whole one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/entry.h"

namespace {

void ExpectComesBack(const player::Session& session, const char* how) {
  const std::string text = player::FormatSession(session);
  player::Session again;
  std::string error;
  if (!player::ParseSession(text.data(), text.size(), &again, &error) ||
      player::FormatSession(again) != text) {
    std::fprintf(stderr, "a session %s does not come back through its own text: %s\n", how,
                 error.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  player::Session session;
  std::string error;
  const bool whole = player::ParseSession(bytes, size, &session, &error);
  if (whole) ExpectComesBack(session, "read");
  player::Session salvaged;
  std::vector<std::string> damage;
  const bool read = player::SalvageSession(bytes, size, &salvaged, &damage);
  if (read) ExpectComesBack(salvaged, "salvaged");
  // A whole file is salvaged as it is, without a word.
  if (whole && (!read || !damage.empty() ||
                player::FormatSession(salvaged) != player::FormatSession(session))) {
    std::fprintf(stderr, "a whole session is not salvaged as it is\n");
    std::abort();
  }
  return 0;
}
