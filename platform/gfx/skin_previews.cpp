// The skin editor's preview (fw::AskSkinPreview, fw::DrawSkinPreview): the host's drawer makes
// the picture of a skin's main screen on a worker thread, one at a time; an ask that has not
// started gives way to a newer one (the user changed the skin again). The PNG it gives back is
// decoded there too and handed to the loop as a posted call, which keeps it and asks for a
// redraw. On the virtual clock the same work runs as a posted call on the loop itself, so scripts
// and tests see the preview in the order of their keys.
#include <algorithm>
#include <functional>
#include <memory>

#include "platform/gfx/gfx.h"
#include "platform/gfx/newest_job_worker.h"
#include "platform/gfx/picture.h"
#include "platform/host_api.h"
#include "platform/internal.h"

namespace fw::gfx {

namespace {

NewestJobWorker& Worker() {
  static NewestJobWorker worker;
  return worker;
}

// The drawer is set by the host on the loop thread and read by the worker: it is copied into
// each job, so the worker never reads the shared one.
host::SkinPreviewDrawer& Drawer() {
  static host::SkinPreviewDrawer drawer;
  return drawer;
}

// The loop thread's side.
struct PreviewStore {
  std::uint64_t generation = 0;  // a reset starts a new one; older results are dropped
  std::uint64_t asked = 0;       // the newest ask's number
  std::uint64_t answered = 0;    // the newest ask answered; a job that gave way is never answered
  std::uint64_t shown = 0;       // the number of the picture kept
  std::shared_ptr<const Picture> picture;
  bool resetHook = false;
};
PreviewStore& Store() {
  static PreviewStore store;
  return store;
}

void ForgetPreviews() {
  PreviewStore& store = Store();
  const std::uint64_t next = store.generation + 1;
  store = PreviewStore{};
  store.generation = next;
  store.resetHook = true;
}

std::shared_ptr<const Picture> Decode(const std::string& png) {
  if (png.empty()) return nullptr;
  auto picture = std::make_shared<Picture>();
  const auto* data = reinterpret_cast<const std::uint8_t*>(png.data());
  if (!DecodePicture({data, png.size()}, 0, 0, picture.get())) return nullptr;
  return picture;
}

}  // namespace

}  // namespace fw::gfx

namespace fw {

namespace host {

void SetSkinPreviewDrawer(SkinPreviewDrawer drawer) {
  gfx::Drawer() = std::move(drawer);
}

bool SkinPreviewPending() {
  const gfx::PreviewStore& store = gfx::Store();
  return store.asked > store.answered;
}

}  // namespace host

void AskSkinPreview(const char* folder, const char* fileName, std::span<const std::uint8_t> bytes) {
  gfx::PreviewStore& store = gfx::Store();
  if (!store.resetHook) {
    store.resetHook = true;
    internal::AddResetHook([] { gfx::ForgetPreviews(); });
  }
  host::SkinPreviewDrawer drawer = gfx::Drawer();
  if (!drawer || folder == nullptr || fileName == nullptr) return;
  const std::string hostFolder = internal::ResolvePath(folder);
  if (hostFolder.empty()) return;
  const std::uint64_t number = ++store.asked;
  const std::uint64_t generation = store.generation;
  auto deliver = [number, generation](std::shared_ptr<const gfx::Picture> picture) {
    gfx::PreviewStore& loopStore = gfx::Store();
    if (generation != loopStore.generation) return;
    loopStore.answered = std::max(loopStore.answered, number);
    // A preview drawn for an older ask than the one kept is dropped; a failed one keeps the last.
    if (picture && number > loopStore.shown) {
      loopStore.picture = std::move(picture);
      loopStore.shown = number;
    }
    RequestRedraw();
  };
  auto job = [drawer = std::move(drawer), hostFolder, name = std::string(fileName),
              edited = std::vector<std::uint8_t>(bytes.begin(), bytes.end())] {
    return gfx::Decode(drawer(hostFolder, name, edited));
  };
  if (host::VirtualClock()) {
    internal::RunOnLoop([job, deliver] { deliver(job()); });
    return;
  }
  gfx::Worker().Submit([job, deliver] {
    std::shared_ptr<const gfx::Picture> picture = job();
    internal::RunOnLoop([deliver, picture] { deliver(picture); });
  });
}

bool DrawSkinPreview(int x, int y) {
  const gfx::PreviewStore& store = gfx::Store();
  if (!store.picture) return false;
  gfx::Screen& screen = gfx::TheScreen();
  const gfx::Picture& picture = *store.picture;
  for (int row = 0; row < picture.height; ++row) {
    const int screenY = y + row;
    if (screenY < 0 || screenY >= screen.height) continue;
    for (int column = 0; column < picture.width; ++column) {
      const int screenX = x + column;
      if (screenX < 0 || screenX >= screen.width) continue;
      screen.pixels[static_cast<std::size_t>(screenY) * screen.width + screenX] =
          picture.pixels[static_cast<std::size_t>(row) * picture.width + column];
    }
  }
  return true;
}

}  // namespace fw
