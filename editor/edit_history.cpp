// The editor's undo and redo (edit_history.h).
#include "editor/edit_history.h"

namespace editor {

void EditHistory::Record(const SkinValues& before, int gesture) {
  redo_.clear();
  if (gesture != kNoGesture && gesture == lastGesture_ && !undo_.empty()) return;
  lastGesture_ = gesture;
  if (undo_.size() == kMaxSteps) undo_.erase(undo_.begin());
  undo_.push_back(before);
}

std::optional<SkinValues> EditHistory::Undo(const SkinValues& now) {
  if (undo_.empty()) return std::nullopt;
  SkinValues values = undo_.back();
  undo_.pop_back();
  redo_.push_back(now);
  lastGesture_ = kNoGesture;  // a gesture that goes on after an undo starts a new step
  return values;
}

std::optional<SkinValues> EditHistory::Redo(const SkinValues& now) {
  if (redo_.empty()) return std::nullopt;
  SkinValues values = redo_.back();
  redo_.pop_back();
  undo_.push_back(now);
  lastGesture_ = kNoGesture;
  return values;
}

}  // namespace editor
