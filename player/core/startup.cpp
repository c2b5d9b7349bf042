// Start-up and shutdown. main prepares what the player needs (configuration, skin files, language
// pack, playlists), creates the player's process and installs the key hook; from then on the
// player lives through its process. The close handler defers the clean-up, which hands the
// session over (session.cpp), stops all eight timers and playback, frees the playlists and texts,
// removes the key hook and, last, releases the program's own image.
//
// A second copy started in the same host while the first runs shares this program's state, so it
// leaves that state alone: it only announces itself through a small process of its own, which
// ends once the running copy has answered (second_copy.cpp).
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "player/core/lang.h"
#include "player/core/process.h"
#include "player/core/second_copy.h"
#include "player/core/session.h"
#include "player/entry.h"
#include "player/library/library.h"
#include "player/player.h"
#include "player/program.h"
#include "player/screen/track_names.h"

namespace player {

namespace {

void CreateMainProcess();
void MemoryFree();

}  // namespace

int main(const char* exename, const char* parameter) {
  (void)exename;
  if (Program().process.Running()) {
    Program().secondCopies.Start();
    return 0;
  }
  // A player that ran and ended earlier in this host left its state behind (playlists freed,
  // the quit flag set): a new start begins from the start state.
  if (Program().process.ProcessId() != 0 || Program().process.QuitRequested()) ResetPlayerState();
  Program().process.Begin(fw::ProgramImage());
  // Edited lines make the session be kept soon after.
  Program().playlists.SetLinesChangedListener([] { Program().session.NotePlaylistsEdited(); });

  Program().config.LoadFromStandardPlaces();
  Program().screen.Skin().ReadFiles();
  Program().lang.Load(Program().config.LanguageFile());
  fw::RunDeferred(LoadKeys);
  fw::RunDeferred([] { Program().screen.Images().Preload(); });

  if (PlayMode mode; PlayModeOfNumber(Program().config.PlayMode(), &mode))
    Program().playback.SetPlayMode(mode);
  Program().playback.SetVolume(Program().config.DefaultVolume());
  Program().screen.View().ShowRowsAsSet();

  // A playlist named at the start wins; without one the last run's session comes back, if the
  // host kept one, in place of the default playlists.
  bool restored = false;
  if (parameter != nullptr) {
    OpenPlaylistFile(Program().playlists.Current(), parameter);
  } else {
    restored = Program().session.Restore();
  }
  if (!restored && Program().playlists.LineCount(Program().playlists.Current()) == 0 &&
      Program().config.DefaultPlaylist(0)[0] != 0) {
    // The three default playlists go into the first three playlists.
    const char* const defaults[] = {Program().config.DefaultPlaylist(0),
                                    Program().config.DefaultPlaylist(1),
                                    Program().config.DefaultPlaylist(2)};
    for (int list = 0; list < static_cast<int>(std::size(defaults)); ++list) {
      OpenPlaylistFile(list, defaults[list]);
    }
    Program().playlists.SetCurrent(0);
  }
  Program().process.UpdateName(nullptr);
  CreateMainProcess();
  return 0;
}

namespace {

void CreateMainProcess() {
  fw::LockScheduler();
  Program().playback.ForgetMediaPlayer();
  Program().process.CreatePlayerProcess();
  fw::AddKeyHook(GlobalKeyHook);
  fw::UnlockScheduler();
}

}  // namespace

void OnPlayerProcessCreated(fw::ProcessRecord* process) {
  auto* gui = static_cast<fw::Gui*>(fw::MemAlloc(sizeof(fw::Gui)));
  fw::MemZero(gui, sizeof(fw::Gui));
  gui->methods = &gui_methods;
  gui->freeFn = fw::MemFreeAddress();
  gui->flag2 = fw::GUI_FLAG2_STANDARD;
  gui->kind = "player";
  gui->pointer = OnPointer;

  process->state = fw::PROCESS_STATE_RUNNING;
  process->unused = 0;
  // The main screen's rectangle is the whole screen.
  fw::Rect wholeScreen;
  fw::SetRect(&wholeScreen, 0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1);
  process->guiId = Program().process.OpenScreen(gui, wholeScreen);

  if (Program().config.AutoExitMinutes() != 0) Program().messages.CountIdlePeriod();

  Program().messages.AnnounceStart();
  Program().session.RestorePlayback();
  Program().library.Start(library::MappedMusicDrives(), TagCharset());
}

void OnPlayerProcessClosed(fw::ProcessRecord* process) {
  (void)process;
  fw::RunDeferred(ReleaseProgram);
}

void ReleaseProgram() {
  if (!Program().process.Running()) return;  // the clean-up runs once per start
  // Every way out passes here (exit, the exit question, auto-exit, the closed screen, the host's
  // end), while the track still plays: the session is taken now.
  Program().session.SaveNow();
  Program().session.StopWatch();
  Program().messages.StopAutoExit();
  Program().playback.EndRun();
  Program().library.Stop();
  MemoryFree();
  Program().lang.Free();
  fw::RemoveKeyHook(GlobalKeyHook);
  FreeWith(Program().process.End(), fw::MemFreeAddress());
}

void FreeWith(void* data, fw::FreeFunction freeFn) {
  if (freeFn != nullptr) freeFn(data);
}

namespace {

// The timers of the playlist view and the playlists' lines.
void MemoryFree() {
  Program().screen.StopViewTimers();
  ClearPlaylists();
}

}  // namespace

void QuitCallbackProc(int answer) {
  if (answer == 0) Program().process.RequestQuit();
}

void DoExit() {
  fw::AskYesNo(1, LangText(TextId::ExitQuestion), QuitCallbackProc);
}

}  // namespace player
