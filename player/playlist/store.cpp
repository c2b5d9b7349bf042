// Playlist files: reading them into a playlist, listing the saved ones, writing a playlist out.
//
// Playlist files are UTF-8 text (a line that is no UTF-8 is read as Windows-1251), one entry a
// line; a byte order mark at the start is skipped, lines starting with "#" are no entries (an
// "#EXTINF" line's title names the entry after it where its file has no tags) and
// every byte 0x1F is dropped. Lines end with CR LF; bare LF and bare CR ends are read too. Text
// after the last line end belongs to no line. Lines written by other players (relative or host
// paths, file URIs) are turned into phone paths as they are read (foreign_lines.cpp). Saving writes
// a new file each time (playlist.czl, playlist1.czl, ... in the playlists folder), ".m3u" with the
// "#EXTM3U" header when the playlist ending setting is 1.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "player/core/lang.h"
#include "player/player.h"
#include "player/playlist/playlist_internal.h"
#include "player/program.h"
#include "player/screen/track_names.h"

namespace player {

namespace {

constexpr int LINE_CHARS = fw::PATH_CHARS;
constexpr int LINE_BYTES = 256;  // a line read from a playlist file: 255 bytes and a terminator

// Drops a trailing incomplete UTF-8 sequence from a line that was cut at its byte limit.
void TrimCutCharacter(char* line) {
  int len = static_cast<int>(std::strlen(line));
  int start = len;
  while (start > 0 && (static_cast<unsigned char>(line[start - 1]) & 0xC0) == 0x80) start--;
  if (start == 0) return;
  unsigned char lead = static_cast<unsigned char>(line[start - 1]);
  int need = 1;
  if (lead >= 0xF0) {
    need = 4;
  } else if (lead >= 0xE0) {
    need = 3;
  } else if (lead >= 0xC0) {
    need = 2;
  }
  if (lead >= 0xC0 && len - (start - 1) < need) line[start - 1] = 0;
}

constexpr char kListedTitleTag[] = "#EXTINF:";

// The title of an "#EXTINF:SECONDS,TITLE" line (UTF-8), empty when it gives none.
std::string ListedTitle(const char* line) {
  std::string text = PlaylistLineText(line + sizeof kListedTitleTag - 1);
  std::size_t comma = text.find(',');
  if (comma == std::string::npos) return {};
  std::size_t begin = text.find_first_not_of(' ', comma + 1);
  std::size_t end = text.find_last_not_of(' ');
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// One line of a playlist file: drops 0x1F bytes and "#" lines, reads the text as UTF-8 or else
// Windows-1251, resolves a line written by another player (foreign_lines.cpp) against the
// playlist's host folder and appends the result to `list`. An "#EXTINF" line's title is held in
// `listedTitle` for the entry that follows it, which keeps it as its title. True when a line was
// added.
bool ProcessLine(int list, char* line, bool cut, const std::string& playlistHostFolder,
                 std::string* listedTitle) {
  fix(line);
  if (std::strncmp(line, kListedTitleTag, sizeof kListedTitleTag - 1) == 0) {
    *listedTitle = ListedTitle(line);
    return false;
  }
  if (line[0] == '#') return false;
  // A UTF-8 line cut at its byte limit loses its last, incomplete character; a line that is no
  // UTF-8 even so is Windows-1251, whose every byte is a whole character.
  if (cut && !fw::IsValidUtf8(line)) {
    char trimmed[LINE_BYTES];
    std::memcpy(trimmed, line, LINE_BYTES);
    TrimCutCharacter(trimmed);
    if (fw::IsValidUtf8(trimmed)) std::memcpy(line, trimmed, LINE_BYTES);
  }
  std::string written = PlaylistLineText(line);
  std::string phonePath;
  // A resolved path longer than a line of the file could hold would come back cut after a save:
  // the line then stays as written.
  if (!ResolvePlaylistLine(written, playlistHostFolder, &phonePath) ||
      phonePath.size() > LINE_BYTES - 1) {
    phonePath = written;
  }
  fw::WideText text(LINE_CHARS);
  fw::Utf8ToWide(text, phonePath.c_str(), LINE_CHARS);
  const bool added = Program().playlists.Add(list, text);
  if (added)
    Program().screen.Names().KeepListedTitle(fw::Utf8ToUtf16(phonePath),
                                             fw::Utf8ToUtf16(*listedTitle));
  listedTitle->clear();
  return added;
}

}  // namespace

bool IsPlaylistName(const char* name) {
  const std::string_view whole(name);
  for (std::string_view ending : {"czl", "m3u", "m3u8"}) {
    if (whole.size() < ending.size()) continue;
    const std::string_view tail = whole.substr(whole.size() - ending.size());
    if (std::equal(tail.begin(), tail.end(), ending.begin(), [](char a, char b) {
          return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
        }))
      return true;
  }
  return false;
}

AddingTally::AddingTally(int list)
    : list_(list),
      linesBefore_(Program().playlists.LineCount(list)),
      refusedBefore_(Program().playlists.LinesRefused()) {}

LinesAdded AddingTally::Result() const {
  return LinesAdded{std::max(Program().playlists.LineCount(list_) - linesBefore_, 0),
                    Program().playlists.LinesRefused() - refusedBefore_};
}

void AddingTally::SayCut() const {
  const LinesAdded result = Result();
  if (result.leftOut > 0) ShowCut(CutCount::Lines, result.added, result.added + result.leftOut);
}

int ParsePlaylistText(int list, const char* data, int size, const char* playlistPath) {
  std::string hostFolder = playlistPath != nullptr ? fw::HostFolderOf(playlistPath) : std::string();
  // A byte order mark, as other players write it before "#EXTM3U", is no part of the text.
  constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
  int k = 0;
  if (size >= 3 && std::memcmp(data, kByteOrderMark, 3) == 0) k = 3;
  char line[LINE_BYTES] = {};
  int used = 0;
  bool cut = false;
  int count = 0;
  std::string listedTitle;
  while (k < size) {
    char c = data[k];
    if (c == '\r' || c == '\n') {
      if (ProcessLine(list, line, cut, hostFolder, &listedTitle)) ++count;
      std::memset(line, 0, sizeof line);
      used = 0;
      cut = false;
      // CR LF is one line end; a bare CR or a bare LF is one too.
      k += (c == '\r' && k + 1 < size && data[k + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (used < LINE_BYTES - 1) {
      line[used++] = c;
    } else {
      cut = true;
    }
    k++;
  }
  return count;
}

namespace {

enum class PlaylistFile { Absent, NotText, Read };

// A control character that a playlist's text may hold: tab, line ends, form feed, and 0x1F,
// which reading drops.
bool TextControl(unsigned char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1F;
}

// Reads a playlist file whole. Bytes that no text holds (an MP3, a picture, a UTF-16 file) make
// it no playlist: a notice names it, and nothing of it is read into a playlist.
PlaylistFile ReadPlaylistFile(const char* path, std::vector<char>* bytes) {
  if (path == nullptr) return PlaylistFile::Absent;
  int size = fw::FileStat(path);
  if (size < 1) return PlaylistFile::Absent;
  int f = fw::FileOpen(path, fw::A_ReadOnly | fw::A_BIN, fw::P_READ);
  if (f < 0) return PlaylistFile::Absent;
  bytes->assign(static_cast<std::size_t>(size), 0);
  int got = fw::FileRead(f, bytes->data(), size);
  fw::FileClose(f);
  bytes->resize(static_cast<std::size_t>(std::max(got, 0)));
  for (char c : *bytes) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 || byte == 0x7F) && !TextControl(byte)) {
      const char* name = std::strrchr(path, '\\');
      std::string text =
          std::string(name != nullptr ? name + 1 : path) + " is not a playlist: it is not text";
      if (fw::IsValidUtf8(text)) text = fw::Utf8ToCp1251(text);
      if (Program().config.ShowPopups()) fw::ShowMessage(fw::MESSAGE_NOTICE, text.c_str());
      fw::RequestRedraw();
      return PlaylistFile::NotText;
    }
  }
  return PlaylistFile::Read;
}

}  // namespace

int LoadPlaylist(int list, const char* path) {
  std::vector<char> bytes;
  if (ReadPlaylistFile(path, &bytes) != PlaylistFile::Read) return 0;
  return ParsePlaylistText(list, bytes.data(), static_cast<int>(bytes.size()), path);
}

void OpenPlaylistFile(int list, const char* path) {
  std::vector<char> bytes;
  const PlaylistFile file = ReadPlaylistFile(path, &bytes);
  // A file that is no playlist leaves the playlist it would have replaced as it was.
  if (file == PlaylistFile::NotText) return;
  Program().playlists.SetCursor(list, 1);
  Program().playlists.ForgetPlayed(list);
  CleanPlaylist(list);
  if (file == PlaylistFile::Read) {
    const AddingTally tally(list);
    ParsePlaylistText(list, bytes.data(), static_cast<int>(bytes.size()), path);
    tally.SayCut();
  }
  Program().playlists.SetHoldsTracks(list, true);
}

void CleanPlaylist(int list) {
  Program().playlists.Clear(list);
  Program().screen.View().StopMarquee();
}

void ClearPlaylists() {
  Program().playlists.ClearAll();
  Program().screen.View().StopMarquee();
}

namespace {

// A walk of the playlists folder visits at most this many folders and ends once the playlist is
// full, so folders linked into themselves cannot keep it going.
constexpr int LISTING_MAX_FOLDERS = 2048;

void ListFolder(int list, const char* folder, int* foldersLeft) {
  if (*foldersLeft <= 0 || Program().playlists.IsFull(list)) return;
  --*foldersLeft;
  fw::PathText mask;
  if (!mask.Format("%s*", folder)) return;
  fw::DirEntry entry;
  if (fw::FindFirst(&entry, mask.c_str()) == 1) {
    fw::WideText text(LINE_CHARS);
    do {
      if (std::strcmp(entry.name, ".") == 0 || std::strcmp(entry.name, "..") == 0) continue;
      // A path longer than a path is skipped whole: a cut path could name another file or the
      // folder itself.
      fw::PathText full;
      if (!full.Format("%s%s", folder, entry.name)) continue;
      if (fw::IsDirectory(full.c_str()) == 1) {
        fw::PathText sub;
        if (!sub.Format("%s\\", full.c_str())) continue;
        ListFolder(list, sub.c_str(), foldersLeft);
      } else if (IsPlaylistName(entry.name)) {
        fix(full.data());
        fw::Utf8ToWide(text, full.c_str(), LINE_CHARS);
        Program().playlists.Add(list, text);
      }
    } while (fw::FindNext(&entry) == 1);
  }
  fw::FindClose(&entry);
}

}  // namespace

void ListPlaylistFiles(int list, const char* folder) {
  int foldersLeft = LISTING_MAX_FOLDERS;
  if (folder != nullptr) ListFolder(list, folder, &foldersLeft);
  if (Program().playlists.LineCount(list) > 0) {
    Program().playlists.SetCursor(list, 1);
    Program().playlists.ForgetPlayed(list);
  }
  Program().playlists.SetHoldsTracks(list, false);
}

void LoadDefaultPlaylist(int list) {
  OpenPlaylistFile(list, Program().config.DefaultPlaylist(0));
}

bool WritePlaylist(int list, const char* base, char* written, int writtenSize) {
  const char* ext = Program().config.PlaylistEnding() != 0 ? ".m3u" : ".czl";
  // Every save is a new file: base, base1, base2, ... A name longer than a path is never cut
  // into another name: it ends the search.
  fw::PathText name;
  if (!name.Format("%s%s", base, ext)) return false;
  for (int n = 1; fw::FileStat(name.c_str()) >= 0; n++) {
    if (n > 99999 || !name.Format("%s%i%s", base, n, ext)) return false;
  }
  if (written != nullptr && writtenSize > 0)
    fw::FormatText(written, writtenSize, "%s", name.c_str());
  // The whole text first, then one write: a full or read-only disk leaves no cut file behind.
  std::string text;
  if (Program().config.PlaylistEnding() == 1) text += "#EXTM3U\r\n";
  for (int n = 1; n <= Program().playlists.LineCount(list); n++) {
    const WideString* line = Program().playlists.Line(list, n);
    if (line != nullptr) {
      std::string utf8(static_cast<std::size_t>(fw::Utf8Length(line)) + 1, '\0');
      utf8.resize(static_cast<std::size_t>(fw::WideToUtf8(utf8.data(), utf8.size(), line)));
      text += utf8;
    }
    text += "\r\n";
  }
  return fw::FileWriteWhole(name.c_str(), text.data(), static_cast<int>(text.size()));
}

void SavePlaylist(int list, const char* base) {
  if (base == nullptr) return;
  char name[fw::PathText::BYTES] = {};
  if (!WritePlaylist(list, base, name, sizeof name)) {
    ShowSaveFailed(name[0] != 0 ? name : base);
  } else if (Program().config.ShowPopups()) {
    fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::PlaylistSaved));
  }
}

