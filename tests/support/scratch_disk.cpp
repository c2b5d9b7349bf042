/*
 * Gives a test a full or read-only folder, by one of two means chosen in the constructor. mounted_
 * records whether the tmpfs mount worked, and every method branches on it. When unmounted, Fill
 * lowers this process's RLIMIT_FSIZE and saves the old limit and SIGXFSZ handler, and LiftLimit
 * restores them; Grow and the destructor call it.
 */
#include "tests/support/scratch_disk.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kFillerName = ".filler";
constexpr std::size_t kFillerChunk = 4096;

std::string SizeOption(std::size_t bytes) {
  return "size=" + std::to_string(bytes);
}

}  // namespace

ScratchDisk::ScratchDisk(const std::string& folder, std::size_t bytes) : folder_(folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // When mounting is refused, mounted_ stays false and the folder stays an ordinary one.
  mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, SizeOption(bytes).c_str()) == 0;
}

ScratchDisk::~ScratchDisk() {
  // The limit applies to the whole process, so it is restored before the object goes.
  LiftLimit();
  if (mounted_) {
    ::umount2(folder_.c_str(), MNT_DETACH);
  } else {
    ::chmod(folder_.c_str(), 0755);
  }
}

void ScratchDisk::Fill() {
  if (!mounted_) {
    // A second Fill returns here, so the saved limit is never overwritten with the lowered one.
    if (limited_) return;
    // A write past the limit then fails with EFBIG instead of ending the process.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &savedLimit_);
    rlimit limit = savedLimit_;
    limit.rlim_cur = kFileLimitBytes;
    limited_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    return;
  }
  std::ofstream filler(folder_ + "/" + kFillerName, std::ios::binary);
  const std::vector<char> chunk(kFillerChunk, 'x');
  while (filler.write(chunk.data(), static_cast<std::streamsize>(chunk.size()))) {
  }
  // The last bytes that a whole chunk did not fit.
  filler.clear();
  for (;;) {
    // Flushing after each byte makes the write fail on the first byte that does not fit.
    if (!filler.put('x').flush()) break;
  }
}

void ScratchDisk::Grow(std::size_t bytes) {
  if (!mounted_) {
    LiftLimit();
    return;
  }
  std::error_code ec;
  // Removing the filler frees the tmpfs before the remount sets the new size.
  std::filesystem::remove(folder_ + "/" + kFillerName, ec);
  ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, SizeOption(bytes).c_str());
}

bool ScratchDisk::MakeReadOnly() {
  if (mounted_) {
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  // Root ignores permission bits, so chmod would not stop its writes.
  if (::geteuid() == 0) return false;
  return ::chmod(folder_.c_str(), 0555) == 0;
}

void ScratchDisk::LiftLimit() {
  if (!limited_) return;
  ::setrlimit(RLIMIT_FSIZE, &savedLimit_);
  std::signal(SIGXFSZ, savedHandler_);
  limited_ = false;
}
