// The editor's keys: one table a page, each chaining to the keys every page shares. The program
// carries the actions out (Editor::Perform); the pointer asks for the same operations directly.
#pragma once

#include <cstdint>

#include "editor/skin_layout.h"
#include "platform/key_table.h"

namespace editor {

enum class EditorAction : std::uint8_t {
  None,
  // Every page.
  AskExit,     // the exit question
  ShowAbout,   // the about box
  StopRepeat,  // a released left or right ends the colour page's repeat, on whatever page
  NextPage,    // "Professional mode", "Visual mode", the colours, and round
  Undo,        // the change before, back to the file as it was opened
  Redo,        // the change an undo took back
  // "Professional mode".
  StoreDigitsAndSave,
  StoreDigits,
  PreviousSlot,
  NextSlot,
  TypeDigit,  // the digit of the key
  // "Visual mode": by one on a press, by five on a long press.
  Save,
  MoveUp,
  MoveDown,
  MoveLeft,
  MoveRight,
  MoveUpFar,
  MoveDownFar,
  MoveLeftFar,
  MoveRightFar,
  NextElement,
  // The colour page.
  StoreColourAndSave,
  StoreColour,
  PreviousColour,
  NextColour,
  ChannelDown,
  ChannelUp,
  RepeatChannelDown,  // from now on every repeat tick, until the release
  RepeatChannelUp,
  NextChannel,
};

const fw::KeyTable<EditorAction>& KeysOf(Page page);

}  // namespace editor
