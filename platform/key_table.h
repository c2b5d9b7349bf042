// Keys to actions through tables: one table of rows (key, press kind) -> action per screen or
// context, each chaining to the table that answers what it has no row for, down to a default.
// The programs' screens and the platform's own (menus, dialogs, the configuration editor, the
// questions) say what their keys do this way and carry the action out in one place; the pointer
// asks for the same actions, or for "choose row N", directly.
//
//   enum class PageAction { None, Exit, Save };
//   constexpr fw::KeyRow<PageAction> kCommonRows[] = {{fw::RIGHT_SOFT, Press, PageAction::Exit}};
//   constexpr fw::KeyTable<PageAction> kCommon{kCommonRows};
//   constexpr fw::KeyRow<PageAction> kPageRows[] = {{fw::GREEN_BUTTON, Press, PageAction::Save}};
//   constexpr fw::KeyTable<PageAction> kPage{kPageRows, &kCommon};
//   if (auto action = fw::FindKeyAction(kPage, message)) Perform(*action, message->key);
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/platform.h"

namespace fw {

// When a row applies, seen from one key's life: its press, perhaps a long press, its release.
enum class KeyPress : std::uint8_t { Press, Long, Release };

// The key column of a row that matches every key.
constexpr int ANY_KEY = -1;

template <class Action>
struct KeyRow {
  int key;
  KeyPress press;
  Action action;
};

template <class Action>
struct KeyTable {
  std::span<const KeyRow<Action>> rows;
  const KeyTable* next = nullptr;  // asked for what this table has no row for; null ends the chain
};

// The press kind of a GUI key event (KEY_DOWN, LONG_PRESS, KEY_UP); nothing for other events.
inline std::optional<KeyPress> KeyPressOf(int event) {
  if (event == KEY_DOWN) return KeyPress::Press;
  if (event == LONG_PRESS) return KeyPress::Long;
  if (event == KEY_UP) return KeyPress::Release;
  return std::nullopt;
}

// The action of the first row for (key, press) along the chain from `table`; nothing when no
// table of the chain has one.
template <class Action>
std::optional<Action> FindKeyAction(const KeyTable<Action>& table, int key, KeyPress press) {
  for (const KeyTable<Action>* t = &table; t != nullptr; t = t->next) {
    for (const KeyRow<Action>& row : t->rows) {
      if ((row.key == key || row.key == ANY_KEY) && row.press == press) return row.action;
    }
  }
  return std::nullopt;
}

template <class Action>
std::optional<Action> FindKeyAction(const KeyTable<Action>& table, const GuiMessage& message) {
  const std::optional<KeyPress> press = KeyPressOf(message.kind);
  if (!press) return std::nullopt;
  return FindKeyAction(table, message.key, *press);
}

}  // namespace fw
