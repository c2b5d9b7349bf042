// The skin editor on any skin file: it reads it, draws its page for it, and saves it back.
#include <cstdint>

#include "editor/entry.h"
#include "platform/host_api.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_phone.h"

namespace {

void Press(int key) {
  fw::host::KeyDown(key);
  fw::host::RunUntilIdle();
  fw::host::KeyUp(key);
  fw::host::RunUntilIdle();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Boot();
  fuzz::ResetPrograms();
  const char* const path = "0:\\ZBin\\Cadenzo\\img\\fuzz.cfg";
  fuzz::WriteFile(path, data, size);
  fw::host::StartProgram(editor::PROGRAM_FILE, path);
  fw::host::RunUntilIdle();
  int width = 0;
  int height = 0;
  fw::host::Snapshot(&width, &height);
  for (int key : {int{fw::DOWN_BUTTON}, int{fw::RIGHT_BUTTON}, fw::KEY_0 + 2, int{fw::UP_BUTTON}})
    Press(key);
  fw::host::Snapshot(&width, &height);
  Press(fw::GREEN_BUTTON);
  return 0;
}
