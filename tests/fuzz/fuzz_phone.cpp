/*
 * Gives every fuzz target one shared phone. Boot makes a temporary data root on its first call,
 * resets the platform to a headless state on the virtual clock with null audio, resets both
 * programs, maps drives 0 to 4 to numbered folders under that root and fills drive 0.
 * ResetPrograms repeats the reset and the drive mapping but leaves the files on disk. WriteFile
 * resolves phone paths through the mapped drives, so it needs Boot to have run first.
 */
#include "tests/fuzz/fuzz_phone.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "editor/entry.h"
#include "host/host_app.h"
#include "platform/host_api.h"
#include "player/entry.h"

// Leaks are checked after every input, where they point at the run that made them. At exit, a
// program still running holds its memory only through tables that static destruction has already
// taken down, so the exit check would report the harness, not the code.
extern "C" const char* __asan_default_options() {
  return "leak_check_at_exit=0";
}

namespace fuzz {

namespace {

constexpr int kScreenWidth = 132;
constexpr int kScreenHeight = 176;

// The empty string marks a phone that is not booted yet; Boot does its one-time work only while it
// is empty.
std::string& Root() {
  static std::string root;
  return root;
}

// The host is reset first, then its clock, audio, screen, events and screen size are set, and the
// programs' own state is reset last.
void ResetPlatform() {
  fw::host::Reset();
  fw::host::UseVirtualClock();
  fw::host::UseNullAudio();
  fw::host::SetScreenOutput(nullptr);
  fw::host::SetEventSource(nullptr);
  fw::host::SetScreenSize(kScreenWidth, kScreenHeight);
  player::ResetPlayerState();
  editor::ResetEditorState();
}

void RemoveRoot() {
  std::error_code ec;
  if (!Root().empty()) std::filesystem::remove_all(Root(), ec);
}

void MapDrives() {
  // DriveFolder creates each folder as it is asked for, so the drives map onto folders that exist.
  // The programs are registered once the drives are mapped.
  for (int drive = 0; drive <= 4; ++drive) fw::host::MapDrive(drive, DriveFolder(drive));
  host::RegisterPrograms();
}

}  // namespace

const std::string& Boot() {
  if (!Root().empty()) return Root();
  std::string pattern = (std::filesystem::temp_directory_path() / "cadenzo-fuzz-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so `pattern` becomes the path of the new
  // folder.
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("cadenzo fuzz: mkdtemp");
    std::abort();
  }
  Root() = pattern;
  std::atexit(RemoveRoot);
  ResetPlatform();
  MapDrives();
  host::FillDriveZero(DriveFolder(0), host::AssetsFolder());
  return Root();
}

void ResetPrograms() {
  ResetPlatform();
  MapDrives();
}

// Start-up is run until idle first, so a player that quits while starting returns false.
bool StartPlayer(const char* parameter) {
  fw::host::StartProgram(player::PROGRAM_FILE, parameter);
  fw::host::RunUntilIdle();
  return fw::host::ProgramRunning(player::PROGRAM_FILE);
}

std::string DriveFolder(int drive) {
  std::string folder = Root() + "/" + std::to_string(drive);
  std::error_code ec;
  // Errors are collected in `ec` and not checked, so the folder is returned even when it could not
  // be made.
  std::filesystem::create_directories(folder, ec);
  return folder;
}

void WriteFile(const std::string& phonePath, const std::uint8_t* data, std::size_t size) {
  const std::string host = fw::host::HostPath(phonePath.c_str());
  // An empty host path means the phone path is not on a mapped drive.
  if (host.empty()) {
    std::fprintf(stderr, "cadenzo fuzz: not a path on a mapped drive: %s\n", phonePath.c_str());
    std::abort();
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  // The stream is checked after close, so a failure that only shows when the data is flushed also
  // aborts.
  if (!out) {
    std::fprintf(stderr, "cadenzo fuzz: cannot write %s\n", host.c_str());
    std::abort();
  }
}

void WriteFile(const std::string& phonePath, const std::string& bytes) {
  WriteFile(phonePath, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace fuzz
