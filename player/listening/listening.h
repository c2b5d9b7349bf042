// The listening part of the player: the settings of settings.txt and what they steer. The host
// hands it the file's text and a way to write the file (UseSettingsFile); every change, from the
// settings list or the remote control, writes the whole file at once. The part also answers the
// remote's settings commands and tells the state document what it shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "player/entry.h"
#include "player/listening/loudness.h"
#include "player/listening/places.h"
#include "player/listening/settings.h"

namespace player {

class Listening {
 public:
  // Reads the settings from the file's text; the complaints about skipped lines come back.
  std::vector<std::string> UseSettingsFile(SettingsFile file);
  const DesktopSettings& CurrentSettings() const { return settings_; }
  // Changes one setting and writes the file. False with the reason when it is refused; a file
  // that cannot be written keeps the change for this run and says why in `why` (true).
  bool ChangeSetting(std::string_view name, std::string_view value, std::string* why);
  // The settings list's step of a setting (the next choice or number), written at once.
  void StepSetting(SettingKey key);
  // A remote command the part owns ("set KEY VALUE", "get KEY"): the reply, empty when the
  // command is none of its own.
  std::string RemoteCommand(const std::string& command);
  ListeningSnapshot Snapshot() const;

  // A track is about to start: its loudness gain is chosen and handed to the media player, and a
  // file without tags is measured in the background for its next start.
  void BeforeTrackStarts(const char* phonePath);
  // Back to the start of a run (the settings and their file stay).
  void ResetRun();

  // The sleep timer (sleep_timer.cpp). SetSleep starts it for `minutes` (0: off); false for a
  // time it does not take. StepSleep is the key-map action: off, 15, 30, 45, 60, 90, 120 minutes
  // and off again, each said by a popup.
  bool SetSleep(int minutes);
  void StepSleep();
  int SleepRemainingSeconds() const;  // 0 when off

  // The key-map action `speed`: the playing speed steps 1, 1.25, 1.5, 2, 0.75 and 1 again (from a
  // speed off these steps, back to 1), written at once and said by a popup.
  void StepSpeed();

  // The settings list (settings_list.cpp): a menu of every setting as "name = value", whose
  // select key steps the value under the cursor.
  void ShowSettingsList();

  // Places in long files and bookmarks (places.h).
  FilePlaces& Places() { return places_; }
  // A track has started and its length is known: a long one goes back to its place.
  void AfterTrackStarts(const char* phonePath, int lengthSeconds);
  // The key-map action `bookmark`: bookmarks the played track where it is, with a popup.
  void BookmarkHere();

 private:
  void Save(std::string* why);
  // What the settings steer, told to their owners: the media player (the speed) and the playlists
  // (their line limit).
  void ApplySettings();
  static void SleepTick();
  static int ListKeyHook(void* menu, fw::GuiMessage* message);
  static void ListRow(void* menu, int row);

  // The list's records, kept while it is open.
  struct ListRecords {
    fw::MenuHeader header;
    fw::SoftKey softkeys[3];
    fw::SoftKeysTable softkeysTable;
    fw::MenuDescriptor descriptor;
  };
  ListRecords list_;

  DesktopSettings settings_;
  SettingsFile file_;
  FilePlaces places_;
  GainChoice gain_;  // of the last track started
  fw::Timer sleepTimer_;
  std::uint64_t sleepEndTick_ = 0;  // the clock's tick when the sleep timer ends; 0: off
  int sleepMinutes_ = 0;            // as set
};

// The settings menu row that opens it, in the pack's language.
const char* ListeningSettingsRowText();
// The Bookmarks list's title and the tools menu's row that opens it.
const char* BookmarksListTitle();

}  // namespace player
