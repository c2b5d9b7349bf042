// What the three host programs (cadenzo, cadenzo-cfg-editor, cadenzo-remote) and the test phone
// share: the data root and its first run, the program registry, the command line, key scripts
// and the state document.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "player/entry.h"

namespace host {

// The version of the three programs, from the build (the project's version).
constexpr const char* VERSION = CADENZO_VERSION;

// ---- Data root ------------------------------------------------------------------------------

// --root DIR, else $XDG_DATA_HOME/cadenzo, else ~/.local/share/cadenzo.
std::string DefaultDataRoot();
// Where the default skin, language packs, key map and demo tracks are, found from the running
// program's own place: an installation's ../share/cadenzo/assets, else a build folder's assets
// link. Empty when neither exists.
std::string AssetsFolder();
// Fills a drive-0 folder like the first run: the skin, language packs, key map, the editor's
// marker file, the playlists and etc folders and the demo tracks. Until a fill has finished it
// puts back a file that is missing or a cut copy of its asset and never overwrites any other;
// a finished fill is marked (last) and the drive is never filled again. Each file is whole or
// absent. Returns false, after saying what failed on stderr, when something could not be
// installed (the next fill tries again).
bool FillDriveZero(const std::string& drive0Folder, const std::string& assetsFolder);

// ---- The session file ------------------------------------------------------------------------

// DIR/session.txt of the data root.
std::string SessionFilePath(const std::string& root);
// Reads the session file. A damaged or cut file gives what is whole in it; then one line on
// `errors` names what was skipped and the file as it was is kept at SessionBackupPath. False when
// there is none, or (with that line) when it is no session file at all.
bool ReadSessionFile(const std::string& path, player::Session* session, std::ostream& errors);
// session.txt.bak beside the session file.
std::string SessionBackupPath(const std::string& sessionPath);
// Writes the session file whole or not at all: a temporary file beside it, flushed to the disk,
// renamed over it. False with the reason when it could not be written.
bool WriteSessionFile(const std::string& path, const std::string& text, std::string* error);
// True when a file can be made in `folder` (a read-only data root takes none).
bool FolderTakesFiles(const std::string& folder);

// ---- The settings file ------------------------------------------------------------------------

// DIR/settings.txt of the data root.
std::string SettingsFilePath(const std::string& root);
// Hands settings.txt of the data root to the player (complaints about skipped lines on stderr) and
// lets the remote's settings commands reach it.
void UseSettingsFile(const std::string& root);

// ---- Programs ---------------------------------------------------------------------------------

// Registers the player and the skin editor. `onPlayerUnload` runs when the player has ended.
void RegisterPrograms(std::function<void()> onPlayerUnload = {});

// ---- Command line -----------------------------------------------------------------------------

struct Options {
  std::string root;
  std::vector<std::pair<int, std::string>> drives;
  int width = 132;
  int height = 176;
  int scale = 3;
  bool headless = false;
  std::string script;
  std::string audioOut;  // --audio-out FILE.wav: sound into a WAV file instead of a device
  bool exitAfterFirstFrame = false;
  double quitAfter = 0;  // seconds; 0: never
  bool help = false;
  bool version = false;
  bool fresh = false;    // start without the saved session
  bool resume = false;   // with a script: read the session at the start, write it at the end
  bool scan = false;     // scan the library headless and exit
  std::string argument;  // the first of `arguments`: the editor's PATH
  std::vector<std::string> arguments;  // the player's PLAYLIST or FILEs
  std::string installSkin;  // --install-skin FILE.zip: install a skin package and exit
  bool force = false;       // with --install-skin: replace an installed skin of that name
  std::string skinPreview;  // --skin-preview SKIN_FOLDER OUT.png: draw a skin's screen and exit
  std::string skinPreviewOut;
};
// Parses the options of cadenzo and cadenzo-cfg-editor. False (with a message) on bad usage.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);
std::string UsageText(const char* program, const char* argumentName);

// `cadenzo --scan`: scans the data root's music drives into its library without the player,
// prints one line of counts and returns 0; 1 (with the reason on stderr) on failure.
int RunLibraryScan(const Options& options);
// The library file of a data root.
std::string LibraryFilePath(const std::string& root);

// Runs a host program: `editorOnly` runs the skin editor alone on its PATH. Returns the exit
// status.
int RunHost(const Options& options, bool editorOnly);

// The first run's choices (first_run.cpp). The language pack that the locale asks for: the
// Russian pack when LC_ALL, LC_MESSAGES or LANG (the first one set) is Russian ("ru",
// "ru_RU.UTF-8"), else the English one, as a phone path.
std::string LanguagePackForLocale();
// The language code of that pack ("ru" or "en").
std::string LanguageCodeForLocale();
// The user's music folder: XDG_MUSIC_DIR of user-dirs.dirs ($XDG_CONFIG_HOME, else ~/.config),
// else ~/Music. Empty when that folder does not exist.
std::string UserMusicFolder();
// Writes the configuration of a first run where the player keeps it (4:\ZBin\etc\Cadenzo.bcfg
// when drive 4 has a ZBin\etc folder, else 0:\ZBin\etc\Cadenzo.bcfg) unless one is there: the
// built-in defaults with the language pack of the locale, and the music folder "1:\" when drive 1
// is the user's music folder.
void WriteFirstRunConfiguration(const std::string& drive0Folder, bool driveOneIsMusic);

// Maps the drives of the data root (DIR/N when it exists; DIR/0 is created and filled on first
// run), the --drive folders and, when neither names drive 1, the user's music folder as drive 1;
// writes the first run's configuration when there is none.
void MapDataRoot(const Options& options, const std::string& root);

// A program argument: a phone path as it stands, or a host path inside a mapped drive turned into
// its phone path. Empty when it is neither.
std::string ProgramArgument(const std::string& argument);

// ---- Files named on the command line -----------------------------------------------------------

// What the player's arguments ask for: one playlist file (by its ending: .m3u, .m3u8, .czl) is
// loaded in place of the session; anything else is added to the current playlist and played.
struct OpenedFiles {
  std::string playlist;             // the playlist's phone path, or empty
  std::vector<std::string> toOpen;  // absolute host paths of files and folders
  std::string refused;              // why a playlist file was refused (UTF-8), or empty
};
// Sorts the arguments (phone paths, host paths, file:// URIs). A playlist file that is no text is
// refused (the session stays). False, with the reason, when an argument names nothing.
bool SortArguments(const std::vector<std::string>& arguments, OpenedFiles* opened,
                   std::string* error);
// A file:// URI as a host path (percent-decoded); empty when it is none.
std::string HostPathOfFileUri(const std::string& uri);
// The name ends as a playlist file the player reads.
bool IsPlaylistFileName(const std::string& name);
// No control characters but tab, line ends, form feed and 0x1F in its first 64 KiB.
bool IsTextFile(const std::string& hostPath);
// A second launch: the files go to the player that runs on the data root, which adds and plays
// them, and its window comes to the front. False when no player answers.
bool HandToRunningPlayer(const std::string& dataRoot, const OpenedFiles& opened);
// In the started player: says why a playlist was refused (stderr and a popup), then adds and
// plays the files as the remote's "open" does. On the loop thread, after the player's start.
void OpenInPlayer(const OpenedFiles& opened);

// ---- The desktop: drops and quit signals -----------------------------------------------------

// A file or folder (UTF-8 host path) dropped on the window: added to the player's current
// playlist when it lies inside a mapped drive, else a popup says how to map its folder. True when
// something was added. On the loop thread.
bool DropOnWindow(const std::string& hostPath);
// The popup's text for a path outside every drive (UTF-8).
std::string DropOutsideDrivesText(const std::string& hostPath);
// SIGINT and SIGTERM close the programs' screens as the window's close button does (the player
// ends as through "Exit"); a second signal ends the loop. Remove restores the previous handlers.
void InstallQuitSignals();
void RemoveQuitSignals();

// ---- Key scripts and the state document -------------------------------------------------------

// The key code of a script key name, 0 for "home", -1 when unknown.
int ScriptKeyCode(const std::string& name);
// Runs a key script on the virtual clock. Returns 0, or 2 after a bad line (the message, naming
// the line, goes to `errors`).
int RunScript(std::istream& script, std::ostream& errors);
int RunScriptFile(const std::string& file, std::ostream& errors);

// The state document (JSON, UTF-8) of the player and the platform.
std::string StateDocument();
// The remote's library commands: `search TEXT` (the matches as a JSON array) and `library` (the
// counts as a JSON object).
std::string LibrarySearchReply(const std::string& text);
std::string LibraryCountsReply();
// The "top" field: the main GUI is "player" ("splash" until the skin images are checked).
std::string TopForState();

}  // namespace host
