// Popups and the yes/no question.
//
// A popup is an overlay, not a GUI: its text is drawn in a framed box over whatever screen is on
// top, by the overlay painter that the kernel calls after each redraw, for about two seconds of
// the platform clock. It takes no keys and leaves the GUI stack alone. Popups queue: the first of
// the queue is shown, and its expiry (a call at a tick of the platform clock) shows the next, so
// two never overlap. Every popup text and every question is also kept, in UTF-8, in the history
// that the state document reports.
//
// The question is a GUI of its own with the text in the middle, "Yes" on the left soft key and
// "No" on the right (a click on either label answers so); it answers its callback once and closes
// itself.

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "platform/host_api.h"
#include "platform/internal.h"
#include "platform/ui/ui.h"

namespace fw {
namespace ui {
namespace {

constexpr std::uint64_t kPopupTicks = 2 * TICKS_PER_SECOND;
constexpr std::size_t kMaxPopupChars = 1024;
constexpr std::size_t kMaxQueued = 64;

struct PopupState {
  std::deque<std::u16string> queue;  // the front one is on the screen
  std::uint64_t expiry = 0;          // CallAt id of the front one's end, 0 when none
  std::vector<std::string> history;  // UTF-8, oldest first
};
PopupState popups;
std::uint64_t serial = 0;  // tells a stale expiry (from before a reset) from the current one

void PaintPopup();

// A popup's or question's 8-bit text: kept in the history, and given back ready to draw.
std::u16string Remember(const char* text) {
  std::string utf8 = Cp1251ToUtf8(text == nullptr ? "" : text);
  popups.history.push_back(utf8);
  std::u16string wide = Utf8ToUtf16(utf8);
  if (wide.size() > kMaxPopupChars) wide.resize(kMaxPopupChars);
  return wide;
}

void ShowFront() {
  popups.expiry = 0;
  if (popups.queue.empty()) return;
  internal::SetOverlayPainter(PaintPopup);
  const std::uint64_t mine = ++serial;
  popups.expiry = internal::CallAt(CurrentTicks() + kPopupTicks, [mine] {
    if (mine != serial) return;
    popups.expiry = 0;
    if (!popups.queue.empty()) popups.queue.pop_front();
    ShowFront();
    RequestRedraw();
  });
}

void PaintPopup() {
  if (popups.queue.empty()) return;
  const int w = ScreenWidth();
  const int h = ScreenHeight();
  const int font = kListFont;
  const int line = LineHeight(font);
  const int margin = 4;
  const int pad = 4;
  std::vector<std::u16string> lines = WrapText(popups.queue.front(), w - 2 * (margin + pad), font);
  const int maxLines = std::max(1, (h - 2 * (margin + pad)) / line);
  if (static_cast<int>(lines.size()) > maxLines) lines.resize(maxLines);
  const int boxH = static_cast<int>(lines.size()) * line + 2 * pad;
  const int y1 = std::max(0, (h - boxH) / 2);
  DrawFrame(margin, y1, w - 1 - margin, y1 + boxH - 1, 3, 3, 0, kFrame, kWhite);
  int y = y1 + pad;
  for (const std::u16string& text : lines) {
    const int tw = WideWidth(text, font);
    const int x = std::max(margin + pad, (w - tw) / 2);
    DrawWide(text, x, y, w - 1 - margin - pad, y + line - 1, font, 0, kBodyText, nullptr);
    y += line;
  }
}

void AddPopup(const char* text) {
  EnsureUi();
  if (text == nullptr || text[0] == '\0') return;
  std::u16string wide = Remember(text);
  // A flood of popups keeps the newest ones waiting, never an endless queue.
  if (popups.queue.size() >= kMaxQueued) popups.queue.erase(popups.queue.begin() + 1);
  popups.queue.push_back(std::move(wide));
  if (popups.queue.size() == 1) ShowFront();
  RequestRedraw();
}

// ---- The question -------------------------------------------------------------------------------

struct Question {
  Gui gui;
  Rect canvas;
  std::u16string text;
  void (*callback)(int answer) = nullptr;
  bool answered = false;
};
std::vector<std::unique_ptr<Question>> questions;

Question* FindQuestion(Gui* gui) {
  for (auto& q : questions) {
    if (&q->gui == gui) return q.get();
  }
  return nullptr;
}

SoftLabels QuestionLabels() {
  SoftLabels labels;
  labels.left = u"Yes";
  labels.right = u"No";
  return labels;
}

void QuestionRedraw(Gui* gui) {
  Question* q = FindQuestion(gui);
  if (q == nullptr) return;
  const int w = ScreenWidth();
  DrawFrame(0, 0, w - 1, ScreenHeight() - 1, 0, 0, 0, nullptr, kBodyBack);
  DrawTitleBar(u"");
  const int font = kListFont;
  const int line = LineHeight(font);
  std::vector<std::u16string> lines = WrapText(q->text, w - 12, font);
  const int top = BodyTop() + 2;
  const int bottom = BodyBottom() - 2;
  const int maxLines = std::max(1, (bottom - top + 1) / line);
  if (static_cast<int>(lines.size()) > maxLines) lines.resize(maxLines);
  int y = top + std::max(0, (bottom - top + 1 - static_cast<int>(lines.size()) * line) / 2);
  for (const std::u16string& text : lines) {
    const int tw = WideWidth(text, font);
    const int x = std::max(6, (w - tw) / 2);
    DrawWide(text, x, y, w - 6, y + line - 1, font, 0, kBodyText, nullptr);
    y += line;
  }
  DrawSoftBar(QuestionLabels());
}

// The answers the callback hears: 0 yes, 1 no.
enum class Answer : int { Yes = 0, No = 1 };
constexpr KeyRow<Answer> kQuestionRows[] = {
    {LEFT_SOFT, KeyPress::Press, Answer::Yes},
    {RIGHT_SOFT, KeyPress::Press, Answer::No},
    {RED_BUTTON, KeyPress::Press, Answer::No},
};
constexpr KeyTable<Answer> kQuestionKeys{kQuestionRows};

// Answers the question once. 1 has the kernel close it by its record, also when the callback has
// opened another screen over it meanwhile.
int AnswerQuestion(Question* q, Answer answer) {
  q->answered = true;
  if (q->callback != nullptr) q->callback(static_cast<int>(answer));
  return 1;
}

int QuestionKey(Gui* gui, GuiMessage* message) {
  Question* q = FindQuestion(gui);
  if (q == nullptr || message == nullptr || q->answered) return 0;
  const std::optional<Answer> answer = FindKeyAction(kQuestionKeys, *message);
  return answer ? AnswerQuestion(q, *answer) : 0;
}

// A click on "Yes" or "No" answers so.
int QuestionPointer(Gui* gui, const PointerEvent* event) {
  Question* q = FindQuestion(gui);
  if (q == nullptr || event == nullptr || q->answered) return 0;
  if (event->action != PointerAction::Press || event->button != PointerButton::Left) return 0;
  const SoftLabel label = SoftLabelAt(QuestionLabels(), event->x, event->y);
  if (label == SoftLabel::Left) return AnswerQuestion(q, Answer::Yes);
  if (label == SoftLabel::Right) return AnswerQuestion(q, Answer::No);
  return 0;
}

void QuestionFocus(Gui* gui) {
  if (FindQuestion(gui) != nullptr) gui->state = 2;
}
void QuestionCreate(Gui* gui) {
  if (FindQuestion(gui) != nullptr) gui->state = 1;
}
void QuestionUnfocus(Gui* gui) {
  if (FindQuestion(gui) != nullptr) gui->state = 1;
}
void QuestionClose(Gui* gui) {
  if (FindQuestion(gui) != nullptr) gui->state = 0;
}
void QuestionDestroy(void* data, FreeFunction) {
  auto it = std::find_if(questions.begin(), questions.end(),
                         [data](const auto& q) { return &q->gui == data; });
  if (it != questions.end()) questions.erase(it);
}
int AnswerZero() {
  return 0;
}

const GuiMethods kQuestionMethods = {
    QuestionRedraw, QuestionCreate, QuestionClose,   QuestionFocus, QuestionUnfocus,  //
    QuestionKey,    nullptr,        QuestionDestroy, AnswerZero,    AnswerZero,       //
    nullptr};

}  // namespace

void ResetPopups() {
  popups = PopupState{};
  ++serial;
  // The kernel may still call the methods of records it held before its own reset: keep them
  // alive one reset longer, unknown to the methods.
  static std::vector<std::unique_ptr<Question>> previous;
  previous = std::move(questions);
  questions.clear();
}

}  // namespace ui

void ShowMessage(int, const char* text) {
  ui::AddPopup(text);
}
void MessageBox(int, const char* text) {
  ui::AddPopup(text);
}

int AskYesNo(int, const char* text, void (*callback)(int answer)) {
  using namespace ui;
  EnsureUi();
  auto q = std::make_unique<Question>();
  q->text = Remember(text);
  q->callback = callback;
  SetRect(&q->canvas, 0, 0, ScreenWidth() - 1, ScreenHeight() - 1);
  q->gui.canvas = &q->canvas;
  q->gui.methods = &kQuestionMethods;
  q->gui.freeFn = MemFreeAddress();
  q->gui.flag2 = GUI_FLAG2_STANDARD;
  q->gui.kind = "question";
  q->gui.pointer = QuestionPointer;
  Gui* gui = &q->gui;
  questions.push_back(std::move(q));
  return CreateGui(gui);
}

namespace host {
std::vector<std::string> PopupHistory() {
  return ui::popups.history;
}
}  // namespace host

}  // namespace fw
