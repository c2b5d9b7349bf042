// cadenzo [OPTIONS] [PLAYLIST]: runs the phone with the player.
#include <iostream>
#include <string>
#include <vector>

#include "host/desktop_window.h"
#include "host/host_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  host::Options options;
  std::string error;
  if (!host::ParseOptions(args, &options, &error)) {
    std::cerr << "cadenzo: " << error << "\n" << host::UsageText("cadenzo", "[PLAYLIST]");
    return 2;
  }
  if (options.version) {
    std::cout << "cadenzo " << host::VERSION << "\n";
    return 0;
  }
  if (options.help) {
    std::cout << host::UsageText("cadenzo", "[PLAYLIST]")
              << "PLAYLIST is a phone path (\"0:\\Sounds\\Playlist.m3u\") or a file inside a "
                 "mapped drive.\n\n"
              << host::KeyboardHelp();
    return 0;
  }
  return host::RunHost(options, false);
}
