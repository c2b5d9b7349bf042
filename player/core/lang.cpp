// The language pack (lang.h): the compiled-in texts, the reading of a language file into the
// table, and the popups whose texts follow the pack's language code. Whenever the table changes,
// the menus and dialogs take the new pointers.
#include "player/core/lang.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/path_text.h"
#include "platform/platform.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

struct DefaultEntry {
  TextId id;
  const char* text;
};

// The compiled-in English texts; each row names the entry it fills.
constexpr DefaultEntry kDefaultTexts[] = {
    {TextId::Menu, "Menu"},
    {TextId::SetNextTrack, "SetNextTrack"},
    {TextId::ShowTrackInfo, "ShowID3"},
    {TextId::FileManager, "FileManager"},
    {TextId::Settings, "Settings"},
    {TextId::About, "AboutDlg"},
    {TextId::Exit, "Exit"},
    {TextId::Select, "Selest"},
    {TextId::Back, "Back"},
    {TextId::Instruments, "Instruments"},
    {TextId::EditPlaylist, "EditPList"},
    {TextId::Coordinates, "Coordinates"},
    {TextId::Colours, "Colours"},
    {TextId::Refresh, "Refresh"},
    {TextId::TrackInfoTitle, "ID3_Tag_Info"},
    {TextId::FullName, "Full_name"},
    {TextId::Size, "Size"},
    {TextId::Title, "Title"},
    {TextId::Artist, "Artist"},
    {TextId::Album, "Album"},
    {TextId::Year, "Year"},
    {TextId::Comment, "Comment"},
    {TextId::TrackNumber, "Number"},
    {TextId::Genre, "Genre"},
    {TextId::CannotFindFile, "Can not find file!"},
    {TextId::LoadAPlaylist, "Load a playlist!"},
    {TextId::KeypadUnlocked, "Keypad Unlock"},
    {TextId::KeypadLocked, "Keypad Lock"},
    {TextId::ConfigUpdated, "Cadenzo Config Updated!"},
    {TextId::PlaylistSaved, "PlayList Saved!"},
    {TextId::ExitQuestion, "Exit?"},
    {TextId::NothingSelected, "Is not selected!"},
    {TextId::NoTags, "No Tags!"},
    {TextId::AlreadyStarted, "Already Started!"},
    {TextId::UnusedError, "Error_1!"},
    {TextId::UnknownKeyAction, "Error_2!"},
    {TextId::KeyMapUnreadable, "Czkeys error!"},
    {TextId::PngFilesAbsent, " png-files are absent. It can reduce speed of work"},
    {TextId::LanguageCode, "en"},
};
static_assert(std::size(kDefaultTexts) == LANG_COUNT, "one compiled-in text per entry");

constexpr bool RowsInIdOrder() {
  for (int row = 0; row < LANG_COUNT; ++row) {
    if (static_cast<int>(kDefaultTexts[row].id) != row) return false;
  }
  return true;
}
static_assert(RowsInIdOrder(), "the rows follow the order of TextId");

constexpr const char* kMissingText = "Error! Update lang.txt!";
constexpr int kLineMax = 128;
constexpr std::size_t kCodeEntry = static_cast<std::size_t>(TextId::LanguageCode);

// A copy of `length` bytes of `text` plus a terminating zero, owned by the table.
char* CopyText(const char* text, std::size_t length) {
  auto* copy = static_cast<char*>(fw::MemAlloc(length + 1));
  if (copy == nullptr) return nullptr;
  fw::MemCopy(copy, text, length);
  copy[length] = 0;
  return copy;
}

// The menus, the dialogs and the platform's own screens (the configuration editor) and the skin
// editor take the texts in force.
void PassTextsOn() {
  fw::SetInterfaceLanguage(LangText(TextId::LanguageCode));
  Program().trackInfo.LoadTexts();
  Program().menus.LoadTexts();
}

}  // namespace

const char* DefaultText(TextId id) {
  return kDefaultTexts[static_cast<int>(id)].text;
}

LanguagePack::LanguagePack() {
  UseCompiledInTexts();
}

void LanguagePack::UseCompiledInTexts() {
  for (int entry = 0; entry < LANG_COUNT; ++entry) {
    texts_[static_cast<std::size_t>(entry)] = kDefaultTexts[entry].text;
  }
  readFromFile_ = false;
}

// Bytes of a line beyond the 128 that the line buffer holds are dropped: the entry keeps the
// line's first 128 bytes.
void LanguagePack::SplitLines(const char* text) {
  char line[kLineMax];
  int length = 0;
  std::size_t entry = 0;
  for (const char* p = text; entry < texts_.size(); ++p) {
    char c = *p;
    if (c == 0 || c == '\r' || c == '\n') {
      if (length > 0) {
        texts_[entry++] = CopyText(line, static_cast<std::size_t>(length));
        length = 0;
      }
      if (c == 0) break;
      continue;
    }
    if (length < kLineMax) line[length++] = c;
  }
}

void LanguagePack::Free() {
  if (readFromFile_) {
    for (const char*& text : texts_) {
      fw::MemFree(const_cast<char*>(text));
      text = nullptr;
    }
  }
  // Whoever still reads the table until the next build finds the compiled-in texts rather than
  // freed memory, and a second free finds nothing to free.
  UseCompiledInTexts();
}

