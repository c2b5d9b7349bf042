// The configuration block. The program carries the whole 3632-byte image with its compiled-in
// defaults: every item's header (type, displayed name, bounds), its value and, for a choice, its
// choice texts. Loading reads the file Cadenzo.bcfg over the block in one read when the file has
// exactly the block's size; otherwise the block as it stands is written out as the file. The
// player reads the values through the Configuration part (config.h); the headers are for the
// outside editor only.
//
// Displayed names and choice texts are Windows-1251. They are written here in UTF-8 and turned
// into Windows-1251 bytes at compile time, so a name that does not fit (31 bytes and a zero) or
// holds a character outside the code page fails the build.
#include "player/core/config.h"

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "player/core/lang.h"
#include "player/entry.h"
#include "player/player.h"

namespace player {

namespace {

// One UTF-8 sequence of the texts below into its Windows-1251 byte. Only ASCII and the Russian
// alphabet occur in the block's texts.
constexpr int Cp1251Of(unsigned code) {
  if (code < 0x80) return static_cast<int>(code);
  if (code >= 0x410 && code <= 0x44F) return static_cast<int>(code - 0x410 + 0xC0);
  if (code == 0x401) return 0xA8;  // Ё
  if (code == 0x451) return 0xB8;  // ё
  return -1;
}

// Copies a UTF-8 literal into a fixed field as zero-terminated Windows-1251, rest zero. Evaluated
// at compile time; a bad text makes the evaluation fail.
template <std::size_t N>
constexpr void SetText(char (&field)[N], const char* utf8) {
  for (std::size_t i = 0; i < N; ++i) field[i] = 0;
  std::size_t out = 0;
  for (std::size_t i = 0; utf8[i] != 0;) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    unsigned code = 0;
    if (c < 0x80) {
      code = c;
      i += 1;
    } else if ((c & 0xE0) == 0xC0) {
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      i += 2;
    } else {
      throw "text outside the phone code page";
    }
    int byte = Cp1251Of(code);
    if (byte < 0) throw "text outside the phone code page";
    if (out + 1 >= N) throw "text too long for its field";
    field[out++] = static_cast<char>(static_cast<unsigned char>(byte));
  }
}

constexpr void Header(CfgHeader& h, std::int32_t type, const char* name, std::int32_t min,
                      std::int32_t max) {
  h.type = type;
  SetText(h.name, name);
  h.min = min;
  h.max = max;
}

constexpr void Text(CfgText& item, const char* name, const char* value) {
  Header(item.h, CFG_TEXT, name, 3, 127);
  SetText(item.value, value);
}

constexpr void Int(CfgInt& item, const char* name, std::int32_t min, std::int32_t max,
                   std::int32_t value) {
  Header(item.h, CFG_INT, name, min, max);
  item.value = value;
}

template <int N>
constexpr void Choice(CfgChoice<N>& item, const char* name, std::int32_t value,
                      const char* const (&choices)[N]) {
  Header(item.h, CFG_CHOICE, name, 0, N);
  item.value = value;
  for (int i = 0; i < N; ++i) SetText(item.choices[i], choices[i]);
}

constexpr void Group(CfgGroup& item, const char* title) {
  Header(item.h, CFG_GROUP, title, title[0] != 0 ? 1 : 0, 0);
}

consteval ConfigBlock MakeDefaults() {
  ConfigBlock b{};
  Text(b.defaultPlaylist, "Станд. плейлист", "0:\\Sounds\\Playlist.m3u");
  Text(b.defaultPlaylist2, "Станд. плейлист 2", "0:\\Sounds\\Playlist2.m3u");
  Text(b.defaultPlaylist3, "Станд. плейлист 3", "0:\\Sounds\\Playlist3.m3u");
  Header(b.idleIconPosition.h, CFG_POINT, "Координаты иконки на Idle", 0, 0);
  b.idleIconPosition.x = 5;
  b.idleIconPosition.y = 120;
  Int(b.autoExitMinutes, "Время до автозакрытия", 0, 2000, 0);

  Group(b.settingsGroup, "Настройки");
  Choice<3>(b.showNames, "Показ. полные имена", 2, {"Tags(don't work)", "Full", "Name"});
  Choice<2>(b.showEffects, "Показывать эффекты", 1, {"Нет", "Да"});
  Choice<2>(b.showAnimation, "Показывать анимацию", 1, {"Нет", "Да"});
  Choice<2>(b.showFormatLine, "Показывать информацию", 1, {"Нет", "Да"});
  Choice<2>(b.showPopups, "Показывать попапы", 1, {"Нет", "Да"});
  Choice<2>(b.showAllRows, "Показывать 1 трек", 1, {"Да", "Нет"});
  Choice<4>(b.playMode, "Режим воспр.", 0,
            {"Воспр. все", "Повторить все", "Случайно", "Повторять один"});
  Choice<2>(b.playlistEnding, "Расширение плейлиста", 0, {"czl", "m3u"});
  Int(b.defaultVolume, "Станд. громкость", 0, 15, 6);
  Int(b.fontSize, "Размер шрифта", 0, 20, 7);
  Choice<3>(b.sendFileName, "Отправлять имя файла", 0, {"Нет", "Name", "ID3 Tag"});
  Group(b.settingsGroupEnd, "");

  Group(b.pathsGroup, "Пути к файлам/папкам");
  Text(b.graphicsFolder, "Папка для графики", "0:\\ZBin\\Cadenzo\\img\\");
  Text(b.playlistsFolder, "Папка для плейлистов", "0:\\ZBin\\Cadenzo\\Playlists\\");
  Text(b.musicFolder, "Папка музыки", "0:\\Sounds\\");
  Text(b.skinEditor, "Cadenzo cfg editor", "0:\\ZBin\\Cadenzo\\Cadenzo cfg editor.elf");
  Text(b.languageFile, "Файл ленгпака", "0:\\ZBin\\Cadenzo\\RU.txt");
  Group(b.pathsGroupEnd, "");

  Group(b.keysGroup, "Настройки конфига клавиш");
  Choice<2>(b.loadKeys, "Загружать из файла?", 1, {"Нет", "Да"});
  Text(b.keyMapFile, "Файл настроек клавиш", "0:\\ZBin\\Cadenzo\\czkeys.cfg");
  Group(b.keysGroupEnd, "");

  Group(b.speedGroup, "Настройки скорости");
  Int(b.fastScrollSpeed, "Скорость быстрого листания", 0, 30, 10);
  Int(b.fastScrollStep, "Шаг быстрого листания", 0, 30, 1);
  Int(b.windSpeed, "Скорость перемотки", 0, 60, 20);
  Int(b.windStep, "Шаг перемотки", 0, 60, 1);
  Int(b.playlistSwitchSpeed, "Скорость перелистывания пл", 0, 40, 10);
  Int(b.playlistOpenSpeed, "Скорость открытия пл", 0, 40, 10);
  Group(b.speedGroupEnd, "");
  return b;
}

constexpr std::size_t kBlockSize = sizeof(ConfigBlock);

// A text value of a damaged or foreign file may fill its 128 bytes without a zero; every reader
// of the settings relies on the zero, so the last byte becomes one.
void TerminateTexts(ConfigBlock& b) {
  CfgText* texts[] = {&b.defaultPlaylist, &b.defaultPlaylist2, &b.defaultPlaylist3,
                      &b.graphicsFolder,  &b.playlistsFolder,  &b.musicFolder,
                      &b.skinEditor,      &b.languageFile,     &b.keyMapFile};
  for (CfgText* t : texts) t->value[sizeof(t->value) - 1] = 0;
}

}  // namespace

