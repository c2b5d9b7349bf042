// The session: what the player had open when it last ended, so that the next start comes back to
// it. The host keeps it in a file of the data root and decides whether there is a session to come
// back to and where a session goes (SetSessionHooks in entry.h). This module owns the file's
// format, takes the session from the player's state on the way out that every end passes
// (ReleaseProgram), once per run, and puts a session back at the start.
//
// The file is UTF-8 text, one item a line, lines ending in LF:
//
//   cadenzo-session 1            the first line: the format and its version
//   volume 6                     0..15, the volume in force (0 while muted)
//   volume-before-mute 0         0..15, what unmuting brings back; 0: not muted
//   play-mode 0                  0 play all, 1 repeat all, 2 random, 3 repeat one
//   current-playlist 0           0..4
//   played-playlist 0            0..4
//   next 0 0                     the line queued to play next: playlist 0..4, line 0..100000
//                                (0: none)
//   status paused                stopped, paused or playing
//   position 73                  seconds into the played track, 0..2000000
//   playlist 0 1 2 1 3           playlist 0..4, cursor, played line, ready 0/1, line count
//                                0..100000 (cursor and played line 0..100000 too)
//   line 0:\Sounds\a.mp3         one per line of that playlist, right after its playlist item
//   ...                          (five playlist items, each once, in any order)
//   end                          the last line; a file without it was cut short
//
// In a line's text the bytes below 0x20, 0x7F and "%" are written as "%" and two hex digits. Every
// item must appear once. The host reads a file with SalvageSession: an unknown item, a number out
// of its range, text that is not UTF-8 or a missing "end" lose only the damaged item (a setting
// keeps its default, a playlist item its playlist, a line that line), and only a file that is no
// session of this version is left out whole. ParseSession takes a file only when it is whole. Line
// numbers that no longer fit their playlist (a cursor past the last line) are brought into range
// when the session is put back, not refused. A playlist of more lines than the setting
// playlist_lines takes now is put back up to that limit, and a popup says how many lines were
// left out ("511 of 20,000 lines loaded").
//
// Files of an older player, whose playlists held at most 511 lines, read as they are.
#include "player/core/session.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "platform/path_text.h"
#include "platform/platform.h"
#include "player/core/lang.h"
#include "player/entry.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

constexpr const char* kMagic = "cadenzo-session";
constexpr const char* kLineItem = "line ";
constexpr std::size_t kMaxLineBytes = fw::PathText::BYTES - 1;  // a line of PATH_CHARS characters
constexpr PlayStatus kStatuses[] = {PlayStatus::Stopped, PlayStatus::Paused, PlayStatus::Playing};

// A session that changed is kept at most this long after the change; a playlist edit is kept at
// once.
constexpr int kKeepIntervalSeconds = 30;

std::string Escape(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '%') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(const std::string& text, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size() || HexDigit(text[i + 1]) < 0 || HexDigit(text[i + 2]) < 0) {
      return false;
    }
    out->push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
    i += 2;
  }
  return true;
}

// A whole decimal number from `low` to `high`, nothing else.
bool ParseNumber(const std::string& text, int low, int high, int* value) {
  if (text.empty() || text.size() > 9) return false;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number < low || number > high) return false;
  *value = number;
  return true;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t space = text.find(' ', pos);
    if (space == std::string::npos) space = text.size();
    words.push_back(text.substr(pos, space - pos));
    pos = space + 1;
  }
  return words;
}

class Reader {
 public:
  Reader(const char* data, std::size_t size) : data_(data), size_(size) {}

  // The next line without its LF; false at the end of the bytes or for a line without its LF.
  bool Next(std::string* line) {
    if (pos_ >= size_) return false;
    const void* found = std::memchr(data_ + pos_, '\n', size_ - pos_);
    if (found == nullptr) return false;
    std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - data_);
    line->assign(data_ + pos_, end - pos_);
    pos_ = end + 1;
    ++number_;
    return true;
  }
  int LineNumber() const { return number_; }
  bool AtEnd() const { return pos_ >= size_; }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  int number_ = 0;
};

