// The settings list: one row for each setting of settings.txt, shown as "name = value"; the select
// key (left soft key or the centre) steps the value under the cursor and writes the file.
#include <string>

#include "player/dialogs/menus.h"
#include "player/listening/listening.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

constexpr int kListFlags = 8;
constexpr int kListStyle = 0x11;

}  // namespace

int Listening::ListKeyHook(void* menu, fw::GuiMessage* message) {
  if (message->kind != fw::MENU_CMD_LEFT && message->kind != fw::MENU_CMD_CENTRE) return 0;
  const int row = fw::MenuCurrentItem(menu);
  if (row >= 0 && row < static_cast<int>(kSettingCount)) {
    Program().listening.StepSetting(static_cast<SettingKey>(row));
  }
  return 0;
}

void Listening::ListRow(void* menu, int row) {
  std::string text;
  if (row >= 0 && row < static_cast<int>(kSettingCount)) {
    const SettingRow& setting = SettingRows()[static_cast<std::size_t>(row)];
    text = std::string(setting.name) + " = " +
           Program().listening.CurrentSettings().ValueText(setting.key);
  }
  void* item = fw::MenuAllocItem(menu);
  WideString* wide = fw::MenuAllocText(menu, static_cast<int>(text.size()));
  fw::WideFormat(wide, "%t", text.c_str());
  fw::MenuSetItemText(menu, item, wide, row);
}

void Listening::ShowSettingsList() {
  list_ = ListRecords{};
  SetSoftKeys(list_.softkeys, &list_.softkeysTable);
  list_.header.title = ListeningSettingsRowText();
  PlaceTitleBar(&list_.header);
  fw::MenuDescriptor& d = list_.descriptor;
  d.flags = kListFlags;
  d.keyHook = ListKeyHook;
  d.softkeys = list_.softkeys;
  d.softkeysTable = &list_.softkeysTable;
  d.style = kListStyle;
  d.itemHandler = ListRow;
  d.count = static_cast<int>(kSettingCount);
  fw::OpenMenu(&list_.descriptor, &list_.header, 0, static_cast<int>(kSettingCount));
}

}  // namespace player
