// What the host needs of the player: its entry, its registry name and a look at its state for the
// state document and the remote "status" command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace player {

constexpr const char* PROGRAM_FILE = "Cadenzo.elf";
// The player's name: its process name (before " - track"), the name it is known by in
// inter-process messages, and the window's title.
constexpr const char* PROGRAM_NAME = "Cadenzo";
// The player keeps this many playlists. Each takes as many lines as the setting playlist_lines of
// settings.txt says: PLAYLIST_DEFAULT_LINES unless it is raised, PLAYLIST_MOST_LINES at most.
constexpr int PLAYLIST_COUNT = 5;
constexpr int PLAYLIST_DEFAULT_LINES = 511;
constexpr int PLAYLIST_MOST_LINES = 100000;

// The entry, as the program loader calls it. The parameter is an 8-bit playlist path or null.
int main(const char* exename, const char* parameter);

// What the player does with its track. The numbers are those the idle screen and the remote
// control are sent.
enum class PlayStatus : std::uint8_t { Stopped = 0, Paused = 1, Playing = 2 };
// "stopped", "paused" or "playing", as the state document, the remote and the session file say it.
const char* PlayStatusWord(PlayStatus status);

struct PlaylistSnapshot {
  std::vector<std::string> lines;  // UTF-8
  int cursor = 0;
  int played = 0;
  int ready = 0;
};
struct PlayerSnapshot {
  PlayStatus status = PlayStatus::Stopped;
  // The played line's tags (UTF-8), empty where the file has none.
  std::string title;
  std::string artist;
  std::string album;
  int elapsed = 0;         // whole seconds
  int length = 0;          // whole seconds
  std::string playedPath;  // the played line's phone path (UTF-8), empty when none
  int volume = 0;
  int playmode = 0;
  int currentPlaylist = 0;
  int playedPlaylist = 0;
  int nextPlaylist = 0;
  int nextLine = 0;
  PlaylistSnapshot playlists[PLAYLIST_COUNT];
  int keylock = 0;
  int editpl = 0;
  std::uint32_t mainGuiId = 0;
  std::uint32_t processId = 0;  // the player's process, whose name the state document shows
  std::string skin;             // the skin in use: its folder's name, "default" for the first
  bool splash = true;           // the image check has not finished
  bool running = false;
};
// Every playlist's lines are copied: with long playlists, read PlayerScreenNow where the screen
// alone matters.
PlayerSnapshot Snapshot();

// Whether the player runs and its screen is up, cheap enough to read after every frame (the state
// document's "top", the end after the first frame).
struct PlayerScreenSnapshot {
  bool running = false;
  bool splash = true;  // the image check has not finished
  std::uint32_t mainGuiId = 0;
};
PlayerScreenSnapshot PlayerScreenNow();

// The played track and the playback state, cheap enough to read after every frame (the
// desktop's media controls).
struct PlaybackSnapshot {
  PlayStatus status = PlayStatus::Stopped;
  int elapsed = 0;   // whole seconds
  int length = 0;    // whole seconds
  int volume = 0;    // the volume step
  int playmode = 0;  // 0 play all, 1 repeat all, 2 random, 3 repeat one
  int playedPlaylist = 0;
  int playedLine = 0;                // 1-based; 0 when no line is played
  int playedPlaylistLines = 0;       // lines of the played playlist
  std::string playedPath;            // the played line's phone path (UTF-8), empty when none
  std::string title, artist, album;  // UTF-8, empty when unknown
  std::uint32_t seeks = 0;           // counts every jump of the position (seeking, winding)
  bool running = false;
};
PlaybackSnapshot PlaybackNow();

// The desktop's media keys. Each does what the player's own action of that name does (play/pause,
// stop, next and previous track, mute, volume up and down); on the loop thread only.
enum class MediaKey { PlayPause, Stop, Next, Previous, Mute, VolumeUp, VolumeDown };
void PressMediaKey(MediaKey key);

// Adds a file or folder dropped on the window (a phone path) to the current playlist the way the
// file manager's green key adds a marked entry: a folder with all its subfolders, a playlist file
// as its lines, a playable file as one line. False (nothing added) when the player does not run,
// the keys are locked, or the path names nothing the player can add. On the loop thread only.
bool AddDroppedPath(const char* phonePath);

// The key help of the screen on top (the desktop's F10 and "?"); while it shows, it closes. On
// the loop thread only.
void ShowKeyHelp();

// Back to the start state (tests).
void ResetPlayerState();

// ---- The session kept between runs (the file's format: player/core/session.cpp) -------------

constexpr int SESSION_VERSION = 1;
constexpr int SESSION_PLAYLIST_COUNT = PLAYLIST_COUNT;
// A session keeps the lines of playlists of any size the setting allows; one that holds more than
// the setting allows when it is put back is cut to the limit, and the cut is said.
constexpr int SESSION_MAX_LINES = PLAYLIST_MOST_LINES;
constexpr int SESSION_MAX_VOLUME = 15;
constexpr int SESSION_MAX_PLAY_MODE = 3;
constexpr int SESSION_MAX_POSITION = 2000000;

struct SessionPlaylist {
  std::vector<std::string> lines;  // UTF-8 phone paths
  int cursor = 0;
  int played = 0;  // 0: none
  int ready = 0;
};

