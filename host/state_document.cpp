// The state document: the player's state and what the platform shows, as one JSON object. Every
// text is escaped and made valid UTF-8, so the document always parses.
#include <cstdio>
#include <string>

#include "host/host_app.h"
#include "platform/host_api.h"
#include "platform/internal.h"
#include "player/entry.h"

namespace host {

namespace {

// Converts the raw bytes to UTF-8 first, then escapes byte by byte. Bytes of 0x80 and above pass
// through unchanged, so multibyte sequences stay whole. For example, a"b followed by a newline
// becomes "a\"b\n", quotes included.
std::string Quote(const std::string& raw) {
  std::string text = fw::internal::EightBitToUtf8(raw);
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

// The name is written as it stands, without Quote, so it must be a plain literal key with no quote
// or backslash.
std::string Number(const char* name, long long value) {
  return "\"" + std::string(name) + "\": " + std::to_string(value);
}

// Writes a bool as the number 1 or 0, never as JSON true or false.
std::string Flag(const char* name, bool value) {
  return Number(name, value ? 1 : 0);
}

// The library's part of the state document, or the remote's "library" reply (with the artists'
// and albums' counts).
std::string LibraryObject(const player::LibrarySnapshot& library, bool withGroupCounts) {
  std::string json = "{" + Number("tracks", library.tracks) + ", ";
  if (withGroupCounts) {
    json += Number("artists", library.artists) + ", " + Number("albums", library.albums) + ", ";
  }
  json += Flag("scanning", library.scanning);
  // Scan progress (scanned of total) appears only in the state document's form, never in the
  // counts reply.
  if (!withGroupCounts) {
    json += ", " + Number("scanned", library.scanned) + ", " + Number("total", library.total);
  }
  // The view, the query and the shown rows are written only while the library is on screen;
  // otherwise the object ends after the counts.
  if (library.onScreen) {
    json += ", \"view\": " + Quote(library.view) + ", \"query\": " + Quote(library.query) +
            ", \"rows\": [";
    for (std::size_t i = 0; i < library.rows.size(); ++i) {
      json += (i == 0 ? "" : ", ") + Quote(library.rows[i]);
    }
    json += "]";
  }
  return json + "}";
}

// The most matches one search reply lists.
constexpr int kSearchReplyLimit = 500;

}  // namespace

// Builds a JSON array of up to kSearchReplyLimit matching tracks, one object each. No match gives
// "[]".
std::string LibrarySearchReply(const std::string& text) {
  std::string json = "[";
  std::vector<player::LibraryTrack> tracks = player::SearchLibrary(text, kSearchReplyLimit);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const player::LibraryTrack& t = tracks[i];
    json += (i == 0 ? "{" : ", {") + std::string("\"path\": ") + Quote(t.path) +
            ", \"title\": " + Quote(t.title) + ", \"artist\": " + Quote(t.artist) +
            ", \"album\": " + Quote(t.album) + ", " + Number("year", t.year) + ", " +
            Number("track", t.track) + ", " + Number("play_count", t.playCount) + "}";
  }
  return json + "]";
}

// Asks for the library with group counts and writes it in the counts form, with artists and albums
// but no scan progress.
std::string LibraryCountsReply() {
  return LibraryObject(player::LibraryNow(true), true);
}

// Names the top screen for the state document. While the player runs and the top GUI id is its
// main one, this gives "splash" or "player"; otherwise the platform's own kind is used.
std::string TopForState() {
  const player::PlayerScreenSnapshot s = player::PlayerScreenNow();
  int top = fw::host::TopGuiIdForState();
  // A top id of 0 never counts as the player's, even if mainGuiId is 0. The id is compared as an
  // unsigned 32-bit value.
  if (s.running && top != 0 && static_cast<std::uint32_t>(top) == s.mainGuiId) {
    return s.splash ? "splash" : "player";
  }
  return fw::host::TopKind();
}

std::string StateDocument() {
  player::PlayerSnapshot s = player::Snapshot();
  std::string json = "{\n";
  json += "  \"status\": " + Quote(player::PlayStatusWord(s.status)) + ",\n";
  json += "  " + Number("elapsed", s.elapsed) + ", " + Number("length", s.length) + ", " +
          Number("volume", s.volume) + ", " + Number("playmode", s.playmode) + ",\n";
  json += "  " + Number("current_playlist", s.currentPlaylist) + ", " +
          Number("played_playlist", s.playedPlaylist) + ",\n";
  // position is 0 while stopped and equals elapsed otherwise; stopped with elapsed 42 gives
  // position 0.
  json += "  \"played_path\": " + Quote(s.playedPath) + ", " +
          Number("position", s.status == player::PlayStatus::Stopped ? 0 : s.elapsed) + ",\n";
  // The played track's tags, empty when it has none (or nothing is played).
  bool tagged = !s.playedPath.empty();
  json += "  \"title\": " + Quote(tagged ? s.title : std::string()) +
          ", \"artist\": " + Quote(tagged ? s.artist : std::string()) + ",\n";
  json += "  \"next_played\": {" + Number("playlist", s.nextPlaylist) + ", " +
          Number("line", s.nextLine) + "},\n";
  json += "  \"playlists\": [";
  // Writes exactly PLAYLIST_COUNT objects, each on its own line. The comma goes before every
  // object but the first.
  for (int i = 0; i < player::PLAYLIST_COUNT; ++i) {
    const player::PlaylistSnapshot& p = s.playlists[i];
    json += i == 0 ? "\n    {\"lines\": [" : ",\n    {\"lines\": [";
    for (std::size_t l = 0; l < p.lines.size(); ++l) {
      json += (l == 0 ? "" : ", ") + Quote(p.lines[l]);
    }
    json += "], " + Number("cursor", p.cursor) + ", " + Number("played", p.played) + ", " +
            Number("ready", p.ready) + "}";
  }
  json += "\n  ],\n";
  json += "  " + Number("keylock", s.keylock) + ", " + Number("editpl", s.editpl) + ",\n";
  json += "  \"top\": " + Quote(TopForState()) + ", \"skin\": " + Quote(s.skin) + ",\n";
  std::string name;
  // The process name is looked up only while the player runs; otherwise an empty string is
  // written.
  if (s.running) name = fw::host::ProcessName(static_cast<int>(s.processId));
  json += "  \"process_name\": " + Quote(name) + ",\n";
  json += "  \"now_playing\": " + Quote(fw::host::NowPlaying()) + ",\n";
  json += "  " + Number("underruns", static_cast<long long>(fw::host::AudioUnderruns())) + ",\n";
  const player::ListeningSnapshot listening = player::ListeningNow();
  json += "  \"settings\": {";
  for (std::size_t i = 0; i < listening.settings.size(); ++i) {
    json += (i == 0 ? "" : ", ") + Quote(listening.settings[i].first) + ": " +
            Quote(listening.settings[i].second);
  }
  json += "},\n";
  char gain[32];
  // Gain and speed are printed with two decimals, so a gain of 1.5 is written as 1.50.
  std::snprintf(gain, sizeof gain, "%.2f", listening.gainDb);
  json += "  \"gain_db\": " + std::string(gain) +
          ", \"gain_source\": " + Quote(listening.gainSource) + ", " +
          Number("sleep_remaining", listening.sleepRemaining) + ",\n";
  // Uses the state form: scan progress, but no artist or album counts.
  json += "  \"library\": " + LibraryObject(player::LibraryNow(false), false) + ",\n";
  char speed[32];
  std::snprintf(speed, sizeof speed, "%.2f", listening.speed);
  json += "  \"speed\": " + std::string(speed) + ",\n";
  json += "  \"popups\": [";
  std::vector<std::string> popups = fw::host::PopupHistory();
  for (std::size_t i = 0; i < popups.size(); ++i) json += (i == 0 ? "" : ", ") + Quote(popups[i]);
  json += "]\n}\n";
  return json;
}

}  // namespace host
