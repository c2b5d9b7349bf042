// The session: what the player had open when it last ended, so that the next start comes back to
// it. The host keeps it in a file of the data root and decides whether there is a session to come
// back to and where a session goes (SetSessionHooks in entry.h). This module owns the file's
// format, takes the session from the player's state on the way out that every end passes
// (ElfKiller), once per run, and puts a session back at the start.
//
// The file is UTF-8 text, one item a line, lines ending in LF:
//
//   cadenzo-session 1            the first line: the format and its version
//   volume 6                     0..15, the volume in force (0 while muted)
//   volume-before-mute 0         0..15, what unmuting brings back; 0: not muted
//   play-mode 0                  0 play all, 1 repeat all, 2 random, 3 repeat one
//   current-playlist 0           0..4
//   played-playlist 0            0..4
//   next 0 0                     the line queued to play next: playlist 0..4, line 0..511 (0: none)
//   status paused                stopped, paused or playing
//   position 73                  seconds into the played track, 0..2000000
//   playlist 0 1 2 1 3           playlist 0..4, cursor, played line, ready 0/1, line count 0..511
//   line 0:\Sounds\a.mp3         one per line of that playlist, right after its playlist item
//   ...                          (five playlist items, each once, in any order)
//   end                          the last line; a file without it was cut short
//
// In a line's text the bytes below 0x20, 0x7F and "%" are written as "%" and two hex digits. Every
// item must appear once; an unknown item, a number out of its range, text that is not UTF-8 or a
// missing "end" make the whole file unreadable, and the player then starts without it. Line
// numbers that no longer fit their playlist (a cursor past the last line) are brought into range
// when the session is put back, not refused.
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "platform/path_text.h"
#include "platform/platform.h"
#include "player/entry.h"
#include "player/player.h"

