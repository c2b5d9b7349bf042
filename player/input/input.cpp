// The input part's state (input.h): the key map's rows, the key lock, edit mode and the looks of
// the skin's buttons.
#include "player/input/input.h"

namespace player {

namespace {

constexpr std::size_t IndexOf(SkinButton button) {
  return static_cast<std::size_t>(button);
}

}  // namespace

Input::Input() {
  for (std::size_t slot = 0; slot < keyMapRows_.size(); slot++) {
    keyMapRows_[slot] = {keyMapKeys[slot].code, PressKind::Press, keyMapKeys[slot].builtIn};
  }
}

ButtonLook Input::LookOf(SkinButton button) const {
  return button == SkinButton::None ? ButtonLook::Up : buttonLooks_[IndexOf(button)];
}

void Input::SetButtonLook(SkinButton button, ButtonLook look) {
  if (button != SkinButton::None) buttonLooks_[IndexOf(button)] = look;
}

Action Input::KeyMapActionOf(int key) const {
  for (const KeyRow& row : keyMapRows_) {
    if (row.key == key) return row.action;
  }
  return Action::None;
}

void Input::BindKey(int key, Action action) {
  for (KeyRow& row : keyMapRows_) {
    if (row.key == key) row.action = action;
  }
}

}  // namespace player
