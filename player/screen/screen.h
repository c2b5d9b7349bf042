// The screen: the skin in force, its images, the names the rows show, the playlist view with its
// animations, and what the player draws with them. The screen is the only writer of its parts;
// others read them through the getters and change them through the parts' operations.
#pragma once

#include "player/screen/playlist_view.h"
#include "player/screen/skin.h"
#include "player/screen/skin_images.h"
#include "player/screen/track_names.h"
#include "player/screen/view_animations.h"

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
  // The playlist view: how rows show their lines, and the cursor row's marquee.
  PlaylistView& View() { return view_; }
  const PlaylistView& View() const { return view_; }
  // The cursor moves and the animations of the playlist view.
  ViewAnimations& Animations() { return animations_; }
  const ViewAnimations& Animations() const { return animations_; }

  // Stops the animations named, each as its own stop does (winding through playback).
  void StopAnimations(AnimationSet which);
  // The timers of the marquee and the animations stopped, their state left as it is (the
  // program's release).
  void StopViewTimers();

  // Every timer stopped, every part back to its start state.
  void Reset();

 private:
  player::Skin skin_;
  SkinImages images_;
  TrackNames names_;
  PlaylistView view_;
  ViewAnimations animations_;
};

}  // namespace player
