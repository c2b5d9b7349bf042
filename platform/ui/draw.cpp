// Drawing helpers of the platform's screens: colours, title and soft-key bars, text wrapping.
// They draw with the platform's own drawing operations, so they look like the rest of the phone.

#include <algorithm>

#include "platform/internal.h"
#include "platform/ui/ui.h"

namespace fw::ui {

// Each colour is four bytes; as white and black show, the first three are red, green and blue.
const std::uint8_t kWhite[4] = {255, 255, 255, 100};
const std::uint8_t kBlack[4] = {0, 0, 0, 100};
const std::uint8_t kHeaderBack[4] = {32, 56, 104, 100};
const std::uint8_t kHeaderText[4] = {255, 255, 255, 100};
const std::uint8_t kBodyBack[4] = {248, 248, 244, 100};
const std::uint8_t kBodyText[4] = {16, 16, 16, 100};
const std::uint8_t kMutedText[4] = {110, 110, 120, 100};
const std::uint8_t kSelectBack[4] = {64, 112, 200, 100};
const std::uint8_t kSelectText[4] = {255, 255, 255, 100};
const std::uint8_t kFrame[4] = {40, 40, 48, 100};
const std::uint8_t kSoftBack[4] = {220, 224, 232, 100};

namespace {

// Set by the first EnsureUi call, so the reset hook is added only once however often EnsureUi
// runs.
bool registered = false;

// EnsureUi adds this as a reset hook, so each reset clears the popups, lists, idle screen and
// config editor together.
void ResetAll() {
  ResetPopups();
  ResetLists();
  ResetIdle();
  ResetConfigEditor();
}

// The text is cut to 65535 characters because capacity is 16 bits; a 70000-character string keeps
// its first 65535.
WideString Temp(const std::u16string& text) {
  WideString ws;
  ws.text = text.substr(0, 0xFFFF);
  ws.capacity = static_cast<std::uint16_t>(ws.text.size());
  return ws;
}

}  // namespace

void EnsureUi() {
  if (registered) return;
  registered = true;
  internal::AddResetHook(ResetAll);
}

// Short fonts are raised to 8 pixels, then 2 are added between lines: height 6 gives 10, height 12
// gives 14.
int LineHeight(int font) {
  return std::max(FontHeight(font), 8) + 2;
}

int TitleFont() {
  // The largest of the usual fonts that fits the title bar with a pixel above and below.
  for (int font = 9; font > 0; --font) {
    // Fonts that report no height are skipped; with a 14-pixel header, any font up to 12 pixels
    // high is accepted.
    if (FontHeight(font) > 0 && FontHeight(font) <= HeaderHeight() - 2) return font;
  }
  return kListFont;
}

// Null gives an empty string; other input is read as CP1251 and goes through UTF-8 to UTF-16.
std::u16string Wide(const char* text) {
  if (text == nullptr) return {};
  return Utf8ToUtf16(Cp1251ToUtf8(text));
}

void DrawWide(const std::u16string& text, int x1, int y1, int x2, int y2, int font, int flags,
              Colour pen, Colour brush) {
  // A rectangle with its corners swapped draws nothing.
  if (x2 < x1 || y2 < y1) return;
  WideString ws = Temp(text);
  DrawText(&ws, x1, y1, x2, y2, font, flags, pen, brush);
}

int WideWidth(const std::u16string& text, int font) {
  if (text.empty()) return 0;
  WideString ws = Temp(text);
  return TextWidth(&ws, font);
}

// The text is split at '\n' into paragraphs, a trailing '\r' is dropped, and words are filled
// greedily by measured width; at least one line is always returned.
std::vector<std::u16string> WrapText(const std::u16string& text, int width, int font) {
  std::vector<std::u16string> lines;
  // A width below 1 is raised to 1, so every loop still advances, and over-wide words then come
  // out one character per line.
  width = std::max(width, 1);
  std::size_t start = 0;
  while (start <= text.size()) {
    // "a\n" gives only ["a"], while empty text goes on and yields one empty line.
    if (start == text.size() && start > 0) break;  // a final line end opens no new line
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.pop_back();
    // Lay the paragraph out word by word.
    std::u16string line;
    std::size_t pos = 0;
    // A blank line in the text keeps its own empty line in the result.
    if (paragraph.empty()) lines.push_back({});
    while (pos < paragraph.size()) {
      std::size_t space = paragraph.find(u' ', pos);
      if (space == std::u16string::npos) space = paragraph.size();
      std::u16string word = paragraph.substr(pos, space - pos);
      std::u16string candidate = line.empty() ? word : line + u' ' + word;
      if (WideWidth(candidate, font) <= width) {
        line = candidate;
      } else {
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A word wider than the line is cut into pieces that fit (at least one character each).
        while (WideWidth(word, font) > width && word.size() > 1) {
          std::size_t fit = 1;
          while (fit < word.size() && WideWidth(word.substr(0, fit + 1), font) <= width) ++fit;
          lines.push_back(word.substr(0, fit));
          word.erase(0, fit);
        }
        // The rest of a cut word, or a word that did not fit after the previous line, starts the
        // next line.
        line = word;
      }
      pos = space + 1;
    }
    if (!line.empty()) lines.push_back(line);
    // The last paragraph ends the loop here, before end + 1 could pass the text's end.
    if (end >= text.size()) break;
    start = end + 1;
  }
  if (lines.empty()) lines.push_back({});
  return lines;
}

int BodyTop() {
  return HeaderHeight();
}
int BodyBottom() {
  // This is the last row above the soft-key bar: a 320-pixel screen with a 30-pixel bar gives 289.
  return ScreenHeight() - SoftkeysHeight() - 1;
}

void DrawTitleBar(const std::u16string& title) {
  const int w = ScreenWidth();
  const int h = HeaderHeight();
  DrawFrame(0, 0, w - 1, h - 1, 0, 0, 0, nullptr, kHeaderBack);
  const int font = TitleFont();
  // The title is centred vertically: a 20-pixel header with a 12-pixel font gives top 4.
  const int top = std::max(0, (h - FontHeight(font)) / 2);
  DrawWide(title, 3, top, w - 4, h - 1, font, 0, kHeaderText, nullptr);
}

void DrawSoftBar(const SoftLabels& labels) {
  const int w = ScreenWidth();
  const int h = ScreenHeight();
  const int y1 = h - SoftkeysHeight();
  DrawFrame(0, y1, w - 1, h - 1, 0, 0, 0, nullptr, kSoftBack);
  DrawLine(0, y1, w - 1, y1, 0, kFrame);
  const int font = TitleFont();
  // At least one pixel is kept below the separator line drawn at y1.
  const int top = y1 + std::max(1, (SoftkeysHeight() - FontHeight(font)) / 2);
  const int third = w / 3;
  // Each side label may use one and a half thirds, so on a 240-pixel screen left spans 2..120 and
  // right 120..237.
  DrawWide(labels.left, 2, top, third + third / 2, h - 1, font, 0, kBodyText, nullptr);
  DrawWide(labels.right, w - third - third / 2, top, w - 3, h - 1, font, TEXT_ALIGNRIGHT, kBodyText,
           nullptr);
  if (!labels.centre.empty()) {
    const int cw = WideWidth(labels.centre, font);
    const int x = std::max(0, (w - cw) / 2);
    DrawWide(labels.centre, x, top, x + cw, h - 1, font, 0, kBodyText, nullptr);
  } else if (labels.centrePicture) {
    const int cy = y1 + SoftkeysHeight() / 2;
    // With no centre text, the picture flag draws a small 7-by-7 box in the middle of the bar.
    DrawFrame(w / 2 - 3, cy - 3, w / 2 + 3, cy + 3, 2, 2, 0, kFrame, kSelectBack);
  }
}

SoftLabel SoftLabelAt(const SoftLabels& labels, int x, int y) {
  const int w = ScreenWidth();
  const int h = ScreenHeight();
  if (y < h - SoftkeysHeight() || y >= h || x < 0 || x >= w) return SoftLabel::None;
  // The same thirds the bar is drawn in.
  const int third = w / 3;
  // A side with an empty label reports None, so a tap there is not taken as a key.
  if (x < third) return labels.left.empty() ? SoftLabel::None : SoftLabel::Left;
  if (x >= w - third) return labels.right.empty() ? SoftLabel::None : SoftLabel::Right;
  return labels.centre.empty() && !labels.centrePicture ? SoftLabel::None : SoftLabel::Centre;
}

int WheelRowsUp(const PointerEvent& event) {
  return event.action == PointerAction::Wheel ? event.wheelSteps : 0;
}

SoftLabels LabelsOf(const SoftKey* keys, const SoftKeysTable* table) {
  SoftLabels labels;
  int count = 3;
  if (table != nullptr && table->keys != nullptr) {
    keys = table->keys;
    // A table replaces the keys pointer, and its count is clamped to 0..3: larger tables give only
    // three slots, negative counts none.
    count = std::clamp(table->count, 0, 3);
  }
  if (keys == nullptr) return labels;
  // Slot order is left, right, centre, matching key indices 0, 1 and 2.
  std::u16string* slots[3] = {&labels.left, &labels.right, &labels.centre};
  for (int i = 0; i < count; ++i) {
    if (keys[i].text != nullptr) {
      *slots[i] = Wide(keys[i].text);
    } else if (i == 2 && keys[i].picture != 0) {
      labels.centrePicture = true;
    }
  }
  return labels;
}

}  // namespace fw::ui