// The damaged items of one read, each with where it was.
class DamageList {
 public:
  void Add(const std::string& what, int lineNumber) {
    items_.push_back(lineNumber > 0 ? what + " (line " + std::to_string(lineNumber) + ")" : what);
  }
  bool Empty() const { return items_.empty(); }
  std::vector<std::string> Take() { return std::move(items_); }

 private:
  std::vector<std::string> items_;
};

// A single-number item "NAME N".
bool NumberItem(const std::vector<std::string>& words, int low, int high, int* value) {
  return words.size() == 2 && ParseNumber(words[1], low, high, value);
}

bool IsLineItem(const std::string& line) {
  return line.compare(0, std::strlen(kLineItem), kLineItem) == 0;
}

// A playlist line's text from its "line" item; false when the item is damaged.
bool LineText(const std::string& line, std::string* text) {
  return IsLineItem(line) && line.size() - std::strlen(kLineItem) <= 3 * kMaxLineBytes &&
         Unescape(line.substr(std::strlen(kLineItem)), text) && text->size() <= kMaxLineBytes &&
         fw::IsValidUtf8(*text);
}

// Reads every item that is whole and notes each damaged one in `damage`, which is then skipped:
// a damaged setting keeps its default, a damaged playlist item drops that playlist with its lines,
// a damaged line drops that line. False only when the bytes are no session of this version at
// all (the reason is the one damage noted).
bool ReadItems(const char* data, std::size_t size, Session* session, DamageList* damage) {
  if (data == nullptr && size > 0) {
    damage->Add("no data", 0);
    return false;
  }
  Reader reader(data, size);
  std::string line;
  if (!reader.Next(&line)) {
    damage->Add("empty or cut short", 0);
    return false;
  }
  std::vector<std::string> words = Words(line);
  int version = 0;
  if (words.size() != 2 || words[0] != kMagic || !ParseNumber(words[1], 0, 999999, &version)) {
    damage->Add("not a session file", 1);
    return false;
  }
  if (version != SESSION_VERSION) {
    damage->Add("a session of another version (" + words[1] + ")", 1);
    return false;
  }

  Session s;
  s.volumeRead = false;
  s.playModeRead = false;
  enum Item { VOLUME, MUTE, MODE, CURRENT, PLAYED, NEXT, STATUS, POSITION, ITEM_COUNT };
  constexpr const char* kItemNames[ITEM_COUNT] = {"volume",          "volume-before-mute",
                                                  "play-mode",       "current-playlist",
                                                  "played-playlist", "next",
                                                  "status",          "position"};
  bool seen[ITEM_COUNT] = {};
  bool playlistSeen[SESSION_PLAYLIST_COUNT] = {};
  auto once = [&](Item which) {
    if (seen[which]) return false;
    seen[which] = true;
    return true;
  };
  bool ended = false;
  bool pending = reader.Next(&line);
  while (pending) {
    int at = reader.LineNumber();
    if (line == "end") {
      ended = true;
      break;
    }
    pending = false;
    words = Words(line);
    const std::string& name = words[0];
    bool ok = false;
    if (name == "volume") {
      ok = once(VOLUME) && NumberItem(words, 0, SESSION_MAX_VOLUME, &s.volume);
      s.volumeRead = ok;
    } else if (name == "volume-before-mute") {
      ok = once(MUTE) && NumberItem(words, 0, SESSION_MAX_VOLUME, &s.volumeBeforeMute);
    } else if (name == "play-mode") {
      ok = once(MODE) && NumberItem(words, 0, SESSION_MAX_PLAY_MODE, &s.playMode);
      s.playModeRead = ok;
    } else if (name == "current-playlist") {
      ok = once(CURRENT) && NumberItem(words, 0, SESSION_PLAYLIST_COUNT - 1, &s.currentPlaylist);
    } else if (name == "played-playlist") {
      ok = once(PLAYED) && NumberItem(words, 0, SESSION_PLAYLIST_COUNT - 1, &s.playedPlaylist);
    } else if (name == "next") {
      ok = once(NEXT) && words.size() == 3 &&
           ParseNumber(words[1], 0, SESSION_PLAYLIST_COUNT - 1, &s.nextPlaylist) &&
           ParseNumber(words[2], 0, SESSION_MAX_LINES, &s.nextLine);
      if (!ok) s.nextPlaylist = s.nextLine = 0;
    } else if (name == "status") {
      ok = once(STATUS) && words.size() == 2;
      if (ok) {
        ok = false;
        for (PlayStatus status : kStatuses) {
          if (words[1] == PlayStatusWord(status)) {
            s.status = status;
            ok = true;
          }
        }
      }
    } else if (name == "position") {
      ok = once(POSITION) && NumberItem(words, 0, SESSION_MAX_POSITION, &s.positionSeconds);
    } else if (name == "playlist") {
      int p = 0;
      int count = 0;
      SessionPlaylist list;
      ok = words.size() == 6 && ParseNumber(words[1], 0, SESSION_PLAYLIST_COUNT - 1, &p) &&
           !playlistSeen[p] && ParseNumber(words[2], 0, SESSION_MAX_LINES, &list.cursor) &&
           ParseNumber(words[3], 0, SESSION_MAX_LINES, &list.played) &&
           ParseNumber(words[4], 0, 1, &list.ready) &&
           ParseNumber(words[5], 0, SESSION_MAX_LINES, &count);
      if (!ok) {
        // The playlist's own lines go with it.
        damage->Add("a damaged playlist item", at);
        while ((pending = reader.Next(&line)) && IsLineItem(line)) {
        }
        continue;
      }
      playlistSeen[p] = true;
      for (int n = 0; n < count; ++n) {
        if (!reader.Next(&line)) break;
        if (!IsLineItem(line)) {
          // Fewer lines than counted: the playlist keeps those it has, and this item is read next.
          damage->Add("playlist " + std::to_string(p) + " has fewer lines than it says",
                      reader.LineNumber());
          pending = true;
          break;
        }
        std::string text;
        if (!LineText(line, &text)) {
          damage->Add("a damaged playlist line", reader.LineNumber());
          continue;
        }
        list.lines.push_back(std::move(text));
      }
      s.playlists[p] = std::move(list);
      if (!pending) pending = reader.Next(&line);
      continue;
    }
    if (!ok) {
      if (name == "line") {
        damage->Add("a playlist line outside its playlist", at);
      } else {
        damage->Add("a damaged or unknown item", at);
      }
    }
    pending = reader.Next(&line);
  }
  if (!ended) {
    damage->Add("cut short", 0);
  } else if (!reader.AtEnd()) {
    damage->Add("text after the end", 0);
  }
  for (int item = 0; item < ITEM_COUNT; ++item) {
    if (!seen[item])
      damage->Add(std::string("the item \"") + kItemNames[item] + "\" is missing", 0);
  }
  for (int p = 0; p < SESSION_PLAYLIST_COUNT; ++p) {
    if (!playlistSeen[p]) damage->Add("playlist " + std::to_string(p) + " is missing", 0);
  }
  *session = std::move(s);
  return true;
}

}  // namespace

