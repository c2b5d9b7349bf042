// The path resolver: any 8-bit text as a phone path, on drives that hold spaces, Cyrillic names
// in both encodings' worth of letters, mixed letter case and a symbolic link. Every host path it
// resolves must stay inside its drive's folder, with no "." or ".." step and no empty name; the
// file calls on that path must stay clean.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host_api.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_phone.h"

namespace {

constexpr int kDrives = 5;

void Fail(const std::string& phone, const std::string& host, const char* why) {
  std::fprintf(stderr, "phone path '%s' resolved to '%s': %s\n", phone.c_str(), host.c_str(), why);
  std::abort();
}

void MakeTree() {
  namespace fs = std::filesystem;
  const fs::path music = fuzz::DriveFolder(1);
  std::error_code ec;
  fs::create_directories(music / "My Music" / "Альбом один", ec);
  fs::create_directories(music / "UPPER" / "lower", ec);
  for (const char* file : {"My Music\\Альбом один\\01 Песня.mp3", "UPPER\\lower\\Track.MP3"}) {
    fuzz::WriteFile("1:\\" + std::string(file), "x");
  }
  fs::create_symlink("My Music", music / "link to music", ec);
  fs::create_directories(fs::path(fuzz::DriveFolder(0)) / "nested", ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzz::Boot();
    MakeTree();
    return true;
  }();
  (void)ready;
  const std::string phone = std::string(reinterpret_cast<const char*>(data), size).c_str();
  const std::string host = fw::host::HostPath(phone.c_str());
  if (!host.empty()) {
    bool inside = false;
    for (int drive = 0; drive < kDrives; ++drive) {
      const std::string folder = fw::host::DriveFolder(drive);
      if (phone.size() >= 2 && phone[0] == '0' + drive && phone[1] == ':' &&
          (host == folder || host.compare(0, folder.size() + 1, folder + "/") == 0)) {
        inside = true;
      }
    }
    if (!inside) Fail(phone, host, "outside its drive's folder");
    for (const auto& step : std::filesystem::path(host)) {
      if (step == "." || step == "..") Fail(phone, host, "a . or .. step");
    }
    if (host.find("//") != std::string::npos) Fail(phone, host, "an empty name");
  }
  fw::FileStat(phone.c_str());
  fw::IsDirectory(phone.c_str());
  const int handle = fw::FileOpen(phone.c_str(), fw::A_ReadOnly | fw::A_BIN, fw::P_READ);
  if (handle >= 0) fw::FileClose(handle);
  fw::DirEntry entry;
  if (fw::FindFirst(&entry, phone.c_str()) == 1) {
    while (fw::FindNext(&entry) == 1) {
    }
  }
  fw::FindClose(&entry);
  return 0;
}
