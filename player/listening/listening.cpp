// The listening part: see listening.h.
#include "player/listening/listening.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/platform.h"
#include "platform/tracks/loudness.h"
#include "player/core/lang.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

// The steps of the key-map action `speed`, the first after the last.
constexpr double kSpeedSteps[] = {1.0, 1.25, 1.5, 2.0, 0.75};

// The playlists a lowered line limit leaves above it, which keep their lines ("playlist 2 keeps
// its 600 lines and takes new ones below 511"), numbered as the counter shows them; empty: none.
std::string PlaylistsAboveTheirLimit() {
  // Playlists are numbered from 0 here and shown from 1. Each playlist over the limit adds one
  // clause, with "; " between clauses.
  const Playlists& playlists = Program().playlists;
  std::string said;
  for (int list = 0; list < PLAYLIST_COUNT; ++list) {
    const int lines = playlists.LineCount(list);
    if (lines <= playlists.LineLimit()) continue;
    said += (said.empty() ? "" : "; ") + std::string("playlist ") + std::to_string(list + 1) +
            " keeps its " + std::to_string(lines) + " lines and takes new ones below " +
            std::to_string(playlists.LineLimit());
  }
  return said;
}

}  // namespace

std::vector<std::string> Listening::UseSettingsFile(SettingsFile file) {
  // The settings are reset to their defaults before the text is read, so a setting missing from
  // the file takes its default, not an earlier value. Nothing is written back to the file here.
  file_ = std::move(file);
  settings_ = DesktopSettings();
  std::vector<std::string> complaints;
  settings_.Read(file_.text, &complaints);
  ApplySettings();
  return complaints;
}

void Listening::Save(std::string* why) {
  // Without a save function, changes live in memory for this run only and no error is reported.
  if (!file_.save) return;
  std::string error;
  // A failed write is reported only when the caller passed a place for the reason; the change
  // itself is kept either way.
  if (!file_.save(settings_.Text(), &error) && why != nullptr) {
    *why = "the settings file could not be written: " + error;
  }
}

bool Listening::ChangeSetting(std::string_view name, std::string_view value, std::string* why) {
  // A refused value returns before anything is applied or saved, leaving the settings and the file
  // as they were.
  if (!settings_.Set(name, value, why)) return false;
  ApplySettings();
  Save(why);
  return true;
}

void Listening::StepSetting(SettingKey key) {
  settings_.StepOn(key);
  ApplySettings();
  std::string why;
  Save(&why);
  // This path has no caller to hand the reason to, so a failed write is shown as a popup instead.
  if (!why.empty()) ShowSaveFailed("settings.txt");
}

std::string Listening::RemoteCommand(const std::string& command) {
  // The command splits at its first space: "set speed 1.5" gives the verb "set" and the rest
  // "speed 1.5". A command with no space has an empty rest.
  const std::size_t space = command.find(' ');
  const std::string verb = command.substr(0, space);
  const std::string rest = space == std::string::npos ? std::string() : command.substr(space + 1);
  if (verb == "get") {
    std::optional<std::string> value = settings_.Get(rest);
    if (!value) return "error: no setting is called " + rest;
    return *value;
  }
  if (verb == "sleep") {
    // Only one to four digits are parsed, so std::stoi cannot overflow. Anything else stays -1,
    // outside the 0 to 1440 range the error names.
    int minutes = -1;
    if (!rest.empty() && rest.size() <= 4 &&
        rest.find_first_not_of("0123456789") == std::string::npos) {
      minutes = std::stoi(rest);
    }
    if (!SetSleep(minutes)) return "error: sleep takes the minutes from 0 (off) to 1440";
    return "ok";
  }
  // "bookmark" and "bookmarks" match only with nothing after them; anything longer falls through
  // to the empty reply.
  if (verb == "bookmark" && rest.empty()) {
    std::string why;
    return places_.AddBookmark(&why) ? "ok" : "error: " + why;
  }
  if (verb == "bookmarks" && rest.empty()) return places_.BookmarksJson();
  if (verb == "set") {
    // The value is everything after the key's space, so the value may itself contain spaces.
    const std::size_t gap = rest.find(' ');
    if (gap == std::string::npos) return "error: set takes KEY VALUE";
    std::string why;
    if (!ChangeSetting(rest.substr(0, gap), rest.substr(gap + 1), &why)) return "error: " + why;
    // A failed write still answers "ok", with the reason added in parentheses after it.
    const std::string failure = why.empty() ? std::string() : " (" + why + ")";
    // A lowered line limit takes no line away: the reply says which playlists stay above it.
    const std::string kept =
        rest.substr(0, gap) == "playlist_lines" ? PlaylistsAboveTheirLimit() : std::string();
    return kept.empty() ? "ok" + failure : "ok: " + kept + failure;
  }
  return {};
}

