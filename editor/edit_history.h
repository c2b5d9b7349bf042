// The editor's undo and redo: the skin file's values before each change, back to the values the
// file was opened with. The changes of one pointer gesture (a drag from its press to its release)
// are one step. A new change after an undo drops what could have been redone.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "editor/skin_file.h"

namespace editor {

class EditHistory {
 public:
  // So many steps are kept; past them the oldest goes (a step is a few hundred bytes).
  static constexpr std::size_t kMaxSteps = 10000;
  // The gesture of a change that stands alone (a key, a wheel step).
  static constexpr int kNoGesture = 0;

  // A change was made; `before` holds the values before it. A change of the same gesture as the
  // last one recorded joins its step.
  void Record(const SkinValues& before, int gesture = kNoGesture);
  // The values to go back to, `now` kept for a redo; nothing when there is no step to undo.
  std::optional<SkinValues> Undo(const SkinValues& now);
  // The values an undo left, `now` kept for an undo; nothing when there is no step to redo.
  std::optional<SkinValues> Redo(const SkinValues& now);
  std::size_t UndoSteps() const { return undo_.size(); }
  std::size_t RedoSteps() const { return redo_.size(); }

 private:
  std::vector<SkinValues> undo_;  // the oldest first
  std::vector<SkinValues> redo_;  // the next to redo last
  int lastGesture_ = kNoGesture;
};

}  // namespace editor
