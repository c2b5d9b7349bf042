// The skin editor as one object: the skin file, its pages, the pointer on them and the program
// around them (its process, its screen, the exit question, the repeat's timer). The platform's
// callbacks carry no pointer of ours; they reach the editor through the one way in, in
// program.cpp. The editor shares the platform layer with the player and nothing else; the file on
// disk is all it shares with the player.
#pragma once

#include <string>

#include "editor/edit_history.h"
#include "editor/entry.h"
#include "editor/page_keys.h"
#include "editor/page_pointer.h"
#include "editor/pages.h"
#include "editor/skin_file.h"
#include "editor/snapshot.h"
#include "platform/platform.h"

namespace editor {

class Editor {
 public:
  // `parameter`: the 8-bit path of the skin file; null or empty for none.
  explicit Editor(const char* parameter);
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Reads the skin file and starts the program's process, which opens the screen.
  void Start();
  // Whether the program's process still runs.
  bool Running() const;
  editor::Snapshot TakeSnapshot() const;

  // What the platform's callbacks ask of the editor.
  void OnProcessCreated(fw::ProcessRecord* process);
  void OnProcessMessage(fw::ProcessRecord* process, const fw::Message& message);
  void OnProcessClosed();
  void Draw();
  int OnKey(const fw::GuiMessage& message);
  void OnPointer(const fw::PointerEvent& event);
  void OnExitAnswer(int answer);
  void OnRepeatTick();
  void Unload();

 private:
  void Perform(EditorAction action, int key);
  // Carries out an action and records the change it made to the file's values, if any.
  void PerformRecorded(EditorAction action, int key);
  // Undo and redo: the file's values put back as the history has them.
  void Undo();
  void Redo();
  // "Visual mode" shows the player's screen drawn from the edited file: asked for again whenever
  // the values differ from those it was last asked for.
  void AskPreviewOfChanges();
  void AskExit();
  void Save();

  std::string skinPath_;     // the phone path of the skin file, empty for none
  std::string imageFolder_;  // its folder, where the pictures are
  SkinFile skin_;
  Pages pages_;
  PagePointer pointer_;
  EditHistory history_;
  int gesture_ = EditHistory::kNoGesture;  // counts the pointer's presses: one drag, one step
  bool previewAsked_ = false;
  SkinValues previewedValues_;  // the values the newest preview was asked for
  fw::WideString processName_{u"", fw::PROCESS_NAME_CHARS};
  fw::ProcessDescriptor process_;
  int processId_ = 0;
  int screenId_ = 0;
  fw::Rect canvas_;
  fw::Timer repeatTimer_;
  bool exitAnswered_ = false;
  void* image_ = nullptr;  // the program's own image, released when it is unloaded
};

}  // namespace editor
