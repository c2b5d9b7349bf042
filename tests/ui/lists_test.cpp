// Menus and text dialogs: rows from the row handler, selection, soft-key commands to the key
// hook, focus events, closing from inside a handler, dialog lines and their closing event.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/ui/ui_fixture.h"

namespace {

using casenames::PrintTo;

// ---- A menu of the shape the player builds ----------------------------------------------------

struct MenuLog {
  // `Current()` reads the selection through this handle, so it is null until one of the hooks has
  // run. The tests assert that it is set after opening a menu.
  void* menu = nullptr;  // the handle the hooks were given
  // The message kinds the key hook received, in order.
  std::vector<int> commands;
  // Runs in step with `commands`: each entry is the selected row at the moment that command
  // arrived.
  std::vector<int> currentAtCommand;
  std::vector<int> events;
  // The row indices the row handler was asked for. The list keeps growing across refills, so a
  // refocus appends the rows again.
  std::vector<int> filledRows;
  // The command cases show how the answer works. With 0 the right soft key closes the menu while
  // the left and centre keys keep it. With 1 the menu stays, and with -1 it closes even on the
  // left soft key.
  int answer = 0;  // what the key hook answers
  // Runs after the command and the current row are logged but before the answer is returned. This
  // lets a test open screens or close dialogs from inside the key hook.
  std::function<void(int command)> onCommand;
};
// A global, because the hooks are plain function pointers with no context. `SetUp` resets it so
// that no answer or handler carries over from an earlier test.
MenuLog menuLog;

std::vector<std::string> rowTexts;
// Indexed by row. Any row at or past its size gets a null icon.
std::vector<const char*> rowIcons;

int MenuKeyHook(void* menu, fw::GuiMessage* message) {
  menuLog.menu = menu;
  menuLog.commands.push_back(message->kind);
  // The row is read before `onCommand` runs, so the log shows the selection the command was issued
  // on.
  menuLog.currentAtCommand.push_back(fw::MenuCurrentItem(menu));
  if (menuLog.onCommand) menuLog.onCommand(message->kind);
  return menuLog.answer;
}

void MenuEventHook(void* menu, int event) {
  menuLog.menu = menu;
  menuLog.events.push_back(event);
}

void MenuRow(void* menu, int row) {
  menuLog.filledRows.push_back(row);
  // `at()` throws for a row outside `rowTexts`. The row count given to `CreateMenu` must therefore
  // not exceed `rowTexts.size()`.
  const std::string& text = rowTexts.at(row);
  void* item = fw::MenuAllocItem(menu);
  fw::WideString* ws = fw::MenuAllocText(menu, static_cast<int>(text.size()));
  fw::WideFormat(ws, "%t", text.c_str());
  // With `rowIcons = {checked}`, row 0 gets that icon and rows 1 to 3 get null.
  fw::MenuSetItemIcons(menu, item,
                       row < static_cast<int>(rowIcons.size()) ? rowIcons[row] : nullptr);
  fw::MenuSetItemText(menu, item, ws, row);
}

// Shared by `kMenu` and `kDialog`. The third entry has no label.
const fw::SoftKey kSoftKeys[3] = {
    {24, 0, "Select", 0}, {1, 0, "Back", 0}, {61, 0, nullptr, 0x7FFFC0FB}};

fw::MenuDescriptor MakeDescriptor() {
  fw::MenuDescriptor d;
  d.flags = 8;
  d.keyHook = MenuKeyHook;
  d.eventHook = MenuEventHook;
  d.softkeys = kSoftKeys;
  d.style = 0x11;
  d.itemHandler = MenuRow;
  return d;
}
// Built once, before any test runs. `CreateMenu` is given its address, so it must live as long as
// any menu does.
const fw::MenuDescriptor kMenu = MakeDescriptor();
// Shared by every menu, including one created from inside a handler, so it must outlive them all.
fw::MenuHeader menuHeader;

class MenuTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    menuLog = MenuLog{};
    rowTexts = {"Alpha", "Beta", "Gamma", "Delta"};
    rowIcons.clear();
    // The title bar spans the full width, with its right edge at width - 1, from the top down to
    // the header height.
    fw::SetRect(&menuHeader.rect, 0, 0, fw::ScreenWidth() - 1, fw::HeaderHeight());
    menuHeader.title = "Menu";
  }
  int OpenMenu(int firstRow = 0) {
    // The row count comes from `rowTexts`, which keeps the row handler's lookups in range. Running
    // until idle means the rows are filled and the focus event is delivered before the id is
    // returned.
    int id = fw::CreateMenu(0, 0, &kMenu, &menuHeader, firstRow, static_cast<int>(rowTexts.size()),
                            nullptr, nullptr);
    RunUntilIdle();
    return id;
  }
  int Current() { return fw::MenuCurrentItem(menuLog.menu); }
  // Walks the snapshot four bytes at a time and compares only the first three. The condition `i +
  // 3 < size` skips a trailing partial pixel. For example, an 8-byte shot checks the pixels at 0
  // and 4.
  static int CountColour(const std::vector<std::uint8_t>& shot, int r, int g, int b) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < shot.size(); i += 4) {
      if (shot[i] == r && shot[i + 1] == g && shot[i + 2] == b) ++n;
    }
    return n;
  }
};

