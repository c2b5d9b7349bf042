// The firmware stand-in: the one API that both programs (the player and the skin editor) call.
//
// Everything here behaves as the phone's firmware does for its programs: 8-bit paths on numbered
// drives, 16-bit wide texts with a fixed capacity, processes with message queues, one-shot timers
// at 216 ticks a second, key events and hooks, full-screen GUIs, popups, menus, dialogs, drawing on
// a small RGBA screen and a media player. Programs, GUI methods, timer callbacks, key hooks and
// deferred calls all run on one event-loop thread, one at a time, so programs need no locks.
//
// What the hosts use to run this layer (backends, the loop, drive mapping) is in host_api.h.
#pragma once

#include <chrono>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace fw {

// ---------------------------------------------------------------------------------------------
// Memory and 8-bit texts
// ---------------------------------------------------------------------------------------------

inline void* MemAlloc(std::size_t size) {
  return std::malloc(size == 0 ? 1 : size);
}
inline void MemFree(void* p) {
  std::free(p);
}
inline void MemZero(void* p, std::size_t size) {
  std::memset(p, 0, size);
}
inline void MemCopy(void* dst, const void* src, std::size_t size) {
  std::memmove(dst, src, size);
}
using FreeFunction = void (*)(void*);
using AllocFunction = void* (*)(std::size_t);
// The firmware's allocation and free routines as function values. The free routine also unloads a
// program when it is handed that program's image (see ProgramImage).
AllocFunction MemAllocAddress();
FreeFunction MemFreeAddress();

inline std::size_t StrLen(const char* s) {
  return std::strlen(s);
}
inline char* StrCpy(char* dst, const char* src) {
  return std::strcpy(dst, src);
}
inline char* StrNCpy(char* dst, const char* src, std::size_t n) {
  return std::strncpy(dst, src, n);
}
inline char* StrCat(char* dst, const char* src) {
  return std::strcat(dst, src);
}
inline int StrCmp(const char* a, const char* b) {
  return std::strcmp(a, b);
}
inline const char* StrRChr(const char* s, int c) {
  return std::strrchr(s, c);
}
inline char* StrRChr(char* s, int c) {
  return std::strrchr(s, c);
}

// printf into a buffer of `size` bytes; never writes past it, always terminates. Returns the
// length written.
int FormatText(char* dst, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// ---------------------------------------------------------------------------------------------
// WideString: UTF-16 text with a capacity in characters fixed at creation. Writes beyond the
// capacity are cut, never overflow.
// ---------------------------------------------------------------------------------------------

struct WideString {
  std::u16string text;  // never longer than capacity
  std::uint16_t capacity = 0;
};

WideString* WideAlloc(int capacity);
void WideFree(WideString* ws);
void WideCopy(WideString* dst, const WideString* src);
int WideLength(const WideString* ws);
// Formats into ws (replacing its text). Conversions: "%t" 8-bit text (phone code page), "%s"
// 8-bit text, "%w" WideString*, "%i"/"%d"/"%u" integers with optional zero-pad and width
// ("%02i"), "%c" a character, "%%".
void WideFormat(WideString* ws, const char* format, ...);
void WideFormatV(WideString* ws, const char* format, std::va_list args);
// Phone code page (Windows-1251) 8-bit text into ws, at most maxChars characters.
void TextToWide(WideString* ws, const char* text, int maxChars);
// ws into 8-bit text (Windows-1251; characters outside it become '?'), at most size - 1 bytes and
// always terminated. Returns the length.
int WideToText(char* dst, std::size_t size, const WideString* ws);
// UTF-8 into ws, at most maxChars characters. Invalid sequences become U+FFFD; never reads past
// the terminating zero.
void Utf8ToWide(WideString* ws, const char* utf8, int maxChars);
// ws into UTF-8, at most size - 1 bytes (whole characters only), always terminated. Returns the
// length. Utf8Length tells the size a buffer needs (without the terminator).
int WideToUtf8(char* dst, std::size_t size, const WideString* ws);
int Utf8Length(const WideString* ws);

// Conversions for the platform and hosts.
std::string Cp1251ToUtf8(const std::string& text);
std::string Utf8ToCp1251(const std::string& text);
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);
bool IsValidUtf8(const std::string& text);

// ---------------------------------------------------------------------------------------------
// Files. A path is a drive digit, a colon and backslash-separated names ("0:\Sounds\a.mp3"). Each
// drive maps to one host folder; an unmapped drive does not exist. Paths never leave their
// drive's folder. An 8-bit path that is valid UTF-8 is taken as UTF-8, else as Windows-1251.
// ---------------------------------------------------------------------------------------------

enum : std::uint32_t {
  A_ReadOnly = 0x0000,
  A_WriteOnly = 0x0001,
  A_ReadWrite = 0x0002,
  A_Append = 0x0008,
  A_Create = 0x0100,
  A_Truncate = 0x0200,
  A_Exclusive = 0x0400,
  A_BIN = 0x8000,
};
enum : std::uint32_t { P_WRITE = 0x0080, P_READ = 0x0100 };
enum : int { S_SET = 0, S_CUR = 1, S_END = 2 };

