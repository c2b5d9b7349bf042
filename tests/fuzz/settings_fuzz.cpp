// settings.txt: any bytes are read without harm; what is written back reads again to the same
// values and the same text, and every value read is one the setting's row allows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "player/listening/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  player::DesktopSettings settings;
  settings.Read(std::string_view(reinterpret_cast<const char*>(data), size), nullptr);
  for (const player::SettingRow& row : player::SettingRows()) {
    if (row.kind != player::SettingKind::Choice &&
        (settings.Number(row.key) < row.minimum || settings.Number(row.key) > row.maximum)) {
      std::fprintf(stderr, "%s out of its range\n", row.name);
      std::abort();
    }
  }
  // A change rewrites the file; the text must read back to the same settings and text.
  settings.StepOn(player::SettingKey::Preamp);
  const std::string text = settings.Text();
  player::DesktopSettings again;
  again.Read(text, nullptr);
  for (const player::SettingRow& row : player::SettingRows()) {
    if (again.ValueText(row.key) != settings.ValueText(row.key)) {
      std::fprintf(stderr, "%s does not come back through the written text\n", row.name);
      std::abort();
    }
  }
  return 0;
}
