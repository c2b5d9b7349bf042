// The configuration block: one fixed 3632-byte little-endian image that is the file Cadenzo.bcfg
// byte for byte. Every item is a 44-byte header (type, displayed name, bounds) followed by its
// value; the player reads the settings through the Configuration part below.
#pragma once

#include <cstdint>

namespace player {

enum : std::int32_t { CFG_TEXT = 2, CFG_INT = 3, CFG_CHOICE = 5, CFG_POINT = 7, CFG_GROUP = 9 };

struct CfgHeader {
  std::int32_t type;
  char name[32];  // Windows-1251, zero-terminated, rest zero
  std::int32_t min;
  std::int32_t max;
};
struct CfgText {
  CfgHeader h;
  char value[128];
};
struct CfgInt {
  CfgHeader h;
  std::int32_t value;
};
template <int N>
struct CfgChoice {
  CfgHeader h;
  std::int32_t value;
  char choices[N][32];
};
struct CfgPoint {
  CfgHeader h;
  std::int32_t x;
  std::int32_t y;
};
struct CfgGroup {
  CfgHeader h;
};

// Every member is a multiple of four bytes, so the struct has no padding and is the file image.
struct ConfigBlock {
  CfgText defaultPlaylist;
  CfgText defaultPlaylist2;
  CfgText defaultPlaylist3;
  CfgPoint idleIconPosition;
  CfgInt autoExitMinutes;
  CfgGroup settingsGroup;
  CfgChoice<3> showNames;
  CfgChoice<2> showEffects;
  CfgChoice<2> showAnimation;
  CfgChoice<2> showFormatLine;
  CfgChoice<2> showPopups;
  CfgChoice<2> showAllRows;
  CfgChoice<4> playMode;
  CfgChoice<2> playlistEnding;
  CfgInt defaultVolume;
  CfgInt fontSize;
  CfgChoice<3> sendFileName;
  CfgGroup settingsGroupEnd;
  CfgGroup pathsGroup;
  CfgText graphicsFolder;
  CfgText playlistsFolder;
  CfgText musicFolder;
  CfgText skinEditor;
  CfgText languageFile;
  CfgGroup pathsGroupEnd;
  CfgGroup keysGroup;
  CfgChoice<2> loadKeys;
  CfgText keyMapFile;
  CfgGroup keysGroupEnd;
  CfgGroup speedGroup;
  CfgInt fastScrollSpeed;
  CfgInt fastScrollStep;
  CfgInt windSpeed;
  CfgInt windStep;
  CfgInt playlistSwitchSpeed;
  CfgInt playlistOpenSpeed;
  CfgGroup speedGroupEnd;
};
static_assert(sizeof(ConfigBlock) == 3632, "the configuration block is 3632 bytes");

extern const ConfigBlock kConfigDefaults;  // the compiled-in defaults

// The number of default playlist files the settings name (loaded into the first playlists).
constexpr int DEFAULT_PLAYLIST_FILES = 3;

// The settings in force: the block as read from Cadenzo.bcfg (or the compiled-in defaults) and
// the path of the file it was last read from or written to. Every text value ends inside its
// field, whatever the file held.
class Configuration {
 public:
  Configuration();  // the compiled-in defaults, no file
  Configuration(const Configuration&) = delete;
  Configuration& operator=(const Configuration&) = delete;

  // ---- The file ------------------------------------------------------------------------------
  // Reads the block from "4:\ZBin\etc\Cadenzo.bcfg", else from drive 0; where neither is a
  // block, writes the block in force there; tells the user when no file could be written.
  void LoadFromStandardPlaces();
  // Reads the block from `path`, or writes the block in force there when the file is missing or
  // is no block; false when neither worked.
  bool Load(const char* path);
  // Writes the block in force to the file it came from; false when there is none or the write
  // failed.
  bool Save() const;
  // The file last read or written ("" when none); a copy of its own.
  const char* FilePath() const { return filePath_; }
  // Back to the compiled-in defaults and no file.
  void Reset();

  // ---- The block as a whole ------------------------------------------------------------------
  const ConfigBlock& Block() const { return block_; }
  // `block` comes in force (texts ended inside their fields).
  void Replace(const ConfigBlock& block);
  // Changes the block in force through `edit`, which receives a copy of it.
  template <typename Edit>
  void Change(Edit&& edit) {
    ConfigBlock changed = block_;
    edit(changed);
    Replace(changed);
  }

  // ---- The settings --------------------------------------------------------------------------
  // The playlist file loaded into playlist `which` (0 .. DEFAULT_PLAYLIST_FILES - 1) at a start
  // without a session.
  const char* DefaultPlaylist(int which) const;
  std::int32_t IdleIconX() const { return block_.idleIconPosition.x; }
  std::int32_t IdleIconY() const { return block_.idleIconPosition.y; }
  std::int32_t AutoExitMinutes() const { return block_.autoExitMinutes.value; }  // 0: never
  std::int32_t ShowNames() const { return block_.showNames.value; }   // a row's text, ROW_*_NAME
  bool ShowEffects() const { return block_.showEffects.value != 0; }  // marquee of long lines
  bool ShowAnimation() const { return block_.showAnimation.value != 0; }
  bool ShowFormatLine() const { return block_.showFormatLine.value != 0; }
  bool ShowPopups() const { return block_.showPopups.value != 0; }
  bool ShowAllRows() const { return block_.showAllRows.value != 0; }
  std::int32_t PlayMode() const { return block_.playMode.value; }  // the play mode at a start
  // The saved playlists' format: 0 ".czl", 1 ".m3u" with its "#EXTM3U" header.
  std::int32_t PlaylistEnding() const { return block_.playlistEnding.value; }
  std::int32_t DefaultVolume() const { return block_.defaultVolume.value; }
  std::int32_t FontSize() const { return block_.fontSize.value; }
  // What the player sends to "Grantee": 0 nothing, 1 the file name, 2 the track's tags.
  std::int32_t SendFileName() const { return block_.sendFileName.value; }
  const char* GraphicsFolder() const { return block_.graphicsFolder.value; }  // the skin's
  const char* PlaylistsFolder() const { return block_.playlistsFolder.value; }
  const char* MusicFolder() const { return block_.musicFolder.value; }
  const char* SkinEditor() const { return block_.skinEditor.value; }  // the editor's program
  const char* LanguageFile() const { return block_.languageFile.value; }
  bool LoadKeys() const { return block_.loadKeys.value != 0; }  // the key map file is read
  const char* KeyMapFile() const { return block_.keyMapFile.value; }
  // Speeds in ticks and steps in lines or seconds, as the configuration editor shows them.
  std::int32_t FastScrollSpeed() const { return block_.fastScrollSpeed.value; }
  std::int32_t FastScrollStep() const { return block_.fastScrollStep.value; }
  std::int32_t WindSpeed() const { return block_.windSpeed.value; }
  std::int32_t WindStep() const { return block_.windStep.value; }
  std::int32_t PlaylistSwitchSpeed() const { return block_.playlistSwitchSpeed.value; }
  std::int32_t PlaylistOpenSpeed() const { return block_.playlistOpenSpeed.value; }

 private:
  ConfigBlock block_;
  char filePath_[256] = {};
};

}  // namespace player