int FileOpen(const char* path, std::uint32_t flags, std::uint32_t permission);  // handle or -1
int FileRead(int handle, void* buffer, int length);                             // count, or -1
int FileWrite(int handle, const void* buffer, int length);                      // count, or -1
int FileSeek(int handle, int offset, int origin);  // new position, or -1
int FileClose(int handle);
int FileStat(const char* path);     // size, or -1 when missing
int IsDirectory(const char* path);  // 1 for a folder (a trailing backslash is allowed)
int MakeFolder(const char* path);   // 1 on success or when it exists
int FileDelete(const char* path);   // 1 on success
// Writes a whole file so that it is never seen half-written: the bytes go to a new file beside
// it, which is flushed to the disk and then renamed over the old one (a symbolic link is followed
// to the file it names). On any failure (a full or read-only disk, a folder that cannot be
// written) the old file stays as it was and nothing is left behind. The new file keeps the old
// one's permissions. False when the old file, if any, was left as it was.
bool FileWriteWhole(const char* path, const void* bytes, int length);

// Host paths, for files written by programs on the host (playlists of other players name their
// tracks by host paths). HostFolderOf gives the host folder that holds the file of a phone path,
// or empty when the path is refused. PhonePathOfHost gives the phone path of an absolute host
// path (lexically normalised) that lies inside a mapped drive, the longest mapped folder
// winning, or empty when it lies outside every drive. Neither opens anything.
std::string HostFolderOf(const char* phonePath);
std::string PhonePathOfHost(const std::string& hostPath);

// Folder enumeration by wildcard mask ("0:\Sounds\*"). Names come back in UTF-8.
struct DirEntry {
  char name[256] = {};  // the entry's name, without its folder
  int isFolder = 0;
  int handle = -1;  // the enumeration, owned by the platform
};
int FindFirst(DirEntry* entry, const char* mask);  // 1 when an entry was found
int FindNext(DirEntry* entry);
void FindClose(DirEntry* entry);

// A folder's entries in name order, for lists that keep only some of a large folder.
struct FolderEntry {
  std::string name;  // UTF-8, without its folder
  bool isFolder = false;
};
// Decides whether a listing keeps an entry.
using FolderEntryFilter = bool (*)(const char* name, bool isFolder, void* context);
// The first `limit` entries of `folder` (a phone path) in name order that `keep` accepts (all when
// it is null). Each entry is looked at once: its kind comes from the host's listing, or from one
// status query where the listing does not tell; only the kept entries are sorted. Empty when the
// folder does not exist. Names as long as a DirEntry cannot hold are left out, as FindFirst does.
// `accepted`, when given, receives how many entries `keep` accepted before the limit cut them.
std::vector<FolderEntry> ListFolder(const char* folder, FolderEntryFilter keep, void* context,
                                    std::size_t limit, std::size_t* accepted = nullptr);

// Runs a program, or opens a file with its program: a registered program's marker file starts
// that program in this host with the 8-bit parameter (the pointer itself is handed over); a
// ".bcfg" file opens the configuration editor. Returns 1 when something was started, else 0.
//   path       the file to run or open
//   parameter  handed to the started program's main as it is, or null
int RunFile(const WideString* path, const char* parameter);
// RunFile in the firmware's call shape.
//   reserved   the firmware's options: always 0
inline int ExecuteFile(const WideString* path, int reserved, const char* parameter) {
  (void)reserved;
  return RunFile(path, parameter);
}

// ---------------------------------------------------------------------------------------------
// Processes and messages
// ---------------------------------------------------------------------------------------------

constexpr int MMI_PROCESS_ID = 0x4209;  // the interface process: message 1010 goes to everyone
constexpr int MSG_IPC = 1010;
constexpr int MSG_RECONFIGURE = 1009;
constexpr int MSG_GUI_DESTROYED = 152;
constexpr int MSG_PLAYER = 372;
constexpr int MSG_IDLE_TICK = 3000;  // posted to every process after each idle-screen redraw

struct Message {
  std::int16_t msg = 0;
  std::uint32_t submess = 0;
  std::intptr_t data = 0;  // a value or a pointer, by message
};

// The submessages of message 1010, defined once for the programs and the platform's peers, each
// with a number of its own. What a submessage carries is its payload (below).
enum class IpcSubmessage : std::uint32_t {
  // To "Grantee": the name of the track that plays (IpcTrackName).
  NowPlaying = 0,
  // To the sender's own name: a starting copy of a program asks whether a copy runs already
  // (IpcAnnouncementAnswer).
  Announce = 1,
  // To the player from "Control" (the remote control, the desktop's media controls). The first
  // four carry a receipt (IpcReceipt); the others their value, or nothing.
  TogglePlayback = 2,
  StopPlayback = 3,
  NextTrack = 4,
  PreviousTrack = 5,
  Play = 6,          // start or resume; nothing while playing
  Pause = 7,         // nothing unless playing
  SetVolume = 8,     // IpcVolumeStep
  ChangeVolume = 9,  // IpcVolumeChange
  SeekTo = 10,       // IpcSeekPosition
  SeekBy = 11,       // IpcSeekOffset
  SetPlayMode = 12,  // IpcPlayMode
  Open = 13,         // IpcPath: a file, folder or playlist
  Quit = 14,         // end the program at once, as its exit question's "yes" does
  Raise = 15,        // bring the program's screen and the window to the front
  // To "XTask": the process whose screen comes to the top (IpcProcess). Between hosts it travels
  // as 2, the number the phone's task switcher takes; the receiver tells it from TogglePlayback.
  BringToFront = 16,
};
// The ranges of the remote control's values: the volume steps the keys reach, the play modes.
constexpr int CONTROL_VOLUME_MAX = 14;
constexpr int CONTROL_PLAY_MODE_COUNT = 4;

