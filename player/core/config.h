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
  CfgText cfghdr0;
  CfgText cfghdr01;
  CfgText cfghdr02;
  CfgPoint cfghdr03;
  CfgInt cfghdr04;
  CfgGroup cfghdr_m11;
  CfgChoice<3> cfghdr12;
  CfgChoice<2> cfghdr13;
  CfgChoice<2> cfghdr14;
  CfgChoice<2> cfghdr15;
  CfgChoice<2> cfghdr16;
  CfgChoice<2> cfghdr16_0;
  CfgChoice<4> cfghdr17;
  CfgChoice<2> cfghdr18;
  CfgInt cfghdr19;
  CfgInt cfghdr20;
  CfgChoice<3> cfghdr21;
  CfgGroup cfghdr_m10;
  CfgGroup cfghdr_m21;
  CfgText cfghdr22;
  CfgText cfghdr23;
  CfgText cfghdr24;
  CfgText cfghdr25;
  CfgText cfghdr26;
  CfgGroup cfghdr_m20;
  CfgGroup cfghdr_m31;
  CfgChoice<2> cfghdr32;
  CfgText cfghdr33;
  CfgGroup cfghdr_m30;
  CfgGroup cfghdr_m41;
  CfgInt cfghdr42;
  CfgInt cfghdr43;
  CfgInt cfghdr44;
  CfgInt cfghdr45;
  CfgInt cfghdr46;
  CfgInt cfghdr47;
  CfgGroup cfghdr_m40;
};
static_assert(sizeof(ConfigBlock) == 3632, "the configuration block is 3632 bytes");

extern ConfigBlock config;                 // the block in force
extern const ConfigBlock kConfigDefaults;  // the compiled-in defaults
extern const char* loaded_config_path;

void InitConfig();
int LoadConfigData(const char* path);
void ResetConfig();  // back to the compiled-in defaults and no loaded file (tests)

// The settings, read in place.
inline char* const DEFAULT_PLAYLIST = config.cfghdr0.value;
inline char* const DEFAULT_PLAYLIST1 = config.cfghdr01.value;
inline char* const DEFAULT_PLAYLIST2 = config.cfghdr02.value;
inline std::int32_t& IDLE_X = config.cfghdr03.x;
inline std::int32_t& IDLE_Y = config.cfghdr03.y;
inline std::int32_t& AUTO_EXIT_MIN = config.cfghdr04.value;
inline std::int32_t& SHOW_NAMES = config.cfghdr12.value;
inline std::int32_t& SHOW_EFFECTS = config.cfghdr13.value;
inline std::int32_t& SHOW_ANIMATION = config.cfghdr14.value;
inline std::int32_t& SHOW_FORMAT_LINE = config.cfghdr15.value;
inline std::int32_t& SHOW_POPUP = config.cfghdr16.value;
inline std::int32_t& SHOW_ALL_ROWS = config.cfghdr16_0.value;
inline std::int32_t& DEFAULT_PLAY_MODE = config.cfghdr17.value;
inline std::int32_t& PLAYLIST_ENDING = config.cfghdr18.value;
inline std::int32_t& DEFAULT_VOLUME = config.cfghdr19.value;
inline std::int32_t& FONT_SIZE = config.cfghdr20.value;
inline std::int32_t& SEND_FILE_NAME = config.cfghdr21.value;
inline char* const PIC_DIR = config.cfghdr22.value;
inline char* const PLAYLISTS = config.cfghdr23.value;
inline char* const MUSIC_DIR = config.cfghdr24.value;
inline char* const CONFIG_EDITOR = config.cfghdr25.value;
inline char* const LANGFILE = config.cfghdr26.value;
inline std::int32_t& LOAD_KEYS = config.cfghdr32.value;
inline char* const KEYCFG_PATH = config.cfghdr33.value;
inline std::int32_t& SCROLL_MULT = config.cfghdr42.value;
inline std::int32_t& STEP_SCROLL_MULT = config.cfghdr43.value;
inline std::int32_t& SPEED_REW = config.cfghdr44.value;
inline std::int32_t& STEP_REW = config.cfghdr45.value;
inline std::int32_t& SPEED_MOVE = config.cfghdr46.value;
inline std::int32_t& SPEED_OPEN_MOVE = config.cfghdr47.value;

}  // namespace player
