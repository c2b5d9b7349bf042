// Album covers, drawn into a box of the screen.
//
// A redraw only ever draws a cover that is ready. The first time a track's cover is asked for in
// a box of some size, the work of finding it (the file's own picture, else a picture file in its
// folder), decoding it and scaling it to the box with an area filter goes to a worker thread; its
// result comes back to the loop as a posted call, which keeps it and asks for a redraw. On the
// virtual clock the same work runs as a posted call on the loop itself, so scripts and tests see
// the cover in the order of their keys.
//
// Scaled covers are kept by where their picture came from (the picture's bytes for a file's own
// picture, so every track of an album shares one; the picture file for a folder's), the least
// recently drawn going first once kCoverCacheBytes would be passed. A picture that cannot be
// decoded (broken, of no pixels or far too many) counts as no cover at all.
#include "platform/gfx/covers.h"

#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/gfx/gfx.h"
#include "platform/gfx/newest_job_worker.h"
#include "platform/gfx/picture.h"
#include "platform/host_api.h"
#include "platform/internal.h"
#include "platform/sections/sections.h"
#include "platform/tracks/tracks.h"

namespace fw::gfx {

namespace {

namespace fs = std::filesystem;

// The names a folder's cover picture may have, in the order they are looked for.
constexpr const char* kCoverNames[] = {"cover", "folder", "front"};
constexpr const char* kCoverEndings[] = {".jpg", ".jpeg", ".png"};
// So many tracks' answers are remembered; then they are forgotten and asked again.
constexpr std::size_t kMaxTrackAnswers = 1024;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ReadSmallFile(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error || size == 0 || size > kMaxCoverFileBytes) return {};
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return {};
  return bytes;
}

// The folder's cover picture file, the names in their order whatever the case.
std::optional<fs::path> FolderPicture(const fs::path& folder) {
  std::error_code error;
  std::unordered_map<std::string, fs::path> byLowerName;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    byLowerName.emplace(Lower(entry.path().filename().string()), entry.path());
  }
  for (const char* name : kCoverNames) {
    for (const char* ending : kCoverEndings) {
      auto found = byLowerName.find(std::string(name) + ending);
      if (found != byLowerName.end()) return found->second;
    }
  }
  return std::nullopt;
}

// What the worker hands back: a cover scaled for its box, or none.
struct CoverResult {
  std::string sourceKey;  // empty: the track has no cover
  std::shared_ptr<const Picture> picture;
};

CoverResult MakeCover(const std::string& trackHostPath, int boxWidth, int boxHeight) {
  CoverResult result;
  std::string sourceKey;
  const std::string bytes = FindCoverPicture(trackHostPath, &sourceKey);
  if (bytes.empty()) return result;
  Picture decoded;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (!DecodePicture({data, bytes.size()}, boxWidth, boxHeight, &decoded)) return result;
  Picture scaled = ScalePictureToFit(decoded, boxWidth, boxHeight);
  if (scaled.pixels.empty()) return result;
  result.sourceKey = sourceKey;
  result.picture = std::make_shared<const Picture>(std::move(scaled));
  return result;
}

NewestJobWorker& Worker() {
  static NewestJobWorker worker;
  return worker;
}

// What the loop knows of one track in one box size.
struct TrackAnswer {
  bool ready = false;     // false while the work is under way
  std::string sourceKey;  // empty: no cover
};

struct CachedCover {
  std::string key;  // source key and box size
  std::shared_ptr<const Picture> picture;
};

// The loop thread's side: answers by track, pictures by source.
struct CoverStore {
  std::uint64_t generation = 0;  // a reset starts a new one; older results are dropped
  std::unordered_map<std::string, TrackAnswer> tracks;
  std::list<CachedCover> recent;  // most recently drawn first
  std::unordered_map<std::string, std::list<CachedCover>::iterator> byKey;
  std::size_t bytes = 0;
  int pending = 0;
};
CoverStore& Store() {
  static CoverStore store;
  return store;
}

std::string BoxKey(const std::string& key, int width, int height) {
  return key + "\n" + std::to_string(width) + "x" + std::to_string(height);
}

void Keep(const std::string& key, std::shared_ptr<const Picture> picture) {
  CoverStore& store = Store();
  if (store.byKey.count(key) != 0) return;  // another track of the album brought it first
  const std::size_t size = picture->Bytes();
  if (size > kCoverCacheBytes) return;
  while (!store.recent.empty() && store.bytes + size > kCoverCacheBytes) {
    store.bytes -= store.recent.back().picture->Bytes();
    store.byKey.erase(store.recent.back().key);
    store.recent.pop_back();
  }
  store.recent.push_front(CachedCover{key, std::move(picture)});
  store.byKey[key] = store.recent.begin();
  store.bytes += size;
}

const Picture* Cached(const std::string& key) {
  CoverStore& store = Store();
  auto found = store.byKey.find(key);
  if (found == store.byKey.end()) return nullptr;
  store.recent.splice(store.recent.begin(), store.recent, found->second);
  return found->second->picture.get();
}