// The payloads of message 1010, one type for each thing a submessage carries. A receiver reads
// the payload its submessage carries (IpcPayloadOf) and ignores a message whose payload is of
// another type. Answers are written into the payload: the announcement's answer, a receipt.
struct IpcNoPayload {  // Play, Pause, Quit, Raise
  bool operator==(const IpcNoPayload&) const = default;
};
// The UTF-8 name of the track that plays; empty when nothing plays.
struct IpcTrackName {
  std::string utf8;
  bool operator==(const IpcTrackName&) const = default;
};
// The answer slot of an announcement: a running copy writes its process id; empty while no copy
// answered.
struct IpcAnnouncementAnswer {
  std::optional<int> runningProcessId;
  bool operator==(const IpcAnnouncementAnswer&) const = default;
};
// A process, by its id.
struct IpcProcess {
  int id = 0;
  bool operator==(const IpcProcess&) const = default;
};
// A request's receipt: each receiver that takes the request adds 1.
struct IpcReceipt {
  std::int64_t count = 0;
  bool operator==(const IpcReceipt&) const = default;
};
// The volume step to set, 0..CONTROL_VOLUME_MAX.
struct IpcVolumeStep {
  int step = 0;
  bool operator==(const IpcVolumeStep&) const = default;
};
// Volume steps up (positive) or down (negative).
struct IpcVolumeChange {
  int steps = 0;
  bool operator==(const IpcVolumeChange&) const = default;
};
// A position in the playing track, in milliseconds from its start.
struct IpcSeekPosition {
  std::int64_t milliseconds = 0;
  bool operator==(const IpcSeekPosition&) const = default;
};
// Milliseconds forward (positive) or back (negative) from where the track is.
struct IpcSeekOffset {
  std::int64_t milliseconds = 0;
  bool operator==(const IpcSeekOffset&) const = default;
};
// A play mode: 0 play all, 1 repeat all, 2 random, 3 repeat one.
struct IpcPlayMode {
  int mode = 0;
  bool operator==(const IpcPlayMode&) const = default;
};
// A UTF-8 phone path.
struct IpcPath {
  std::string utf8;
  bool operator==(const IpcPath&) const = default;
};
using IpcPayload = std::variant<IpcNoPayload, IpcTrackName, IpcAnnouncementAnswer, IpcProcess,
                                IpcReceipt, IpcVolumeStep, IpcVolumeChange, IpcSeekPosition,
                                IpcSeekOffset, IpcPlayMode, IpcPath>;

// The inter-process record of message 1010. Every process gets a pointer to it; the receiver,
// named by text, reads its payload and may write an answer there.
struct IpcRecord {
  const char* receiver = nullptr;  // the name of the process it is for
  const char* sender = nullptr;    // the name of the process that sent it
  IpcPayload payload;
};

// The record of a message 1010; nullptr for any other message and for a 1010 without a record.
IpcRecord* IpcRecordOf(const Message& message);
// The submessage of a message 1010.
inline IpcSubmessage IpcSubmessageOf(const Message& message) {
  return static_cast<IpcSubmessage>(message.submess);
}
// The record's payload when it is a `Payload`, else nullptr.
template <class Payload>
Payload* IpcPayloadOf(IpcRecord& record) {
  return std::get_if<Payload>(&record.payload);
}
template <class Payload>
const Payload* IpcPayloadOf(const IpcRecord& record) {
  return std::get_if<Payload>(&record.payload);
}

// Posts message 1010 with the sender's own record, for a message whose answer the sender reads:
// receivers write into `record`, and their answers (those of another host on the same data root
// too) are there before any call the sender defers after posting. `record` must stay alive until
// then.
void SendIpc(IpcSubmessage submessage, IpcRecord* record);
// Posts message 1010 with a record of its own, made now from copies of the two names and the
// payload: nothing the caller holds needs to outlive the call, and what receivers write into the
// payload goes nowhere.
void PostIpc(IpcSubmessage submessage, const char* receiver, const char* sender,
             IpcPayload payload = IpcNoPayload{});
// The answer to the request of "Control" being handled now, as one line of UTF-8 ("ok: ..." or
// "error: ..."): the remote control's reply to its command. Outside the handling of such a
// request it goes nowhere; a request that gets none is answered "ok".
void AnswerControlRequest(const char* utf8);

struct ProcessRecord;
struct ProcessDescriptor {
  int (*onMessage)(ProcessRecord* process, Message* message) = nullptr;
  void (*onCreate)(ProcessRecord* process) = nullptr;
  void (*onClose)(ProcessRecord* process) = nullptr;
  WideString* name = nullptr;  // the task-list name; the program may change it at any time
};
constexpr int PROCESS_NAME_CHARS = 139;  // the capacity of a task-list name

