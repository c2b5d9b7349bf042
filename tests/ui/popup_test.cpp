// Popups: an overlay for about two seconds each, queued one after another, taking no keys; the
// yes/no question with its two answers; the history of both.

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/ui/ui_fixture.h"

namespace {

using namespace std::chrono_literals;

using casenames::PrintTo;

class PopupTest : public UiTest {
 protected:
  // The popup box is centred; a point at the left edge of the box, at the height `dy` from the
  // middle of the screen, is white while a box that tall is shown and the plain screen's colour
  // otherwise.
  bool BoxCovers(int dy) {
    std::vector<std::uint8_t> shot = Shot();
    std::array<int, 3> p = Pixel(shot, 6, fw::ScreenHeight() / 2 + dy);
    return p == std::array<int, 3>{255, 255, 255};
  }
  int Line() { return fw::FontHeight(7) + 2; }
};

TEST_F(PopupTest, ShowsForAboutTwoSecondsOverTheScreenWithoutTakingIt) {
  PlainScreen* screen = OpenPlainScreen(0, 0, 200);
  const int id = screen->gui.id;
  fw::ShowMessage(fw::MESSAGE_NOTICE, "Playlist saved!");
  RunUntilIdle();
  EXPECT_TRUE(BoxCovers(0));
  EXPECT_EQ(fw::IsGuiOnTop(id), 1);
  EXPECT_EQ(TopKind(), "plain");

  Press(fw::KEY_0 + 5);  // keys reach the screen under the popup
  ASSERT_EQ(screen->keys.size(), 1u);
  EXPECT_EQ(screen->keys[0], fw::KEY_0 + 5);

  Wait(1500ms);
  EXPECT_TRUE(BoxCovers(0));
  Wait(1s);
  EXPECT_FALSE(BoxCovers(0));
  EXPECT_EQ(fw::IsGuiOnTop(id), 1);
}

TEST_F(PopupTest, QueuedPopupsFollowOneAnotherAndNeverOverlap) {
  OpenPlainScreen(0, 0, 200);
  fw::ShowMessage(fw::MESSAGE_NOTICE, "short");
  fw::MessageBox(fw::MESSAGE_PLAIN, "one\ntwo\nthree\nfour\nfive");  // a taller box
  RunUntilIdle();
  const int tallOnly = 2 * Line();  // inside the five-line box, outside the one-line box
  EXPECT_TRUE(BoxCovers(0));
  EXPECT_FALSE(BoxCovers(-tallOnly)) << "the second popup is shown before the first has gone";

  Wait(2200ms);
  EXPECT_TRUE(BoxCovers(-tallOnly)) << "the second popup follows the first";
  Wait(1500ms);
  EXPECT_TRUE(BoxCovers(-tallOnly)) << "the second popup has its own two seconds";
  Wait(1s);
  EXPECT_FALSE(BoxCovers(0));
}

TEST_F(PopupTest, LongTextsAreWrappedToTheScreenWidth) {
  OpenPlainScreen(0, 0, 200);
  fw::ShowMessage(fw::MESSAGE_NOTICE,
                  "word word word word word word word word word word word word word word");
  RunUntilIdle();
  std::vector<std::uint8_t> shot = Shot();
  // The box keeps its margins: the screen's colour stays at both edges of the box's rows.
  const int y = fw::ScreenHeight() / 2;
  EXPECT_EQ(Pixel(shot, 1, y), (std::array<int, 3>{0, 0, 200}));
  EXPECT_EQ(Pixel(shot, fw::ScreenWidth() - 2, y), (std::array<int, 3>{0, 0, 200}));
  // And it grew to more than one line.
  EXPECT_TRUE(BoxCovers(-Line()));
}

TEST_F(PopupTest, HistoryKeepsPopupsAndQuestionsInUtf8UntilReset) {
  fw::ShowMessage(fw::MESSAGE_NOTICE, "Keypad Unlock");
  fw::AskYesNo(1, "\xC2\xFB\xF5\xEE\xE4?", [](int) {});  // Windows-1251 for "Выход?"
  fw::MessageBox(fw::MESSAGE_PLAIN, "Is not selected!");
  RunUntilIdle();
  EXPECT_EQ(Popups(),
            (std::vector<std::string>{"Keypad Unlock", "\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4?",
                                      "Is not selected!"}));
  fw::host::Reset();
  EXPECT_TRUE(fw::host::PopupHistory().empty());
}

struct AnswerCase {
  const char* name;
  int key;
  int answer;
};

class QuestionTest : public PopupTest, public ::testing::WithParamInterface<AnswerCase> {
 protected:
  static std::vector<int> answers;
  static void Record(int answer) { answers.push_back(answer); }
  void SetUp() override {
    PopupTest::SetUp();
    answers.clear();
  }
};
std::vector<int> QuestionTest::answers;

TEST_P(QuestionTest, AnswersOnceAndCloses) {
  PlainScreen* screen = OpenPlainScreen(0, 0, 200);
  fw::AskYesNo(1, "Exit?", Record);
  RunUntilIdle();
  EXPECT_EQ(TopKind(), "question");
  Press(fw::UP_BUTTON);  // not an answer
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(TopKind(), "question");

  Press(GetParam().key);
  EXPECT_EQ(answers, std::vector<int>{GetParam().answer});
  EXPECT_EQ(TopKind(), "plain");
  EXPECT_TRUE(fw::IsGuiOnTop(screen->gui.id));
  Press(GetParam().key);  // now the screen below gets it; the callback is not called again
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_EQ(screen->keys.back(), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(Keys, QuestionTest,
                         ::testing::Values(AnswerCase{"LeftSoftIsYes", fw::LEFT_SOFT, 0},
                                           AnswerCase{"RightSoftIsNo", fw::RIGHT_SOFT, 1},
                                           AnswerCase{"RedIsNo", fw::RED_BUTTON, 1}),
                         CaseName{});

TEST_F(QuestionTest, ACallbackThatOpensAScreenClosesOnlyTheQuestion) {
  static QuestionTest* self;
  static PlainScreen* opened;
  self = this;
  opened = nullptr;
  OpenPlainScreen(0, 0, 200);
  fw::AskYesNo(1, "Open?", [](int) { opened = self->OpenPlainScreen(200, 0, 0, false); });
  RunUntilIdle();
  Press(fw::LEFT_SOFT);
  ASSERT_NE(opened, nullptr);
  EXPECT_FALSE(opened->destroyed);
  EXPECT_TRUE(fw::IsGuiOnTop(opened->gui.id));
  EXPECT_EQ(Pixel(Shot(), 60, 80), (std::array<int, 3>{200, 0, 0}));
}

TEST_F(QuestionTest, AClickOnYesOrNoAnswersAsItsSoftKey) {
  OpenPlainScreen(0, 0, 200);
  fw::AskYesNo(1, "Exit?", Record);
  RunUntilIdle();
  SendPointer(fw::PointerAction::Press, fw::ScreenWidth() / 2, fw::ScreenHeight() / 2);
  EXPECT_TRUE(answers.empty());
  SendPointer(fw::PointerAction::Press, 5, SoftBarY());
  EXPECT_EQ(answers, std::vector<int>{0});
  EXPECT_EQ(TopKind(), "plain");

  fw::AskYesNo(1, "Exit?", Record);
  RunUntilIdle();
  SendPointer(fw::PointerAction::Press, fw::ScreenWidth() - 5, SoftBarY());
  EXPECT_EQ(answers, (std::vector<int>{0, 1}));
}

}  // namespace
