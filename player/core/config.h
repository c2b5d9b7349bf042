// The configuration block: one fixed 3632-byte little-endian image that is the file Cadenzo.bcfg
// byte for byte. Every item is a 44-byte header (type, displayed name, bounds) followed by its
// value; the settings are read in place through the references below.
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

extern ConfigBlock config;                 // the block in force
extern const ConfigBlock kConfigDefaults;  // the compiled-in defaults
extern const char* loaded_config_path;

void InitConfig();
// Reads the block from `path`, or writes the block in force there when the file is missing or is
// no block; false when neither worked.
bool LoadConfigData(const char* path);
void ResetConfig();  // back to the compiled-in defaults and no loaded file (tests)

// The settings, read in place.
inline char* const DEFAULT_PLAYLIST = config.defaultPlaylist.value;
inline char* const DEFAULT_PLAYLIST1 = config.defaultPlaylist2.value;
inline char* const DEFAULT_PLAYLIST2 = config.defaultPlaylist3.value;
inline std::int32_t& IDLE_X = config.idleIconPosition.x;
inline std::int32_t& IDLE_Y = config.idleIconPosition.y;
inline std::int32_t& AUTO_EXIT_MIN = config.autoExitMinutes.value;
inline std::int32_t& SHOW_NAMES = config.showNames.value;
inline std::int32_t& SHOW_EFFECTS = config.showEffects.value;
inline std::int32_t& SHOW_ANIMATION = config.showAnimation.value;
inline std::int32_t& SHOW_FORMAT_LINE = config.showFormatLine.value;
inline std::int32_t& SHOW_POPUP = config.showPopups.value;
inline std::int32_t& SHOW_ALL_ROWS = config.showAllRows.value;
inline std::int32_t& DEFAULT_PLAY_MODE = config.playMode.value;
inline std::int32_t& PLAYLIST_ENDING = config.playlistEnding.value;
inline std::int32_t& DEFAULT_VOLUME = config.defaultVolume.value;
inline std::int32_t& FONT_SIZE = config.fontSize.value;
inline std::int32_t& SEND_FILE_NAME = config.sendFileName.value;
inline char* const PIC_DIR = config.graphicsFolder.value;
inline char* const PLAYLISTS = config.playlistsFolder.value;
inline char* const MUSIC_DIR = config.musicFolder.value;
inline char* const SKIN_EDITOR = config.skinEditor.value;
inline char* const LANGFILE = config.languageFile.value;
inline std::int32_t& LOAD_KEYS = config.loadKeys.value;
inline char* const KEYCFG_PATH = config.keyMapFile.value;
inline std::int32_t& SCROLL_MULT = config.fastScrollSpeed.value;
inline std::int32_t& STEP_SCROLL_MULT = config.fastScrollStep.value;
inline std::int32_t& SPEED_REW = config.windSpeed.value;
inline std::int32_t& STEP_REW = config.windStep.value;
inline std::int32_t& SPEED_MOVE = config.playlistSwitchSpeed.value;
inline std::int32_t& SPEED_OPEN_MOVE = config.playlistOpenSpeed.value;

}  // namespace player