// A process record's state: a handler that leaves PROCESS_STATE_ENDING there ends the process.
constexpr std::int32_t PROCESS_STATE_RUNNING = 0;
constexpr std::int32_t PROCESS_STATE_ENDING = -3;

struct ProcessRecord {
  int id = 0;
  std::int32_t state = PROCESS_STATE_RUNNING;
  std::int32_t unused = 0;
  int guiId = 0;  // the process's main GUI
  const ProcessDescriptor* descriptor = nullptr;

  // Asks the firmware to end the process once the running handler returns.
  void EndAfterHandler() { state = PROCESS_STATE_ENDING; }
};

int CreateProcess(const ProcessDescriptor* descriptor);  // runs onCreate; returns the id
void CloseProcess(int id);                               // the close handler then runs
int CurrentProcessId();
ProcessRecord* FindProcess(int id);  // nullptr when no such process
void SendMessage(int process, int msg, std::uint32_t submess, std::intptr_t data);
// Runs fn once every message already posted has been delivered to every process.
void RunDeferred(void (*fn)());
// Hands work from a program's own thread (a scanner, a reader) to the loop thread: fn runs there
// soon, in order with messages, and wakes the loop. The only call of this header that other
// threads may make. fn must hold what it uses (a reset may come first).
void PostFromWorker(std::function<void()> fn);
void LockScheduler();
void UnlockScheduler();

// The firmware's process root: the idle screen's process is named here.
struct ProcessRoot_t {
  int reserved = 0;
  int idleProcessId = 0;
};
ProcessRoot_t* ProcessRoot();

// ---------------------------------------------------------------------------------------------
// Clock and timers: 216 ticks make one second.
// ---------------------------------------------------------------------------------------------

constexpr int TICKS_PER_SECOND = 216;
// The clock's unit as a duration type: Ticks{100}, and any std::chrono duration that is whole
// ticks.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, TICKS_PER_SECOND>>;

struct Timer {
  std::uint32_t id = 0;  // 0: never armed; the kernel keeps the rest
};
void StartTimer(Timer* timer, int ticks, void (*callback)());  // re-arming replaces
void StopTimer(Timer* timer);
int IsTimerRunning(const Timer* timer);
std::uint64_t CurrentTicks();

struct TDate {
  std::uint32_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
};
struct TTime {
  std::uint8_t hour = 0;
  std::uint8_t min = 0;
  std::uint8_t sec = 0;
  std::uint32_t millisec = 0;
};
void GetDateTime(TDate* date, TTime* time);

// ---------------------------------------------------------------------------------------------
// Keys. Events: press 403, release 404, long press 405 (one per hold, about 0.6 s in).
// ---------------------------------------------------------------------------------------------

constexpr int KEY_DOWN = 403;
constexpr int KEY_UP = 404;
constexpr int LONG_PRESS = 405;

enum KeyCode : int {
  LEFT_SOFT = 1,
  RIGHT_SOFT = 4,
  VOL_UP_BUTTON = 20,
  VOL_DOWN_BUTTON = 21,
  GREEN_BUTTON = 11,
  RED_BUTTON = 12,
  ENTER_BUTTON = 26,
  PLAY_BUTTON = 39,
  UP_BUTTON = 59,
  DOWN_BUTTON = 60,
  LEFT_BUTTON = 61,
  RIGHT_BUTTON = 62,
  KEY_STAR = 42,  // '*'
  KEY_HASH = 35,  // '#'
  KEY_0 = 48,     // the digit keys carry their characters' codes, '0' to '9'
  KEY_1 = 49,
  KEY_2 = 50,
  KEY_3 = 51,
  KEY_4 = 52,
  KEY_5 = 53,
  KEY_6 = 54,
  KEY_7 = 55,
  KEY_8 = 56,
  KEY_9 = 57,
  // Desktop keyboard shortcuts the keypad has no key for; only the desktop host sends them.
  UNDO_KEY = 200,  // Ctrl+Z
  REDO_KEY = 201,  // Ctrl+Y, Ctrl+Shift+Z
};

// A key hook sees every key event before the top GUI does.
//   key    the KeyCode
//   kind   KEY_DOWN, LONG_PRESS or KEY_UP
// It answers KEY_HOOK_CONSUMED to keep the event from later hooks and the GUI, else
// KEY_HOOK_PASS_ON.
constexpr int KEY_HOOK_PASS_ON = 0;
constexpr int KEY_HOOK_CONSUMED = 2;
using KeyHook = int (*)(int key, int kind);
void AddKeyHook(KeyHook hook);  // hooks run in the order they were added; a second add is ignored
void RemoveKeyHook(KeyHook hook);
// A program that locks its keys tells the firmware, which shows its key-lock symbol. The keys
// still reach the program (it unlocks them itself), and this platform has no symbol to show: the
// two calls change nothing here.
void KeypadLock();
void KeypadUnlock();

// ---------------------------------------------------------------------------------------------
// Screen and GUIs
// ---------------------------------------------------------------------------------------------

