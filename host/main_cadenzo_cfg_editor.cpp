// cadenzo-cfg-editor [OPTIONS] PATH: runs the skin editor alone on a skin file.
#include <iostream>
#include <string>
#include <vector>

#include "host/desktop_window.h"
#include "host/host_app.h"

// Runs the skin editor on one skin file through the player's option parser. It refuses the
// player's session, sound, skin and scan options with exit 2, answers --version and --help with
// exit 0, and requires exactly one PATH before RunHost starts in editor mode.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  host::Options options;
  std::string error;
  if (!host::ParseOptions(args, &options, &error)) {
    std::cerr << "cadenzo-cfg-editor: " << error << "\n"
              << host::UsageText("cadenzo-cfg-editor", "PATH");
    return 2;
  }
  // The session and the sound are the player's: the editor takes no options for them.
  if (options.fresh || options.resume || !options.audioOut.empty() ||
      !options.installSkin.empty() || !options.skinPreview.empty() || options.scan) {
    std::cerr << "cadenzo-cfg-editor: --fresh, --resume, --audio-out, --install-skin, "
                 "--skin-preview and --scan are the player's options\n"
              << host::UsageText("cadenzo-cfg-editor", "PATH");
    return 2;
  }
  if (options.version) {
    std::cout << "cadenzo-cfg-editor " << host::VERSION << "\n";
    return 0;
  }
  if (options.help) {
    std::cout << host::UsageText("cadenzo-cfg-editor", "PATH")
              << "PATH is the skin file (skin.cfg or colour.cfg) as a phone path or any path.\n\n"
              << host::KeyboardHelp(false);
    return 0;
  }
  // This is tested before the empty case so that two or more paths get their own message; the path
  // itself is then taken from options.argument.
  if (options.arguments.size() > 1) {
    std::cerr << "cadenzo-cfg-editor: only one PATH may be given\n"
              << host::UsageText("cadenzo-cfg-editor", "PATH");
    return 2;
  }
  if (options.argument.empty()) {
    std::cerr << "cadenzo-cfg-editor: the skin file's PATH is missing\n"
              << host::UsageText("cadenzo-cfg-editor", "PATH");
    return 2;
  }
  // The true makes RunHost start the editor rather than the player.
  return host::RunHost(options, true);
}
