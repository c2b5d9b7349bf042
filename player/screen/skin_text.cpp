// The skin's text file (see skin_text.h).
#include "player/screen/skin_text.h"

#include <charconv>
#include <vector>

#include "player/player.h"
#include "player/program.h"
#include "player/screen/skin.h"

namespace player {

namespace {

constexpr char kCommentMark = '#';
// The four numbers of a "cover" line: x, y, width, height.
constexpr std::size_t kCoverNumbers = 4;

// Blanks are spaces, tabs and carriage returns, so files with CR LF line ends read like LF ones;
// an all-blank text gives an empty view.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Whole numbers separated by blanks; false when anything else is there or one is out of range.
bool ReadNumbers(std::string_view text, std::vector<int>* numbers) {
  // The vector is cleared first, so a failed line never leaves numbers from an earlier one.
  numbers->clear();
  while (true) {
    text = Trim(text);
    if (text.empty()) return true;
    int value = 0;
    // from_chars takes no leading '+', and a value too big for int comes back as an error; a '-'
    // number reads but is then rejected by the range test.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value < 0 || value > SKIN_TEXT_MAX_COORD) return false;
    const std::size_t used = static_cast<std::size_t>(end - text.data());
    // A number must end at a blank or at the end: "10 20x" fails at the 'x', "10 20 300 40" gives
    // four numbers.
    if (used < text.size() && text[used] != ' ' && text[used] != '\t') return false;
    numbers->push_back(value);
    text.remove_prefix(used);
  }
}

// A plain file name in the skin's folder: no folder part, nothing that leaves the folder.
bool PlainFileName(std::string_view name) {
  // Names longer than 64 characters are refused; separators, a drive colon and control characters
  // are refused in the loop below.
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

}  // namespace

// Keys are matched case-sensitively after trimming; a later valid line for the same key replaces
// an earlier one, while a line that fails its checks leaves the earlier value.
SkinTextLayout ParseSkinText(std::string_view text) {
  SkinTextLayout layout;
  if (text.size() > SKIN_TEXT_MAX_BYTES) text = text.substr(0, SKIN_TEXT_MAX_BYTES);
  std::vector<int> numbers;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // The last line is taken even without a closing newline.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line[0] == kCommentMark) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key == "cover") {
      // Width and height must be at least 1: "cover = 10 20 0 40" is ignored; x and y may be 0.
      if (ReadNumbers(value, &numbers) && numbers.size() == kCoverNumbers && numbers[2] > 0 &&
          numbers[3] > 0) {
        layout.hasCover = true;
        layout.coverX = numbers[0];
        layout.coverY = numbers[1];
        layout.coverWidth = numbers[2];
        layout.coverHeight = numbers[3];
      }
    } else if (key == "cover_default") {
      if (PlainFileName(value)) layout.coverDefault = std::string(value);
    }
  }
  return layout;
}

// The layout is emptied first, so a missing, unreadable or empty file leaves no cover from an
// earlier skin.
void Skin::ReadTextFile() {
  layout_ = SkinTextLayout{};
  fw::PathText path;
  path.Format("%s%s", Program().config.GraphicsFolder(), "skin.txt");
  int file = fw::FileOpen(path.c_str(), fw::A_ReadOnly | fw::A_BIN, fw::P_READ);
  if (file < 0) return;
  std::string bytes(SKIN_TEXT_MAX_BYTES, '\0');
  // One read of at most SKIN_TEXT_MAX_BYTES; the string is then cut to what arrived, so parsing
  // sees no trailing zero bytes.
  int got = fw::FileRead(file, bytes.data(), static_cast<int>(bytes.size()));
  fw::FileClose(file);
  if (got <= 0) return;
  bytes.resize(static_cast<std::size_t>(got));
  layout_ = ParseSkinText(bytes);
}

}  // namespace player