struct Rect {
  std::int16_t x = 0, y = 0, x2 = 0, y2 = 0;
};
void SetRect(Rect* rect, int x1, int y1, int x2, int y2);
int ScreenWidth();
int ScreenHeight();
int HeaderHeight();
int SoftkeysHeight();

struct GuiMessage {
  std::int16_t kind = 0;  // 403, 404, 405, or a soft-key command for menus and dialogs
  std::int32_t key = 0;
};

// The pointer: the desktop's mouse, in screen pixels (the window's zoom taken off). A phone has
// none, so a screen that wants it says so through its record's `pointer` method; what it does with
// a click is what one of its keys would do, never more.
enum class PointerAction : std::int16_t {
  Press = 1,    // a button went down
  DoubleClick,  // the second press of a double click (its first press came as Press)
  Drag,         // the pointer moved while a button is held
  Release,      // the button came up
  Wheel,        // the wheel turned; no button
};
enum class PointerButton : std::int16_t { None = 0, Left, Middle, Right };
struct PointerEvent {
  PointerAction action = PointerAction::Press;
  PointerButton button = PointerButton::None;
  int x = 0;  // 0..ScreenWidth()-1
  int y = 0;  // 0..ScreenHeight()-1
  // Wheel only: notches turned, positive away from the user (up the list).
  int wheelSteps = 0;
};

struct Gui;
// A screen's answer to the pointer: 1 closes the GUI, as a key method's 1 does.
//   gui:   the record of the top GUI (owned by the firmware while open)
//   event: the pointer event, valid for the call only
using PointerMethod = int (*)(Gui* gui, const PointerEvent* event);
// A screen's answer to letters typed on a desktop keyboard (a phone has none; its digit keys come
// as keys): 1 closes the GUI, as a key method's 1 does.
//   gui:  the record of the top GUI
//   utf8: the letters typed, UTF-8, valid for the call only
using TextMethod = int (*)(Gui* gui, const char* utf8);

// A GUI's methods, in the order of the firmware's table (programs fill it by position).
struct GuiMethods {
  void (*redraw)(Gui* gui) = nullptr;                          // draws the whole screen
  void (*create)(Gui* gui) = nullptr;                          // once, when CreateGui pushes it
  void (*close)(Gui* gui) = nullptr;                           // once, when it leaves the stack
  void (*focus)(Gui* gui) = nullptr;                           // each time it becomes the top
  void (*unfocus)(Gui* gui) = nullptr;                         // each time another GUI covers it
  int (*key)(Gui* gui, GuiMessage* message) = nullptr;         // 1 closes the GUI
  void* reserved6 = nullptr;                                   // the firmware's: left null
  void (*destroy)(void* data, FreeFunction freeFn) = nullptr;  // releases the record
  // Two methods the firmware's table has room for and this platform never calls; programs may
  // fill them (with functions answering 0) or leave them null.
  int (*unusedMethod8)() = nullptr;
  int (*unusedMethod9)() = nullptr;
  void* endOfTable = nullptr;  // always null
};

// What every GUI record of this platform's programs carries in flag2.
constexpr std::int32_t GUI_FLAG2_STANDARD = 2;
// What a program's methods keep in a GUI's state: closed, created (pushed, maybe covered), or
// focused (on top, drawn).
constexpr std::uint8_t GUI_CLOSED = 0;
constexpr std::uint8_t GUI_CREATED = 1;
constexpr std::uint8_t GUI_FOCUSED = 2;

// A GUI record: the program allocates it (MemAlloc, zeroed) and hands it to CreateGui; from then
// on the firmware owns it and releases it through methods->destroy(record, freeFn).
struct Gui {
  Rect* canvas = nullptr;
  const GuiMethods* methods = nullptr;
  FreeFunction freeFn = nullptr;
  std::int32_t flag2 = 0;      // the firmware's value GUI_FLAG2_STANDARD
  std::uint8_t state = 0;      // kept by the program's methods: 0 closed, 1 created, 2 focused
  const char* kind = nullptr;  // what the state document calls it ("filemanager", "editor", ...)
  int id = 0;                  // set by CreateGui
  int process = 0;             // set by CreateGui: the process that owns it
  void* itemData = nullptr;    // the platform's own screens keep their data here
  PointerMethod pointer = nullptr;  // the top GUI's pointer events; nullptr: the GUI ignores them
  TextMethod text = nullptr;        // letters typed while it is on top; nullptr: ignored
};

int CreateGui(Gui* gui);  // pushed on top with the focus; returns its id
void CloseGui(int id);
int IsGuiOnTop(int id);
Gui* TopGui();
int TopGuiId();
void* GuiItemData(Gui* gui, int index);
void RequestRedraw();  // redraws the top GUI once, soon (coalesced)
void RedrawScreen();   // redraws at once
void DisableIdleTimer();

// ---------------------------------------------------------------------------------------------
// Drawing (during a redraw). Colours are four bytes: red, green, blue, opacity 0..100. A null
// colour draws nothing. Images are PNG files named by path, decoded once and cached.
// ---------------------------------------------------------------------------------------------

using Colour = const std::uint8_t*;

