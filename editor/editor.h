// The skin editor's own names: its globals, grouped per concern in struct instances with their
// start values, and the operations its files offer each other. The editor shares the platform
// layer with the player and nothing else; it carries its own reader and writer of the skin files.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace editor {

// The 45 one-byte slots of a coordinate file, in file order; the names follow the labels the
// "Professional mode" page shows (coordname). An element's y is its "_y" slot plus its "_y+" slot.
struct SkinSlot {
  enum : int {
    BandRollX,
    BandRoll1Y,
    BandRoll1YPlus,
    BandRoll2Y,
    BandRoll2YPlus,
    BandRollWidth,
    BandRollCursorX,
    BandRollCursorWidth,
    Interval,
    PlaylistX,
    PlaylistY,
    PlaylistYPlus,
    VolumeX,
    VolumeY,
    VolumeYPlus,
    StatusX,
    StatusY,
    StatusYPlus,
    NumberX,
    NumberY,
    NumberYPlus,
    PlayModeX,
    PlayModeY,
    PlayModeYPlus,
    KeyLockX,
    KeyLockY,
    KeyLockYPlus,
    NextTrackX,
    NextTrackY,
    NextTrackYPlus,
    PreviousTrackX,
    PreviousTrackY,
    PreviousTrackYPlus,
    PastTimeX,
    PastTimeY,
    PastTimeYPlus,
    LengthX,
    LengthY,
    LengthYPlus,
    ProgressX,
    ProgressY,
    ProgressYPlus,
    ProgressX2,
    ProgressY2,
    ProgressY2Plus,
    Count
  };
};

constexpr int SLOT_COUNT = SkinSlot::Count;
constexpr int COLOUR_COUNT = 12;
constexpr int COORD_LIMIT = 172;  // largest value typed into a slot
constexpr int VISUAL_MAX_X = 132;
constexpr int VISUAL_MAX_Y = 176;
constexpr int REPEAT_TICKS = 100;

// ---- Program: start, process, screen, end -------------------------------------------------------
struct ProgramState {
  char SKIN[256] = {};
  char PIC_DIR[256] = {};
  std::uint8_t Quit_Required = 0;
  std::uint32_t MAINCSM_ID = 0;
  std::uint32_t MAINGUI_ID = 0;
  fw::Rect Canvas;
  fw::Timer timer;
  void* ELF_BEGIN = nullptr;  // the program's own image, released by ElfKiller
};
extern ProgramState program;

void maincsm_oncreate(fw::ProcessRecord* process);
int maincsm_onmessage(fw::ProcessRecord* process, fw::Message* message);
void maincsm_onclose(fw::ProcessRecord* process);
void QuitCallbackProc(int answer);
void ElfKiller();
void kill_data(void* data, fw::FreeFunction freeFn);
void AskExit();
void ShowAbout();
extern const fw::GuiMethods gui_methods;

// ---- Skin file ----------------------------------------------------------------------------------
struct SkinState {
  std::int32_t coord[SLOT_COUNT] = {};
  std::uint8_t COLOR[49] = {};        // 12 colours, then the spare byte
  std::int32_t isCoordinateFile = 1;  // 1 coordinate file, 0 colour file
  std::int32_t writeSize = 49;        // bytes written back
  std::int32_t fullSize = 52;         // bytes read, and written for a colour file
  std::uint8_t head[52] = {};  // the bytes as read, so that unused bytes are written back unchanged
};
extern SkinState skin;
extern const char* const coordname[SLOT_COUNT];
extern const char* const colorname[COLOUR_COUNT];
extern const std::uint8_t colors[4][4];

void load_skin(const char* path);
void save_skin(const char* path);

// ---- Screen: pages, selection, editing ----------------------------------------------------------
struct PageState {
  std::uint16_t mode = 0;       // 0 "Professional mode", 1 "Visual mode", 2 colour page
  std::uint16_t selected = 0;   // the selected slot or colour
  std::uint16_t listedRow = 0;  // the row being listed while drawing
  std::uint16_t lastSlot = SLOT_COUNT - 1;
  std::uint16_t lastColour = COLOUR_COUNT - 1;
  std::uint16_t movedSlot = SkinSlot::VolumeX;  // "Visual mode": the x slot of the moved element
  std::uint16_t colourOffset = 0;               // the selected colour's first byte
  std::uint16_t colourBytes = 48;
  std::uint16_t channel = 0;  // red, green, blue, opacity
  std::uint8_t editedColour[4] = {};
  std::uint16_t repeatStopped = 0;
  std::int32_t digits[3 * SLOT_COUNT] = {};  // ones at n, tens at 45 + n, hundreds at 90 + n
};
extern PageState page;

void OnRedraw(fw::Gui* gui);
int OnKey(fw::Gui* gui, fw::GuiMessage* message);
// The pointer (the desktop's mouse) on the pages: see screen.cpp.
int OnPointer(fw::Gui* gui, const fw::PointerEvent* event);
void ResetPointer();
void ShowSlotDigits();
void ShiftSlotDigits();
void StoreSlotDigits();
void LoadEditedColour();
void StoreEditedColour();
void RepeatChannelUp();
void RepeatChannelDown();

}  // namespace editor