std::string FormatSession(const Session& s) {
  std::string text;
  auto item = [&text](const std::string& line) { text += line + "\n"; };
  item(std::string(kMagic) + " " + std::to_string(SESSION_VERSION));
  item("volume " + std::to_string(s.volume));
  item("volume-before-mute " + std::to_string(s.volumeBeforeMute));
  item("play-mode " + std::to_string(s.playMode));
  item("current-playlist " + std::to_string(s.currentPlaylist));
  item("played-playlist " + std::to_string(s.playedPlaylist));
  item("next " + std::to_string(s.nextPlaylist) + " " + std::to_string(s.nextLine));
  item(std::string("status ") + PlayStatusWord(s.status));
  item("position " + std::to_string(s.positionSeconds));
  for (int p = 0; p < SESSION_PLAYLIST_COUNT; ++p) {
    const SessionPlaylist& list = s.playlists[p];
    item("playlist " + std::to_string(p) + " " + std::to_string(list.cursor) + " " +
         std::to_string(list.played) + " " + std::to_string(list.ready) + " " +
         std::to_string(list.lines.size()));
    for (const std::string& line : list.lines) item(kLineItem + Escape(line));
  }
  item("end");
  return text;
}

bool ParseSession(const char* data, std::size_t size, Session* session, std::string* error) {
  Session s;
  DamageList damage;
  if (!ReadItems(data, size, &s, &damage) || !damage.Empty()) {
    if (error != nullptr) *error = damage.Take().front();
    return false;
  }
  *session = std::move(s);
  return true;
}

