// The host programs' common run: options, data root, backends, the program, then the real loop
// (or a key script on the virtual clock) until the program has ended.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "editor/entry.h"
#include "host/desktop_bus.h"
#include "host/desktop_keys.h"
#include "host/desktop_window.h"
#include "host/host_app.h"
#include "host/skin_package.h"
#include "platform/host_api.h"
#include "platform/internal.h"
#include "player/entry.h"

namespace host {

namespace {

bool ParseInt(const std::string& text, int low, int high, int* value) {
  if (text.empty() || text.size() > 6 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  *value = std::stoi(text);
  return *value >= low && *value <= high;
}

bool ParseSize(const std::string& text, int* width, int* height) {
  std::size_t x = text.find('x');
  return x != std::string::npos && ParseInt(text.substr(0, x), 32, 2048, width) &&
         ParseInt(text.substr(x + 1), 32, 2048, height);
}

// The desktop window with its media keys and drops, on a display a user sees: with no display
// named in the environment, or only SDL's offscreen or dummy one, false (and no window).
bool OpenWindow(int scale, bool editorOnly) {
  if (!DisplayNamedInEnvironment()) return false;
  if (!OpenDesktopWindow(scale, editorOnly ? WindowHandlers{} : PlayerWindowHandlers())) {
    return false;
  }
  if (DesktopDisplayIsReal()) return true;
  fw::host::SetScreenOutput(nullptr);
  fw::host::SetEventSource(nullptr);
  return false;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options* o, std::string* error) {
  auto value = [&](std::size_t* i, std::string* out) {
    if (*i + 1 >= args.size()) {
      *error = "option " + args[*i] + " needs a value";
      return false;
    }
    *out = args[++*i];
    return true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    if (a == "--help" || a == "-h") {
      o->help = true;
    } else if (a == "--version") {
      o->version = true;
    } else if (a == "--root") {
      if (!value(&i, &o->root)) return false;
    } else if (a == "--drive") {
      if (!value(&i, &v)) return false;
      int drive = 0;
      std::size_t eq = v.find('=');
      if (eq == std::string::npos || !ParseInt(v.substr(0, eq), 0, 4, &drive) ||
          eq + 1 >= v.size()) {
        *error = "--drive takes N=DIR with N from 0 to 4";
        return false;
      }
      o->drives.emplace_back(drive, v.substr(eq + 1));
    } else if (a == "--screen") {
      if (!value(&i, &v)) return false;
      if (!ParseSize(v, &o->width, &o->height)) {
        *error = "--screen takes WIDTHxHEIGHT, each from 32 to 2048, e.g. 132x176";
        return false;
      }
    } else if (a == "--scale") {
      if (!value(&i, &v)) return false;
      if (!ParseInt(v, 1, 16, &o->scale)) {
        *error = "--scale takes a whole number from 1 to 16";
        return false;
      }
    } else if (a == "--fresh") {
      o->fresh = true;
    } else if (a == "--resume") {
      o->resume = true;
    } else if (a == "--scan") {
      o->scan = true;
    } else if (a == "--headless") {
      o->headless = true;
    } else if (a == "--script") {
      if (!value(&i, &o->script)) return false;
      o->headless = true;
    } else if (a == "--audio-out") {
      if (!value(&i, &o->audioOut)) return false;
    } else if (a == "--install-skin") {
      if (!value(&i, &o->installSkin)) return false;
    } else if (a == "--force") {
      o->force = true;
    } else if (a == "--skin-preview") {
      if (!value(&i, &o->skinPreview) || !value(&i, &o->skinPreviewOut)) {
        *error = "--skin-preview takes SKIN_FOLDER OUT.png";
        return false;
      }
    } else if (a == "--exit-after-first-frame") {
      o->exitAfterFirstFrame = true;
    } else if (a == "--quit-after") {
      if (!value(&i, &v)) return false;
      std::istringstream in(v);
      std::string rest;
      if (!(in >> o->quitAfter) || (in >> rest) || !std::isfinite(o->quitAfter) ||
          o->quitAfter <= 0) {
        *error = "--quit-after takes a number of seconds";
        return false;
      }
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      *error = "unknown option " + a;
      return false;
    } else {
      if (o->arguments.empty()) o->argument = a;
      o->arguments.push_back(a);
    }
  }
  return true;
}

std::string UsageText(const char* program, const char* argumentName) {
  const bool player = std::string(program) != "cadenzo-cfg-editor";
  std::ostringstream out;
  out << "usage: " << program << " [OPTIONS] " << argumentName << "\n"
      << "  --root DIR         data root; drive N is DIR/N (default $XDG_DATA_HOME/cadenzo)\n"
      << "  --drive N=DIR      map drive N (0..4) to a folder; repeatable\n"
      << "  --screen WxH       screen size (default 132x176)\n"
      << "  --scale N          window zoom (default 3)\n"
      << "  --headless         no window and no audio device\n"
      << "  --script FILE      run a key script on the virtual clock, then exit\n";
  if (player) {
    out << "  --fresh            start without the saved session\n"
        << "  --resume           with --script: read the session at the start, save it at the end\n"
        << "  --audio-out FILE.wav  write the sound to a WAV file instead of a device\n"
        << "  --scan             scan the music drives into the library, print the counts, exit\n";
  }
  out << "  --exit-after-first-frame  exit once the " << (player ? "player's" : "editor's")
      << " first frame is shown\n"
      << "  --quit-after SECONDS      exit after that many seconds\n";
  if (player) {
    out << "  --install-skin FILE.zip  install a skin package (--force: replace one of its name)\n"
        << "  --skin-preview SKIN_FOLDER OUT.png  draw a skin's main screen into a PNG file\n";
  }
  out << "  --version          print the version and exit\n"
      << "  --help             this text\n";
  return out.str();
}

std::string LibraryFilePath(const std::string& root) {
  return (std::filesystem::path(root) / "library.db").string();
}

// The data root the options name (else the default one), made when missing. Empty, after saying
// so on stderr, when it is not a folder and cannot be made one.
std::string MadeDataRoot(const Options& options) {
  std::string root = options.root.empty() ? DefaultDataRoot() : options.root;
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (std::filesystem::is_directory(root, ec)) return root;
  std::cerr << "cadenzo: the data root " << root << " is not a folder and cannot be made one\n";
  return {};
}

int RunLibraryScan(const Options& options) {
  fw::host::Reset();
  std::string root = MadeDataRoot(options);
  if (root.empty()) return 1;
  MapDataRoot(options, root);
  player::LibraryScanSummary summary;
  bool scanned = player::ScanLibraryNow(LibraryFilePath(root), &summary);
  fw::host::Reset();
  if (!scanned) {
    std::cerr << "cadenzo: " << summary.error << "\n";
    return 1;
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", summary.seconds);
  std::cout << summary.tracks << " tracks: " << summary.added << " added, " << summary.updated
            << " updated, " << summary.removed << " removed in " << seconds << " s\n";
  return 0;
}

int RunHost(const Options& options, bool editorOnly) {
  fw::host::Reset();
  // Without one the player would start on no drive at all and say nothing.
  std::string root = MadeDataRoot(options);
  if (root.empty()) return 2;
  fw::host::SetScreenSize(options.width, options.height);
  MapDataRoot(options, root);

  RegisterPrograms([editorOnly] {
    if (!editorOnly) fw::host::Quit();
  });
  if (editorOnly) {
    fw::host::RegisterProgram(editor::PROGRAM_FILE, "Cadenzo cfg editor", &editor::main,
                              [] { fw::host::Quit(); });
    // Alone, the editor has no player whose language pack sets the language it speaks: it
    // speaks the one a first run chooses, the locale's.
    fw::SetInterfaceLanguage(LanguageCodeForLocale().c_str());
  }

  std::string parameter;
  OpenedFiles opened;
  if (editorOnly && !options.argument.empty()) {
    parameter = ProgramArgument(options.argument);
    if (parameter.empty()) {
      std::cerr << "cadenzo: " << options.argument
                << " is neither a phone path nor a path inside a mapped drive\n";
      return 2;
    }
  } else if (editorOnly) {
    std::cerr << UsageText("cadenzo-cfg-editor", "PATH");
    return 2;
  } else {
    std::string error;
    std::vector<std::string> arguments = options.arguments;
    if (arguments.empty() && !options.argument.empty()) arguments.push_back(options.argument);
    if (!SortArguments(arguments, &opened, &error)) {
      std::cerr << "cadenzo: " << error << "\n";
      return 2;
    }
    parameter = opened.playlist;
    // A second launch from the desktop hands its files to the player that runs.
    const bool handsFiles = !opened.toOpen.empty() || !opened.playlist.empty();
    if (options.script.empty() && handsFiles && HandToRunningPlayer(root, opened)) return 0;
  }

  bool headless = options.headless || !options.script.empty();
  if (!options.script.empty()) {
    fw::host::UseVirtualClock();
  } else {
    fw::host::UseRealClock();
  }
  if (!headless && !OpenWindow(options.scale, editorOnly)) {
    std::cerr << "cadenzo: no display is available; running headless\n";
    headless = true;
  }
  if (!options.audioOut.empty()) {
    if (!fw::host::UseCaptureAudio(options.audioOut)) return 2;
  } else if (headless || !fw::host::UseDeviceAudio()) {
    fw::host::UseNullAudio();
  }

  if (!editorOnly) {
    if (fw::host::StartControlSocket(root)) {
      // The desktop's media controls, for a player that stays (a second host on this data root
      // ends at once). Scripts run on the virtual clock, away from the desktop.
      if (options.script.empty()) StartDesktopBus(!headless);
    } else {
      // Another host serves this data root: inter-process messages go there too.
      fw::internal::ForwardIpcTo(root);
    }
    fw::host::SetStatusProvider([] { return StateDocument(); });
    fw::host::SetCommandAnswer("search", LibrarySearchReply);
    fw::host::SetCommandAnswer("library", [](const std::string&) { return LibraryCountsReply(); });
    player::SetLibraryFile(LibraryFilePath(root));
  }
  if (options.exitAfterFirstFrame) {
    fw::internal::SetFrameObserver([editorOnly] {
      if (editorOnly) {
        if (fw::TopGuiId() != 0) fw::host::Quit();
        return;
      }
      const player::PlayerScreenSnapshot s = player::PlayerScreenNow();
      if (s.running && !s.splash && s.mainGuiId != 0 &&
          static_cast<std::uint32_t>(fw::TopGuiId()) == s.mainGuiId) {
        fw::host::Quit();
      }
    });
  }
  if (options.quitAfter > 0) {
    auto ticks = static_cast<std::uint64_t>(std::llround(options.quitAfter * fw::TICKS_PER_SECOND));
    fw::internal::CallAt(fw::CurrentTicks() + ticks, [] { fw::host::Quit(); });
  }

  // The session: kept by every run of the player, except scripted runs (reproducible) unless
  // they ask for it; it comes back at a start without a playlist unless --fresh says otherwise.
  player::SessionHooks session;
  if (!editorOnly && (options.script.empty() || options.resume)) {
    std::string sessionFile = SessionFilePath(root);
    if (!options.fresh && parameter.empty()) {
      player::Session last;
      if (ReadSessionFile(sessionFile, &last, std::cerr)) session.start = std::move(last);
    }
    // Kept while the player runs and saved at its end by the same whole-or-nothing write; a
    // failure is said once a run, not at every try.
    auto failureSaid = std::make_shared<bool>(false);
    session.save = [sessionFile, failureSaid](const std::string& text) {
      std::string error;
      if (!WriteSessionFile(sessionFile, text, &error) && !*failureSaid) {
        *failureSaid = true;
        std::cerr << "cadenzo: the session could not be saved to " << sessionFile << ": " << error
                  << "\n";
      }
    };
    session.keep = session.save;
    session.dataFolderReadOnly = !FolderTakesFiles(root);
  }
  player::SetSessionHooks(std::move(session));
  if (!editorOnly) UseSettingsFile(root);

  // The skin editor's preview is drawn by the player's own --skin-preview.
  UseSkinPreviewProcess();

  const char* program = editorOnly ? editor::PROGRAM_FILE : player::PROGRAM_FILE;
  fw::host::StartProgram(program, parameter.empty() ? nullptr : parameter.c_str());
  if (!editorOnly) OpenInPlayer(opened);

  int status = 0;
  if (!options.script.empty()) {
    status = RunScriptFile(options.script, std::cerr);
  } else if (!fw::host::QuitRequested()) {
    InstallQuitSignals();
    fw::host::RunLoop();
    RemoveQuitSignals();
  }
  // A script or a quit request may end the host while the player still runs: its session is
  // saved as on any other way out.
  if (!editorOnly) player::SaveSessionNow();
  player::SetSessionHooks({});
  if (!editorOnly) player::UseSettingsFile({});
  fw::host::SetCommandProvider({});
  player::SetLibraryFile({});
  fw::host::SetCommandAnswer("search", {});
  fw::host::SetCommandAnswer("library", {});
  StopDesktopBus();
  if (options.script.empty()) fw::host::LeaveAudioDeviceToExit();  // the process ends next
  fw::host::StopControlSocket();
  fw::internal::SetFrameObserver({});
  fw::host::SetSkinPreviewDrawer({});
  fw::host::SetScreenOutput(nullptr);
  fw::host::SetEventSource(nullptr);
  // A script or a quit request may end the host while a program still runs: its GUIs, players
  // and timers are released here rather than left behind at exit, and the player's state with
  // them, so that a later run in this process starts the player afresh, not as a second copy.
  fw::host::Reset();
  if (!editorOnly) player::ResetPlayerState();
  return status;
}

}  // namespace host