void Ask(const std::string& trackKey, const std::string& trackHostPath, int width, int height) {
  CoverStore& store = Store();
  if (store.tracks.size() >= kMaxTrackAnswers) store.tracks.clear();
  store.tracks[trackKey] = TrackAnswer{};
  ++store.pending;
  const std::uint64_t generation = store.generation;
  auto deliver = [trackKey, width, height, generation](CoverResult result) {
    CoverStore& loopStore = Store();
    if (generation != loopStore.generation) return;
    --loopStore.pending;
    TrackAnswer& answer = loopStore.tracks[trackKey];
    answer.ready = true;
    if (result.picture) {
      answer.sourceKey = BoxKey(result.sourceKey, width, height);
      Keep(answer.sourceKey, std::move(result.picture));
    }
    RequestRedraw();
  };
  if (host::VirtualClock()) {
    internal::RunOnLoop([trackHostPath, width, height, deliver] {
      deliver(MakeCover(trackHostPath, width, height));
    });
    return;
  }
  Worker().Submit([trackHostPath, width, height, deliver] {
    CoverResult result = MakeCover(trackHostPath, width, height);
    internal::RunOnLoop(
        [deliver, result = std::move(result)]() mutable { deliver(std::move(result)); });
  });
}

void Blit(const Picture& picture, int x, int y) {
  Screen& screen = TheScreen();
  for (int row = 0; row < picture.height; ++row) {
    const int screenY = y + row;
    if (screenY < 0 || screenY >= screen.height) continue;
    const std::uint32_t* source =
        picture.pixels.data() + static_cast<std::size_t>(row) * picture.width;
    std::uint32_t* target = screen.pixels.data() + static_cast<std::size_t>(screenY) * screen.width;
    for (int column = 0; column < picture.width; ++column) {
      const int screenX = x + column;
      if (screenX < 0 || screenX >= screen.width) continue;
      const std::uint32_t pixel = source[column];
      const std::uint32_t alpha = pixel >> 24;
      if (alpha == 255) {
        target[screenX] = pixel;
      } else if (alpha != 0) {
        target[screenX] = Blend(target[screenX], pixel & 0xFF, (pixel >> 8) & 0xFF,
                                (pixel >> 16) & 0xFF, alpha + (alpha >> 7));
      }
    }
  }
}

}  // namespace

std::string FindCoverPicture(const std::string& trackHostPath, std::string* sourceKey) {
  // A track inside a file (a cue sheet's track, a chapter) has the picture of the file whose
  // sound it is.
  std::string pictureFile = trackHostPath;
  std::string referenced;
  int number = 0;
  FileSection section;
  struct stat track {};
  if (::stat(trackHostPath.c_str(), &track) != 0 &&
      SplitTrackReference(trackHostPath, &referenced, &number) &&
      FindTrackSection(referenced, number, &section))
    pictureFile = section.audioHostPath;
  std::string bytes = tags::EmbeddedPictureFromHostFile(pictureFile);
  if (!bytes.empty()) {
    *sourceKey = "picture " + std::to_string(bytes.size()) + " " +
                 std::to_string(std::hash<std::string>{}(bytes));
    return bytes;
  }
  std::optional<fs::path> file = FolderPicture(fs::path(trackHostPath).parent_path());
  if (!file) return {};
  bytes = ReadSmallFile(*file);
  struct stat status {};
  const std::int64_t changed = ::stat(file->c_str(), &status) == 0 ? status.st_mtim.tv_sec : 0;
  *sourceKey = "file " + file->string() + " " + std::to_string(changed);
  return bytes;
}

std::size_t CoverCacheBytes() {
  return Store().bytes;
}

bool CoverWorkPending() {
  return Store().pending > 0;
}

void ResetCovers() {
  CoverStore& store = Store();
  const std::uint64_t next = store.generation + 1;
  store = CoverStore{};
  store.generation = next;
}

}  // namespace fw::gfx

namespace fw {

CoverState DrawTrackCover(int x, int y, int width, int height, const char* trackPath) {
  if (trackPath == nullptr || trackPath[0] == '\0' || width <= 0 || height <= 0) {
    return CoverState::None;
  }
  gfx::EnsureResetHook();
  width = std::min(width, gfx::kMaxSide);
  height = std::min(height, gfx::kMaxSide);
  // Answers are kept by phone path: a redraw resolves no path and looks at no file.
  const std::string trackKey = gfx::BoxKey(trackPath, width, height);
  gfx::CoverStore& store = gfx::Store();
  auto answer = store.tracks.find(trackKey);
  if (answer == store.tracks.end()) {
    const std::string hostPath = internal::ResolvePath(trackPath);
    if (hostPath.empty()) return CoverState::None;
    gfx::Ask(trackKey, hostPath, width, height);
    return CoverState::Loading;
  }
  if (!answer->second.ready) return CoverState::Loading;
  if (answer->second.sourceKey.empty()) return CoverState::None;
  const gfx::Picture* picture = gfx::Cached(answer->second.sourceKey);
  if (picture == nullptr) {
    // Gone from the cache to make room: made again.
    const std::string hostPath = internal::ResolvePath(trackPath);
    if (hostPath.empty()) return CoverState::None;
    gfx::Ask(trackKey, hostPath, width, height);
    return CoverState::Loading;
  }
  gfx::Blit(*picture, x + (width - picture->width) / 2, y + (height - picture->height) / 2);
  return CoverState::Shown;
}

}  // namespace fw