extern constinit const ConfigBlock kConfigDefaults = MakeDefaults();

Configuration::Configuration() : block_(kConfigDefaults) {}

bool Configuration::Load(const char* path) {
  auto* buffer = static_cast<char*>(fw::MemAlloc(kBlockSize));
  if (buffer == nullptr) return false;
  bool result = false;
  int handle = fw::FileOpen(path, fw::A_ReadOnly | fw::A_BIN, fw::P_WRITE);
  int readCount = -1;
  int fileSize = -1;
  if (handle != -1) {
    readCount = fw::FileRead(handle, buffer, static_cast<int>(kBlockSize));
    fileSize = fw::FileSeek(handle, 0, fw::S_END);
    fw::FileClose(handle);
  }
  if (handle != -1 && readCount == fileSize && fileSize == static_cast<int>(kBlockSize)) {
    std::memcpy(&block_, buffer, kBlockSize);
    TerminateTexts(block_);
    result = true;
  } else {
    // Missing or damaged: the settings in force are written in its place, whole or not at all.
    result = fw::FileWriteWhole(path, &block_, static_cast<int>(kBlockSize));
  }
  fw::MemFree(buffer);
  if (result && path != filePath_) fw::FormatText(filePath_, sizeof(filePath_), "%s", path);
  return result;
}

void Configuration::LoadFromStandardPlaces() {
  constexpr const char* kOnCard = "4:\\ZBin\\etc\\Cadenzo.bcfg";
  constexpr const char* kOnPhone = "0:\\ZBin\\etc\\Cadenzo.bcfg";
  if (!Load(kOnCard) && !Load(kOnPhone)) ShowSaveFailed(kOnPhone);
}

bool Configuration::Save() const {
  if (filePath_[0] == '\0') return false;
  return fw::FileWriteWhole(filePath_, &block_, static_cast<int>(kBlockSize));
}

void Configuration::Reset() {
  block_ = kConfigDefaults;
  filePath_[0] = '\0';
}

void Configuration::Replace(const ConfigBlock& block) {
  block_ = block;
  TerminateTexts(block_);
}

const char* Configuration::DefaultPlaylist(int which) const {
  const CfgText* files[DEFAULT_PLAYLIST_FILES] = {&block_.defaultPlaylist, &block_.defaultPlaylist2,
                                                  &block_.defaultPlaylist3};
  if (which < 0 || which >= DEFAULT_PLAYLIST_FILES) return "";
  return files[which]->value;
}

std::string FirstRunConfiguration(const char* languagePack, const char* musicFolder) {
  ConfigBlock block = kConfigDefaults;
  auto set = [](CfgText& item, const char* text) {
    if (text == nullptr || std::strlen(text) >= sizeof item.value) return;
    std::memset(item.value, 0, sizeof item.value);
    std::memcpy(item.value, text, std::strlen(text));
  };
  set(block.languageFile, languagePack);
  set(block.musicFolder, musicFolder);
  block.showNames.value = ROW_TAG_NAME;  // tags are read, so names come from them
  return std::string(reinterpret_cast<const char*>(&block), sizeof block);
}

}  // namespace player
