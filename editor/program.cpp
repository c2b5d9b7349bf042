// The skin editor's life: start with the path of one skin file, its process and its one
// full-screen screen, the keys through the pages' tables, the exit question, and the end, which
// unloads the program from a deferred call. The editor has no auto-exit and announces itself to
// nobody.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "editor/editor.h"
#include "editor/entry.h"
#include "editor/snapshot.h"

namespace editor {

namespace {

// "Закрыть Cadenzo cfg editor?" in the phone code page.
const char* const exit_question =
    "\xC7\xE0\xEA\xF0\xFB\xF2\xFC"
    " Cadenzo cfg editor?";
// Used instead of the question above when the interface language is English; AskExit makes the
// choice.
const char* const exit_question_english = "Close Cadenzo cfg editor?";
// Shown as a plain message by the ShowAbout action.
const char* const about_text = "Cadenzo cfg editor v" CADENZO_VERSION
                               "\n"
                               "By the Cadenzo team";
constexpr const char* PROCESS_NAME = "Cadenzo cfg editor";
// SkinPathOf keeps at most this many bytes of the parameter.
constexpr int PATH_BYTES = 255;    // the longest skin path taken
// OnRepeatTick restarts the timer with this delay after each step, so steps keep coming while the
// repeat runs.
constexpr int REPEAT_TICKS = 100;  // between two steps of a held key on the colour page
constexpr int QUESTION_KIND = 1;
// OnExitAnswer sets exitAnswered_ only for this answer; any other answer leaves the editor
// running.
constexpr int ANSWER_YES = 0;
constexpr int NEAR_STEP = 1;  // a press moves an element this far
constexpr int FAR_STEP = 5;   // a long press this far

// The one way in: the platform's callbacks below carry no pointer of ours, so they reach the
// editor the program's main made last through this. It stays after the program has ended, until
// the next start or a reset, so that its last state can still be read.
std::unique_ptr<Editor> current;

// ---- The platform's callbacks -------------------------------------------------------------------

int OnProcessMessage(fw::ProcessRecord* process, fw::Message* message) {
  // The reply is 1 whether or not an editor exists.
  if (current != nullptr) current->OnProcessMessage(process, *message);
  return 1;
}
void OnProcessCreated(fw::ProcessRecord* process) {
  if (current != nullptr) current->OnProcessCreated(process);
}
void OnProcessClosed(fw::ProcessRecord*) {
  if (current != nullptr) current->OnProcessClosed();
}
void OnRedraw(fw::Gui*) {
  if (current != nullptr) current->Draw();
}
int OnKey(fw::Gui*, fw::GuiMessage* message) {
  // Passes on the editor's answer; with no editor the key is answered with 0.
  return current != nullptr ? current->OnKey(*message) : 0;
}
int OnPointer(fw::Gui*, const fw::PointerEvent* event) {
  // A null event is dropped; the reply is always 0.
  if (current != nullptr && event != nullptr) current->OnPointer(*event);
  return 0;
}
void OnExitAnswer(int answer) {
  if (current != nullptr) current->OnExitAnswer(answer);
}
void OnRepeatTick() {
  if (current != nullptr) current->OnRepeatTick();
}
void Unload() {
  if (current != nullptr) current->Unload();
}

void OnScreenCreated(fw::Gui* gui) {
  gui->state = fw::GUI_CREATED;
}
void OnScreenClosed(fw::Gui* gui) {
  gui->state = fw::GUI_CLOSED;
}
void OnScreenFocused(fw::Gui* gui) {
  gui->state = fw::GUI_FOCUSED;
  // Both gaining focus and being covered switch the idle timer off.
  fw::DisableIdleTimer();
}
void OnScreenCovered(fw::Gui* gui) {
  // Only a focused screen drops back to created; a covered screen in any other state keeps that
  // state.
  if (gui->state != fw::GUI_FOCUSED) return;
  gui->state = fw::GUI_CREATED;
  fw::DisableIdleTimer();
}
void ReleaseRecord(void* data, fw::FreeFunction freeFn) {
  // Frees only when both the data and the free function are given; Unload relies on this so that a
  // second call is harmless.
  if (freeFn != nullptr && data != nullptr) freeFn(data);
}
int AnswerZero() {
  return 0;
}

const fw::GuiMethods kScreenMethods = {
    OnRedraw, OnScreenCreated, OnScreenClosed, OnScreenFocused, OnScreenCovered, OnKey,
    nullptr,  ReleaseRecord,   AnswerZero,     AnswerZero,      nullptr,
};

std::string SkinPathOf(const char* parameter) {
  // No parameter leaves the path empty, and Start answers that with "Nothing to do!".
  if (parameter == nullptr) return {};
  return std::string(parameter).substr(0, PATH_BYTES);
}

// The folder of a phone path with its closing backslash; empty without one.
std::string FolderOf(const std::string& path) {
  // a\b\c.cfg gives a\b\, while c.cfg, having no backslash, gives an empty folder.
  const std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Members initialise in declaration order, so imageFolder_ needs skinPath_ set first, and pages_
// needs skin_ and imageFolder_.
Editor::Editor(const char* parameter)
    : skinPath_(SkinPathOf(parameter)),
      imageFolder_(FolderOf(skinPath_)),
      pages_(skin_, imageFolder_),
      process_{editor::OnProcessMessage, editor::OnProcessCreated, editor::OnProcessClosed,
               &processName_} {}

Editor::~Editor() {
  // Stops the repeat timer so that no tick is left running past this editor.
  fw::StopTimer(&repeatTimer_);
}

void Editor::Start() {
  // Kept for Unload, which releases it.
  image_ = fw::ProgramImage();
  if (!skinPath_.empty()) {
    // Only a colour file that loads opens on the colour page; a failed load or a coordinate file
    // stays on Professional mode.
    if (skin_.Load(skinPath_.c_str()) && skin_.FileKind() == SkinFile::Kind::Colours) {
      pages_.OpenOnColours();
    }
  } else {
    fw::ShowMessage(fw::MESSAGE_NOTICE, "Nothing to do!");
  }
  // The first page shows slot 0's digits from whatever values the file holds.
  pages_.ShowSlotDigits();

  fw::LockScheduler();
  fw::WideFormat(&processName_, "%t", PROCESS_NAME);
  // processId_ stays 0 until here; Running checks it against the live processes.
  processId_ = fw::CreateProcess(&process_);
  fw::UnlockScheduler();
}

bool Editor::Running() const {
  return processId_ != 0 && fw::FindProcess(processId_) != nullptr;
}

void Editor::OnProcessCreated(fw::ProcessRecord* process) {
  // Zeroed so that every field not set below starts as 0.
  fw::Gui* gui = static_cast<fw::Gui*>(fw::MemAlloc(sizeof(fw::Gui)));
  fw::MemZero(gui, sizeof(fw::Gui));
  // The canvas spans the whole screen, with inclusive right and bottom edges.
  fw::SetRect(&canvas_, 0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1);
  gui->canvas = &canvas_;
  gui->methods = &kScreenMethods;
  gui->freeFn = fw::MemFreeAddress();
  gui->flag2 = fw::GUI_FLAG2_STANDARD;
  gui->kind = "editor";
  gui->pointer = editor::OnPointer;
  process->state = fw::PROCESS_STATE_RUNNING;
  process->unused = 0;
  screenId_ = fw::CreateGui(gui);
  process->guiId = screenId_;
}

void Editor::OnProcessMessage(fw::ProcessRecord* process, const fw::Message& message) {
  // Once the exit is answered, whatever message comes next ends the process.
  if (exitAnswered_) process->EndAfterHandler();
  if (message.msg == fw::MSG_GUI_DESTROYED &&
      message.data == static_cast<std::intptr_t>(screenId_)) {
    process->EndAfterHandler();
  }
}

void Editor::OnProcessClosed() {
  fw::StopTimer(&repeatTimer_);
  // Unload is handed to RunDeferred instead of running inside this callback.
  fw::RunDeferred(editor::Unload);
}

void Editor::AskPreviewOfChanges() {
  if (skinPath_.empty()) return;
  const SkinValues values = skin_.Values();
  // Asks only the first time, or after the values have changed since the last ask, so a redraw
  // does not resend an unchanged file.
  if (previewAsked_ && values == previewedValues_) return;
  previewAsked_ = true;
  previewedValues_ = values;
  const std::vector<std::uint8_t> bytes = skin_.EditedBytes(skinPath_.c_str());
  // The file name is the path after its folder; with no backslash the folder is empty and the
  // whole path is the name.
  const std::string fileName = skinPath_.substr(imageFolder_.size());
  fw::AskSkinPreview(imageFolder_.c_str(), fileName.c_str(), bytes);
}

void Editor::Unload() {
  // image_ is cleared before the release, so a second call passes null and ReleaseRecord does
  // nothing.
  void* image = image_;
  image_ = nullptr;  // runs once
  ReleaseRecord(image, fw::MemFreeAddress());
}

void Editor::Draw() {
  // Nothing is drawn while another screen is on top.
  if (fw::IsGuiOnTop(screenId_) == 0) return;
  // The preview is asked for before drawing, so DrawVisual can show the latest values.
  if (pages_.Shown() == Page::Visual) AskPreviewOfChanges();
  pages_.Draw();
}

int Editor::OnKey(const fw::GuiMessage& message) {
  if (exitAnswered_) return 1;  // the screen closes
  // The shown page's table chooses the action; a key with no action does nothing and asks for no
  // redraw.
  if (const auto action = fw::FindKeyAction(KeysOf(pages_.Shown()), message)) {
    PerformRecorded(*action, message.key);
    fw::RequestRedraw();
  }
  return 0;
}

void Editor::OnPointer(const fw::PointerEvent& event) {
  if (exitAnswered_) return;
  // The values before the event; an event that changes nothing adds no history step.
  const SkinValues before = skin_.Values();
  const bool press =
      event.action == fw::PointerAction::Press || event.action == fw::PointerAction::DoubleClick;
  // Each press or double click starts a new gesture number, which the drag's later moves share.
  if (press) ++gesture_;
  pointer_.OnEvent(event, pages_);
  if (skin_.Values() != before) {
    // A wheel step stands alone; the moves of a drag belong to its press.
    history_.Record(before,
                    event.action == fw::PointerAction::Wheel ? EditHistory::kNoGesture : gesture_);
  }
  fw::RequestRedraw();
}

void Editor::AskExit() {
  fw::AskYesNo(QUESTION_KIND, fw::InterfaceSpeaksEnglish() ? exit_question_english : exit_question,
               editor::OnExitAnswer);
}

void Editor::OnExitAnswer(int answer) {
  if (answer == ANSWER_YES) exitAnswered_ = true;
}

void Editor::Save() {
  skin_.Save(skinPath_.c_str(), pages_.Shown());
}

void Editor::OnRepeatTick() {
  // A release stops the repeat; the next tick then stops the timer instead of restarting it.
  if (!pages_.StepRepeat()) {
    fw::StopTimer(&repeatTimer_);
    return;
  }
  fw::RequestRedraw();
  // Each tick schedules the next, so the chain lasts until StepRepeat returns false.
  fw::StartTimer(&repeatTimer_, REPEAT_TICKS, editor::OnRepeatTick);
}

void Editor::PerformRecorded(EditorAction action, int key) {
  const SkinValues before = skin_.Values();
  Perform(action, key);
  // Undo and redo are not recorded themselves; any other action is recorded only when it changed a
  // value.
  if (action != EditorAction::Undo && action != EditorAction::Redo && skin_.Values() != before) {
    history_.Record(before);
  }
}

void Editor::Undo() {
  // History is given the current values and returns the values to restore, or nothing when there
  // is no step; the page then refreshes what it shows.
  if (const std::optional<SkinValues> values = history_.Undo(skin_.Values())) {
    skin_.RestoreValues(*values);
    pages_.ValuesRestored();
  }
}

void Editor::Redo() {
  if (const std::optional<SkinValues> values = history_.Redo(skin_.Values())) {
    skin_.RestoreValues(*values);
    pages_.ValuesRestored();
  }
}

void Editor::Perform(EditorAction action, int key) {
  switch (action) {
    case EditorAction::None:
      break;
    case EditorAction::AskExit:
      AskExit();
      break;
    case EditorAction::ShowAbout:
      fw::ShowMessage(fw::MESSAGE_PLAIN, about_text);
      break;
    case EditorAction::StopRepeat:
      pages_.StopRepeat();
      break;
    case EditorAction::NextPage:
      pages_.ShowNextPage();
      break;
    case EditorAction::Undo:
      Undo();
      break;
    case EditorAction::Redo:
      Redo();
      break;
    case EditorAction::StoreDigitsAndSave:
      pages_.StoreSlotDigits();
      Save();
      break;
    case EditorAction::StoreDigits:
      pages_.StoreSlotDigits();
      break;
    case EditorAction::PreviousSlot:
      pages_.SelectSlot(Direction::Back);
      break;
    case EditorAction::NextSlot:
      pages_.SelectSlot(Direction::Forward);
      break;
    case EditorAction::TypeDigit:
      // The digit is the key's distance from KEY_0.
      pages_.TypeDigit(key - fw::KEY_0);
      break;
    case EditorAction::Save:
      Save();
      break;
    case EditorAction::MoveUp:
      pages_.MoveElement(0, -1, NEAR_STEP);
      break;
    case EditorAction::MoveDown:
      pages_.MoveElement(0, 1, NEAR_STEP);
      break;
    case EditorAction::MoveLeft:
      pages_.MoveElement(-1, 0, NEAR_STEP);
      break;
    case EditorAction::MoveRight:
      pages_.MoveElement(1, 0, NEAR_STEP);
      break;
    case EditorAction::MoveUpFar:
      pages_.MoveElement(0, -1, FAR_STEP);
      break;
    case EditorAction::MoveDownFar:
      pages_.MoveElement(0, 1, FAR_STEP);
      break;
    case EditorAction::MoveLeftFar:
      pages_.MoveElement(-1, 0, FAR_STEP);
      break;
    case EditorAction::MoveRightFar:
      pages_.MoveElement(1, 0, FAR_STEP);
      break;
    case EditorAction::NextElement:
      pages_.SelectNextElement();
      break;
    case EditorAction::StoreColourAndSave:
      pages_.StoreEditedColour();
      Save();
      break;
    case EditorAction::StoreColour:
      pages_.StoreEditedColour();
      break;
    case EditorAction::PreviousColour:
      pages_.SelectColour(Direction::Back);
      break;
    case EditorAction::NextColour:
      pages_.SelectColour(Direction::Forward);
      break;
    case EditorAction::ChannelDown:
      pages_.StepChannel(Direction::Back);
      break;
    case EditorAction::ChannelUp:
      pages_.StepChannel(Direction::Forward);
      break;
    case EditorAction::RepeatChannelDown:
      pages_.StartRepeat(Direction::Back);
      // The first step comes at once; OnRepeatTick then keeps the timer going.
      OnRepeatTick();
      break;
    case EditorAction::RepeatChannelUp:
      pages_.StartRepeat(Direction::Forward);
      OnRepeatTick();
      break;
    case EditorAction::NextChannel:
      pages_.SelectNextChannel();
      break;
  }
}

editor::Snapshot Editor::TakeSnapshot() const {
  editor::Snapshot s;
  s.page = pages_.Shown();
  s.selected = pages_.Selected();
  s.selectedDigits = pages_.SelectedDigits();
  s.lastListedRow = pages_.LastListedRow();
  s.movedSlot = pages_.MovedSlot();
  s.channel = pages_.Channel();
  s.editedColour = pages_.EditedColour();
  s.coordinateFile = skin_.FileKind() == SkinFile::Kind::Coordinates;
  // Every coordinate slot is copied, whatever page is shown.
  for (int n = 0; n < SLOT_COUNT; ++n) s.coordinates[n] = skin_.Coordinate(n);
  const auto colours = skin_.ColourBytes();
  std::copy(colours.begin(), colours.end(), s.colourBytes.begin());
  s.skinPath = skinPath_;
  s.imageFolder = imageFolder_;
  s.exitAnswered = exitAnswered_;
  s.repeatRunning = fw::IsTimerRunning(&repeatTimer_) != 0;
  s.screenId = screenId_;
  s.undoSteps = static_cast<int>(history_.UndoSteps());
  s.redoSteps = static_cast<int>(history_.RedoSteps());
  return s;
}

// ---- The entry ----------------------------------------------------------------------------------

int main(const char*, const char* parameter) {
  // One editor at a time.
  if (current != nullptr && current->Running()) return 0;
  // The old editor, already finished, is destroyed before the new one is made.
  current.reset();
  current = std::make_unique<Editor>(parameter);
  current->Start();
  return 0;
}

void ResetEditorState() {
  // Drops the kept editor, so the next start begins from scratch.
  current.reset();
}

Snapshot TakeSnapshot() {
  // With no editor, an unstarted one with no path supplies the default values.
  return current != nullptr ? current->TakeSnapshot() : Editor(nullptr).TakeSnapshot();
}

}  // namespace editor