TEST_F(MenuTest, FillsEveryRowGetsTheFocusEventAndWrapsTheSelection) {
  int id = OpenMenu();
  EXPECT_NE(id, 0);
  EXPECT_EQ(TopKind(), "menu");
  EXPECT_EQ(menuLog.filledRows, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(menuLog.events, std::vector<int>{fw::GUI_EVENT_FOCUS});
  ASSERT_NE(menuLog.menu, nullptr);
  EXPECT_EQ(Current(), 0);
  // The selection wraps in both directions: up from row 0 goes to row 3, and down from row 3 goes
  // to row 0.
  Press(fw::UP_BUTTON);
  EXPECT_EQ(Current(), 3);
  Press(fw::DOWN_BUTTON);
  EXPECT_EQ(Current(), 0);
  Press(fw::DOWN_BUTTON);
  Press(fw::DOWN_BUTTON);
  EXPECT_EQ(Current(), 2);
}

TEST_F(MenuTest, StartsOnTheFirstRowAskedForAndShowsItsCommandsCurrentRow) {
  OpenMenu(2);
  EXPECT_EQ(Current(), 2);
  // Opened on row 2, one press down makes row 3 current. Enter then reports 3.
  Press(fw::DOWN_BUTTON);
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(menuLog.currentAtCommand, std::vector<int>{3});
}

struct CommandCase {
  const char* name;
  int key;
  int command;
  int answer;  // of the key hook
  // True when the menu leaves the top and the screen opened below it is on top again.
  bool closes;
};

class MenuCommandTest : public MenuTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(MenuCommandTest, SoftKeysReachTheHookAsCommands) {
  const CommandCase c = GetParam();
  // Opened first, so that closing the menu exposes it. Its empty `keys` list shows that no key
  // leaked through the menu.
  PlainScreen* below = OpenPlainScreen(0, 0, 200);
  int id = OpenMenu();
  // Set after opening, because only the key hook reads it and opening sends no commands.
  menuLog.answer = c.answer;
  Press(c.key);
  EXPECT_EQ(menuLog.commands, std::vector<int>{c.command});
  // The two checks point in opposite directions: when the menu closes, the screen below must be
  // the one on top.
  EXPECT_EQ(fw::IsGuiOnTop(id) == 0, c.closes);
  EXPECT_EQ(fw::IsGuiOnTop(below->gui.id) == 1, c.closes);
  EXPECT_TRUE(below->keys.empty()) << "the menu's keys never reach the screen below";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuCommandTest,
    ::testing::Values(
        CommandCase{"LeftSoftKeepsTheMenu", fw::LEFT_SOFT, fw::MENU_CMD_LEFT, 0, false},
        CommandCase{"EnterKeepsTheMenu", fw::ENTER_BUTTON, fw::MENU_CMD_CENTRE, 0, false},
        CommandCase{"RightSoftCloses", fw::RIGHT_SOFT, fw::MENU_CMD_RIGHT, 0, true},
        CommandCase{"RightSoftAnsweredOneStays", fw::RIGHT_SOFT, fw::MENU_CMD_RIGHT, 1, false},
        CommandCase{"LeftSoftAnsweredMinusOneCloses", fw::LEFT_SOFT, fw::MENU_CMD_LEFT, -1, true}),
    CaseName{});

TEST_F(MenuTest, CloseTopDialogFromAHandlerClosesItsMenuUnderANewScreen) {
  // The lambda captures nothing and reaches the fixture and the new screen through these statics,
  // which are reset for each run.
  static MenuTest* self;
  static PlainScreen* opened;
  self = this;
  opened = nullptr;
  PlainScreen* below = OpenPlainScreen(0, 0, 200);
  int id = OpenMenu();
  menuLog.onCommand = [](int command) {
    if (command != fw::MENU_CMD_LEFT) return;
    // `run` is false because the handler is already inside the loop. `CloseTopDialog` runs after
    // the new screen is on top, yet the test expects the menu to close and the new screen to stay.
    opened = self->OpenPlainScreen(200, 0, 0, false);  // as the file manager opens over the menu
    fw::CloseTopDialog(1);
  };
  Press(fw::LEFT_SOFT);
  ASSERT_NE(opened, nullptr);
  EXPECT_FALSE(opened->destroyed);
  EXPECT_TRUE(fw::IsGuiOnTop(opened->gui.id));
  // Closing the new screen must reveal `below`. If the menu were still open it would be on top
  // instead.
  fw::CloseGui(opened->gui.id);
  RunUntilIdle();
  EXPECT_TRUE(fw::IsGuiOnTop(below->gui.id)) << "the menu " << id << " is still open";
}

TEST_F(MenuTest, CloseTopDialogFromAHandlerThatOpensAnotherMenuKeepsTheNewMenu) {
  PlainScreen* below = OpenPlainScreen(0, 0, 200);
  int first = OpenMenu();
  static int second;
  second = 0;
  menuLog.onCommand = [](int command) {
    // The second menu uses the same hooks, so its commands reach this handler too. Checking
    // `second` stops a third menu from being made.
    if (command != fw::MENU_CMD_CENTRE || second != 0) return;
    // Two rows, so only Alpha and Beta are filled.
    second = fw::CreateMenu(0, 0, &kMenu, &menuHeader, 0, 2, nullptr, nullptr);
    fw::CloseTopDialog(1);
  };
  Press(fw::ENTER_BUTTON);
  ASSERT_NE(second, 0);
  EXPECT_NE(second, first);
  EXPECT_TRUE(fw::IsGuiOnTop(second));
  Press(fw::RIGHT_SOFT);  // closes the second menu: the first must be gone already
  EXPECT_TRUE(fw::IsGuiOnTop(below->gui.id));
}

// Outside a handler, each call closes the current top menu. Two calls close both, after which
// `TopKind` reports "other".
TEST_F(MenuTest, CloseTopDialogOutsideAHandlerClosesTheTopMenu) {
  int first = OpenMenu();
  int second = OpenMenu();
  fw::CloseTopDialog(1);
  RunUntilIdle();
  EXPECT_TRUE(fw::IsGuiOnTop(first));
  EXPECT_FALSE(fw::IsGuiOnTop(second));
  fw::CloseTopDialog(1);
  RunUntilIdle();
  EXPECT_EQ(TopKind(), "other");
}

TEST_F(MenuTest, RowsAreFilledAgainWhenTheMenuGetsTheFocusBack) {
  OpenMenu();
  // Opened with the loop run, so the menu has lost the focus before the first count is taken.
  PlainScreen* cover = OpenPlainScreen(200, 0, 0);
  EXPECT_EQ(menuLog.filledRows.size(), 4u);
  fw::CloseGui(cover->gui.id);
  RunUntilIdle();
  // Regaining the focus refills every row in order and sends a second focus event.
  EXPECT_EQ(menuLog.filledRows, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(menuLog.events, (std::vector<int>{fw::GUI_EVENT_FOCUS, fw::GUI_EVENT_FOCUS}));
}

TEST_F(MenuTest, CheckBoxSymbolsAreDistinctAndDrawnDifferently) {
  const char* checked = fw::SymbolPicture(0xE10B);
  const char* empty = fw::SymbolPicture(0xE10C);
  ASSERT_NE(checked, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_STRNE(checked, empty);
  // One entry, so only row 0 gets an icon. Opening on row 1 keeps row 0 unselected, so the three
  // shots differ only in that icon.
  rowIcons = {checked};
  OpenMenu(1);  // the first row is not selected, so only its icon differs
  std::vector<std::uint8_t> withChecked = Shot();
  fw::CloseTopDialog(1);
  rowIcons = {empty};
  OpenMenu(1);
  std::vector<std::uint8_t> withEmpty = Shot();
  EXPECT_NE(withChecked, withEmpty);
  fw::CloseTopDialog(1);
  rowIcons = {nullptr};
  OpenMenu(1);
  // A null icon must also look different from the empty box.
  EXPECT_NE(Shot(), withEmpty);
}

TEST_F(MenuTest, TheSelectionStaysVisibleInAMenuLongerThanTheScreen) {
  rowTexts.clear();
  for (int i = 0; i < 40; ++i) rowTexts.push_back("Row " + std::to_string(i));
  OpenMenu();
  // Counts pixels of the colour the selection is drawn in, before any move.
  const int highlighted = CountColour(Shot(), 64, 112, 200);
  ASSERT_GT(highlighted, 0);
  Press(fw::UP_BUTTON);  // wraps to row 39, far below the first screenful
  EXPECT_EQ(Current(), 39);
  std::vector<std::uint8_t> last = Shot();
  // After the wrap to row 39, more than half as many selection pixels must show. This shows the
  // view followed the selection down.
  EXPECT_GT(CountColour(last, 64, 112, 200), highlighted / 2);
  Press(fw::DOWN_BUTTON);  // back to row 0: the first screenful again
  EXPECT_NE(Shot(), last);
}

// ---- Text dialogs ------------------------------------------------------------------------------

struct DialogLog {
  std::vector<int> kinds;   // what onKey was given
  std::vector<int> events;  // what the event hook heard
  int answer = 0;
  // When set, its result replaces `answer` as the key hook's reply.
  std::function<int(int kind)> onKey;
};
DialogLog dialogLog;

int DialogKey(void*, fw::GuiMessage* message) {
  dialogLog.kinds.push_back(message->kind);
  if (dialogLog.onKey) return dialogLog.onKey(message->kind);
  return dialogLog.answer;
}
void DialogEvent(void*, int event) {
  dialogLog.events.push_back(event);
}

fw::TextDialogDescriptor MakeDialog() {
  fw::TextDialogDescriptor d;
  d.style = 1;
  d.onKey = DialogKey;
  d.eventHook = DialogEvent;
  d.softkeys = kSoftKeys;
  return d;
}
const fw::TextDialogDescriptor kDialog = MakeDialog();

class DialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dialogLog = DialogLog{};
    header.title = "ID3_Tag_Info";
  }
  // Opens a dialog of (kind, text) lines, every line formatted into one shared text object.
  int OpenDialog(const std::vector<std::pair<int, std::string>>& lines) {
    void* queue = fw::DialogQueueCreate(fw::MemAllocAddress(), fw::MemFreeAddress());
    fw::DialogControl control;
    // Prepared once and built again for every line, with that line's kind and the same shared text
    // object.
    fw::DialogControlPrepare(&control);
    fw::WideString* ws = fw::WideAlloc(1024);
    for (const auto& [kind, text] : lines) {
      fw::WideFormat(ws, "%t", text.c_str());
      fw::DialogControlConstruct(&control, kind, 0x40, ws, 128);
      fw::DialogQueueAdd(queue, &control, fw::MemAllocAddress());
    }
    int id = fw::TextDialogCreate(&kDialog, &header, queue, 1, 0);
    // The shared text is rewritten and freed once the dialog exists.
    // `EachLineKeepsItsOwnTextAndKind` expects each line to still show its own text.
    fw::WideFormat(ws, "%t", "overwritten after the dialog was made");
    fw::WideFree(ws);
    RunUntilIdle();
    return id;
  }
  fw::MenuHeader header;
};

// `mixed` and `same` differ only in the first line's text. `mixed` and `bothValues` differ only in
// the first line's kind.
TEST_F(DialogTest, EachLineKeepsItsOwnTextAndKind) {
  OpenDialog({{1, "Title"}, {3, "Song"}});
  std::vector<std::uint8_t> mixed = Shot();
  fw::CloseTopDialog(1);
  OpenDialog({{1, "Song"}, {3, "Song"}});
  std::vector<std::uint8_t> same = Shot();
  fw::CloseTopDialog(1);
  OpenDialog({{3, "Title"}, {3, "Song"}});
  std::vector<std::uint8_t> bothValues = Shot();
  EXPECT_NE(mixed, same) << "lines formatted into one text object must not share it";
  EXPECT_NE(mixed, bothValues) << "a label line must look unlike a value line";
}

TEST_F(DialogTest, KeysGoToTheHandlerFirstAsCommandsOrEvents) {
  dialogLog.answer = 1;  // handled: nothing else happens
  int id = OpenDialog({{1, "Title"}, {3, "Song"}});
  // The digit key reaches the handler as a `KEY_DOWN` kind, while the soft keys and Enter arrive
  // as commands. Answering 1 keeps the dialog open through all four.
  for (int key : std::vector<int>{fw::LEFT_SOFT, fw::RIGHT_SOFT, fw::ENTER_BUTTON, fw::KEY_0 + 7})
    Press(key);
  EXPECT_EQ(dialogLog.kinds, (std::vector<int>{fw::MENU_CMD_LEFT, fw::MENU_CMD_RIGHT,
                                               fw::MENU_CMD_CENTRE, fw::KEY_DOWN}));
  EXPECT_TRUE(fw::IsGuiOnTop(id));
  EXPECT_EQ(TopKind(), "dialog");
}

enum class Closing { RightSoft, Red, HandlerMinusOne, CloseInHandler, CloseOutside };
// Indexed by the enum's value, so the order must match `Closing` exactly.
constexpr const char* kClosingNames[] = {"RightSoft", "Red", "HandlerMinusOne", "CloseInHandler",
                                         "CloseOutside"};
void PrintTo(Closing closing, std::ostream* out) {
  *out << kClosingNames[static_cast<int>(closing)];
}

class DialogCloseTest : public DialogTest, public ::testing::WithParamInterface<Closing> {};
// A global, because the `onKey` lambda captures nothing.
Closing closing = Closing::RightSoft;

TEST_P(DialogCloseTest, HearsFocusThenCloseExactlyOnce) {
  PlainScreen* below = OpenPlainScreen(0, 0, 200);
  closing = GetParam();
  // For the left soft key the handler answers -1. In the `CloseInHandler` case it also closes the
  // dialog itself, and the close event must still arrive only once.
  dialogLog.onKey = [](int kind) {
    if (kind != fw::MENU_CMD_LEFT) return 0;
    if (closing == Closing::CloseInHandler) fw::CloseTopDialog(1);
    return -1;  // and closes it by its answer as well
  };
  // The first line has kind 0 and empty text.
  OpenDialog({{0, ""}, {1, "Year"}, {3, "1999"}});
  EXPECT_EQ(dialogLog.events, std::vector<int>{fw::GUI_EVENT_FOCUS});
  switch (GetParam()) {
    case Closing::RightSoft:
      Press(fw::RIGHT_SOFT);
      break;
    case Closing::Red:
      Press(fw::RED_BUTTON);
      break;
    case Closing::HandlerMinusOne:
    case Closing::CloseInHandler:
      Press(fw::LEFT_SOFT);
      break;
    case Closing::CloseOutside:
      fw::CloseTopDialog(1);
      RunUntilIdle();
      break;
  }
  EXPECT_TRUE(fw::IsGuiOnTop(below->gui.id));
  EXPECT_EQ(dialogLog.events, (std::vector<int>{fw::GUI_EVENT_FOCUS, fw::GUI_EVENT_CLOSE}));
  fw::CloseTopDialog(1);  // nothing of ours is open any more
  RunUntilIdle();
  // The extra close call must not produce a second close event.
  EXPECT_EQ(std::count(dialogLog.events.begin(), dialogLog.events.end(), fw::GUI_EVENT_CLOSE), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogCloseTest,
                         ::testing::Values(Closing::RightSoft, Closing::Red,
                                           Closing::HandlerMinusOne, Closing::CloseInHandler,
                                           Closing::CloseOutside),
                         [](const ::testing::TestParamInfo<Closing>& info) {
                           return kClosingNames[static_cast<int>(info.param)];
                         });

TEST_F(DialogTest, LongTextsScrollWithUpAndDownWithinTheirEnds) {
  std::vector<std::pair<int, std::string>> lines;
  // Thirty lines alternate between kinds 1 and 3. Sixty presses are more than enough to reach
  // either end.
  for (int i = 0; i < 30; ++i) lines.push_back({i % 2 == 0 ? 1 : 3, "Line " + std::to_string(i)});
  OpenDialog(lines);
  std::vector<std::uint8_t> start = Shot();
  Press(fw::UP_BUTTON);  // already at the top
  EXPECT_EQ(Shot(), start);
  Press(fw::DOWN_BUTTON);
  std::vector<std::uint8_t> down = Shot();
  EXPECT_NE(down, start);
  for (int i = 0; i < 60; ++i) Press(fw::DOWN_BUTTON);
  std::vector<std::uint8_t> end = Shot();
  Press(fw::DOWN_BUTTON);  // past the end nothing moves
  EXPECT_EQ(Shot(), end);
  for (int i = 0; i < 60; ++i) Press(fw::UP_BUTTON);
  EXPECT_EQ(Shot(), start);
}

// ---- The pointer
// ---------------------------------------------------------------------------------

// The middle of menu row `row` (rows start under the title bar, one line of the list font and a
// pixel above and below each).
int MenuRowY(int row) {
  // The row height is the list font's height, at least 8, plus 4. For example, a font height of 12
  // gives 16, and the middle of row 2 is then at header + 32 + 8.
  const int rowHeight = std::max(fw::FontHeight(7), 8) + 2 + 2;
  return fw::HeaderHeight() + row * rowHeight + rowHeight / 2;
}

TEST_F(MenuTest, AClickSelectsARowAndADoubleClickIsTheCentreKeyOnIt) {
  OpenMenu();
  // A press and release only moves the selection and sends no command. A double click on row 1
  // both selects it and sends the centre command.
  SendPointer(fw::PointerAction::Press, 20, MenuRowY(2));
  SendPointer(fw::PointerAction::Release, 20, MenuRowY(2));
  EXPECT_EQ(Current(), 2);
  EXPECT_TRUE(menuLog.commands.empty());
  SendPointer(fw::PointerAction::DoubleClick, 20, MenuRowY(1));
  EXPECT_EQ(menuLog.commands, std::vector<int>{fw::MENU_CMD_CENTRE});
  EXPECT_EQ(menuLog.currentAtCommand, std::vector<int>{1});
  // Below the last row: nothing.
  SendPointer(fw::PointerAction::Press, 20, MenuRowY(5));
  EXPECT_EQ(Current(), 1);
}

TEST_F(MenuTest, TheWheelMovesTheSelectionWithoutWrapping) {
  OpenMenu();
  // Negative steps move down without wrapping. -2 from row 0 reaches row 2, -9 stops at row 3, and
  // +9 stops at row 0.
  SendPointer(fw::PointerAction::Wheel, 20, MenuRowY(0), fw::PointerButton::None, -2);
  EXPECT_EQ(Current(), 2);
  SendPointer(fw::PointerAction::Wheel, 20, MenuRowY(0), fw::PointerButton::None, -9);
  EXPECT_EQ(Current(), 3);
  SendPointer(fw::PointerAction::Wheel, 20, MenuRowY(0), fw::PointerButton::None, 9);
  EXPECT_EQ(Current(), 0);
}

TEST_F(MenuTest, AClickOnASoftKeyLabelIsThatSoftKey) {
  menuLog.answer = 1;  // the hook handles every command itself: nothing closes
  OpenMenu();
  // Presses at the left edge, the right edge and the middle of the soft-key bar give the left,
  // right and centre commands, in that order.
  SendPointer(fw::PointerAction::Press, 5, SoftBarY());
  SendPointer(fw::PointerAction::Press, fw::ScreenWidth() - 5, SoftBarY());
  SendPointer(fw::PointerAction::Press, fw::ScreenWidth() / 2, SoftBarY());
  EXPECT_EQ(menuLog.commands,
            (std::vector<int>{fw::MENU_CMD_LEFT, fw::MENU_CMD_RIGHT, fw::MENU_CMD_CENTRE}));
  EXPECT_EQ(TopKind(), "menu");
}

}  // namespace