void DrawImage(int x, int y, const char* path);
int ImageWidth(const char* path);   // 0 when missing
int ImageHeight(const char* path);  // 0 when missing
// A track's album cover (its file's own picture, else a cover picture file in its folder),
// fitted and centred into the box. Shown: drawn. Loading: being made away from the loop (a
// redraw is asked for when it is ready). None: the track has no usable cover; nothing drawn.
enum class CoverState { Shown, Loading, None };
CoverState DrawTrackCover(int x, int y, int width, int height, const char* trackPath);

// The skin editor's preview: the player's main screen as a skin draws it, with the demo playlist
// playing. AskSkinPreview hands the host the skin folder `folder` (a phone path with its closing
// backslash) with its file `fileName` holding `bytes` instead of what is on the disk; the host
// draws it away from the loop and a redraw is asked for once it is ready. An ask still waiting
// gives way to a newer one. DrawSkinPreview draws the newest preview ready at (x, y); false when
// there is none (the host draws no previews, or the first one is still being drawn).
void AskSkinPreview(const char* folder, const char* fileName, std::span<const std::uint8_t> bytes);
bool DrawSkinPreview(int x, int y);
constexpr int TEXT_ALIGNRIGHT = 4;
constexpr int TEXT_ALIGNMIDDLE = 2;
void DrawText(const WideString* text, int x1, int y1, int x2, int y2, int font, int flags,
              Colour pen, Colour brush);
void DrawScrollText(const WideString* text, int x1, int y1, int x2, int y2, int xOffset, int font,
                    int flags, Colour pen, Colour brush);
int TextWidth(const WideString* text, int font);
int FontHeight(int font);
void DrawFrame(int x1, int y1, int x2, int y2, int cornerX, int cornerY, int flags, Colour pen,
               Colour brush);
void DrawLine(int x1, int y1, int x2, int y2, int style, Colour colour);
Colour PaletteColour(int index);

// ---------------------------------------------------------------------------------------------
// Popups, questions, menus, text dialogs and the idle screen
// ---------------------------------------------------------------------------------------------

// The language the programs speak, by its code ("ru", "en"), set by the program that loads a
// language pack. The configuration editor shows its Russian labels and choices in English, and
// the skin editor asks in English, when a language other than Russian is set. Empty until set (and
// after a reset): then texts are shown as they are stored.
void SetInterfaceLanguage(const char* code);
const char* InterfaceLanguage();
// True when a language is set and it is not Russian.
bool InterfaceSpeaksEnglish();

// The firmware's popup kinds, as the programs pass them: a notice (what just happened: "saved",
// "not found"), or a plain box (the about texts, "Is not selected!"). This platform draws both
// alike.
enum MessageKind : int { MESSAGE_PLAIN = 0, MESSAGE_NOTICE = 1 };
// An overlay over the top screen for about two seconds; takes no keys; several queue.
void ShowMessage(int kind, const char* text);
void MessageBox(int kind, const char* text);
// A GUI with yes on the left soft key and no on the right; callback(0) for yes, (1) for no.
int AskYesNo(int kind, const char* text, void (*callback)(int answer));
// Closes the menu or dialog whose handler is running (or the top one outside a handler).
void CloseTopDialog(int how);
// The `how` of CloseTopDialog that every program passes (this platform closes one way only).
constexpr int CLOSE_TOP_DIALOG_STANDARD = 1;

// The firmware's picture on the centre soft key of menus and dialogs (SoftKey::picture).
constexpr std::uint32_t SOFT_KEY_CENTRE_PICTURE = 0x7FFFC0FB;
struct SoftKey {
  std::int16_t command = 0;
  std::int16_t zero = 0;
  const char* text = nullptr;  // nullptr with a picture
  std::uint32_t picture = 0;
};
struct SoftKeysTable {
  const SoftKey* keys = nullptr;
  int count = 0;
};
// The value the firmware's title bars carry in their last field.
constexpr std::int32_t MENU_HEADER_LAST_STANDARD = 0x7FFF;
struct MenuHeader {
  Rect rect;
  const char* icon = nullptr;
  const char* title = nullptr;  // 8-bit
  std::int32_t last = MENU_HEADER_LAST_STANDARD;
};

struct MenuDescriptor {
  int flags = 0;
  // Commands 24, 1, 61, and the key presses the menu has no use for (KEY_DOWN and the key).
  int (*keyHook)(void* menu, GuiMessage* message) = nullptr;
  void (*eventHook)(void* menu, int event) = nullptr;  // event 10 on focus
  void* unused = nullptr;
  const SoftKey* softkeys = nullptr;
  const SoftKeysTable* softkeysTable = nullptr;
  int style = 0;
  void (*itemHandler)(void* menu, int row) = nullptr;
  void* items = nullptr;
  void* procs = nullptr;
  int count = 0;
};
// The values the programs' menu descriptors carry in `flags` and `style`; this platform reads
// neither and draws every menu alike, with the rows' icons where they have some.
constexpr int MENU_FLAGS_STANDARD = 8;
enum class MenuStyle : int { Plain = 0, Icons = 0x11 };
inline void SetMenuLook(MenuDescriptor* descriptor, MenuStyle style) {
  descriptor->flags = MENU_FLAGS_STANDARD;
  descriptor->style = static_cast<int>(style);
}
constexpr int MENU_CMD_LEFT = 24;
constexpr int MENU_CMD_RIGHT = 1;
constexpr int MENU_CMD_CENTRE = 61;
constexpr int GUI_EVENT_FOCUS = 10;
constexpr int GUI_EVENT_CLOSE = 3;

