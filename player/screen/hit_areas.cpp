// Hit areas of the main screen, computed from the same coordinates and pictures that the main
// screen and the playlist view draw with (see hit_areas.h).
#include "player/screen/hit_areas.h"

#include <algorithm>

#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

constexpr int kVolumeSteps = 14;  // the knob's travel is split into this many steps

int SkinPosition(int slot) {
  return Program().screen.Skin().Coord(slot);
}

struct ImageSize {
  int width = 0;
  int height = 0;
};

ImageSize SizeOf(const char* name) {
  const fw::PathText path = SkinImagePath(name);
  return {fw::ImageWidth(path.c_str()), fw::ImageHeight(path.c_str())};
}

HitBox ImageBox(int xSlot, int ySlot, const char* name) {
  const ImageSize size = SizeOf(name);
  HitBox box;
  if (size.width <= 0 || size.height <= 0) return box;
  box.x1 = SkinPosition(xSlot);
  box.y1 = SkinPosition(ySlot);
  box.x2 = box.x1 + size.width - 1;
  box.y2 = box.y1 + size.height - 1;
  return box;
}

const char* StatusImage() {
  static const char* const kStatusNames[] = {"stop", "pause", "play"};
  return kStatusNames[static_cast<int>(Program().playback.Status())];
}

const char* ModeImage() {
  static const char* const kModeNames[] = {"playall", "repeat", "random", "repeatone"};
  return kModeNames[static_cast<int>(Program().playback.Mode())];
}

// The rows of the playlist view (as DrawList lays them out with no animation running): the line
// under the cursor takes two line heights (its format line), the others one.
struct RowBand {
  int line = 0;
  int top = 0;
  int bottom = 0;  // inclusive
};

constexpr int kRows = 6;

int RowCount(int cursor, int count, RowBand* rows) {
  if (count <= 0) return 0;
  cursor = std::clamp(cursor, 1, count);
  int cursorRow = cursor - 1;
  if (count >= kRows) {
    if (cursor <= 2) {
      cursorRow = cursor - 1;
    } else if (cursor >= count - 2) {
      cursorRow = kRows - 1 - (count - cursor);
    } else {
      cursorRow = 2;
    }
  }
  const int first = cursor - cursorRow;
  const int lineHeight = Program().config.ShowAllRows() ? SkinPosition(SkinCoord::RowInterval) : 0;
  const int textHeight = std::max(1, fw::FontHeight(Program().config.FontSize()));
  int y = SkinPosition(SkinCoord::PlaylistY);
  int shown = 0;
  for (int row = 0; row < kRows && row < count; ++row) {
    const bool isCursor = row == cursorRow;
    if (lineHeight == 0) {
      // Only the cursor's line is drawn.
      if (isCursor) rows[shown++] = {first + row, y, y + textHeight - 1};
      continue;
    }
    const int height = isCursor ? 2 * lineHeight : lineHeight;
    rows[shown++] = {first + row, y, y + height - 1};
    y += height;
  }
  return shown;
}

HitBox RowsBox() {
  const int list = Program().playlists.Current();
  RowBand rows[kRows];
  const int shown =
      RowCount(Program().playlists.Cursor(list), Program().playlists.LineCount(list), rows);
  if (shown == 0) return {};
  return {SkinPosition(SkinCoord::PlaylistX), rows[0].top, fw::ScreenWidth() - 7,
          rows[shown - 1].bottom};
}

}  // namespace

HitBox AreaBox(HitArea area) {
  switch (area) {
    case HitArea::Previous:
      return ImageBox(SkinCoord::PreviousTrackX, SkinCoord::PreviousTrackY, "prev");
    case HitArea::Status:
      return ImageBox(SkinCoord::StatusX, SkinCoord::StatusY, StatusImage());
    case HitArea::Next:
      return ImageBox(SkinCoord::NextTrackX, SkinCoord::NextTrackY, "next");
    case HitArea::PlayMode:
      return ImageBox(SkinCoord::PlayModeX, SkinCoord::PlayModeY, ModeImage());
    case HitArea::Progress:
      return {SkinPosition(SkinCoord::ProgressLeft), SkinPosition(SkinCoord::ProgressTop),
              SkinPosition(SkinCoord::ProgressRight), SkinPosition(SkinCoord::ProgressBottom)};
    case HitArea::Volume:
      return ImageBox(SkinCoord::VolumeX, SkinCoord::VolumeY, "volume");
    case HitArea::PlaylistRow:
      return RowsBox();
    case HitArea::None:
      break;
  }
  return {};
}

HitArea AreaAt(int x, int y) {
  static constexpr HitArea kOrder[] = {HitArea::Previous,   HitArea::Status,   HitArea::Next,
                                       HitArea::PlayMode,   HitArea::Progress, HitArea::Volume,
                                       HitArea::PlaylistRow};
  for (HitArea area : kOrder) {
    if (AreaBox(area).Contains(x, y)) return area;
  }
  return HitArea::None;
}

int VolumeStepAt(int x, int y) {
  const ImageSize scale = SizeOf("volume");
  const ImageSize knob = SizeOf("volume1");
  // The inverse of where the main screen draws the knob for a step: along the longer side, from
  // the left (horizontal scale) or from the bottom (vertical scale), the knob's centre on the
  // point.
  if (scale.height < scale.width) {
    const int travel = std::max(1, scale.width - knob.width - 2);
    const int along = x - SkinPosition(SkinCoord::VolumeX) - 1 - knob.width / 2;
    return std::clamp((along * kVolumeSteps + travel / 2) / travel, 0, kVolumeSteps);
  }
  const int travel = std::max(1, scale.height - knob.height - 2);
  const int along = y - SkinPosition(SkinCoord::VolumeY) - 1 - knob.height / 2;
  return kVolumeSteps - std::clamp((along * kVolumeSteps + travel / 2) / travel, 0, kVolumeSteps);
}

int ProgressMillisecondsAt(int x) {
  const int lengthSeconds = Program().playback.LengthSeconds();
  if (lengthSeconds <= 0) return -1;
  const int span = std::max(
      1, SkinPosition(SkinCoord::ProgressRight) - SkinPosition(SkinCoord::ProgressLeft) - 1);
  const int along = std::clamp(x - SkinPosition(SkinCoord::ProgressLeft) - 1, 0, span);
  return static_cast<int>(static_cast<long long>(along) * lengthSeconds * 1000 / span);
}

int ListLineAt(int cursor, int count, int y) {
  RowBand rows[kRows];
  const int shown = RowCount(cursor, count, rows);
  for (int i = 0; i < shown; ++i) {
    if (y >= rows[i].top && y <= rows[i].bottom) return rows[i].line;
  }
  return 0;
}

}  // namespace player
