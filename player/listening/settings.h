// The desktop settings of the player's newer features, kept in "settings.txt" in the data root
// beside the firmware-format configuration (whose bytes never change for them).
//
// The file is `key = value` lines; blank lines and lines starting with '#' are comments. Every key
// the player knows is a row of one table (kSettingRows): its name, what kind of value it takes,
// its range or its words and its default. A value outside its range, a line without '=' or a
// known key with a value of the wrong kind is skipped with one complaint naming the line; the
// setting keeps its default. Lines the player does not know (comments, keys of a later version,
// skipped lines) are kept as they are and written back unchanged; a changed setting rewrites
// its own lines, or is appended when the file has none.
//
// Adding a setting is one SettingKey and one row of kSettingRows (in the same order).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace player {

enum class SettingKey : int {
  Loudness,       // off | track | album | auto: which ReplayGain value levels the tracks
  Preamp,         // dB added to every gain found, -12..12
  ClipProtect,    // 1: the gain never lifts a track's peak above full scale
  SleepExit,      // 1: the sleep timer ends the player instead of pausing
  FolderEntries,  // the most entries the file manager lists of a folder, 255..100000
  PlaylistLines,  // the most lines a playlist takes, 511..100000
  Speed,          // the playing speed, 0.5..2.0, the pitch kept
  ResumeMinutes,  // files at least this long keep their place (0: none), 0..1440
  Count
};
constexpr std::size_t kSettingCount = static_cast<std::size_t>(SettingKey::Count);

enum class SettingKind {
  Choice,   // one word of the row's choices
  Number,   // a decimal number within the row's range
  Integer,  // a whole number within the row's range
};

enum class LoudnessMode : int { Off, Track, Album, Auto };

struct SettingRow {
  SettingKey key;
  const char* name;
  SettingKind kind;
  const char* defaultValue;
  double minimum = 0;  // Number and Integer
  double maximum = 0;
  double step = 1;  // the settings list steps a number by this much, round from the top
  std::span<const char* const> choices = {};  // Choice
};

// The known settings, in SettingKey order.
std::span<const SettingRow> SettingRows();
// The row of a key name, nullptr when the name is unknown.
const SettingRow* FindSettingRow(std::string_view name);

class DesktopSettings {
 public:
  DesktopSettings();

  // Reads a settings file's bytes (any bytes). Every known key takes the last valid value the
  // file gives it; a complaint ("line N: why") is added to `complaints` for each line skipped.
  void Read(std::string_view text, std::vector<std::string>* complaints);
  // The file's text: the lines read, with changed settings rewritten, and new ones appended.
  std::string Text() const;

  // Sets a setting by its name and a value as the file writes it. False, with the reason in
  // `why`, when the name is unknown or the value is refused; nothing changes then.
  bool Set(std::string_view name, std::string_view value, std::string* why);
  // The value of a setting as the file writes it; empty when the name is unknown.
  std::optional<std::string> Get(std::string_view name) const;
  // The value of a known setting as text ("auto", "-6", "1").
  const std::string& ValueText(SettingKey key) const;
  // The next value of the settings list: the next choice, or one step up (after the top, the
  // bottom).
  void StepOn(SettingKey key);

  // Typed values.
  double Number(SettingKey key) const;
  int Integer(SettingKey key) const;
  bool Switch(SettingKey key) const { return Integer(key) != 0; }
  int ChoiceIndex(SettingKey key) const;
  LoudnessMode Loudness() const {
    return static_cast<LoudnessMode>(ChoiceIndex(SettingKey::Loudness));
  }

 private:
  struct Line {
    std::string text;  // as read
    int row = -1;      // the known key it names (valid or not), -1 for every other line
  };
  struct Value {
    std::string text;
    double number = 0;
  };
  // The value as stored, or the reason it is refused.
  static bool Parse(const SettingRow& row, std::string_view text, Value* value, std::string* why);
  void Store(std::size_t row, Value value);

  std::array<Value, kSettingCount> values_;
  std::array<bool, kSettingCount> changed_{};  // set since the file was read: its lines rewritten
  std::vector<Line> lines_;
};

}  // namespace player
