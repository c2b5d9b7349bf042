// The album covers' service (covers.cpp), as the platform's own modules, tests and benchmarks see
// it. Programs call fw::DrawTrackCover only.
#pragma once

#include <cstddef>
#include <string>

namespace fw::gfx {

// The scaled covers kept for drawing stay within this many bytes of pixels.
constexpr std::size_t kCoverCacheBytes = 4 * 1024 * 1024;
// A cover picture file larger than this is not read at all.
constexpr std::size_t kMaxCoverFileBytes = 32 * 1024 * 1024;

// The bytes of pixels the cover cache holds now.
std::size_t CoverCacheBytes();
// True while a cover asked for is still being found, decoded or scaled.
bool CoverWorkPending();
// The cover of a track, as encoded bytes: its own picture, else the first of "cover", "folder"
// and "front" with the ending ".jpg", ".jpeg" or ".png" (any case) in its folder. `sourceKey`
// names where it came from, the same for every track that shares it. Empty when there is none.
std::string FindCoverPicture(const std::string& trackHostPath, std::string* sourceKey);

// Forgets every cover (on reset); work under way is dropped when it ends.
void ResetCovers();

}  // namespace fw::gfx
