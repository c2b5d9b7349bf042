// The platform's own screens, shared by the files of platform/ui only: popups and the yes/no
// question (popup.cpp), menus and text dialogs (lists.cpp), the idle screen (idle.cpp) and the
// configuration editor for ".bcfg" files (config_editor.cpp), all drawn with the helpers of
// draw.cpp.
//
// Every screen here is a GUI record owned by this module: the record lives inside a screen struct
// kept in a registry of its file, the kernel holds a pointer to it from CreateGui until it calls
// the record's destroy method. Methods look their screen up by the record's address and do
// nothing for a record they no longer know, so a late call after a reset is harmless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_table.h"
#include "platform/platform.h"

namespace fw::ui {

// Registers the module's reset hook the first time any of its operations runs.
void EnsureUi();

// Each file's part of the reset.
void ResetPopups();
void ResetLists();
void ResetIdle();
void ResetConfigEditor();

// ---- Drawing helpers (draw.cpp) --------------------------------------------------------------

extern const std::uint8_t kWhite[4];
extern const std::uint8_t kBlack[4];
extern const std::uint8_t kHeaderBack[4];
extern const std::uint8_t kHeaderText[4];
extern const std::uint8_t kBodyBack[4];
extern const std::uint8_t kBodyText[4];
extern const std::uint8_t kMutedText[4];
extern const std::uint8_t kSelectBack[4];
extern const std::uint8_t kSelectText[4];
extern const std::uint8_t kFrame[4];
extern const std::uint8_t kSoftBack[4];

// The font of list rows and texts, and the one of titles and soft keys.
constexpr int kListFont = 7;
int TitleFont();
int LineHeight(int font);

// 8-bit phone text (Windows-1251) as UTF-16; a null text is empty.
std::u16string Wide(const char* text);
// Draws a UTF-16 text clipped to the box.
void DrawWide(const std::u16string& text, int x1, int y1, int x2, int y2, int font, int flags,
              Colour pen, Colour brush);
int WideWidth(const std::u16string& text, int font);
// Breaks a text into lines no wider than `width` pixels: at line ends ("\n", "\r\n"), else at
// spaces, else inside a word too long for one line. Never returns an empty list.
std::vector<std::u16string> WrapText(const std::u16string& text, int width, int font);

// The title bar at the top and the soft-key bar at the bottom of a full screen.
void DrawTitleBar(const std::u16string& title);
struct SoftLabels {
  std::u16string left, right, centre;
  bool centrePicture = false;  // a built-in picture on the centre key: drawn as a small mark
};
void DrawSoftBar(const SoftLabels& labels);
// The shown label of the soft-key bar under a point, or None.
enum class SoftLabel : std::uint8_t { None, Left, Right, Centre };
SoftLabel SoftLabelAt(const SoftLabels& labels, int x, int y);
// How many rows a turn of the wheel moves towards the top (negative: towards the bottom); 0 for
// any other event.
int WheelRowsUp(const PointerEvent& event);
// Soft-key labels from a menu's or dialog's soft keys (entries 0, 1, 2: left, right, centre).
SoftLabels LabelsOf(const SoftKey* keys, const SoftKeysTable* table);
// The body between the two bars: y1..y2 inclusive.
int BodyTop();
int BodyBottom();

}  // namespace fw::ui
