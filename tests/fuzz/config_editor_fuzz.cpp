// The configuration editor on any ".bcfg" file: it reads the file's settings, draws them, is
// moved through its rows, edits a few and saves.
#include <cstdint>

#include "platform/host_api.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_phone.h"

namespace {

void Press(int key) {
  fw::host::KeyDown(key);
  fw::host::RunUntilIdle();
  fw::host::KeyUp(key);
  fw::host::RunUntilIdle();
}

constexpr int kRowsWalked = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Boot();
  const char* const path = "0:\\ZBin\\etc\\Fuzz.bcfg";
  fuzz::WriteFile(path, data, size);
  if (fw::internal::OpenConfigEditor(path) != 1) return 0;
  fw::host::RunUntilIdle();
  int width = 0;
  int height = 0;
  fw::host::Snapshot(&width, &height);
  for (int row = 0; row < kRowsWalked; ++row) {
    Press(fw::DOWN_BUTTON);
    Press(fw::RIGHT_BUTTON);
    Press(fw::KEY_0 + 9);
  }
  fw::host::Snapshot(&width, &height);
  Press(fw::GREEN_BUTTON);  // saves and closes; a failed save leaves it open
  for (int tries = 0; tries < 3 && fw::host::TopKind() == "menu"; ++tries) Press(fw::RED_BUTTON);
  return 0;
}
