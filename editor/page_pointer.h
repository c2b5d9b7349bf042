// The pointer (the desktop's mouse) on the editor's pages. A click on a listed row of a list page
// chooses that row; in "Visual mode" a press on an element selects it and dragging moves it,
// within the same bounds as the navigation keys (x within 0..132, y within 0..176, the "_y+"
// companion cleared).
#pragma once

#include "editor/pages.h"
#include "platform/platform.h"

namespace editor {

class PagePointer {
 public:
  void OnEvent(const fw::PointerEvent& event, Pages& pages);

 private:
  void OnVisualPage(const fw::PointerEvent& event, Pages& pages);

  bool dragging_ = false;
  int grabX_ = 0;  // the pointer's distance from the element's corner when the drag began
  int grabY_ = 0;
};

}  // namespace editor