bool SalvageSession(const char* data, std::size_t size, Session* session,
                    std::vector<std::string>* damage) {
  DamageList found;
  bool read = ReadItems(data, size, session, &found);
  *damage = found.Take();
  return read;
}

Session CaptureSession() {
  PlayerSnapshot snapshot = Snapshot();
  Session s;
  for (int p = 0; p < SESSION_PLAYLIST_COUNT; ++p) {
    s.playlists[p].lines = std::move(snapshot.playlists[p].lines);
    s.playlists[p].cursor = std::clamp(snapshot.playlists[p].cursor, 0, SESSION_MAX_LINES);
    s.playlists[p].played = std::clamp(snapshot.playlists[p].played, 0, SESSION_MAX_LINES);
    s.playlists[p].ready = snapshot.playlists[p].ready != 0 ? 1 : 0;
  }
  s.currentPlaylist = std::clamp(snapshot.currentPlaylist, 0, SESSION_PLAYLIST_COUNT - 1);
  s.playedPlaylist = std::clamp(snapshot.playedPlaylist, 0, SESSION_PLAYLIST_COUNT - 1);
  s.nextPlaylist = std::clamp(snapshot.nextPlaylist, 0, SESSION_PLAYLIST_COUNT - 1);
  s.nextLine = std::clamp(snapshot.nextLine, 0, SESSION_MAX_LINES);
  s.volume = std::clamp(snapshot.volume, 0, SESSION_MAX_VOLUME);
  s.volumeBeforeMute = std::clamp(Program().playback.VolumeBeforeMute(), 0, SESSION_MAX_VOLUME);
  s.playMode = std::clamp(snapshot.playmode, 0, SESSION_MAX_PLAY_MODE);
  s.status = Program().playback.Status();
  s.positionSeconds = std::clamp(snapshot.elapsed, 0, SESSION_MAX_POSITION);
  return s;
}

// ---- The player's side ------------------------------------------------------------------------

void SetSessionHooks(SessionHooks sessionHooks) {
  Program().session.SetHooks(std::move(sessionHooks));
}

void SaveSessionNow() {
  Program().session.SaveNow();
}

void SessionKeeper::SetHooks(SessionHooks sessionHooks) {
  hooks_.start = std::move(sessionHooks.start);
  hooks_.save = std::move(sessionHooks.save);
  hooks_.keep = std::move(sessionHooks.keep);
  hooks_.dataFolderReadOnly = sessionHooks.dataFolderReadOnly;
}

bool SessionKeeper::Keeping() const {
  return Program().process.Running() && !run_.saved && !Program().messages.EndsForRunningCopy() &&
         static_cast<bool>(hooks_.keep);
}

void SessionKeeper::KeepIfChanged() {
  if (!Keeping()) return;
  std::string text = FormatSession(CaptureSession());
  if (text == run_.keptText) return;
  run_.keptText = text;
  hooks_.keep(text);
}

namespace {

// The platform's timer and deferred calls carry no pointer of ours.
void OnKeepTimer() {
  Program().session.CheckOnTimer();
}

void OnPlaylistsEditedCheck() {
  Program().session.CheckAfterEdit();
}

}  // namespace

void SessionKeeper::CheckOnTimer() {
  KeepIfChanged();
  if (Keeping())
    fw::StartTimer(&run_.keepTimer, kKeepIntervalSeconds * fw::TICKS_PER_SECOND, OnKeepTimer);
}

