#include "platform/media/modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>

// The installed modules' folder relative to the installed programs' folder.
#ifndef CADENZO_MODULE_RELATIVE_DIR
#define CADENZO_MODULE_RELATIVE_DIR "../lib/cadenzo"
#endif

namespace fw::media {
namespace {

struct Loaded {
  void* library = nullptr;
  const void* api = nullptr;
  bool tried = false;
};

struct ModulesState {
  std::mutex mutex;
  std::map<std::string, Loaded> byFile;
  std::vector<std::string> dirs;
};

// Never destroyed: a module once loaded stays loaded for the life of the process, and a thread
// still decoding while the program ends (the loudness worker finishing a measurement) may ask for
// a module after the program's static objects have been destroyed.
ModulesState& Modules() {
  static ModulesState* const state = new ModulesState;
  return *state;
}

std::vector<std::string> DefaultModuleFolders() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder.string(), (folder / CADENZO_MODULE_RELATIVE_DIR).lexically_normal().string()};
}

}  // namespace

const void* LoadModule(const char* file, const char* entry, int version) {
  ModulesState& modules = Modules();
  std::lock_guard<std::mutex> lock(modules.mutex);
  Loaded& loaded = modules.byFile[file];
  if (loaded.api || loaded.tried) return loaded.api;
  loaded.tried = true;
  std::vector<std::string> dirs = modules.dirs;
  if (dirs.empty()) dirs = DefaultModuleFolders();
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    const std::string path = dir + "/" + file;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) continue;
    auto tableOf = reinterpret_cast<const void* (*)()>(dlsym(library, entry));
    const void* api = tableOf ? tableOf() : nullptr;
    if (!api || *static_cast<const int*>(api) != version) {
      dlclose(library);
      continue;
    }
    loaded.library = library;
    loaded.api = api;
    break;
  }
  return loaded.api;
}

bool ModuleLoaded(const char* file) {
  ModulesState& modules = Modules();
  std::lock_guard<std::mutex> lock(modules.mutex);
  auto found = modules.byFile.find(file);
  return found != modules.byFile.end() && found->second.api != nullptr;
}

void SetModuleDirs(const std::vector<std::string>& dirs) {
  ModulesState& modules = Modules();
  std::lock_guard<std::mutex> lock(modules.mutex);
  modules.dirs = dirs;
  for (auto& [file, loaded] : modules.byFile) loaded.tried = false;
}

}  // namespace fw::media