void Listening::BeforeTrackStarts(const char* phonePath) {
  // The fallback order is: ReplayGain tags first, then a measurement from LoudnessOfTrack, then a
  // measurement kept by places_. The last is looked up only when levelling is on and the first two
  // are missing.
  const bool levelling = settings_.Loudness() != LoudnessMode::Off;
  fw::TrackLoudness loudness;
  if (levelling) loudness = fw::LoudnessOfTrack(phonePath);
  if (levelling && loudness.tags.Empty() && !loudness.measured) {
    loudness.measured = places_.KeptLoudness(phonePath);
  }
  // In order: play all or repeat all through a playlist of more than one track.
  const bool inOrder = Program().playback.Mode() < PlayMode::Random &&
                       Program().playlists.LineCount(Program().playlists.Played()) > 1;
  // The gain goes to the media player as a linear factor; for example, -6 dB is about 0.5.
  gain_ = ChooseGain(settings_, loudness, inOrder);
  fw::SetTrackGain(static_cast<float>(gain_.Linear()));
  // When nothing is known yet, this start plays at ChooseGain's empty result of 0 dB. A background
  // measurement is started with the current preamp so that a later start of the file can use it.
  if (levelling && loudness.tags.Empty() && !loudness.measured) {
    fw::MeasureTrackInBackground(phonePath, settings_.Number(SettingKey::Preamp));
  }
}

void Listening::StepSpeed() {
  const double now = settings_.Number(SettingKey::Speed);
  // The current speed is matched exactly against the table. A speed not in the table, or the last
  // step (0.75), goes back to 1.0; otherwise the next step follows, so 1.5 becomes 2.0. %g writes
  // 1.25 as "1.25" and 1.0 as "1".
  const double* step = std::find(std::begin(kSpeedSteps), std::end(kSpeedSteps), now);
  const double next =
      step == std::end(kSpeedSteps) || step + 1 == std::end(kSpeedSteps) ? kSpeedSteps[0] : step[1];
  char text[16];
  std::snprintf(text, sizeof text, "%g", next);
  std::string why;
  // When the settings refuse the value, nothing is applied or saved and no popup appears.
  if (!settings_.Set("speed", text, &why)) return;
  ApplySettings();
  Save(&why);
  // The popup's language follows the pack's language code, and the Russian text is converted to
  // CP1251 for the display.
  const bool russian = std::strcmp(LangText(TextId::LanguageCode), "ru") == 0;
  const std::string popup =
      (russian ? fw::Utf8ToCp1251("Скорость ") : std::string("Speed ")) + text;
  fw::ShowMessage(fw::MESSAGE_NOTICE, popup.c_str());
  if (!why.empty()) ShowSaveFailed("settings.txt");
}

void Listening::AfterTrackStarts(const char* phonePath, int lengthSeconds) {
  // The resume threshold in minutes comes from the settings; places_ decides from it and the track
  // length whether to return to a place.
  places_.TrackStarted(phonePath, lengthSeconds, settings_.Integer(SettingKey::ResumeMinutes));
}

void Listening::BookmarkHere() {
  std::string why;
  const bool saved = places_.AddBookmark(&why);
  const bool russian = std::strcmp(LangText(TextId::LanguageCode), "ru") == 0;
  std::string text;
  if (saved) {
    // The popup reports either success or the reason AddBookmark gave.
    text = russian ? fw::Utf8ToCp1251("Закладка сохранена") : "Bookmark saved";
  } else {
    text = (russian ? fw::Utf8ToCp1251("Нет закладки: ") : std::string("No bookmark: ")) + why;
  }
  fw::ShowMessage(fw::MESSAGE_NOTICE, text.c_str());
}

// ApplySettings runs after the file is read and after every accepted change, so the speed and the
// line limit always follow settings_.
void Listening::ApplySettings() {
  fw::SetPlaybackSpeed(static_cast<float>(settings_.Number(SettingKey::Speed)));
  Program().playlists.SetLineLimit(settings_.Integer(SettingKey::PlaylistLines));
}

void Listening::ResetRun() {
  // Zeroing the end tick and the minutes marks the sleep timer as off. settings_ and file_ are
  // left as they are.
  gain_ = GainChoice{};
  fw::StopTimer(&sleepTimer_);
  sleepEndTick_ = 0;
  sleepMinutes_ = 0;
  places_.ResetRun();
}

ListeningSnapshot Listening::Snapshot() const {
  ListeningSnapshot s;
  s.gainDb = gain_.gainDb;
  s.gainSource = GainSourceName(gain_.source);
  s.sleepRemaining = SleepRemainingSeconds();
  s.speed = settings_.Number(SettingKey::Speed);
  // The snapshot holds one name and value pair for each row of SettingRows, in that order.
  for (const SettingRow& row : SettingRows()) {
    s.settings.emplace_back(row.name, settings_.ValueText(row.key));
  }
  return s;
}

// These free functions forward to the single Listening held by Program().
std::vector<std::string> UseSettingsFile(SettingsFile file) {
  return Program().listening.UseSettingsFile(std::move(file));
}

std::string ListeningCommand(const std::string& command) {
  return Program().listening.RemoteCommand(command);
}

ListeningSnapshot ListeningNow() {
  return Program().listening.Snapshot();
}

const char* ListeningSettingsRowText() {
  // The row text is chosen by the pack's language code, just as for the popups.
  const bool russian = std::strcmp(LangText(TextId::LanguageCode), "ru") == 0;
  // The pack's code page for Russian: "Звук" (sound).
  return russian ? "\xC7\xE2\xF3\xEA" : "Listening";
}

}  // namespace player
