// cadenzo [OPTIONS] [PLAYLIST | FILE...]: runs the phone with the player.
#include <iostream>
#include <string>
#include <vector>

#include "host/desktop_window.h"
#include "host/host_app.h"
#include "host/skin_package.h"

// Parses the player's command line and runs one mode. A parse failure prints the error with the
// usage and exits with 2, and --version and --help print and exit with 0. Otherwise the first of
// --install-skin, --skin-preview and --scan that is set picks its runner, and with none set
// RunHost starts the player (false).
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  host::Options options;
  std::string error;
  if (!host::ParseOptions(args, &options, &error)) {
    std::cerr << "cadenzo: " << error << "\n" << host::UsageText("cadenzo", "[PLAYLIST | FILE...]");
    return 2;
  }
  if (options.version) {
    std::cout << "cadenzo " << host::VERSION << "\n";
    return 0;
  }
  if (options.help) {
    std::cout << host::UsageText("cadenzo", "[PLAYLIST | FILE...]")
              << "PLAYLIST is a playlist file (.m3u, .m3u8, .czl) to load in place of the session: "
                 "a phone path\n(\"0:\\Sounds\\Playlist.m3u\"), a path or a file:// URI. FILEs "
                 "(files, folders, anywhere) are\nadded to the current playlist and played; a "
                 "running player takes them over.\n"
              << "Tracks are named by their tags (a first run's setting; the Settings row of the "
                 "menu changes it):\n\"Artist - Title\", else the #EXTINF title of their playlist, "
                 "else the file name.\n\n"
              << host::KeyboardHelp(true);
    return 0;
  }
  // These are checked in this order, so when several are given only the first one set runs and the
  // rest are ignored.
  if (!options.installSkin.empty()) return host::RunInstallSkin(options, std::cout, std::cerr);
  if (!options.skinPreview.empty()) return host::RunSkinPreview(options, std::cerr);
  if (options.scan) return host::RunLibraryScan(options);
  return host::RunHost(options, false);
}