void SaveCurrentPlaylist() {
  fw::PathText base;
  base.Format("%s%s", Program().config.PlaylistsFolder(),
              "playlist");  // the folder setting holds at most 127 bytes
  SavePlaylist(Program().playlists.Current(), base.c_str());
}

void NextPlaylist() {
  Program().screen.Animations().SwitchPlaylist(1);
}

void PreviousPlaylist() {
  Program().screen.Animations().SwitchPlaylist(-1);
}

void fix(char* path) {
  if (path == nullptr) return;
  std::size_t len = strnlen(path, 256);
  std::size_t out = 0;
  for (std::size_t in = 0; in < len; in++) {
    if (path[in] != 0x1F) path[out++] = path[in];
  }
  if (out < len) path[out] = 0;
}

namespace {

// The path as UTF-8 in a buffer sized by its real length; freed by the caller.
char* PathUtf8(const WideString* path) {
  int size = fw::Utf8Length(path) + 1;
  char* utf8 = static_cast<char*>(fw::MemAlloc(static_cast<std::size_t>(size)));
  fw::WideToUtf8(utf8, static_cast<std::size_t>(size), path);
  return utf8;
}

}  // namespace

void FullpathToFilename(const WideString* path, WideString* name) {
  if (path == nullptr || name == nullptr) return;
  char* utf8 = PathUtf8(path);
  char* start = std::strrchr(utf8, '\\');
  start = start != nullptr ? start + 1 : utf8;
  char* dot = std::strrchr(start, '.');
  if (dot != nullptr) *dot = 0;
  fw::Utf8ToWide(name, start, name->capacity);
  fw::MemFree(utf8);
}

void FullpathToFile(const WideString* path, WideString* name) {
  if (path == nullptr || name == nullptr) return;
  char* utf8 = PathUtf8(path);
  std::size_t len = std::strlen(utf8);
  bool folder = len > 0 && utf8[len - 1] == '\\';
  if (folder) utf8[len - 1] = 0;
  char* start = std::strrchr(utf8, '\\');
  start = start != nullptr ? start + 1 : utf8;
  if (folder) {
    // The removed backslash goes back after the last element: it takes the place it had.
    std::size_t n = std::strlen(start);
    start[n] = '\\';
    start[n + 1] = 0;
  }
  fw::Utf8ToWide(name, start, name->capacity);
  fw::MemFree(utf8);
}

void ResetPlaylistState() {
  Program().playlists.Reset();
}

}  // namespace player
