// The pointer on the editor's pages (page_pointer.h).
#include "editor/page_pointer.h"

namespace editor {

void PagePointer::OnEvent(const fw::PointerEvent& event, Pages& pages) {
  if (pages.Shown() == Page::Visual) {
    OnVisualPage(event, pages);
    return;
  }
  if (event.action != fw::PointerAction::Press || event.button != fw::PointerButton::Left) return;
  const int row = pages.ListedRowAt(event.y);
  if (row >= 0) pages.ChooseListedRow(row);
}

void PagePointer::OnVisualPage(const fw::PointerEvent& event, Pages& pages) {
  if (event.button != fw::PointerButton::Left) return;
  if (event.action == fw::PointerAction::Press) {
    dragging_ = false;
    // The selected element first, then the others in the order "#" steps through them; the cycle
    // comes round to the element it started on when the press hits none.
    for (int step = 0; step < Pages::ElementCount(); ++step) {
      const int slot = pages.MovedSlot();
      if (pages.ElementContains(slot, event.x, event.y)) {
        dragging_ = true;
        grabX_ = event.x - pages.ElementLeft();
        grabY_ = event.y - pages.ElementTop();
        return;
      }
      pages.SelectNextElement();
    }
    return;
  }
  if (event.action == fw::PointerAction::Release) {
    dragging_ = false;
    return;
  }
  if (event.action != fw::PointerAction::Drag || !dragging_) return;
  pages.PlaceMovedElement(event.x - grabX_, event.y - grabY_);
}

}  // namespace editor