void SessionKeeper::CheckAfterEdit() {
  run_.keepQueued = false;
  KeepIfChanged();
}

void SessionKeeper::StartWatch(bool restored) {
  if (hooks_.dataFolderReadOnly) ShowDataFolderReadOnly();
  if (run_.cut.offered > 0) ShowCut(CutCount::Lines, run_.cut.taken, run_.cut.offered);
  if (!Keeping()) return;
  // A session that came back is what the file holds already; any other start is kept at the
  // first check.
  run_.keptText = restored ? FormatSession(CaptureSession()) : std::string();
  fw::StartTimer(&run_.keepTimer, kKeepIntervalSeconds * fw::TICKS_PER_SECOND, OnKeepTimer);
  if (!restored) NotePlaylistsEdited();
}

void SessionKeeper::StopWatch() {
  fw::StopTimer(&run_.keepTimer);
}

void SessionKeeper::NotePlaylistsEdited() {
  // Many lines added at once (a folder, a playlist file) make one check after them.
  if (run_.keepQueued || !Keeping()) return;
  run_.keepQueued = true;
  fw::RunDeferred(OnPlaylistsEditedCheck);
}

void SessionKeeper::SaveNow() {
  if (!Program().process.Running() || run_.saved || Program().messages.EndsForRunningCopy() ||
      !hooks_.save)
    return;
  run_.saved = true;
  hooks_.save(FormatSession(CaptureSession()));
}

void SessionKeeper::ResetRun() {
  StopWatch();
  run_ = RunState{};
}

bool SessionKeeper::Restore() {
  run_.restored = false;
  if (!hooks_.start) return false;
  Session s = std::move(*hooks_.start);
  hooks_.start.reset();

  run_.cut = LinesCut{};
  for (int p = 0; p < PLAYLIST_COUNT; ++p) {
    const SessionPlaylist& list = s.playlists[p];
    CleanPlaylist(p);
    fw::WideText text(fw::PATH_CHARS);
    // Lines past the playlists' limit are refused; the cut is said once the player shows.
    const int offered = static_cast<int>(list.lines.size());
    const int taken = std::min(offered, Program().playlists.Room(p));
    for (int line = 0; line < taken; ++line) {
      fw::Utf8ToWide(text, list.lines[static_cast<std::size_t>(line)].c_str(), fw::PATH_CHARS);
      Program().playlists.Add(p, text);
    }
    if (taken < offered) {
      run_.cut.taken += taken;
      run_.cut.offered += offered;
    }
    // A playlist with lines keeps its cursor on a line; the played line names a line that exists.
    Program().playlists.SetCursor(p, list.cursor);
    Program().playlists.SetHoldsTracks(p, list.ready != 0);
  }
  const int playedCount = Program().playlists.LineCount(s.playedPlaylist);
  const int playedLine = s.playlists[s.playedPlaylist].played;
  Program().playlists.MarkPlayed(s.playedPlaylist, playedLine <= playedCount ? playedLine : 0);
  Program().playlists.SetCurrent(s.currentPlaylist);
  if (s.nextLine >= 1 && s.nextLine <= Program().playlists.LineCount(s.nextPlaylist)) {
    Program().playlists.Queue(s.nextPlaylist, s.nextLine);
  }
  Playback& playback = Program().playback;
  playback.SetVolume(s.volumeRead ? s.volume : playback.Volume(), s.volumeBeforeMute);
  if (PlayMode mode; s.playModeRead && PlayModeOfNumber(s.playMode, &mode))
    playback.SetPlayMode(mode);
  run_.playbackPending = s.status != PlayStatus::Stopped && Program().playlists.PlayedLine() != 0 &&
                         Program().playlists.HoldsTracks(Program().playlists.Played());
  run_.positionSeconds = s.positionSeconds;
  run_.restored = true;
  return true;
}

void SessionKeeper::RestorePlayback() {
  if (run_.playbackPending) {
    run_.playbackPending = false;
    Program().playback.OpenPlayedTrackPaused(run_.positionSeconds);
  }
  StartWatch(run_.restored);
}

}  // namespace player
