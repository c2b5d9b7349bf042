// Decoder modules: shared objects of our own (the FFmpeg decoder, the MIDI synthesiser) loaded
// with dlopen the first time a file needs them, so the libraries behind them are not in the
// process until then. A module is looked for beside the running program (a build folder), then in
// the installation's library folder relative to the program (bin/../lib/cadenzo). Without its
// module a file of that kind simply does not play.
#pragma once

#include <string>
#include <vector>

namespace fw::media {

// The table of functions a module's `entry` returns, or nullptr when no folder holds the module
// `file` with that table's `version` (every table starts with its version as an int). A failed
// load is not tried again until the folders change.
const void* LoadModule(const char* file, const char* entry, int version);
bool ModuleLoaded(const char* file);
// Where modules are looked for; empty: the default places beside the program.
void SetModuleDirs(const std::vector<std::string>& dirs);

}  // namespace fw::media
