// The screen: the skin in force, its images, the names the rows show, and what the player draws
// with them. The screen is
// the only writer of its parts; others read them through the getters and change them through the
// parts' operations.
#pragma once

#include "player/screen/skin.h"
#include "player/screen/skin_images.h"
#include "player/screen/track_names.h"

namespace player {

class Screen {
 public:
  Screen() = default;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The positions, colours and cover box of the skin in force.
  player::Skin& Skin() { return skin_; }
  const player::Skin& Skin() const { return skin_; }
  // The skin's images and their loader.
  SkinImages& Images() { return images_; }
  const SkinImages& Images() const { return images_; }
  // The names the rows show for their tracks, and the played track's tags.
  TrackNames& Names() { return names_; }
  const TrackNames& Names() const { return names_; }

  // Every timer stopped, every part back to its start state.
  void Reset();

 private:
  player::Skin skin_;
  SkinImages images_;
  TrackNames names_;
};

}  // namespace player
