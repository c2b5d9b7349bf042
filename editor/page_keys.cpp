// The key tables of the editor's pages.
#include "editor/page_keys.h"

namespace editor {

namespace {

using enum fw::KeyCode;
using enum fw::KeyPress;
using Row = fw::KeyRow<EditorAction>;
using Table = fw::KeyTable<EditorAction>;

// Rows reached from every page through each page table's chain: the soft keys, the page change,
// undo and redo, and the left and right releases that end the colour repeat on whatever page is
// shown.
constexpr Row kEveryPageRows[] = {
    {RIGHT_SOFT, Press, EditorAction::AskExit},
    {LEFT_SOFT, Press, EditorAction::ShowAbout},
    {KEY_STAR, Press, EditorAction::NextPage},
    {LEFT_BUTTON, Release, EditorAction::StopRepeat},
    {RIGHT_BUTTON, Release, EditorAction::StopRepeat},
    {UNDO_KEY, Press, EditorAction::Undo},
    {REDO_KEY, Press, EditorAction::Redo},
    {RED_BUTTON, Long, EditorAction::Undo},  // the keypad's undo
};
constexpr Table kEveryPage{kEveryPageRows};

// All ten digit keys give the same TypeDigit action; Editor::Perform also takes the key, and that
// is where the digit comes from.
constexpr Row kProfessionalRows[] = {
    {GREEN_BUTTON, Press, EditorAction::StoreDigitsAndSave},
    {ENTER_BUTTON, Press, EditorAction::StoreDigits},
    {UP_BUTTON, Press, EditorAction::PreviousSlot},
    {DOWN_BUTTON, Press, EditorAction::NextSlot},
    {KEY_0, Press, EditorAction::TypeDigit},
    {KEY_1, Press, EditorAction::TypeDigit},
    {KEY_2, Press, EditorAction::TypeDigit},
    {KEY_3, Press, EditorAction::TypeDigit},
    {KEY_4, Press, EditorAction::TypeDigit},
    {KEY_5, Press, EditorAction::TypeDigit},
    {KEY_6, Press, EditorAction::TypeDigit},
    {KEY_7, Press, EditorAction::TypeDigit},
    {KEY_8, Press, EditorAction::TypeDigit},
    {KEY_9, Press, EditorAction::TypeDigit},
};
constexpr Table kProfessional{kProfessionalRows, &kEveryPage};

// A press moves the element by one step, a long press moves it far, and "#" moves on to the next
// element.
constexpr Row kVisualRows[] = {
    {GREEN_BUTTON, Press, EditorAction::Save},
    {UP_BUTTON, Press, EditorAction::MoveUp},
    {UP_BUTTON, Long, EditorAction::MoveUpFar},
    {DOWN_BUTTON, Press, EditorAction::MoveDown},
    {DOWN_BUTTON, Long, EditorAction::MoveDownFar},
    {LEFT_BUTTON, Press, EditorAction::MoveLeft},
    {LEFT_BUTTON, Long, EditorAction::MoveLeftFar},
    {RIGHT_BUTTON, Press, EditorAction::MoveRight},
    {RIGHT_BUTTON, Long, EditorAction::MoveRightFar},
    {KEY_HASH, Press, EditorAction::NextElement},
};
constexpr Table kVisual{kVisualRows, &kEveryPage};

// A long left or right starts the channel repeat, which the release rows in the shared table stop.
constexpr Row kColourRows[] = {
    {GREEN_BUTTON, Press, EditorAction::StoreColourAndSave},
    {ENTER_BUTTON, Press, EditorAction::StoreColour},
    {UP_BUTTON, Press, EditorAction::PreviousColour},
    {DOWN_BUTTON, Press, EditorAction::NextColour},
    {LEFT_BUTTON, Press, EditorAction::ChannelDown},
    {LEFT_BUTTON, Long, EditorAction::RepeatChannelDown},
    {RIGHT_BUTTON, Press, EditorAction::ChannelUp},
    {RIGHT_BUTTON, Long, EditorAction::RepeatChannelUp},
    {KEY_HASH, Press, EditorAction::NextChannel},
};
constexpr Table kColours{kColourRows, &kEveryPage};

}  // namespace

// Colours breaks out to the return after the switch, and any value the cases miss lands there too,
// so every page gets a table.
const fw::KeyTable<EditorAction>& KeysOf(Page page) {
  switch (page) {
    case Page::Professional:
      return kProfessional;
    case Page::Visual:
      return kVisual;
    case Page::Colours:
      break;
  }
  return kColours;
}

}  // namespace editor
