// The pointer on the editor's pages (page_pointer.h).
#include "editor/page_pointer.h"

namespace editor {

namespace {

// A double-click counts as a press, so its second click can also grab or choose.
bool IsPress(const fw::PointerEvent& event) {
  return event.button == fw::PointerButton::Left &&
         (event.action == fw::PointerAction::Press ||
          event.action == fw::PointerAction::DoubleClick);
}

}  // namespace

// The wheel steps the selected value on every page, and zero steps are ignored. The visual page
// gets every event; other pages act only on presses. On the colour page a channel hit wins over
// the listed rows, and -1 from either lookup means nothing was hit.
void PagePointer::OnEvent(const fw::PointerEvent& event, Pages& pages) {
  if (event.action == fw::PointerAction::Wheel) {
    if (event.wheelSteps != 0) pages.StepSelectedValue(event.wheelSteps);
    return;
  }
  if (pages.Shown() == Page::Visual) {
    OnVisualPage(event, pages);
    return;
  }
  if (!IsPress(event)) return;
  if (pages.Shown() == Page::Colours) {
    const int channel = pages.ChannelAt(event.x, event.y);
    if (channel >= 0) {
      pages.SelectChannel(channel);
      return;
    }
  }
  const int row = pages.ListedRowAt(event.y);
  if (row >= 0) pages.ChooseListedRow(row);
}

void PagePointer::OnVisualPage(const fw::PointerEvent& event, Pages& pages) {
  if (event.button != fw::PointerButton::Left) return;
  if (IsPress(event)) {
    dragging_ = false;
    // A corner hit wins over the elements, and corner_ stays set for the drags that follow.
    corner_ = pages.CornerAt(event.x, event.y);
    if (corner_) {
      const ScreenPoint at = pages.CornerPosition(*corner_);
      dragging_ = true;
      grabX_ = event.x - at.x;
      grabY_ = event.y - at.y;
      return;
    }
    // The selected element first, then the others in the order "#" steps through them; the cycle
    // comes round to the element it started on when the press hits none.
    for (int step = 0; step < Pages::ElementCount(); ++step) {
      const int slot = pages.MovedSlot();
      if (pages.ElementContains(slot, event.x, event.y)) {
        dragging_ = true;
        // The grab offset keeps the pointer on the same point of the element: a press at x 30 on
        // an element whose left is 20 gives 10, and a drag to 50 then places its left at 40.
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
  // Drags without a grab from a press are ignored.
  if (event.action != fw::PointerAction::Drag || !dragging_) return;
  if (corner_) {
    pages.PlaceCorner(*corner_, event.x - grabX_, event.y - grabY_);
  } else {
    pages.PlaceMovedElement(event.x - grabX_, event.y - grabY_);
  }
}

}  // namespace editor