namespace player {

namespace {

constexpr const char* kMagic = "cadenzo-session";
constexpr const char* kLineItem = "line ";
constexpr std::size_t kMaxLineBytes = fw::PathText::BYTES - 1;  // a line of PATH_CHARS characters
constexpr const char* kStatusWords[] = {"stopped", "paused", "playing"};

// What the host set; kept across ResetPlayerState, which a new start in the same host runs.
struct SessionHookState {
  std::optional<Session> start;
  std::function<void(const std::string&)> save;
};
SessionHookState hooks;

// One run's part: whether the session went out already, and the playback to put back once the
// player's process exists.
struct SessionRunState {
  bool saved = false;
  bool playbackPending = false;
  int positionSeconds = 0;
};
SessionRunState run;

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

bool Fail(std::string* error, const std::string& why, int lineNumber) {
  if (error != nullptr) {
    *error = lineNumber > 0 ? why + " (line " + std::to_string(lineNumber) + ")" : why;
  }
  return false;
}

// A single-number item "NAME N".
bool NumberItem(const std::vector<std::string>& words, int low, int high, int* value) {
  return words.size() == 2 && ParseNumber(words[1], low, high, value);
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
  item(std::string("status ") + kStatusWords[static_cast<int>(s.status)]);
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
  if (data == nullptr && size > 0) return Fail(error, "no data", 0);
  Reader reader(data, size);
  std::string line;
  if (!reader.Next(&line)) return Fail(error, "empty or cut short", 0);
  std::vector<std::string> words = Words(line);
  int version = 0;
  if (words.size() != 2 || words[0] != kMagic || !ParseNumber(words[1], 0, 999999, &version)) {
    return Fail(error, "not a session file", 1);
  }
  if (version != SESSION_VERSION) {
    return Fail(error, "a session of another version (" + words[1] + ")", 1);
  }

  Session s;
  enum Item { VOLUME, MUTE, MODE, CURRENT, PLAYED, NEXT, STATUS, POSITION, ITEM_COUNT };
  bool seen[ITEM_COUNT] = {};
  bool playlistSeen[SESSION_PLAYLIST_COUNT] = {};
  auto once = [&](Item which) {
    if (seen[which]) return false;
    seen[which] = true;
    return true;
  };
  bool ended = false;
  while (reader.Next(&line)) {
    int at = reader.LineNumber();
    if (line == "end") {
      ended = true;
      break;
    }
    words = Words(line);
    const std::string& name = words[0];
    bool ok = false;
    if (name == "volume") {
      ok = once(VOLUME) && NumberItem(words, 0, SESSION_MAX_VOLUME, &s.volume);
    } else if (name == "volume-before-mute") {
      ok = once(MUTE) && NumberItem(words, 0, SESSION_MAX_VOLUME, &s.volumeBeforeMute);
    } else if (name == "play-mode") {
      ok = once(MODE) && NumberItem(words, 0, SESSION_MAX_PLAY_MODE, &s.playMode);
    } else if (name == "current-playlist") {
      ok = once(CURRENT) && NumberItem(words, 0, SESSION_PLAYLIST_COUNT - 1, &s.currentPlaylist);
    } else if (name == "played-playlist") {
      ok = once(PLAYED) && NumberItem(words, 0, SESSION_PLAYLIST_COUNT - 1, &s.playedPlaylist);
    } else if (name == "next") {
      ok = once(NEXT) && words.size() == 3 &&
           ParseNumber(words[1], 0, SESSION_PLAYLIST_COUNT - 1, &s.nextPlaylist) &&
           ParseNumber(words[2], 0, SESSION_MAX_LINES, &s.nextLine);
    } else if (name == "status") {
      ok = once(STATUS) && words.size() == 2;
      if (ok) {
        ok = false;
        for (int k = 0; k < 3; ++k) {
          if (words[1] == kStatusWords[k]) {
            s.status = static_cast<SessionStatus>(k);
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
      if (!ok) return Fail(error, "a damaged playlist item", at);
      playlistSeen[p] = true;
      for (int n = 0; n < count; ++n) {
        if (!reader.Next(&line)) return Fail(error, "cut short in a playlist", 0);
        std::string text;
        if (line.compare(0, std::strlen(kLineItem), kLineItem) != 0 ||
            line.size() - std::strlen(kLineItem) > 3 * kMaxLineBytes ||
            !Unescape(line.substr(std::strlen(kLineItem)), &text) || text.size() > kMaxLineBytes ||
            !fw::IsValidUtf8(text)) {
          return Fail(error, "a damaged playlist line", reader.LineNumber());
        }
        list.lines.push_back(std::move(text));
      }
      s.playlists[p] = std::move(list);
    }
    if (!ok) return Fail(error, "a damaged or unknown item", at);
  }
  if (!ended) return Fail(error, "cut short", 0);
  if (!reader.AtEnd()) return Fail(error, "text after the end", 0);
  for (bool item : seen) {
    if (!item) return Fail(error, "an item is missing", 0);
  }
  for (bool list : playlistSeen) {
    if (!list) return Fail(error, "a playlist is missing", 0);
  }
  *session = std::move(s);
  return true;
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
  s.volumeBeforeMute = std::clamp(static_cast<int>(volume.volumeBeforeMute), 0, SESSION_MAX_VOLUME);
  s.playMode = std::clamp(snapshot.playmode, 0, SESSION_MAX_PLAY_MODE);
  s.status = playback.PlayingStatus == PLAY_PLAYING  ? SessionStatus::Playing
             : playback.PlayingStatus == PLAY_PAUSED ? SessionStatus::Paused
                                                     : SessionStatus::Stopped;
  s.positionSeconds = std::clamp(snapshot.elapsed, 0, SESSION_MAX_POSITION);
  return s;
}

// ---- The player's side ------------------------------------------------------------------------

void SetSessionHooks(SessionHooks sessionHooks) {
  hooks.start = std::move(sessionHooks.start);
  hooks.save = std::move(sessionHooks.save);
}

void SaveSessionNow() {
  if (!startup.running || run.saved || ipc.endsForRunningCopy || !hooks.save) return;
  run.saved = true;
  hooks.save(FormatSession(CaptureSession()));
}

void ResetSessionRun() {
  run = SessionRunState{};
}

bool RestoreSession() {
  if (!hooks.start) return false;
  Session s = std::move(*hooks.start);
  hooks.start.reset();

  for (int p = 0; p < PLAYLIST_COUNT; ++p) {
    const SessionPlaylist& list = s.playlists[p];
    store.CurrentPlaylist = p;
    CleanPlaylist();
    fw::WideText text(fw::PATH_CHARS);
    for (const std::string& entry : list.lines) {
      fw::Utf8ToWide(text, entry.c_str(), fw::PATH_CHARS);
      AddLine(text, 0);
    }
    int count = store.LineCount[p];
    // A playlist with lines keeps its cursor on a line; only the played playlist has a played
    // line, and it names a line that exists.
    store.CurrentTrack[p] =
        count > 0 ? std::clamp(list.cursor, 1, count) : std::min(list.cursor, 1);
    store.PlayedTrack[p] = p == s.playedPlaylist && list.played <= count ? list.played : 0;
    store.HoldsTracks[p] = list.ready;
  }
  store.CurrentPlaylist = s.currentPlaylist;
  store.PlayedPlaylist = s.playedPlaylist;
  if (s.nextLine >= 1 && s.nextLine <= store.LineCount[s.nextPlaylist]) {
    store.NextPlayedTrack.playlist = static_cast<std::uint16_t>(s.nextPlaylist);
    store.NextPlayedTrack.line = static_cast<std::uint16_t>(s.nextLine);
  }
  volume.SoundVolume = static_cast<std::uint16_t>(s.volume);
  volume.volumeBeforeMute = static_cast<std::uint16_t>(s.volumeBeforeMute);
  sequence.playmode = static_cast<std::uint16_t>(s.playMode);
  run.playbackPending = s.status != SessionStatus::Stopped &&
                        store.PlayedTrack[store.PlayedPlaylist] != 0 &&
                        store.HoldsTracks[store.PlayedPlaylist] == 1;
  run.positionSeconds = s.positionSeconds;
  return true;
}

void RestoreSessionPlayback() {
  if (!run.playbackPending) return;
  run.playbackPending = false;
  OpenPlayedTrackPaused(run.positionSeconds);
}

}  // namespace player
