// A small disk of its own for tests of a full or read-only disk. Where this process may mount
// (root here), a tmpfs of a given size is mounted on a folder, filled to the last byte or
// remounted read-only. Elsewhere a full disk is a file-size limit on this process (RLIMIT_FSIZE:
// a write past it fails as on a full disk) and a read-only folder is one without write permission,
// which does not stop root: MakeReadOnly then says it cannot, and the test is skipped.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <string>

class ScratchDisk {
 public:
  // Mounts a tmpfs of `bytes` on `folder` (made when missing) where mounting is allowed. Mount it
  // before writing the files it is to hold: a mount hides what was there.
  ScratchDisk(const std::string& folder, std::size_t bytes);
  ~ScratchDisk();
  ScratchDisk(const ScratchDisk&) = delete;
  ScratchDisk& operator=(const ScratchDisk&) = delete;

  bool Mounted() const { return mounted_; }
  // No room left: the tmpfs is filled by a file outside the tests' view (a dot name), else files
  // can no longer grow past `kFileLimitBytes`.
  void Fill();
  // Room again: the filler goes and the tmpfs grows to `bytes`, or the file-size limit is lifted.
  void Grow(std::size_t bytes);
  // Writes in the folder fail: a read-only remount, else no write permission. False when this
  // cannot be had here (root without mount).
  bool MakeReadOnly();

  static constexpr std::size_t kFileLimitBytes = 4096;

 private:
  void LiftLimit();

  std::string folder_;
  bool mounted_ = false;
  bool limited_ = false;
  rlimit savedLimit_{};
  void (*savedHandler_)(int) = nullptr;
};