// Opens a menu as the top GUI; returns its GUI id.
//   descriptor  its handlers, soft keys and row handler; kept by the caller while the menu is open
//   header      its title bar; kept by the caller while the menu is open
//   firstRow    the row selected first (0 is the first row)
//   rowCount    how many rows it has; the row handler fills each when it is drawn
int OpenMenu(const MenuDescriptor* descriptor, const MenuHeader* header, int firstRow,
             int rowCount);
// OpenMenu in the firmware's call shape.
//   style        the firmware's menu style: always 0 (one style here)
//   reserved     always 0
//   itemTexts    the firmware's prepared item texts: always null (rows come from the handler)
//   itemActions  the firmware's prepared item actions: always null
inline int CreateMenu(int style, int reserved, const MenuDescriptor* descriptor,
                      const MenuHeader* header, int firstRow, int rowCount, void* itemTexts,
                      void* itemActions) {
  (void)style;
  (void)reserved;
  (void)itemTexts;
  (void)itemActions;
  return OpenMenu(descriptor, header, firstRow, rowCount);
}
void* MenuAllocItem(void* menu);
WideString* MenuAllocText(void* menu, int length);
void MenuSetItemText(void* menu, void* item, WideString* text, int row);
// An icon is an image path, or a built-in symbol from SymbolPicture.
void MenuSetItemIcons(void* menu, void* item, const char* icon);
const char* SymbolPicture(int code);  // 0xE10B checked box, 0xE10C empty box
// The built-in symbols by name.
enum class Symbol : int { CheckedBox = 0xE10B, EmptyBox = 0xE10C };
inline const char* SymbolPicture(Symbol symbol) {
  return SymbolPicture(static_cast<int>(symbol));
}
int MenuCurrentItem(void* menu);

// The kinds of a text dialog's lines (DialogControl::kind), and the flags every line carries.
enum class DialogLineKind : int { Plain = 0, Label = 1, Value = 3 };
constexpr int DIALOG_LINE_FLAGS_TEXT = 0x40;

struct DialogControl {
  int kind = 0;  // a DialogLineKind
  int flags = 0;
  WideString* text = nullptr;
  int maxLength = 0;
};
// What a text dialog's key handler answers to close the dialog (0 leaves the key to it).
constexpr int TEXT_DIALOG_KEY_CLOSES = -1;
struct TextDialogDescriptor {
  int style = 0;
  int (*onKey)(void* dialog, GuiMessage* message) = nullptr;  // TEXT_DIALOG_KEY_CLOSES closes
  void (*eventHook)(void* dialog, int event) = nullptr;       // 10 focus, 3 close (once)
  void (*locret)() = nullptr;
  const SoftKey* softkeys = nullptr;
  const SoftKeysTable* softkeysTable = nullptr;
  Rect rect;
  int values[6] = {};
  // Draws the program's own picture on the dialog's body before its lines (none: nothing).
  void (*drawBackdrop)() = nullptr;
};
// The values the programs' text dialogs carry in `style` and `values`; this platform reads neither
// and draws every text dialog alike.
constexpr int TEXT_DIALOG_STYLE_STANDARD = 1;
constexpr int TEXT_DIALOG_VALUES_STANDARD[6] = {4, 100, 101, 0, 0, 0x40000000};
inline void SetTextDialogLook(TextDialogDescriptor* descriptor) {
  descriptor->style = TEXT_DIALOG_STYLE_STANDARD;
  for (int n = 0; n < 6; ++n) descriptor->values[n] = TEXT_DIALOG_VALUES_STANDARD[n];
}
void* DialogQueueCreate(AllocFunction alloc, FreeFunction freeFn);
void DialogControlPrepare(DialogControl* control);
void DialogControlConstruct(DialogControl* control, int kind, int flags, const WideString* text,
                            int maxLength);
void DialogQueueAdd(void* queue, DialogControl* control, AllocFunction alloc);
// Opens a text dialog as the top GUI; returns its GUI id.
//   descriptor  its handlers and soft keys; kept by the caller while the dialog is open
//   header      its title bar; kept by the caller while the dialog is open
//   queue       its lines (DialogQueueCreate, DialogQueueAdd); the dialog takes it over
int OpenTextDialog(const TextDialogDescriptor* descriptor, const MenuHeader* header, void* queue);
// OpenTextDialog in the firmware's call shape.
//   readOnly  the firmware's "no editing" switch: 1 (every dialog here is read-only)
//   reserved  always 0
inline int TextDialogCreate(const TextDialogDescriptor* descriptor, const MenuHeader* header,
                            void* queue, int readOnly, int reserved) {
  (void)readOnly;
  (void)reserved;
  return OpenTextDialog(descriptor, header, queue);
}

// The idle screen's GUI item 2 holds its canvas.
struct IdleItem {
  std::int32_t reserved[5] = {};
  void* canvas = nullptr;
};
void DrawCanvasRegion(void* canvas, int x1, int y1, int x2, int y2, int flag);