struct Session {
  SessionPlaylist playlists[SESSION_PLAYLIST_COUNT];
  int currentPlaylist = 0;
  int playedPlaylist = 0;
  int nextPlaylist = 0;
  int nextLine = 0;  // 0: nothing queued
  int volume = 0;
  int volumeBeforeMute = 0;  // 0: not muted
  int playMode = 0;
  PlayStatus status = PlayStatus::Stopped;
  int positionSeconds = 0;
  // False when a salvaged file had no whole value for it: the player keeps its configured one.
  bool volumeRead = true;
  bool playModeRead = true;
};

// The session file's text of a session.
std::string FormatSession(const Session& session);
// Reads a session file's bytes (any bytes: a damaged, cut or foreign file is refused, never
// trusted). False with the reason in *error (one line) when the bytes are no session.
bool ParseSession(const char* data, std::size_t size, Session* session, std::string* error);
// Reads what is whole in a session file's bytes and skips each damaged item, one line in *damage
// for each (a damaged setting keeps its default, a damaged playlist item its playlist, a damaged
// line that line). False, with the reason in *damage, only when the bytes are no session of this
// version at all.
bool SalvageSession(const char* data, std::size_t size, Session* session,
                    std::vector<std::string>* damage);

// `start` is the session to come back to at the next start without a playlist (used once; none:
// start as configured). `save` receives the session file's text when the player ends, once per
// run, on every way out (none: the session goes nowhere). The host sets them before it starts the
// player; a reset of the player keeps them.
//
// `keep` receives the text while the player runs, whenever it changed: at once after a playlist
// edit, else at most 30 seconds (on the platform's clock) after the change, so that a crash loses
// little (none: nothing is kept before the end). `dataFolderReadOnly` has the player say at its
// start, on screen, that its session cannot be kept.
struct SessionHooks {
  std::optional<Session> start;
  std::function<void(const std::string& text)> save;
  std::function<void(const std::string& text)> keep;
  bool dataFolderReadOnly = false;
};
void SetSessionHooks(SessionHooks hooks);
// Hands the session to `save` now, when the player runs and has not done so in this run (a
// scripted run that ends while the player still runs).
void SaveSessionNow();

// ---- settings.txt, the settings of the newer features (player/listening/settings.h) --------

struct SettingsFile {
  std::string text;  // the file's bytes as found (empty when there is none)
  // Writes the file's new text whole or not at all; false (with the reason) when it could not.
  std::function<bool(const std::string& text, std::string* error)> save;
};
// Reads the settings from the file (an empty one: every setting at its default); the player writes
// the file through `save` at every change. The complaints about skipped lines ("line 3: preamp
// takes ...") come back for the host to tell.
std::vector<std::string> UseSettingsFile(SettingsFile file);
// A remote command the player answers itself ("set KEY VALUE", "get KEY"): the reply ("ok", the
// value, "error: ..."), or empty when the command is not one of these. On the loop thread.
std::string ListeningCommand(const std::string& command);
// The remote's skin commands: "set skin NAME" makes the installed skin NAME ("default" for the
// first-run skin) the one in use, as the Skins list does; "get skin" names the one in use. The
// reply ("ok", the name, "error: ..."), or empty when the command is no skin command. On the loop
// thread.
std::string SkinCommand(const std::string& command);

// What the state document shows of the listening features.
struct ListeningSnapshot {
  std::vector<std::pair<std::string, std::string>> settings;  // name, value, in table order
  double gainDb = 0;       // the loudness gain of the played track
  std::string gainSource;  // "track", "album", "measured" or "none"
  int sleepRemaining = 0;  // seconds until the sleep timer ends the sound, 0: off
  double speed = 1;        // the playing speed
};
ListeningSnapshot ListeningNow();
// ---- The library (library.db in the data root)
// ---------------------------------------------------

// The database file the player keeps its library in, set by the host before it starts the player
// (kept across resets); empty: no library.
void SetLibraryFile(const std::string& databaseFile);

struct LibraryScanSummary {
  std::int64_t tracks = 0, added = 0, updated = 0, removed = 0;
  double seconds = 0;
  std::string error;  // why the scan failed (one line)
};
// Scans the music drives mapped now (1 to 4) into the database file on this thread, as the
// player's scanner does in the background (`cadenzo --scan`). False with the reason on failure.
bool ScanLibraryNow(const std::string& databaseFile, LibraryScanSummary* summary);

struct LibraryTrack {
  std::string path;  // phone path, UTF-8
  std::string title, artist, album;
  int year = 0, track = 0, playCount = 0;
};
// The running player's tracks whose title, artist or album has words starting with every word of
// `text` (any case, accents ignored, any script), at most `limit`. On the loop thread.
std::vector<LibraryTrack> SearchLibrary(const std::string& text, int limit);

struct LibrarySnapshot {
  bool available = false;                            // the player runs with a library
  std::int64_t tracks = 0, artists = 0, albums = 0;  // artists and albums: with counts asked for
  bool scanning = false;
  std::int64_t scanned = 0, total = 0;
  // The library screen, when it is on top.
  bool onScreen = false;
  std::string view;   // "menu", "artists", "albums", "tracks", "genres", "years", "search", ...
  std::string query;  // what was typed in the search
  std::vector<std::string> rows;  // the rows shown (UTF-8)
};
// `withGroupCounts` also counts artists and albums (a query over the whole library).
LibrarySnapshot LibraryNow(bool withGroupCounts);

// ---- The first run -----------------------------------------------------------------------------

// The configuration file (Cadenzo.bcfg) that a first run writes: the built-in defaults with the
// language pack file and the music folder given (phone paths, at most 127 bytes each; longer ones
// leave the default), and the track names taken from their tags.
std::string FirstRunConfiguration(const char* languagePack, const char* musicFolder);

}  // namespace player
