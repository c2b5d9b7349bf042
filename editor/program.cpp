// The skin editor's life: start with the path of one skin file, its process and its one full-screen
// screen, the exit question, and the end, which unloads the program from a deferred call. The
// editor has no auto-exit and announces itself to nobody; the file on disk is all it shares with
// the player.
#include "editor/editor.h"
#include "editor/entry.h"

namespace editor {

ProgramState program;

namespace {

// "Закрыть Cadenzo cfg editor?" in the phone code page.
const char* const exit_question =
    "\xC7\xE0\xEA\xF0\xFB\xF2\xFC"
    " Cadenzo cfg editor?";
const char* const exit_question_english = "Close Cadenzo cfg editor?";
const char* const about_text = "Cadenzo cfg editor v" CADENZO_VERSION
                               "\n"
                               "By the Cadenzo team";

fw::WideString maincsm_name{u"", fw::PROCESS_NAME_CHARS};

const fw::ProcessDescriptor MAINCSM = {maincsm_onmessage, maincsm_oncreate, maincsm_onclose,
                                       &maincsm_name};

void onCreate(fw::Gui* gui) {
  gui->state = 1;
}
void onClose(fw::Gui* gui) {
  gui->state = 0;
}
void onFocus(fw::Gui* gui) {
  gui->state = 2;
  fw::DisableIdleTimer();
}
void onUnfocus(fw::Gui* gui) {
  if (gui->state != 2) return;
  gui->state = 1;
  fw::DisableIdleTimer();
}
int method8() {
  return 0;
}
int method9() {
  return 0;
}

}  // namespace

const fw::GuiMethods gui_methods = {
    OnRedraw, onCreate,  onClose, onFocus, onUnfocus, OnKey,
    nullptr,  kill_data, method8, method9, nullptr,
};

int main(const char*, const char* parameter) {
  // One editor at a time: its globals are the program's own.
  if (program.MAINCSM_ID != 0 && fw::FindProcess(static_cast<int>(program.MAINCSM_ID)) != nullptr) {
    return 0;
  }
  ResetEditorState();
  program.ELF_BEGIN = fw::ProgramImage();

  if (parameter != nullptr && parameter[0] != 0) {
    fw::StrNCpy(program.SKIN, parameter, sizeof(program.SKIN) - 1);
    program.SKIN[sizeof(program.SKIN) - 1] = 0;
    const char* name = fw::StrRChr(program.SKIN, '\\');
    if (name != nullptr) {
      std::size_t folder = static_cast<std::size_t>(name - program.SKIN) + 1;
      fw::MemCopy(program.PIC_DIR, program.SKIN, folder);
      program.PIC_DIR[folder] = 0;
    }
    load_skin(program.SKIN);
    if (page.mode == 2) LoadEditedColour();
  } else {
    fw::ShowMessage(fw::MESSAGE_NOTICE, "Nothing to do!");
  }
  ShowSlotDigits();

  fw::LockScheduler();
  fw::WideFormat(&maincsm_name, "%t", "Cadenzo cfg editor");
  program.MAINCSM_ID = static_cast<std::uint32_t>(fw::CreateProcess(&MAINCSM));
  fw::UnlockScheduler();
  return 0;
}

void maincsm_oncreate(fw::ProcessRecord* process) {
  fw::Gui* gui = static_cast<fw::Gui*>(fw::MemAlloc(sizeof(fw::Gui)));
  fw::MemZero(gui, sizeof(fw::Gui));
  fw::SetRect(&program.Canvas, 0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1);
  gui->canvas = &program.Canvas;
  gui->methods = &gui_methods;
  gui->freeFn = fw::MemFreeAddress();
  gui->flag2 = 2;
  gui->kind = "editor";
  gui->pointer = OnPointer;
  process->state = 0;
  process->unused = 0;
  int id = fw::CreateGui(gui);
  process->guiId = id;
  program.MAINGUI_ID = static_cast<std::uint32_t>(id);
}

int maincsm_onmessage(fw::ProcessRecord* process, fw::Message* message) {
  if (program.Quit_Required != 0) process->state = -3;
  if (message->msg == fw::MSG_GUI_DESTROYED &&
      message->data == static_cast<std::intptr_t>(program.MAINGUI_ID)) {
    process->state = -3;
  }
  return 1;
}

void maincsm_onclose(fw::ProcessRecord*) {
  fw::StopTimer(&program.timer);
  fw::RunDeferred(ElfKiller);
}

void QuitCallbackProc(int answer) {
  if (answer == 0) program.Quit_Required = 1;
}

void AskExit() {
  fw::AskYesNo(1, fw::InterfaceSpeaksEnglish() ? exit_question_english : exit_question,
               QuitCallbackProc);
}

void ShowAbout() {
  fw::ShowMessage(fw::MESSAGE_PLAIN, about_text);
}

void kill_data(void* data, fw::FreeFunction freeFn) {
  if (freeFn != nullptr && data != nullptr) freeFn(data);
}

void ElfKiller() {
  void* image = program.ELF_BEGIN;
  program.ELF_BEGIN = nullptr;  // runs once
  if (image != nullptr) kill_data(image, fw::MemFreeAddress());
}

void ResetEditorState() {
  fw::StopTimer(&program.timer);
  program = ProgramState{};
  skin = SkinState{};
  page = PageState{};
  ResetPointer();
  maincsm_name.text.clear();
}

}  // namespace editor
