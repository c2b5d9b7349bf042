// The screen: the skin in force, its images, and what the player draws with them. The screen is
// the only writer of its parts; others read them through the getters and change them through the
// parts' operations.
#pragma once

#include "player/screen/skin.h"
#include "player/screen/skin_images.h"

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

  // Every timer stopped, every part back to its start state.
  void Reset();

 private:
  player::Skin skin_;
  SkinImages images_;
};

}  // namespace player
