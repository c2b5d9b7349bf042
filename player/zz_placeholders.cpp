// Placeholders that let the tree link while its parts are being written. Every definition here is
// weak: the real one wins as soon as it exists. This file goes away when every part is in.
#include <string>
#include <vector>
#include "player/player.h"
#include "player/entry.h"
namespace player {
// These namespace-scope objects have static storage, so they are zero-initialized before any
// constructor their type has, and they read as zeros until something writes them.
__attribute__((weak)) StartupState startup;
// Being inside namespace player, this main is a different symbol from the program's global entry
// point. It returns 0 for any arguments.
__attribute__((weak)) int main(const char* exename, const char* parameter) { return int{}; }
// Handlers with empty bodies: each call returns at once and touches neither the process record nor
// any state.
__attribute__((weak)) void maincsm_oncreate(fw::ProcessRecord* process) {}
__attribute__((weak)) void maincsm_onclose(fw::ProcessRecord* process) {}
__attribute__((weak)) void ElfKiller() {}
__attribute__((weak)) void UpdateCSMname(const WideString* name) {}
__attribute__((weak)) void QuitCallbackProc(int answer) {}
__attribute__((weak)) void DoExit() {}
__attribute__((weak)) void MemoryFree() {}
__attribute__((weak)) void kill_data(void* data, fw::FreeFunction freeFn) {}
__attribute__((weak)) LangState lang;
__attribute__((weak)) void lgpInitLangPack() {}
__attribute__((weak)) void lgpFreeLangPack() {}
__attribute__((weak)) void InitLangPack() {}
__attribute__((weak)) IpcState ipc;
// Returns 0 for every process and message.
__attribute__((weak)) int maincsm_onmessage(fw::ProcessRecord* process, fw::Message* message) { return int{}; }
__attribute__((weak)) void CheckDoubleRun() {}
__attribute__((weak)) void ToDevelop() {}
__attribute__((weak)) void SendNULL() {}
__attribute__((weak)) void AutoExit() {}
__attribute__((weak)) void SendGrantee(const char* utf8) {}
__attribute__((weak)) StoreState store;
__attribute__((weak)) int PastLine(const WideString* line, int setCursor) { return int{}; }
__attribute__((weak)) int LoadPlaylist(const char* path) { return int{}; }
__attribute__((weak)) void LoadingPlaylist(const char* path) {}
__attribute__((weak)) void CleanPlaylist() {}
__attribute__((weak)) void FreePlaylist() {}
__attribute__((weak)) void LoadPlaylists(const char* folder) {}
__attribute__((weak)) void LoadDefPlaylist() {}
__attribute__((weak)) void SavePlaylist(const char* base) {}
__attribute__((weak)) void SavePL() {}
__attribute__((weak)) void NextPL() {}
__attribute__((weak)) void PrevPL() {}
__attribute__((weak)) void CTtoFirst() {}
__attribute__((weak)) void PTtoFirst() {}
// Both track getters return nullptr on every call.
__attribute__((weak)) WideString* GetCurrentTrack() { return nullptr; }
__attribute__((weak)) WideString* GetPlayedTrack() { return nullptr; }
// The path helpers leave their output arguments as they were given.
__attribute__((weak)) void fix(char* path) {}
__attribute__((weak)) void FullpathToFilename(const WideString* path, WideString* name) {}
__attribute__((weak)) void FullpathToFile(const WideString* path, WideString* name) {}
__attribute__((weak)) void DeleteLine() {}
__attribute__((weak)) void MoveLineUp() {}
__attribute__((weak)) void MoveLineDown() {}
__attribute__((weak)) void MoveLineRight() {}
__attribute__((weak)) void MoveLineLeft() {}
__attribute__((weak)) void CopyLine(const WideString* text) {}
__attribute__((weak)) PlaybackState playback;
__attribute__((weak)) void PlayMP3File(const WideString* track) {}
__attribute__((weak)) void TogglePlayback() {}
__attribute__((weak)) void StopAllPlayback() {}
__attribute__((weak)) void PlayTrackUnderC() {}
__attribute__((weak)) void EXT_REDRAW() {}
__attribute__((weak)) void StopTMR(int reset) {}
// Every query returns 0: no length, status or volume level.
__attribute__((weak)) int findmp3length(const char* path) { return int{}; }
__attribute__((weak)) int GetPlayingStatus() { return int{}; }
__attribute__((weak)) int GetVolLevel() { return int{}; }
__attribute__((weak)) void SetPlayingStatus(int status) {}
__attribute__((weak)) void SetPHandle(int handle) {}
__attribute__((weak)) void OnPlayerEvent(std::uint32_t submess) {}
__attribute__((weak)) SequenceState sequence;
__attribute__((weak)) void NextTrackX() {}
__attribute__((weak)) void NextTrack() {}
__attribute__((weak)) void RandTrack() {}
__attribute__((weak)) void RepeatTrack() {}
__attribute__((weak)) void PreviousTrack() {}
__attribute__((weak)) void SetNextPlayed() {}
__attribute__((weak)) void PlaySetTrack() {}
// Returns 0 whatever n is.
__attribute__((weak)) int random(int n) { return int{}; }
__attribute__((weak)) VolumeState volume;
__attribute__((weak)) void VolumeUp() {}
__attribute__((weak)) void VolumeDown() {}
__attribute__((weak)) void ToggleVolume() {}
__attribute__((weak)) void StartRewindToEnd() {}
__attribute__((weak)) void StartRewindToBegin() {}
__attribute__((weak)) void StartRewind() {}
__attribute__((weak)) void DoRewinded() {}
__attribute__((weak)) void StopRewind() {}
__attribute__((weak)) SkinState skin;
__attribute__((weak)) void load_skin(const char* path) {}
__attribute__((weak)) void LoadSkinFiles() {}
__attribute__((weak)) ImagesState images;
__attribute__((weak)) void LoadPng() {}
// A namespace-scope const object otherwise has internal linkage, and extern is what gives it an
// external symbol that another definition can replace. The empty braces value-initialize every
// member.
__attribute__((weak)) extern const fw::GuiMethods gui_methods{};
__attribute__((weak)) void OnRedraw(fw::Gui* gui) {}
__attribute__((weak)) void onCreate(fw::Gui* gui) {}
__attribute__((weak)) void onClose(fw::Gui* gui) {}
__attribute__((weak)) void onFocus(fw::Gui* gui) {}
__attribute__((weak)) void onUnfocus(fw::Gui* gui) {}
__attribute__((weak)) int method8() { return int{}; }
__attribute__((weak)) int method9() { return int{}; }
__attribute__((weak)) ViewState view;
// Ignores all seven arguments and draws nothing.
__attribute__((weak)) void PL_Redraw(WideString* const* lines, const std::int32_t* cursors, const std::int32_t* played, const std::int32_t* marks, const std::int32_t* counts, int list, int playedList) {}
__attribute__((weak)) void BandRoll(int cursor, int count) {}
__attribute__((weak)) void DisableScroll() {}
__attribute__((weak)) void scroll_timer_proc() {}
__attribute__((weak)) AnimationState anim;
__attribute__((weak)) void CTDown() {}
__attribute__((weak)) void CTUp() {}
__attribute__((weak)) void CTDownSix() {}
__attribute__((weak)) void CTUpSix() {}
__attribute__((weak)) void CTDownSpeed() {}
__attribute__((weak)) void CTUpSpeed() {}
__attribute__((weak)) void CTSpeed() {}
__attribute__((weak)) void Disable_CTSpeed() {}
__attribute__((weak)) void PL() {}
__attribute__((weak)) void Disable_PL() {}
__attribute__((weak)) void MovePL() {}
__attribute__((weak)) void PL_mp() {}
__attribute__((weak)) void Disable_PL_mp() {}
__attribute__((weak)) void OpenAnim() {}
__attribute__((weak)) void Disable_OpenAnim() {}
// Takes one flag per animation kind and changes none of them.
__attribute__((weak)) void Disable_An(int scroll, int rewind, int open, int plSwitch, int cursor, int fast) {}
// Both tables are value-initialized, with KEY_COUNT and ACTION_COUNT zeroed entries.
__attribute__((weak)) extern const KeyName keynames[KEY_COUNT]{};
__attribute__((weak)) extern const KeyProc keyprocs[ACTION_COUNT]{};
__attribute__((weak)) KeymapState keymap;
__attribute__((weak)) void LoadKeys() {}
// Never calls perLine and returns 0, so no line of the file is handed on.
__attribute__((weak)) int EnumIni(int unused, const char* path, void (*perLine)(char* name, char* value)) { return int{}; }
__attribute__((weak)) void KeysProc(char* name, char* value) {}
// Returns nullptr and leaves dst unwritten.
__attribute__((weak)) char* strtolower(const char* src, char* dst, int size) { return nullptr; }
__attribute__((weak)) void DoKey(int key) {}
__attribute__((weak)) void DoErrKey() {}
__attribute__((weak)) UiFlags ui;
// Both key handlers return 0 for every key.
__attribute__((weak)) int OnKey(fw::Gui* gui, fw::GuiMessage* message) { return int{}; }
__attribute__((weak)) int my_keyhook(int key, int kind) { return int{}; }
__attribute__((weak)) void NextTrackDown() {}
__attribute__((weak)) void PrevTrackDown() {}
__attribute__((weak)) void SwitchPlayModeDown() {}
__attribute__((weak)) void MM_Show() {}
__attribute__((weak)) void Disp_Sets_Menu() {}
__attribute__((weak)) void initMainMenuLangPack() {}
__attribute__((weak)) void initSetsMenuLangPack() {}
__attribute__((weak)) void patch_header(fw::MenuHeader* header) {}
__attribute__((weak)) void patch_input(fw::TextDialogDescriptor* descriptor) {}
__attribute__((weak)) void ShowID3() {}
__attribute__((weak)) void initItemInfoLangPack() {}
__attribute__((weak)) FileManagerState fm;
__attribute__((weak)) void ShowFM() {}
__attribute__((weak)) void FreeMemFM() {}
__attribute__((weak)) void ResetPlayerState() {}
__attribute__((weak)) void ResetCoreState() {}
__attribute__((weak)) void ResetPlaylistState() {}
__attribute__((weak)) void ResetPlaybackState() {}
__attribute__((weak)) void ResetScreenState() {}
__attribute__((weak)) void ResetInputState() {}
__attribute__((weak)) void ResetDialogState() {}
}
namespace player {
__attribute__((weak)) ConfigBlock config;
// The defaults block is value-initialized, so every field, headers included, is zero.
__attribute__((weak)) extern const ConfigBlock kConfigDefaults{};
// A null pointer, not an empty text.
__attribute__((weak)) extern const char* successed_config_filename{};
__attribute__((weak)) void InitConfig() {}
// Returns 0 for any path without opening it.
__attribute__((weak)) int LoadConfigData(const char* path) { return int{}; }
__attribute__((weak)) void ResetConfig() {}
}
namespace player {
// Returns a value-initialized PlayerSnapshot.
__attribute__((weak)) PlayerSnapshot Snapshot() { return {}; }
}