// ---------------------------------------------------------------------------------------------
// Media player. Events arrive at the given process as message `msg` with the event code in the
// submessage's low 16 bits and the handle in its high 16 bits: 4 sound started, 7 ended (also
// when the file cannot be decoded), 9 the exact length is known now (a file whose length could
// only be estimated when it started, found by a scan while it plays; MediaInfo tells it from then),
// 11 the sound went and 12 it came back.
// ---------------------------------------------------------------------------------------------

constexpr int PLAYER_EVENT_STARTED = 4;
constexpr int PLAYER_EVENT_ENDED = 7;
constexpr int PLAYER_EVENT_LENGTH_KNOWN = 9;
// The sound went (the sound server quit or crashed): the track is held where its sound stopped.
constexpr int PLAYER_EVENT_SOUND_LOST = 11;
// The sound is back: a held track goes on from where it stopped once resumed.
constexpr int PLAYER_EVENT_SOUND_BACK = 12;

// The firmware's play options, in its layout: a flag at offset 0 and two values at offsets 16
// and 20; the padding bytes keep those offsets. Programs fill them as the firmware wants; this
// platform reads none of them.
struct PlayOptions {
  std::uint16_t flag = 0;
  std::uint8_t padding[14] = {};
  std::uint32_t value16 = 0;
  std::uint32_t value20 = 0;
  std::uint8_t padding2[8] = {};
};
// The firmware's values of PlayOptions for a track: the flag that the values apply, and the two
// values that make it play the whole file from its start.
constexpr std::uint16_t PLAY_OPTIONS_APPLY = 1;
constexpr std::uint32_t PLAY_WHOLE_FILE = 0x80000000u;  // value16
constexpr std::uint32_t PLAY_FROM_START = 1;            // value20
// The options the programs hand PlayFile for a track: a whole file, played from its start.
inline PlayOptions TrackPlayOptions() {
  PlayOptions options;
  options.flag = PLAY_OPTIONS_APPLY;
  options.value16 = PLAY_WHOLE_FILE;
  options.value20 = PLAY_FROM_START;
  return options;
}
// Starts playing a file, stopping what played; returns the new handle. Its events go to `process`
// as message `msg`; a file that cannot be played ends at once (PLAYER_EVENT_ENDED).
//   folder   the file's folder, with or without its closing backslash
//   name     the file's name in that folder
int PlayTrack(const WideString* folder, const WideString* name, int process, int msg);
// The firmware's source flags for PlayFile: a file on a drive.
constexpr std::uint32_t PLAY_DRIVE_FILE = 0xC;
// PlayTrack in the firmware's call shape.
//   flags     the firmware's source flags (PLAY_DRIVE_FILE); every file is one here
//   reserved  always 0
//   options   the firmware's play options; this platform plays every file the same way
inline std::int16_t PlayFile(std::uint32_t flags, const WideString* folder, const WideString* name,
                             int reserved, int process, int msg, const PlayOptions* options) {
  (void)flags;
  (void)reserved;
  (void)options;
  return static_cast<std::int16_t>(PlayTrack(folder, name, process, msg));
}
// Plays a whole file on a drive from its start (PlayFile with the track options); returns the new
// handle, whose events go to `process` as message `msg`.
inline std::int16_t PlayWholeFile(const WideString* folder, const WideString* name, int process,
                                  int msg) {
  const PlayOptions options = TrackPlayOptions();
  return PlayFile(PLAY_DRIVE_FILE, folder, name, 0, process, msg, &options);
}
void PlayerSetVolume(int handle, int volume);  // 0..15
void PlayerPause(int handle);
void PlayerResume(int handle);
void PlayerStop(int handle);
void PlayerSetPosition(int handle, int milliseconds);  // plays on from there, also from pause
// How far into the current track the sound heard is, in milliseconds; -1 when not known (another
// handle, or a jump whose sound has not come yet).
int PlayerPosition(int handle);

// The kind of media information that MediaInfo fills in: the duration.
constexpr std::uint16_t MEDIA_INFO_DURATION = 0x2000;
struct MediaInfoRecord {
  std::uint16_t kind = 0;  // MEDIA_INFO_DURATION
  const WideString* path = nullptr;
  std::int32_t duration = 0;  // milliseconds, filled in
};
void MediaInfo(MediaInfoRecord* info);
// Whether the file at a phone path holds sound the media player decodes: its first sound is
// decoded now (the last file asked about or started is remembered).
bool IsPlayableFile(const char* phonePath);
// The current stream's bytes: format 2 3GP, 4 MID, 8 WAV, 10 MP3; rate 4 22 kHz, 5 32 kHz,
// 7 44.1 kHz, 8 48 kHz; channels 0 mono, 1 stereo.
const std::uint8_t* PlayerFormatAddress();
const std::uint8_t* PlayerSampleRateAddress();
const std::uint8_t* PlayerChannelsAddress();
int IsPlaybackBlocked();       // 0 here
int IsSkipOnMissingAllowed();  // 1 here

// ---------------------------------------------------------------------------------------------
// Programs
// ---------------------------------------------------------------------------------------------

// A token for the running program's own loaded image, valid while its main runs. Handing it to
// the free function of MemFreeAddress unloads the program.
void* ProgramImage();

}  // namespace fw
