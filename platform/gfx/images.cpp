// PNG images named by phone path, decoded once and kept.
//
// Each path has one cache entry: the decoded pixels, cut per row into runs of opaque and of
// translucent pixels (fully transparent pixels are skipped), so drawing an opaque image is a row
// of copies. The file behind a path is looked at again at most once a second of the platform's
// clock: when its modification time, size or host path changed, it is decoded anew; when it is
// gone, the path measures 0 and draws nothing until it appears. A redraw never decodes nor even
// looks at the disk within that second.
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/internal.h"

namespace fw::gfx {
namespace {

constexpr std::uint64_t kRecheckTicks = TICKS_PER_SECOND;
constexpr std::size_t kMaxEntries = 1024;

struct Run {
  std::uint16_t start = 0;
  std::uint16_t length = 0;
  bool opaque = false;
};

struct ImageEntry {
  bool checked = false;
  std::uint64_t checkedAt = 0;
  std::string hostPath;
  bool exists = false;  // the file was there at the last look
  std::int64_t mtimeNs = 0;
  std::int64_t size = -1;
  bool present = false;  // decoded pixels are held
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::vector<Run> runs;
  std::vector<std::uint32_t> rowRuns;  // first run of each row; height + 1 entries
};

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct ImageCache {
  std::unordered_map<std::string, ImageEntry, StringHash, std::equal_to<>> entries;
};
ImageCache& Cache() {
  static ImageCache cache;
  return cache;
}

void Forget(ImageEntry& e) {
  e.present = false;
  e.width = e.height = 0;
  e.pixels.clear();
  e.pixels.shrink_to_fit();
  e.runs.clear();
  e.runs.shrink_to_fit();
  e.rowRuns.clear();
}

bool Decode(ImageEntry& e) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, e.hostPath.c_str())) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  const int width = int(image.width), height = int(image.height);
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    png_image_free(&image);
    return false;
  }
  std::vector<std::uint32_t> pixels(std::size_t(width) * height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);

  std::vector<Run> runs;
  std::vector<std::uint32_t> rowRuns;
  rowRuns.reserve(std::size_t(height) + 1);
  for (int y = 0; y < height; ++y) {
    rowRuns.push_back(std::uint32_t(runs.size()));
    const std::uint32_t* row = pixels.data() + std::size_t(y) * width;
    int x = 0;
    while (x < width) {
      const std::uint32_t alpha = row[x] >> 24;
      if (alpha == 0) {
        ++x;
        continue;
      }
      const bool opaque = alpha == 255;
      int end = x + 1;
      while (end < width) {
        const std::uint32_t a = row[end] >> 24;
        if (a == 0 || (a == 255) != opaque) break;
        ++end;
      }
      runs.push_back(Run{std::uint16_t(x), std::uint16_t(end - x), opaque});
      x = end;
    }
  }
  rowRuns.push_back(std::uint32_t(runs.size()));

  e.width = width;
  e.height = height;
  e.pixels = std::move(pixels);
  e.runs = std::move(runs);
  e.rowRuns = std::move(rowRuns);
  e.present = true;
  return true;
}

// Looks at the file when the last look is a second old (or the clock went back), and decodes it
// when it changed.
void Refresh(ImageEntry& e, const char* phonePath) {
  const std::uint64_t now = CurrentTicks();
  if (e.checked && now >= e.checkedAt && now - e.checkedAt < kRecheckTicks) return;
  e.checked = true;
  e.checkedAt = now;

  std::string host = internal::ResolvePath(phonePath);
  struct stat st;
  if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    e.exists = false;
    e.hostPath.clear();
    Forget(e);
    return;
  }
  const std::int64_t mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  const std::int64_t size = std::int64_t(st.st_size);
  if (e.exists && host == e.hostPath && mtimeNs == e.mtimeNs && size == e.size) return;
  e.exists = true;
  e.hostPath = std::move(host);
  e.mtimeNs = mtimeNs;
  e.size = size;
  Forget(e);
  Decode(e);  // an unreadable file stays absent until it changes again
}

// The entry of a path, brought up to date; nullptr when the image cannot be drawn.
const ImageEntry* Lookup(const char* path) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  EnsureResetHook();
  ImageCache& cache = Cache();
  auto it = cache.entries.find(std::string_view(path));
  if (it == cache.entries.end()) {
    if (cache.entries.size() >= kMaxEntries) cache.entries.clear();
    it = cache.entries.emplace(std::string(path), ImageEntry{}).first;
  }
  Refresh(it->second, path);
  return it->second.present ? &it->second : nullptr;
}

}  // namespace

void ResetImages() {
  Cache().entries.clear();
}

}  // namespace fw::gfx

namespace fw {

void DrawImage(int x, int y, const char* path) {
  const gfx::ImageEntry* e = gfx::Lookup(path);
  if (e == nullptr) return;
  gfx::Screen& screen = gfx::TheScreen();
  x = gfx::ClampCoord(x);
  y = gfx::ClampCoord(y);
  const int firstRow = std::max(0, -y);
  const int lastRow = std::min(e->height, screen.height - y);  // exclusive
  const int minX = -x, maxX = screen.width - x;                // visible image columns [minX, maxX)
  for (int row = firstRow; row < lastRow; ++row) {
    const std::uint32_t* src = e->pixels.data() + std::size_t(row) * e->width;
    // Image column c lands on screen column x + c; only visible columns are touched.
    std::uint32_t* dstRow = screen.pixels.data() + std::size_t(y + row) * screen.width;
    for (std::uint32_t r = e->rowRuns[row]; r < e->rowRuns[row + 1]; ++r) {
      const gfx::Run& run = e->runs[r];
      const int from = std::max<int>(run.start, minX);
      const int to = std::min<int>(run.start + run.length, maxX);
      if (from >= to) continue;
      if (run.opaque) {
        std::copy(src + from, src + to, dstRow + (x + from));
        continue;
      }
      for (int c = from; c < to; ++c) {
        const std::uint32_t s = src[c];
        const std::uint32_t a = s >> 24;
        std::uint32_t& d = dstRow[x + c];
        d = gfx::Blend(d, s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF, a + (a >> 7));
      }
    }
  }
}

int ImageWidth(const char* path) {
  const gfx::ImageEntry* e = gfx::Lookup(path);
  return e == nullptr ? 0 : e->width;
}

int ImageHeight(const char* path) {
  const gfx::ImageEntry* e = gfx::Lookup(path);
  return e == nullptr ? 0 : e->height;
}

}  // namespace fw
