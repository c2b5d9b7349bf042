// Settings of settings.txt: see settings.h.
#include "player/listening/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "player/entry.h"

namespace player {

namespace {

// The word's index is the stored number, which Loudness() casts to LoudnessMode, so index 0 "off"
// is LoudnessMode::Off.
constexpr const char* kLoudnessWords[] = {"off", "track", "album", "auto"};

// Columns: key, name, kind, default text, minimum, maximum, step, choices. The constructor parses
// each default through Parse, so a default that Parse refused would leave an empty Value with
// number 0.
constexpr SettingRow kSettingRows[] = {
    {SettingKey::Loudness, "loudness", SettingKind::Choice, "auto", 0, 0, 1, kLoudnessWords},
    {SettingKey::Preamp, "preamp", SettingKind::Number, "0", -12, 12, 1},
    {SettingKey::ClipProtect, "clip_protect", SettingKind::Integer, "1", 0, 1, 1},
    {SettingKey::SleepExit, "sleep_exit", SettingKind::Integer, "0", 0, 1, 1},
    {SettingKey::FolderEntries, "folder_entries", SettingKind::Integer, "255", 255, 100000, 1000},
    {SettingKey::PlaylistLines, "playlist_lines", SettingKind::Integer, "511",
     PLAYLIST_DEFAULT_LINES, PLAYLIST_MOST_LINES, 1000},
    {SettingKey::Speed, "speed", SettingKind::Number, "1", 0.5, 2, 0.25},
    {SettingKey::ResumeMinutes, "resume_minutes", SettingKind::Integer, "20", 0, 1440, 5},
};
static_assert(std::size(kSettingRows) == kSettingCount, "one row for every SettingKey");
// The table is indexed by the key's value everywhere (RowIndex), so row i must hold key i; this is
// checked at compile time.
constexpr bool RowsInKeyOrder() {
  for (std::size_t i = 0; i < std::size(kSettingRows); ++i) {
    if (static_cast<std::size_t>(kSettingRows[i].key) != i) return false;
  }
  return true;
}
static_assert(RowsInKeyOrder(), "kSettingRows is in SettingKey order");

// The whole number a default's text writes (digits only), for the checks below.
constexpr int WholeNumberOf(const char* text) {
  // Digits only, with no sign: "511" gives 511.
  int number = 0;
  for (; *text != 0; ++text) number = number * 10 + (*text - '0');
  return number;
}
static_assert(
    WholeNumberOf(kSettingRows[static_cast<std::size_t>(SettingKey::PlaylistLines)].defaultValue) ==
        PLAYLIST_DEFAULT_LINES,
    "playlist_lines starts at the playlists' own default limit");

// A number's longest text the file may give; anything longer is no number of ours.
constexpr std::size_t kNumberTextMax = 16;

std::string_view Trim(std::string_view text) {
  // Strips spaces, tabs and carriage returns at both ends; an all-blank text gives an empty view.
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::size_t RowIndex(SettingKey key) {
  return static_cast<std::size_t>(key);
}

// The shortest text of a number as the list writes it: "-6", "0.5", "1.25".
std::string NumberText(double number) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", number);
  std::string out = text;
  while (!out.empty() && out.back() == '0') out.pop_back();
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}

}  // namespace

std::span<const SettingRow> SettingRows() {
  return kSettingRows;
}

// An exact, case-sensitive linear search by name.
const SettingRow* FindSettingRow(std::string_view name) {
  for (const SettingRow& row : kSettingRows) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// The reason in why is discarded, since defaults come from the table.
DesktopSettings::DesktopSettings() {
  for (const SettingRow& row : kSettingRows) {
    Value value;
    std::string why;
    Parse(row, row.defaultValue, &value, &why);
    values_[RowIndex(row.key)] = value;
  }
}

bool DesktopSettings::Parse(const SettingRow& row, std::string_view text, Value* value,
                            std::string* why) {
  switch (row.kind) {
    // The number is the index of the matched word. On failure the message lists every word, such
    // as "loudness takes off, track, album or auto".
    case SettingKind::Choice:
      for (std::size_t i = 0; i < row.choices.size(); ++i) {
        if (text == row.choices[i]) {
          *value = Value{std::string(text), static_cast<double>(i)};
          return true;
        }
      }
      *why = std::string(row.name) + " takes ";
      for (std::size_t i = 0; i < row.choices.size(); ++i) {
        *why += (i == 0 ? "" : i + 1 == row.choices.size() ? " or " : ", ");
        *why += row.choices[i];
      }
      return false;
    case SettingKind::Number:
    case SettingKind::Integer: {
      const bool whole = row.kind == SettingKind::Integer;
      double number = 0;
      // At most 16 characters. A leading '+' is skipped before from_chars. The fixed format makes
      // "1e2" stop at 'e', so stop differs from end and it is refused. Integer kinds refuse "1.5"
      // but accept "1.0".
      bool good = !text.empty() && text.size() <= kNumberTextMax;
      if (good) {
        const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(begin, end, number, std::chars_format::fixed);
        good = error == std::errc() && stop == end && std::isfinite(number) &&
               (!whole || number == std::floor(number));
      }
      // The range is inclusive; a refusal reads, for example, "preamp takes a number from -12 to
      // 12".
      if (!good || number < row.minimum || number > row.maximum) {
        *why = std::string(row.name) + " takes " + (whole ? "a whole number" : "a number") +
               " from " + NumberText(row.minimum) + " to " + NumberText(row.maximum);
        return false;
      }
      *value = Value{NumberText(number), number};
      return true;
    }
  }
  return false;
}

void DesktopSettings::Store(std::size_t row, Value value) {
  values_[row] = std::move(value);
}

// Clears lines and change flags but not values_, so a key the file gives no valid value keeps its
// earlier value. Lines split on '\n' with a trailing '\r' dropped and are numbered from 1. A final
// '\n' adds no empty line, because the loop ends when the text is empty.
void DesktopSettings::Read(std::string_view text, std::vector<std::string>* complaints) {
  lines_.clear();
  changed_.fill(false);
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Line line{std::string(raw), -1};
    const std::string_view content = Trim(raw);
    if (!content.empty() && content[0] != '#') {
      const std::size_t equals = content.find('=');
      std::string why;
      if (equals == std::string_view::npos) {
        why = "no '=' in it";
      } else if (const SettingRow* row = FindSettingRow(Trim(content.substr(0, equals)))) {
        line.row = static_cast<int>(RowIndex(row->key));
        Value value;
        if (Parse(*row, Trim(content.substr(equals + 1)), &value, &why)) {
          Store(RowIndex(row->key), std::move(value));
        }
      }
      if (!why.empty() && complaints != nullptr) {
        complaints->push_back("line " + std::to_string(number) + ": " + why);
      }
    }
    lines_.push_back(std::move(line));
  }
}

// Every read line that names a changed setting is rewritten as "name = value", not only the last
// one. Changed settings the file never named are appended in table order, and each line ends with
// '\n'.
std::string DesktopSettings::Text() const {
  std::string text;
  std::array<bool, kSettingCount> written{};
  for (const Line& line : lines_) {
    if (line.row >= 0 && changed_[static_cast<std::size_t>(line.row)]) {
      const SettingRow& row = kSettingRows[line.row];
      text += std::string(row.name) + " = " + values_[static_cast<std::size_t>(line.row)].text;
      written[static_cast<std::size_t>(line.row)] = true;
    } else {
      text += line.text;
    }
    text += '\n';
  }
  for (const SettingRow& row : kSettingRows) {
    const std::size_t index = RowIndex(row.key);
    if (changed_[index] && !written[index]) {
      text += std::string(row.name) + " = " + values_[index].text + "\n";
    }
  }
  return text;
}

// An unknown name or a refused value leaves values_ and changed_ as they were.
bool DesktopSettings::Set(std::string_view name, std::string_view value, std::string* why) {
  const SettingRow* row = FindSettingRow(name);
  if (row == nullptr) {
    *why = "no setting is called " + std::string(name);
    return false;
  }
  Value parsed;
  if (!Parse(*row, Trim(value), &parsed, why)) return false;
  const std::size_t index = RowIndex(row->key);
  Store(index, std::move(parsed));
  changed_[index] = true;
  return true;
}

std::optional<std::string> DesktopSettings::Get(std::string_view name) const {
  const SettingRow* row = FindSettingRow(name);
  if (row == nullptr) return std::nullopt;
  return values_[RowIndex(row->key)].text;
}

const std::string& DesktopSettings::ValueText(SettingKey key) const {
  return values_[RowIndex(key)].text;
}

// Choice: the next index with wraparound, so "auto" (3) goes to "off". Number: the next grid point
// above the minimum, so speed 1 with minimum 0.5 and step 0.25 gives floor(2)+1=3, that is 1.25.
// An off-grid 1.1 also goes to 1.25, and 2 goes to 2.25, past the top, so back to 0.5. The 1e-9
// keeps an exact count like 2 from flooring to 1.
void DesktopSettings::StepOn(SettingKey key) {
  const SettingRow& row = kSettingRows[RowIndex(key)];
  const double now = values_[RowIndex(key)].number;
  std::string next;
  if (row.kind == SettingKind::Choice) {
    const std::size_t index = (static_cast<std::size_t>(now) + 1) % row.choices.size();
    next = row.choices[index];
  } else {
    // From the next step up; after the top comes the bottom.
    double stepped =
        row.minimum + (std::floor((now - row.minimum) / row.step + 1e-9) + 1) * row.step;
    if (stepped > row.maximum + 1e-9) stepped = row.minimum;
    next = NumberText(stepped);
  }
  std::string why;
  // Set marks the setting changed so Text rewrites its line; the reason is ignored because the
  // value comes from the row itself.
  Set(row.name, next, &why);
}

double DesktopSettings::Number(SettingKey key) const {
  return values_[RowIndex(key)].number;
}

int DesktopSettings::Integer(SettingKey key) const {
  // Truncates the stored double.
  return static_cast<int>(values_[RowIndex(key)].number);
}

int DesktopSettings::ChoiceIndex(SettingKey key) const {
  return static_cast<int>(values_[RowIndex(key)].number);
}

}  // namespace player
