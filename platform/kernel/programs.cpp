// The program registry: programs are known by file name ("Cadenzo.elf"). Starting one calls its
// main with a parameter; each start is a loaded copy with an image token of its own
// (ProgramImage, valid during main). A copy ends when its token is handed to the free function
// of MemFreeAddress; the program has ended, and the host's onUnload runs, when its last copy has.
// As on the phone, a program may be started again while it runs: it decides itself what a second
// copy does. ExecuteFile starts a program whose marker file exists on a drive, or opens a ".bcfg"
// file with the configuration editor; nothing ever runs a host executable.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"

namespace fw {

using kernel::kstate;

namespace kernel {

namespace {

struct Copy {
  bool live = true;
};

struct Program {
  std::string fileName;
  std::string title;
  host::ProgramMain main = nullptr;
  std::function<void()> onUnload;
  int liveCopies = 0;
  std::deque<std::string> parameters;  // the texts StartProgram keeps alive (never moved)
  // Every token ever handed out, kept so that a stale one is recognised and ignored rather
  // than mistaken for a heap block.
  std::vector<std::unique_ptr<Copy>> copies;
};

struct Registry {
  std::vector<std::unique_ptr<Program>> programs;  // stable addresses
  int inMain = -1;                                 // the program whose main runs
  Copy* copyInMain = nullptr;
};
Registry registry;
std::string programFolder;  // the host's, outlives resets

int FindProgram(const std::string& fileName) {
  for (std::size_t i = 0; i < registry.programs.size(); ++i) {
    if (internal::SameIgnoringAsciiCase(registry.programs[i]->fileName, fileName))
      return static_cast<int>(i);
  }
  return -1;
}

// Runs the program's main as a new copy. `parameter` is handed over as it is.
void Start(int index, const std::string& path, const char* parameter) {
  Program& p = *registry.programs[index];
  p.copies.push_back(std::make_unique<Copy>());
  p.liveCopies++;
  int savedMain = registry.inMain;
  Copy* savedCopy = registry.copyInMain;
  int savedProcess = kstate.current;
  registry.inMain = index;
  registry.copyInMain = p.copies.back().get();
  kstate.current = 0;
  p.main(path.c_str(), parameter);
  registry.inMain = savedMain;
  registry.copyInMain = savedCopy;
  kstate.current = savedProcess;
}

void FreeOrUnload(void* pointer) {
  if (pointer == nullptr) return;
  for (auto& p : registry.programs) {
    for (auto& copy : p->copies) {
      if (copy.get() != pointer) continue;
      if (!copy->live) return;  // released before
      copy->live = false;
      if (--p->liveCopies == 0) {
        p->parameters.clear();
        if (p->onUnload) p->onUnload();
      }
      return;
    }
  }
  std::free(pointer);
}

}  // namespace

int ProgramOfCurrentMain() {
  return registry.inMain;
}

void ResetPrograms() {
  for (auto& p : registry.programs) {
    for (auto& copy : p->copies) copy->live = false;
    p->liveCopies = 0;
    p->parameters.clear();
  }
  registry.inMain = -1;
  registry.copyInMain = nullptr;
}

int FirstRunningProgramProcess() {
  for (std::size_t i = 0; i < registry.programs.size(); ++i) {
    if (registry.programs[i]->liveCopies == 0) continue;
    for (auto& [id, process] : kstate.processes) {
      if (process.program == static_cast<int>(i) && !process.closing) return id;
    }
  }
  return 0;
}

}  // namespace kernel

AllocFunction MemAllocAddress() {
  return &MemAlloc;
}

FreeFunction MemFreeAddress() {
  return &kernel::FreeOrUnload;
}

void* ProgramImage() {
  return kernel::registry.copyInMain;
}

int RunFile(const WideString* path, const char* parameter) {
  if (path == nullptr) return 0;
  char phone[512];
  WideToText(phone, sizeof phone, path);  // the phone code page, as the program wrote it
  std::string utf8 = Utf16ToUtf8(path->text);
  std::string name = utf8.substr(utf8.rfind('\\') == std::string::npos ? 0 : utf8.rfind('\\') + 1);
  std::string host = internal::ResolvePath(utf8.c_str());
  if (host.empty() || FileStat(utf8.c_str()) < 0 || IsDirectory(utf8.c_str())) return 0;
  if (name.size() > 5 && internal::SameIgnoringAsciiCase(name.substr(name.size() - 5), ".bcfg")) {
    return internal::OpenConfigEditor(phone);
  }
  int index = kernel::FindProgram(name);
  if (index < 0) return 0;
  kernel::Start(index, utf8, parameter);
  return 1;
}

namespace host {

void RegisterProgram(const std::string& fileName, const std::string& title, ProgramMain main,
                     std::function<void()> onUnload) {
  int index = kernel::FindProgram(fileName);
  if (index < 0) {
    kernel::registry.programs.push_back(std::make_unique<kernel::Program>());
    index = static_cast<int>(kernel::registry.programs.size()) - 1;
  }
  kernel::Program& p = *kernel::registry.programs[index];
  p.fileName = fileName;
  p.title = title;
  p.main = main;
  p.onUnload = std::move(onUnload);
}

bool StartProgram(const std::string& fileName, const char* parameter) {
  int index = kernel::FindProgram(fileName);
  if (index < 0 || kernel::registry.programs[index]->main == nullptr) return false;
  kernel::Program& p = *kernel::registry.programs[index];
  // The program gets its own copy of the text, alive while it runs.
  p.parameters.push_back(parameter != nullptr ? parameter : "");
  std::string path = kernel::programFolder + fileName;
  kernel::Start(index, path, parameter != nullptr ? p.parameters.back().c_str() : nullptr);
  return true;
}

void SetProgramFolder(const std::string& phoneFolder) {
  kernel::programFolder = phoneFolder;
}

bool ProgramRunning(const std::string& fileName) {
  int index = kernel::FindProgram(fileName);
  return index >= 0 && kernel::registry.programs[index]->liveCopies > 0;
}

int RunningProgramCount() {
  int count = 0;
  for (auto& p : kernel::registry.programs) count += p->liveCopies > 0 ? 1 : 0;
  return count;
}

}  // namespace host

}  // namespace fw
