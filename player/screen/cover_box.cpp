// The album cover in the skin's cover box (skin.txt's `cover`): the played line's cover, fitted
// into the box; while it has none, the skin's `cover_default` picture; while it is being made,
// the background.
#include <string>

#include "player/player.h"
#include "player/program.h"
#include "player/screen/main_screen.h"
#include "player/screen/skin_text.h"

namespace player {

namespace {

// The played line's text (its phone path) as UTF-8; empty when no line is played.
std::string PlayedLinePath() {
  const WideString* text = Program().playlists.PlayedLineText();
  if (text == nullptr) return {};
  std::string path(static_cast<std::size_t>(fw::Utf8Length(text)) + 1, '\0');
  const int length = fw::WideToUtf8(path.data(), path.size(), text);
  path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return path;
}

}  // namespace

void DrawCoverBox() {
  DrawCoverBoxOf(PlayedLinePath());
}

void DrawCoverBoxOf(const std::string& track) {
  const SkinTextLayout& layout = Program().screen.Skin().TextLayout();
  if (!layout.hasCover) return;
  fw::CoverState state = fw::CoverState::None;
  if (!track.empty()) {
    state = fw::DrawTrackCover(layout.coverX, layout.coverY, layout.coverWidth, layout.coverHeight,
                               track.c_str());
  }
  if (state == fw::CoverState::None && !layout.coverDefault.empty()) {
    fw::PathText picture;
    if (picture.Format("%s%s", Program().config.GraphicsFolder(), layout.coverDefault.c_str())) {
      fw::DrawImage(layout.coverX, layout.coverY, picture.c_str());
    }
  }
}

}  // namespace player
