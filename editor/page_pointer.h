// The pointer (the desktop's mouse) on the editor's pages. A click on a listed row of a list page
// chooses that row, and on the colour page a click on a channel's swatch chooses that channel. In
// "Visual mode" a press near a corner of the progress bar or the scroll bar takes that corner and
// dragging resizes the bar; a press on an element selects it and dragging moves it, within the
// same bounds as the navigation keys (x within 0..132, y within 0..176, the "_y+" companion
// cleared). The wheel steps the selected value on every page.
#pragma once

#include <optional>

#include "editor/pages.h"
#include "platform/platform.h"

namespace editor {

class PagePointer {
 public:
  void OnEvent(const fw::PointerEvent& event, Pages& pages);

 private:
  void OnVisualPage(const fw::PointerEvent& event, Pages& pages);

  bool dragging_ = false;
  std::optional<BarCorner> corner_;  // the corner dragged, or none for an element
  int grabX_ = 0;  // the pointer's distance from the element's or corner's place when it began
  int grabY_ = 0;
};

}  // namespace editor
