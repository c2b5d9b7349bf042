// Placeholders that let the tree link while its parts are being written. Every definition here is
// weak: the real one wins as soon as it exists. This file goes away when every part is in.
#include <string>
#include <vector>
#include "platform/host_api.h"
#include "platform/internal.h"
namespace fw {
// Under the GNU weak attribute, a strong definition of the same name in any linked object replaces
// this body at link time. Only where none exists do callers get these bodies, which return a
// value-initialised result (zero, false, null, empty) and leave their arguments untouched.
__attribute__((weak)) AllocFunction MemAllocAddress() { return AllocFunction{}; }
__attribute__((weak)) FreeFunction MemFreeAddress() { return FreeFunction{}; }
// Nothing is written to dst. Configuration::Load stores its path through this call, so filePath_
// keeps its former contents (empty after construction). Save then returns false on its
// filePath_[0] == '\0' check.
__attribute__((weak)) int FormatText(char* dst, std::size_t size, const char* format, ...) { return int{}; }
// A null result gives the caller no wide buffer at all. The wide copy, format and conversion calls
// below ignore the buffer they are handed, so its contents do not change.
__attribute__((weak)) WideString* WideAlloc(int capacity) { return nullptr; }
__attribute__((weak)) void WideFree(WideString* ws) {}
__attribute__((weak)) void WideCopy(WideString* dst, const WideString* src) {}
__attribute__((weak)) int WideLength(const WideString* ws) { return int{}; }
__attribute__((weak)) void WideFormat(WideString* ws, const char* format, ...) {}
__attribute__((weak)) void WideFormatV(WideString* ws, const char* format, std::va_list args) {}
__attribute__((weak)) void TextToWide(WideString* ws, const char* text, int maxChars) {}
__attribute__((weak)) int WideToText(char* dst, std::size_t size, const WideString* ws) { return int{}; }
__attribute__((weak)) void Utf8ToWide(WideString* ws, const char* utf8, int maxChars) {}
__attribute__((weak)) int WideToUtf8(char* dst, std::size_t size, const WideString* ws) { return int{}; }
__attribute__((weak)) int Utf8Length(const WideString* ws) { return int{}; }
// These conversions return empty strings whatever they are given, and IsValidUtf8 rejects every
// text, the empty one included.
__attribute__((weak)) std::string Cp1251ToUtf8(const std::string& text) { return {}; }
__attribute__((weak)) std::string Utf8ToCp1251(const std::string& text) { return {}; }
__attribute__((weak)) std::u16string Utf8ToUtf16(const std::string& text) { return std::u16string{}; }
__attribute__((weak)) std::string Utf16ToUtf8(const std::u16string& text) { return {}; }
__attribute__((weak)) bool IsValidUtf8(const std::string& text) { return false; }
// The handle returned is 0, not -1, so Configuration::Load treats the file as opened. FileRead
// then gives 0 and FileSeek gives 0, so readCount == fileSize == 0. That differs from the block's
// 3632 bytes, so Load takes the branch that writes the block in force.
__attribute__((weak)) int FileOpen(const char* path, std::uint32_t flags, std::uint32_t permission) { return int{}; }
__attribute__((weak)) int FileRead(int handle, void* buffer, int length) { return int{}; }
__attribute__((weak)) int FileWrite(int handle, const void* buffer, int length) { return int{}; }
__attribute__((weak)) int FileSeek(int handle, int offset, int origin) { return int{}; }
__attribute__((weak)) int FileClose(int handle) { return int{}; }
// Zero from FileStat, IsDirectory, MakeFolder and FileDelete is returned alike for every path;
// FindFirst and FindNext return zero and leave the entry as it was.
__attribute__((weak)) int FileStat(const char* path) { return int{}; }
__attribute__((weak)) int IsDirectory(const char* path) { return int{}; }
__attribute__((weak)) int MakeFolder(const char* path) { return int{}; }
__attribute__((weak)) int FileDelete(const char* path) { return int{}; }
__attribute__((weak)) int FindFirst(DirEntry* entry, const char* mask) { return int{}; }
__attribute__((weak)) int FindNext(DirEntry* entry) { return int{}; }
__attribute__((weak)) void FindClose(DirEntry* entry) {}
// Process calls report id 0, and FindProcess finds no record for any id; messages sent here reach
// no process.
__attribute__((weak)) int ExecuteFile(const WideString* path, int zero, const char* parameter) { return int{}; }
__attribute__((weak)) int CreateProcess(const ProcessDescriptor* descriptor) { return int{}; }
__attribute__((weak)) void CloseProcess(int id) {}
__attribute__((weak)) int CurrentProcessId() { return int{}; }
__attribute__((weak)) ProcessRecord* FindProcess(int id) { return nullptr; }
__attribute__((weak)) void SendMessage(int process, int msg, std::uint32_t submess, std::intptr_t data) {}
// The function handed in is dropped without being called, so any work deferred through RunDeferred
// does not happen.
__attribute__((weak)) void RunDeferred(void (*fn)()) {}
__attribute__((weak)) void LockScheduler() {}
__attribute__((weak)) void UnlockScheduler() {}
__attribute__((weak)) ProcessRoot_t* ProcessRoot() { return nullptr; }
// The callback is never invoked and IsTimerRunning reports 0 for every timer.
__attribute__((weak)) void StartTimer(Timer* timer, int ticks, void (*callback)()) {}
__attribute__((weak)) void StopTimer(Timer* timer) {}
__attribute__((weak)) int IsTimerRunning(const Timer* timer) { return int{}; }
// The tick count is 0 on every call, so any interval measured as a difference of two readings
// comes out as 0.
__attribute__((weak)) std::uint64_t CurrentTicks() { return std::uint64_t{}; }
__attribute__((weak)) void GetDateTime(TDate* date, TTime* time) {}
__attribute__((weak)) void AddKeyHook(KeyHook hook) {}
__attribute__((weak)) void RemoveKeyHook(KeyHook hook) {}
__attribute__((weak)) void KeypadLock() {}
__attribute__((weak)) void KeypadUnlock() {}
__attribute__((weak)) void SetRect(Rect* rect, int x1, int y1, int x2, int y2) {}
// With screen, header and soft-key sizes all 0, any layout derived from them gets zero-sized
// boxes.
__attribute__((weak)) int ScreenWidth() { return int{}; }
__attribute__((weak)) int ScreenHeight() { return int{}; }
__attribute__((weak)) int HeaderHeight() { return int{}; }
__attribute__((weak)) int SoftkeysHeight() { return int{}; }
// Every GUI gets id 0, and TopGui is null; the GUI record passed in is not kept.
__attribute__((weak)) int CreateGui(Gui* gui) { return int{}; }
__attribute__((weak)) void CloseGui(int id) {}
__attribute__((weak)) int IsGuiOnTop(int id) { return int{}; }
__attribute__((weak)) Gui* TopGui() { return nullptr; }
__attribute__((weak)) int TopGuiId() { return int{}; }
__attribute__((weak)) void* GuiItemData(Gui* gui, int index) { return nullptr; }
__attribute__((weak)) void RequestRedraw() {}
__attribute__((weak)) void RedrawScreen() {}
__attribute__((weak)) void DisableIdleTimer() {}
__attribute__((weak)) void DrawImage(int x, int y, const char* path) {}
__attribute__((weak)) int ImageWidth(const char* path) { return int{}; }
__attribute__((weak)) int ImageHeight(const char* path) { return int{}; }
// The drawing calls change no pixels, and TextWidth and FontHeight give 0, so text measured for
// wrapping has no width or height.
__attribute__((weak)) void DrawText(const WideString* text, int x1, int y1, int x2, int y2, int font, int flags, Colour pen, Colour brush) {}
__attribute__((weak)) void DrawScrollText(const WideString* text, int x1, int y1, int x2, int y2, int xOffset, int font, int flags, Colour pen, Colour brush) {}
__attribute__((weak)) int TextWidth(const WideString* text, int font) { return int{}; }
__attribute__((weak)) int FontHeight(int font) { return int{}; }
__attribute__((weak)) void DrawFrame(int x1, int y1, int x2, int y2, int cornerX, int cornerY, int flags, Colour pen, Colour brush) {}
__attribute__((weak)) void DrawLine(int x1, int y1, int x2, int y2, int style, Colour colour) {}
__attribute__((weak)) Colour PaletteColour(int index) { return Colour{}; }
// The message calls show nothing. AskYesNo returns 0 without ever calling its callback, so code
// waiting for an answer gets none.
__attribute__((weak)) void ShowMessage(int kind, const char* text) {}
__attribute__((weak)) void MessageBox(int kind, const char* text) {}
__attribute__((weak)) int AskYesNo(int kind, const char* text, void (*callback)(int answer)) { return int{}; }
__attribute__((weak)) void CloseTopDialog(int how) {}
// Menus and dialogs report id 0; the item and text allocators return null, so a caller filling
// rows has nowhere to put them.
__attribute__((weak)) int CreateMenu(int style, int zero, const MenuDescriptor* descriptor, const MenuHeader* header, int firstRow, int rowCount, void* a, void* b) { return int{}; }
__attribute__((weak)) void* MenuAllocItem(void* menu) { return nullptr; }
__attribute__((weak)) WideString* MenuAllocText(void* menu, int length) { return nullptr; }
__attribute__((weak)) void MenuSetItemText(void* menu, void* item, WideString* text, int row) {}
__attribute__((weak)) void MenuSetItemIcons(void* menu, void* item, const char* icon) {}
__attribute__((weak)) const char* SymbolPicture(int code) { return nullptr; }
__attribute__((weak)) int MenuCurrentItem(void* menu) { return int{}; }
__attribute__((weak)) void* DialogQueueCreate(AllocFunction alloc, FreeFunction freeFn) { return nullptr; }
__attribute__((weak)) void DialogControlPrepare(DialogControl* control) {}
__attribute__((weak)) void DialogControlConstruct(DialogControl* control, int kind, int flags, const WideString* text, int maxLength) {}
__attribute__((weak)) void DialogQueueAdd(void* queue, DialogControl* control, AllocFunction alloc) {}
__attribute__((weak)) int TextDialogCreate(const TextDialogDescriptor* descriptor, const MenuHeader* header, void* queue, int a, int b) { return int{}; }
__attribute__((weak)) void DrawCanvasRegion(void* canvas, int x1, int y1, int x2, int y2, int flag) {}
// Playback reports handle 0 and the player controls ignore it; the format, sample-rate and channel
// addresses are null.
__attribute__((weak)) std::int16_t PlayFile(std::uint32_t flags, const WideString* folder, const WideString* name, int zero, int process, int msg, const PlayOptions* options) { return std::int16_t{}; }
__attribute__((weak)) void PlayerSetVolume(int handle, int volume) {}
__attribute__((weak)) void PlayerPause(int handle) {}
__attribute__((weak)) void PlayerResume(int handle) {}
__attribute__((weak)) void PlayerStop(int handle) {}
__attribute__((weak)) void PlayerSetPosition(int handle, int milliseconds) {}
__attribute__((weak)) void MediaInfo(MediaInfoRecord* info) {}
__attribute__((weak)) const std::uint8_t* PlayerFormatAddress() { return nullptr; }
__attribute__((weak)) const std::uint8_t* PlayerSampleRateAddress() { return nullptr; }
__attribute__((weak)) const std::uint8_t* PlayerChannelsAddress() { return nullptr; }
__attribute__((weak)) int IsPlaybackBlocked() { return int{}; }
__attribute__((weak)) int IsSkipOnMissingAllowed() { return int{}; }
__attribute__((weak)) void* ProgramImage() { return nullptr; }
}
namespace fw::host {
// The owned object passed in is destroyed when the by-value parameter goes out of scope on return,
// so nothing installed through these setters survives the call.
__attribute__((weak)) void SetScreenOutput(std::unique_ptr<ScreenOutput> output) {}
__attribute__((weak)) void SetEventSource(std::unique_ptr<EventSource> source) {}
__attribute__((weak)) void Reset() {}
__attribute__((weak)) void UseVirtualClock() {}
__attribute__((weak)) void UseRealClock() {}
__attribute__((weak)) bool VirtualClock() { return false; }
// Drive mapping keeps nothing; DriveFolder, HostPath and PhonePath return empty strings for any
// input.
__attribute__((weak)) void SetScreenSize(int width, int height) {}
__attribute__((weak)) bool UseDeviceAudio() { return false; }
__attribute__((weak)) void UseNullAudio() {}
__attribute__((weak)) void MapDrive(int drive, const std::string& hostFolder) {}
__attribute__((weak)) void UnmapDrives() {}
__attribute__((weak)) std::string DriveFolder(int drive) { return {}; }
__attribute__((weak)) std::string HostPath(const char* phonePath) { return {}; }
__attribute__((weak)) std::string PhonePath(const std::string& hostPath) { return {}; }
// No program is started or counted as running, so StartProgram is false and RunningProgramCount is
// 0.
__attribute__((weak)) bool StartProgram(const std::string& fileName, const char* parameter) { return false; }
__attribute__((weak)) bool ProgramRunning(const std::string& fileName) { return false; }
__attribute__((weak)) int RunningProgramCount() { return int{}; }
// The run and advance calls return at once without processing events or moving any clock.
__attribute__((weak)) void RunUntilIdle() {}
__attribute__((weak)) void Advance(std::uint64_t ticks) {}
__attribute__((weak)) void RunLoop() {}
__attribute__((weak)) void Quit() {}
__attribute__((weak)) bool QuitRequested() { return false; }
// Key presses and window events are dropped.
__attribute__((weak)) void KeyDown(int key) {}
__attribute__((weak)) void KeyUp(int key) {}
__attribute__((weak)) void ShowIdleScreen() {}
__attribute__((weak)) void WindowClosed() {}
// Snapshot returns an empty pixel vector and does not write through width or height; the caller's
// values stay as they were.
__attribute__((weak)) std::vector<std::uint8_t> Snapshot(int* width, int* height) { return {}; }
__attribute__((weak)) bool SaveScreenPng(const std::string& hostFile) { return false; }
// State queries report empty text, id 0 and no popup history.
__attribute__((weak)) std::string TopKind() { return {}; }
__attribute__((weak)) int TopGuiIdForState() { return int{}; }
__attribute__((weak)) std::vector<std::string> PopupHistory() { return {}; }
__attribute__((weak)) std::string NowPlaying() { return {}; }
__attribute__((weak)) std::string ProcessName(int id) { return {}; }
// The control socket is never opened. SendRemoteCommand leaves *reply unchanged and returns false.
__attribute__((weak)) bool StartControlSocket(const std::string& dataRoot) { return false; }
__attribute__((weak)) void StopControlSocket() {}
__attribute__((weak)) bool SendRemoteCommand(const std::string& dataRoot, const std::string& command, std::string* reply) { return false; }
// The provider is discarded, so no status text is ever produced from it.
__attribute__((weak)) void SetStatusProvider(std::function<std::string()> provider) {}
}
namespace fw::internal {
// Every scheduled call gets id 0 and is never run; CancelAt with that id has nothing to cancel.
__attribute__((weak)) std::uint64_t CallAt(std::uint64_t tick, std::function<void()> fn) { return std::uint64_t{}; }
__attribute__((weak)) void CancelAt(std::uint64_t id) {}
__attribute__((weak)) void PostFromAnyThread(int process, int msg, std::uint32_t submess, std::intptr_t data) {}
// The function is dropped unrun.
__attribute__((weak)) void RunOnLoop(std::function<void()> fn) {}
// A hook passed here is never kept, so a reset never calls it.
__attribute__((weak)) void AddResetHook(std::function<void()> hook) {}
// The painter is discarded; no overlay is ever drawn.
__attribute__((weak)) void SetOverlayPainter(std::function<void()> painter) {}
// No editor screen is created for the path; the id is 0.
__attribute__((weak)) int OpenConfigEditor(const char* phonePath) { return int{}; }
// The frame buffer is null with width and height 0, so a reader that multiplies width by height to
// size a copy gets 0 bytes.
__attribute__((weak)) std::uint8_t* Framebuffer() { return nullptr; }
__attribute__((weak)) int FramebufferWidth() { return int{}; }
__attribute__((weak)) int FramebufferHeight() { return int{}; }
__attribute__((weak)) void ResizeFramebuffer(int width, int height) {}
__attribute__((weak)) void ClearFramebuffer() {}
// Every phone path resolves to the empty string.
__attribute__((weak)) std::string ResolvePath(const char* phonePath) { return {}; }
}