void LanguagePack::Load(const char* path) {
  Free();  // a table that was not freed before is not leaked
  texts_.fill(nullptr);

  char* text = nullptr;
  int size = fw::FileStat(path);
  if (size >= 0) {
    int handle = fw::FileOpen(path, fw::A_ReadOnly | fw::A_BIN, fw::P_WRITE);
    if (handle != -1) {
      text = static_cast<char*>(fw::MemAlloc(static_cast<std::size_t>(size) + 1));
      if (text != nullptr) {
        int count = size > 0 ? fw::FileRead(handle, text, size) : 0;
        if (count < 0) count = 0;
        if (count > size) count = size;
        text[count] = 0;
      }
      fw::FileClose(handle);
    }
  }
  if (text == nullptr) {
    UseCompiledInTexts();
    PassTextsOn();
    return;
  }

  SplitLines(text);
  fw::MemFree(text);

  readFromFile_ = true;
  const char* code = texts_[kCodeEntry];
  if (code != nullptr && std::strlen(code) >= 3) {
    fw::MemFree(const_cast<char*>(code));
    texts_[kCodeEntry] = CopyText("ru", 2);
  }
  for (const char*& entry : texts_) {
    if (entry == nullptr) entry = CopyText(kMissingText, std::strlen(kMissingText));
  }
  // Only when memory ran out can an entry still be empty: then the whole table falls back to
  // the compiled-in texts.
  bool complete = true;
  for (const char* entry : texts_) complete = complete && entry != nullptr;
  if (!complete) {
    for (const char* entry : texts_) fw::MemFree(const_cast<char*>(entry));
    UseCompiledInTexts();
  }
  PassTextsOn();
}

const char* LangText(TextId id) {
  return Program().lang.Text(id);
}

void ShowSaveFailed(const char* path) {
  if (path == nullptr) return;
  const char* slash = std::strrchr(path, '\\');
  std::string name = slash != nullptr ? slash + 1 : path;
  // Popups take the phone's code page; a file name may be UTF-8.
  if (fw::IsValidUtf8(name)) name = fw::Utf8ToCp1251(name);
  const bool russian = std::strcmp(LangText(TextId::LanguageCode), "ru") == 0;
  const std::string text =
      russian ? fw::Utf8ToCp1251("Не удалось сохранить ") + name + "!" : "Can't save " + name + "!";
  fw::ShowMessage(fw::MESSAGE_NOTICE, text.c_str());
}

void ShowDataFolderReadOnly() {
  const bool russian = std::strcmp(LangText(TextId::LanguageCode), "ru") == 0;
  const std::string text =
      russian ? fw::Utf8ToCp1251("Папка данных только для чтения: сеанс не сохраняется!")
              : "The data folder is read-only: the session is not kept!";
  fw::ShowMessage(fw::MESSAGE_NOTICE, text.c_str());
}

void ShowCannotPlay(const WideString* track) {
  if (track == nullptr || !Program().config.ShowPopups()) return;
  fw::PathText path;
  path.FromWide(track);
  const char* slash = std::strrchr(path.c_str(), '\\');
  // Popups take the phone's code page; the name is UTF-8.
  const std::string name = fw::Utf8ToCp1251(slash != nullptr ? slash + 1 : path.c_str());
  const bool empty = fw::FileStat(path.c_str()) == 0;
  const bool russian = std::strcmp(LangText(TextId::LanguageCode), "ru") == 0;
  std::string text;
  if (russian) {
    text = fw::Utf8ToCp1251("Не удалось воспроизвести ") + name +
           fw::Utf8ToCp1251(empty ? ": файл пуст!" : ": звук в файле не читается!");
  } else {
    text = "Can't play " + name +
           (empty ? ": the file is empty!" : ": no sound could be read from it!");
  }
  fw::ShowMessage(fw::MESSAGE_NOTICE, text.c_str());
}

namespace {

// A count with its thousands grouped: "5,000" in English, "5 000" in Russian.
std::string GroupedCount(int count, char separator) {
  std::string digits = std::to_string(count < 0 ? 0 : count);
  std::string grouped;
  for (std::size_t n = 0; n < digits.size(); ++n) {
    if (n > 0 && (digits.size() - n) % 3 == 0) grouped += separator;
    grouped += digits[n];
  }
  return grouped;
}

}  // namespace

std::string CutText(CutCount what, int taken, int offered, bool russian) {
  const char separator = russian ? ' ' : ',';
  const std::string counts = GroupedCount(taken, separator) + (russian ? " из " : " of ") +
                             GroupedCount(offered, separator);
  if (what == CutCount::Lines) {
    return russian ? "Загружено строк: " + counts : counts + " lines loaded";
  }
  return russian ? "Показано файлов: " + counts : counts + " entries listed";
}

void ShowCut(CutCount what, int taken, int offered) {
  const bool russian = std::strcmp(LangText(TextId::LanguageCode), "ru") == 0;
  // Popups take the phone's code page.
  fw::ShowMessage(fw::MESSAGE_NOTICE,
                  fw::Utf8ToCp1251(CutText(what, taken, offered, russian)).c_str());
}

}  // namespace player
