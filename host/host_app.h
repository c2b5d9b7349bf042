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
// marker file, the playlists and etc folders and the demo tracks. Puts back a file that is
// missing or a cut copy of its asset; never overwrites any other. Each file is whole or absent.
// Returns false, after saying what failed on stderr, when something could not be installed.
bool FillDriveZero(const std::string& drive0Folder, const std::string& assetsFolder);

// ---- The session file ------------------------------------------------------------------------

// DIR/session.txt of the data root.
std::string SessionFilePath(const std::string& root);
// Reads and checks the session file. False when there is none, or (with one line on `errors`)
// when it is damaged, cut short or no session file.
bool ReadSessionFile(const std::string& path, player::Session* session, std::ostream& errors);
// Writes the session file whole or not at all: a temporary file beside it, flushed to the disk,
// renamed over it. False with the reason when it could not be written.
bool WriteSessionFile(const std::string& path, const std::string& text, std::string* error);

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
  bool fresh = false;   // start without the saved session
  bool resume = false;  // with a script: read the session at the start, write it at the end
  std::string argument;  // PLAYLIST or the editor's PATH
};
// Parses the options of cadenzo and cadenzo-cfg-editor. False (with a message) on bad usage.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);
std::string UsageText(const char* program, const char* argumentName);

// Runs a host program: `editorOnly` runs the skin editor alone on its PATH. Returns the exit
// status.
int RunHost(const Options& options, bool editorOnly);

// The first run's choices (first_run.cpp). The language pack that the locale asks for: the
// Russian pack when LC_ALL, LC_MESSAGES or LANG (the first one set) is Russian ("ru",
// "ru_RU.UTF-8"), else the English one, as a phone path.
std::string LanguagePackForLocale();
// The user's music folder: XDG_MUSIC_DIR of user-dirs.dirs ($XDG_CONFIG_HOME, else ~/.config),
// else ~/Music. Empty when that folder does not exist.
std::string UserMusicFolder();
// Writes the configuration of a first run (0:\ZBin\etc\Cadenzo.bcfg) when none exists on drive 0
// or 4: the built-in defaults with the language pack of the locale, and the music folder "1:\"
// when drive 1 is the user's music folder.
void WriteFirstRunConfiguration(const std::string& drive0Folder, bool driveOneIsMusic);

// Maps the drives of the data root (DIR/N when it exists; DIR/0 is created and filled on first
// run), the --drive folders and, when neither names drive 1, the user's music folder as drive 1;
// writes the first run's configuration when there is none.
void MapDataRoot(const Options& options, const std::string& root);

// A program argument: a phone path as it stands, or a host path inside a mapped drive turned into
// its phone path. Empty when it is neither.
std::string ProgramArgument(const std::string& argument);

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
// The "top" field: the main GUI is "player" ("splash" until the skin images are checked).
std::string TopForState();

}  // namespace host
